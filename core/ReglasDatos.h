#pragma once

// The report key (claveInforme) lives with the history of modifications, whose rules use it.
#include "core/HistorialModificaciones.h"

#include <QVariant>

#include <QDate>
#include <QString>

namespace velmora {

class TDatos;
namespace db {
class Table;
}

// The rules the data module's tables follow whatever window writes them: refused posts of
// patients and suppliers, defaults of new rows, towns and provinces found from a typed postal
// code or town, the range of audiometry values, the fields that follow others, the budget lines
// that follow their budget's patient, the consultation's key that a consultation's own rows must
// carry, and the history of modifications (HistorialModificaciones.h).
void instalarReglasDatos(TDatos& datos);

// Counters: the fields of the one-row tables `Contadores` and `ContadoresDental`. Both routines
// work on the row under its record lock, so two workstations never get one number.
//
// - Inside a transaction (a charge, a document with its lines), take the number with
//   `tomarNumero`: its lock stays taken until the transaction ends, so no other workstation takes
//   a number meanwhile, and a rollback gives the number back by itself. Take it as late as the
//   work allows (just before the rows that carry it are written): the other workstations wait
//   for it until the commit.
// - Outside a transaction the number is taken for good when `tomarNumero` returns. A number a
//   window took for a record the user then abandons (a cancelled quick creation or name) goes
//   back with `devolverNumero`, which only gives it back while it is still the last one given.

// How long taking a number waits for another workstation that holds the counter row (a hold
// lasts one short transaction at most), in milliseconds.
inline constexpr int kEsperaContador = 3000;

// Takes the next number of counter field `campo`: an empty field becomes 1, the number is posted
// and returned. While another workstation holds the row, it waits up to `esperaMs` for it, in
// turn with the others that wait; past that it gives the lock error.
qint64 tomarNumero(db::Table& contadores, const QString& campo, int esperaMs = kEsperaContador);
// Gives back `numero`, taken from `campo` outside a transaction: the counter goes back to
// `numero - 1` only while it still holds `numero` (once another workstation has taken the next,
// going back would give that one out a second time) and nobody else holds the row right now.
// True when it went back.
bool devolverNumero(db::Table& contadores, const QString& campo, qint64 numero);
// A number as a text key, padded on the left with "0" to `ancho` characters.
QString numeroComoTexto(qint64 numero, int ancho);

// Whether the company row asks its printed documents not to show its data (CHECK_EMPRESA,
// "&No Mostrar Datos de Empresa"); false while Empresas is closed or has no row. Each document
// chooses its layout with or without the company's header by it.
bool sinDatosEmpresa(TDatos& datos);

// The fields `campos` of patient `codigo` ("APELLIDOS, NOMBRE"), read through his key's index;
// empty when there is no such patient.
QVariantList camposPaciente(TDatos& datos, const QVariant& codigo, const QString& campos);

// The name of province `codigo` (Provincias.NOMBRE); empty for a null code or an unknown one.
QString nombreProvincia(TDatos& datos, const QVariant& codigo);

} // namespace velmora
