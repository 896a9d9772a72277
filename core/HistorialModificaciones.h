#pragma once

#include <QDate>
#include <QString>

namespace velmora {

class TDatos;

// The history of modifications: with the switch HistorialModificaciones on, each change to a
// patient's record and each change the author of a closed consultation makes to it afterwards
// leaves a numbered snapshot in the history tables (PacientesP, ConsultaP,
// DiagnosticosPacientesP, TratamientosPacientesP, InformesPacientesP). Nothing here ever changes
// or deletes a history row.
//
// A snapshot is part of the change it records: it is written inside the transaction that stores
// the change (the post of the patient, of the consultation, of a report or a line; the storing of
// a consultation's diagnoses and treatments), so the change, the snapshot and its number are
// stored together or not at all. When the snapshot cannot be written (its counter held too long
// by another workstation, a damaged history table), the change is not stored either, the error
// goes on to the window and the edit stays in hand to try again.
//
// Every snapshot takes its number from ContadoresP (PACIENTES_P for patients, CONSULTAS_P for
// consultations, an empty counter counting as 0) inside that transaction: a rollback gives the
// number back. Another workstation taking a number meanwhile waits for the commit. A number that
// a set-back counter gives again and that is already used by that patient or consultation is
// passed over: the next unused one is taken. A consultation snapshot copies the rows as they are
// stored (in the transaction, as the change leaves them), read by the consultation's key; the
// shared cursors are left as they are.
//
// Each snapshot is stamped with the date, the time and the user (USUARIO of the user's
// AuxAgendaConsulta row). Tables are claimed under "Datos". With the switch off, nothing is read
// or written.

// The six-character key that ties a consultation's reports (and their history copies) to it: day,
// month, two-digit year.
QString claveInforme(const QDate& fecha);

// The consultation copies, of the consultation the Consulta cursor stands on, as stored. Called
// inside the transaction of the change they record.
// Snapshot of the consultation.
void CopiarConsultaP(TDatos& datos);
// Snapshot of the consultation and of all its diagnosis lines (DiagnosticosPacientes of its
// NUMERO_TRATAMIENTO), under one number.
void CopiarDiagnosticosPacientesP(TDatos& datos);
// The same, with all its treatment lines (TratamientosPacientes) too.
void CopiarTratamientosPacientesP(TDatos& datos);
// Snapshot of the consultation and of its reports (InformesPacientes of its patient and report
// key).
void CopiarInformesPacientesP(TDatos& datos);
// Snapshot of the current Pacientes row as it stands (stored or being edited), numbered now.
void CopiarPacientesP(TDatos& datos);

// The rules of the history, installed with the data module's rules:
// - a change to one of the 18 copied fields of Pacientes, unless SinCopiaPaciente is 1, records
//   the patient's last editor (USUARIO) and takes a snapshot of the record with its changes so
//   far; the snapshots of an edit are written with the post that stores it (in the order they
//   were taken) and dropped when it is cancelled;
// - a change to a field of a diagnosis line or a treatment line snapshots the reports of the
//   current consultation, when it has any, with the post of the line;
// - while the author of a closed consultation works on it (ConsultaCerradaPropia), a post of the
//   consultation after he changed its current history (HistoriaModificada) snapshots it, and a
//   report of it added, deleted or changed by him (InformesModificados) snapshots its reports,
//   each with the write it records; a snapshot written clears the flag.
void instalarHistorialModificaciones(TDatos& datos);

} // namespace velmora
