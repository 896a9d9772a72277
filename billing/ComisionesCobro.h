#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class TDatos;

// The doctors' commissions of a charge. Every doctor keeps a running total in Doctores.COMISION
// (empty counts as 0), and every amount added to it is also stored where it came from, so the
// total always equals what is stored for the doctor:
// - line path (ModoComisiones not "SI"): the commission of a charge line is stored on the line
//   (CosteConsulta.COMISION) and credited to the line's own doctor;
// - commissionist path (ModoComisiones "SI"): the earnings of a consultation are stored per
//   commissionist and concept in ComisionesConsulta and credited to each commissionist, while
//   the line's COMISION holds the sum of its shares.
// Doctors are looked up in the whole users table, whatever the login filter (it is put back
// afterwards), and the Doctores cursor goes back to the row it stood on. Each routine changes its
// rows in one transaction of its own, or inside the caller's when one is already open, so that a
// failure (a users row locked by another workstation) leaves stored amounts and totals agreeing.
// The charge is the current range of Datos.CosteConsulta; range and current line stay as they are.

// How long (ms) a commission waits for a doctor's total that another workstation is changing
// before the lock error comes.
extern int EsperaTotalDoctor;

// Runs `trabajo` under the transaction rule of these routines: in a transaction of its own, or
// inside the caller's when one is open. When it fails in its own transaction, everything is rolled
// back and the charge's cursor goes back to the line it stood on, read again as stored.
void transaccionComisiones(TDatos& datos, const std::function<void()>& trabajo);

// The commission of `precio` at `porcentaje` %, rounded to NumeroDecimales decimals.
double importeComision(double porcentaje, double precio);

// The percentage ComisionesDoctores holds for (company, concept, doctor): nullopt when there is
// no row; an empty percentage counts as 0.
std::optional<double> porcentajeComision(TDatos& datos, qint64 compania, qint64 concepto,
                                         const QString& doctor);

// Line path, on the current line of CosteConsulta (a posted line): when a percentage row exists
// for the line's company, concept and doctor, stores the line's commission in its COMISION and
// credits it to the line's doctor. A commission the line still held is given back first.
void sumarComision(TDatos& datos);

// Line path, reverse: gives the commission stored on the current line back (taken from its
// doctor's total) and empties the line's COMISION. The stored amount is the one taken back, also
// when the price or the percentage changed since, or the percentage row was deleted. A line whose
// doctor is no longer a user is left as it is.
void restarComision(TDatos& datos);

// Commissionist path: the earnings of the consultation (patient, date) are taken from their
// commissionists' totals and their ComisionesConsulta rows deleted (a charge left without lines).
void anularComisionistas(TDatos& datos, const QString& paciente, const QDate& fecha);

// Commissionist path: one doctor of the commissionist dialog's list and its tick.
struct Comisionista
{
    QString doctor;
    bool elegido = false;
};

// Every user, in the users table's order, ticked when proposed as a commissionist
// (APLICAR_COMISION) or already earning from the consultation (patient, date).
QList<Comisionista> comisionistasPropuestos(TDatos& datos, const QString& paciente, const QDate& fecha);

// Undoes the consultation's distribution: each of its ComisionesConsulta rows is taken from its
// commissionist's total and emptied (the row stays), and the COMISION of every line of the
// consultation is emptied.
void quitarComisiones(TDatos& datos, const QString& paciente, const QDate& fecha);

// Distributes the consultation among `lista`: an unticked doctor loses his rows of the
// consultation (what they still hold is taken from his total); a ticked one earns, on every
// charged line of the consultation (a line with its invoice number, whichever doctor's charge it
// belongs to) with a percentage row for him, the commission of its price, added to the line's
// COMISION, to his row for the line's concept (appended when missing) and to his total. The
// earnings are per consultation, so they are worked out from all of its charged lines: printing
// one charge again keeps what another charge of the same consultation earned.
void repartirComisiones(TDatos& datos, const QString& paciente, const QDate& fecha,
                        const QList<Comisionista>& lista);

// True when some line of the consultation (patient, date) has its invoice number.
bool consultaCobrada(TDatos& datos, const QString& paciente, const QDate& fecha);

// Commissionist path, at the end of "Cobro": the commissionist dialog for the current Consulta
// row, run modally.
void seleccionarComisionistas(QWidget* parent);

// Registers the commissionist dialog "TSeleccionarComisionistas" with the program's windows.
void registrarVentanasComisionesCobro();

} // namespace velmora
