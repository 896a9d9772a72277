#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

namespace velmora {

class TDatos;

namespace db {
class Query;
class Table;
} // namespace db

namespace report {
class Report;
}

// The budgets: headers in PresupuestosCabecera, lines in Presupuestos. The standard budgets
// (any patient, or none) and the budgets of one patient in the dental mode share both tables;
// their numbers come from two counters.
//
// Every routine works on the shared cursors as the budget windows leave them: the header cursor
// on the budget shown, the lines cursor limited to it (limitarLineas) and on the selected line.
// A change of a line and the header total it moves are one transaction: the header is read
// again under its record lock first, so two workstations adding lines to one budget both count,
// and when anything fails (a row another workstation holds, a refused write) neither is changed
// and the error goes on to the caller. Header TOTAL is always the sum of its lines' TOTAL.
namespace presupuestos {

enum class Clase {
    Estandar, // counter Contadores, header DOCTOR the user, a free line's TOTAL 0
    Paciente, // counter ContadoresDental, header CODIGO_PACIENTE the patient, a free line's TOTAL empty
};

// The budget number for counter value `numero`: the document prefix, then the number padded
// with "0" to 4 characters ("0007", "12345").
QString textoNumero(qint64 numero);

// Takes the next number of the kind's counter (claimed under `formulario` for the draw), outside
// any transaction. A number the other kind already gave a budget is passed over.
QString tomarNumeroPresupuesto(TDatos& datos, Clase clase, const QString& formulario);

// Appends a budget to the header cursor and posts it: the next number, dated today, valid for 90
// days, CONTADOR_PRESUPUESTO the headers the cursor shows plus one, and DOCTOR the logged-in
// user (standard) or CODIGO_PACIENTE `paciente` (patient budgets). The cursor stays on it.
void nuevoPresupuesto(TDatos& datos, Clase clase, const QString& formulario, const QString& paciente = {});

// Limits the lines cursor to the budget the header cursor shows (no line without a budget).
void limitarLineas(TDatos& datos);
// Whether the budget shown has lines / has been accepted.
bool tieneLineas(TDatos& datos);
bool aceptado(TDatos& datos);

// A line's amount: quantity × price less the discount percent, unrounded.
double totalLinea(qint64 cantidad, double precio, qint64 descuento);
// A typed quantity or discount as the whole number stored: the nearest, a half to the even one.
qint64 numeroEntero(double tecleado);

// A line as an add dialog makes it.
struct Linea
{
    int concepto = 0;
    QString nombre; // the concept's name
    double cantidad = 1;
    double precio = 0;
    double descuento = 0;
    QString doctor; // empty: no doctor
    QVariant pieza; // the teeth (patient budgets and works); null: not written
};

// What changed fields a modify dialog hands back.
struct Cambio
{
    double cantidad = 0;
    double precio = 0;
    double descuento = 0;
    QVariant pieza; // null: not written
};

// Each returns false, changing nothing, when the budget is accepted (as read under its lock).

// Appends `linea` to the budget shown and adds its total to the header.
bool anadirLinea(TDatos& datos, const Linea& linea);
// Writes `cambio` into line `linea` (its AUX; null: the selected line) of the budget shown and
// moves the header by the difference of its total. A free line stays free: its total (0 or
// empty) and the header are left alone. A line that is gone (another workstation deleted it)
// throws the data layer's "record deleted" error, nothing written.
bool modificarLinea(TDatos& datos, const Cambio& cambio, const QVariant& linea = {});
// Deletes the selected line and takes its total off the header.
bool borrarLinea(TDatos& datos, Clase clase);
// "Sin Cargo" / "Con Cargo" on the selected line: free, its total off the header (0 or empty
// by kind); or charged again, its total the line amount rounded to the money decimals, added.
bool cambiarCargo(TDatos& datos, Clase clase);
// Whether the selected line is free of charge.
bool lineaSinCargo(TDatos& datos);
// Marks the budget shown accepted.
bool aceptarPresupuesto(TDatos& datos);
// Deletes the budget shown with all its lines.
bool borrarPresupuesto(TDatos& datos);

// The works of a patient (Trabajos) take their lines from the same dialogs. A new work is the
// patient's, dated today, with nothing charged yet: PENDIENTE its whole TOTAL.
void anadirTrabajo(TDatos& datos, const Linea& linea, const QString& paciente);
// Writes `cambio` into work `trabajo` (its AUX; null: the work Trabajos stands on): TOTAL and
// PENDIENTE recomputed; a free work keeps both empty. False, changing nothing, when the work read
// under its lock has been charged; a work that is gone throws "record deleted", nothing written.
bool modificarTrabajo(TDatos& datos, const Cambio& cambio, const QVariant& trabajo = {});
// Writes `notas` into OBSERVACIONES of row `aux` (its AUX) of `tabla` (budget lines or works),
// found again by that key and read again under its lock; a row that is gone throws "record
// deleted", nothing written.
void guardarNotas(db::Table& tabla, const QVariant& aux, const QString& notas);

// The printed budget's template: the layout without the practice's letterhead ("2") when the
// company setting CHECK_EMPRESA is set.
QString plantillaImpreso(Clase clase, bool sinMembrete);
// Loads the printed budget shown by the header cursor into `informe`: its lines, the company row
// `empresas` stands on, the addressee (the patient's name and surnames), "Acepto Presupuesto"
// only when accepted, the company's province when it is known, money with three decimals when
// `tres`.
void prepararImpreso(report::Report& informe, TDatos& datos, Clase clase, db::Table& empresas, bool tres);

// The users for the doctor lists, read by their own query: the users table keeps its login filter.
std::unique_ptr<db::Query> consultaDoctores(TDatos& datos);

// The budget searches.
enum class Argumento { FechaPresupuesto, FechaValidez, Numero, CodigoPaciente, Total, Usuario };

struct ValorBuscado
{
    QString texto; // number, patient code or user as typed
    QDate fecha;
    double total = 0;  // 0 when nothing was typed
    int decimales = 2; // the decimals the total is typed and shown with
};

// The budgets of both kinds that match, on `consulta` (CPresupuestosCabecera), ordered by number.
// Typed texts are values of the statement ("%" and "_" keep their pattern meaning, a quote is a
// character): the number and the user anywhere in theirs, the patient code as typed (empty: every
// budget); the total as shown at the typed decimals (a running sum such as 0.1 + 0.2 is found as
// 0.30), an empty total meaning 0. Returns whether any was found.
bool buscarPresupuestos(db::Query& consulta, Argumento argumento, const ValorBuscado& valor);

} // namespace presupuestos

} // namespace velmora
