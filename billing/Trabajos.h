#pragma once

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace velmora {

class TDatos;

namespace db {
class Table;
}
namespace report {
class Report;
}

// The works done on a patient (Trabajos) and their payment records (Entregas, one per work).
//
// Every routine works on the shared cursor Trabajos as the works window leaves it: limited to the
// patient's works, on the selected one. Each step that writes more than one row is one
// transaction: every work and budget line is read again under its record lock (kept to the
// commit) before the step decides on it, and when anything fails (a row another workstation
// holds, a refused write) nothing of the step is left and the error goes on to the caller.
namespace trabajos {

// Limits Trabajos to the works of `paciente`, in the primary index's order (oldest first).
void limitarTrabajos(TDatos& datos, const QString& paciente);
bool hayTrabajos(TDatos& datos);

// Whether an amount is nothing as money shows it: smaller than half the last decimal of
// `decimales`.
bool esCero(double importe, int decimales);
// Whether the selected work has been charged something (COBRADO other than 0), or covered by a
// note or a payment (NOTA "SI"), or is free of charge, as the cursor shows it.
bool cobrado(TDatos& datos);
bool anotado(TDatos& datos);
bool sinCargo(TDatos& datos);

enum class Resultado {
    Hecho,
    Cobrado, // the work, read under its lock, has been charged: nothing done
    Anotado, // the work, read under its lock, is covered by a note or payment: nothing done
};

// Deletes the selected work; a work made from a budget line reopens that line (REALIZADO and
// AUXCONSULTA cleared), in the same transaction. The work's payment record stays.
Resultado borrarTrabajo(TDatos& datos);
// "Sin Cargo" / "Con Cargo" on the selected work: free (TOTAL and PENDIENTE emptied), or charged
// again (TOTAL the work's amount rounded to 2 decimals, all of it pending). A work from a budget
// line copies SIN_CARGO and TOTAL to the line; the budget header is left as it is.
Resultado cambiarCargo(TDatos& datos);

// "Nota": every work of the patient on `fecha` that no note or payment covers yet gets its
// payment record (dated today, IMPORTE and PENDIENTE its TOTAL, the work's doctor) and NOTA "SI".
// A work another workstation noted meanwhile is passed over. Returns how many were noted.
int anotarNota(TDatos& datos, const QString& paciente, const QDate& fecha);

// A pending line of the patient's accepted budgets, as the validation list shows it.
struct LineaPendiente
{
    QString texto; // number, 25 blanks, concept, 19 blanks, name, 9 blanks
    QString numero;
    int concepto = 0;
};
QString textoLinea(const QString& numero, int concepto, const QString& nombre);
// The lines not yet done of the budgets of `paciente` that are accepted, budgets in number order
// and their lines in order of entry.
std::vector<LineaPendiente> lineasPendientes(TDatos& datos, const QString& paciente);
// Turns the first line not yet done of budget `numero` and concept `concepto` into a work, when
// the budget is one of `paciente`'s accepted budgets: the work copies the line (dated with it,
// all of it pending, PRESUPUESTO "SI") and the line is marked done, linked to the work. False
// when no such line is pending (another workstation validated it meanwhile).
bool validarLinea(TDatos& datos, const QString& paciente, const QString& numero, int concepto);

// Cash payments over the works the Trabajos cursor shows (the patient's works that are not free
// of charge), oldest first.
//
// The money decimals of the payment: 3 with the three-decimal switch, else 2.
int decimalesCobro();
// What the works shown owe: the sum of their PENDIENTE.
double pendienteTotal(TDatos& datos);
// The displays: "Total " + the total padded on the left to 10 characters; "Cambio " + the change
// padded to 9, a negative zero shown as "0".
QString textoTotal(double total, int decimales);
QString textoCambio(double cambio, int decimales);
// Spreads `importe` (rounded to `decimales`) over the works shown: a payment pays the oldest
// pending works first, a refund (negative) or nothing takes back from the most recent paid works
// first; every work visited is marked NOTA "SI" and its payment record (created when missing)
// dated today with what is left pending. All of it in one transaction. A difference smaller than
// half the last decimal counts as nothing, so a work is never left pending for a rounding residue.
void cobrar(TDatos& datos, double importe, int decimales);

// The printed list of works and the consultation note: the layout without the practice's
// letterhead ("2") when the company setting CHECK_EMPRESA is set.
QString plantillaTrabajos(bool sinMembrete);
QString plantillaNota(bool sinMembrete);
enum class Impreso { ListaTrabajos, Nota };
// Loads the document into `informe`, fed with the works the Trabajos cursor shows, the company row
// `empresas` stands on and the row of `paciente` with his name label, and the company's province
// when it is known. Returns the cursor of the patient's row (the shared patients cursor may stand
// on another patient), which the document reads while it is printed.
[[nodiscard]] std::unique_ptr<db::Table> prepararImpreso(report::Report& informe, TDatos& datos,
                                                         Impreso impreso, db::Table& empresas,
                                                         const QString& paciente);

} // namespace trabajos

} // namespace velmora
