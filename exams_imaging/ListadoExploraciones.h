#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <utility>

namespace velmora {

class TDatos;

namespace report {
class Report;
}

namespace listado_exploraciones {

// The catalogue listing's template: the explorations', or in the dental edition the works'.
QString plantillaCatalogo(bool dental);
// The template of the listing by dates: the plain one when the company setting CHECK_EMPRESA is
// set, the one with the practice's letterhead ("2") otherwise; of works in the dental edition.
QString plantillaFechas(bool dental, bool sinMembrete);

// The first and the last code of the exploration catalogue in key order; null when it is empty.
std::pair<QVariant, QVariant> codigosExtremos(TDatos& datos);

// What the listing by dates counts: the explorations recorded in consultations (in the dental
// edition, the works of patients) dated from `desde` to `hasta` whose type code lies between
// `dePrueba` and `aPrueba`, every end included. A null code end matches nothing.
struct RangoFechas
{
    QDate desde;
    QDate hasta;
    QVariant dePrueba;
    QVariant aPrueba;
    bool trabajos = false;
};

struct Recuento
{
    bool hayFilas = false; // some recorded row lies in the range, whatever its type
    int tipos = 0;         // the rows of AuxPruebas: the types still in the catalogue
};

// Counts the rows of `rango` per type into the workstation's AuxPruebas, emptied first, in one
// transaction: one row per type still in the catalogue, with its name, the number of rows, and
// the latest date among them. A type no longer in the catalogue is not counted. One query reads
// the stored rows, so a window that keeps PruebasPacientes or Trabajos ranged or filtered does not
// change the count.
Recuento contar(TDatos& datos, const RangoFechas& rango);

} // namespace listado_exploraciones

} // namespace velmora
