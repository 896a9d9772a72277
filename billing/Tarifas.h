#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace velmora {

class TDatos;
namespace db {
class Table;
}

// The tariffs of the insurance companies (TarifasCompanias: one price per company and billing
// concept) and the doctors' commission percentages of each tariff row (ComisionesDoctores), as
// the tariffs window changes them. Every change that touches several rows runs as one transaction
// of the shared database: a row another workstation is editing stops it and leaves every row as
// it was.

// Busquedas holds its search keys in one row, each written by edit, set and post: posts the row
// when a write is still pending.
void guardarBusquedas(TDatos& datos);

// What a tariff copy wrote.
struct ResultadoCopiaTarifa
{
    int preciosCambiados = 0;    // target rows that took the source's price
    int tarifasNuevas = 0;       // rows appended to the target
    int comisionesCambiadas = 0; // target percentages that took the source's
    int comisionesNuevas = 0;    // percentage rows appended to the target
};

// Copies the tariff of company `origen` into company `destino`. Each source row's price goes into
// the target's row of the same concept (whose concept name stays), or into a new row with the
// source's concept name and price; target rows of concepts the source lacks stay as they are.
// With `conComisiones` the source's commission percentages go the same way: a found row takes the
// percentage and keeps its COMISION_ANT, a new row has none. The copy reads and writes through
// cursors of its own, so it sees every row of both companies whatever range or position the
// windows' cursors hold, and leaves those as they were.
ResultadoCopiaTarifa copiarTarifa(TDatos& datos, int origen, int destino, bool conComisiones);

// Whether `concepto` is a billing concept of Pruebas.
bool conceptoExiste(TDatos& datos, const QVariant& concepto);

// Stores `precio` as the price of concept `concepto` in company `compania`'s tariff through the
// cursor TarifasCompanias (which is left on the row): the row's price when it exists, its concept
// name untouched; else a new row named as the concept in Pruebas. A refused write leaves the
// cursor browsing and raises its error.
void guardarPrecio(TDatos& datos, int compania, int concepto, double precio);

// Readies the commission rows of the tariff row (compania, concepto) before its percentages are
// edited: every user of Doctores (in the table's order, within its filter) without a row gets one
// with his full name and no percentage; a row whose percentage is set and not 0 keeps it in
// COMISION_ANT. Doctores is left on the row it stood on. ComisionesDoctores is left limited to the
// tariff row, one row per user.
void prepararComisiones(TDatos& datos, int compania, int concepto);

// Puts back the percentages of every row within the cursor's range, dropping an edit in progress:
// COMISION_ANT, or none when COMISION_ANT is empty or 0.
void restaurarComisiones(db::Table& comisiones);

// Deletes the tariff row TarifasCompanias stands on, with its commission rows of every doctor.
// Nothing happens when the cursor has no row. ComisionesDoctores is left without a range.
void borrarTarifa(TDatos& datos);

// A number as typed in a price or percentage box: "." before the decimals, "," only between
// groups of three digits. Blank is 0. nullopt when the text is no number.
std::optional<double> leerImporte(const QString& texto);

// What the person is told when a typed number is not one.
QString textoNumeroErroneo(const QString& texto);

// The typed text of a conversion error of a number ("'1.2.3' is not a valid floating point
// value"), or nullopt when the message is not one of those.
std::optional<QString> textoDeNumeroErroneo(const QString& mensajeError);

} // namespace velmora
