#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace velmora {

class TDatos;

// The history of modifications as its viewers read it, without their windows. A snapshot of a
// consultation is a row of ConsultaP (key patient, date, AUTO); its diagnoses, treatments and
// reports are the rows of DiagnosticosPacientesP, TratamientosPacientesP and InformesPacientesP
// with the same AUTO. The viewers read these tables and never write them.

// One snapshot as the list of a patient's snapshots shows it.
struct Instantanea
{
    QDate fecha;
    int numero = 0;  // ConsultaP.AUTO
    QString usuario; // the consultation's closer, as copied
};

// A snapshot number as the lists show it: decimal, padded with "0" to at least 4 digits
// ("0007", "12345").
QString numeroInstantanea(int numero);
// The list row of a snapshot: "dd/mm/yyyy;(nnnn);USUARIO".
QString lineaInstantanea(const Instantanea& instantanea);
// The tab caption of a snapshot: "dd/mm/yyyy (nnnn)".
QString hojaInstantanea(const Instantanea& instantanea);

// The patient's snapshots in ConsultaP's key order (by date, then number). Leaves ConsultaP
// ranged on the patient.
QList<Instantanea> instantaneasPaciente(TDatos& datos, const QString& paciente);
// Ranges ConsultaP on the snapshot (patient, date, number) and stands on it; false when there is
// no such snapshot.
bool situarInstantanea(TDatos& datos, const QString& paciente, const QDate& fecha, int numero);

// The details of the snapshot ConsultaP stands on, as the viewer's panel shows them. Every
// snapshot records a change, number 1 (the first the store ever copied) as much as any other.
struct DetalleInstantanea
{
    QString fecha;         // "dd/mm/yyyy"
    QString realizadaPor;  // the consultation's closer
    QString numero;        // padded as in the list
    QString modificadaPor; // who made the change
    QString fechaMod;      // "dd/mm/yyyy"
    QString horaMod;       // "hh:mm:ss"
};
DetalleInstantanea detalleInstantanea(TDatos& datos);

// "Cierre" of the history browser: closes every open consultation (USUARIO blank) to the
// current user, the name every comparison with Consulta.USUARIO uses; consultations already
// closed keep their closer. The open ones are found by one query and closed in key order, in
// batches of a hundred per transaction, each row under its record lock by one conditional write
// (a row closed meanwhile by another workstation keeps its closer). A row another workstation
// holds stops the run with its error: the consultations before it stay closed (running it again
// finishes the rest). Consulta is claimed under `formulario`, an edit of it in progress is
// settled first, and it is left without range, read again. Returns how many it closed.
int cerrarConsultasAbiertas(TDatos& datos, const QString& formulario);

} // namespace velmora
