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
// Every snapshot is written in one transaction of the shared store: its number, taken from
// ContadoresP (PACIENTES_P for patients, CONSULTAS_P for consultations, an empty counter counting
// as 0), and all of its rows. When anything fails, nothing of that snapshot is kept, the counter
// keeps its value and the error goes on to the window. Another workstation taking a number
// meanwhile waits for the commit. A number that a set-back counter gives again and that is already
// used by that patient or consultation is passed over: the next unused one is taken.
//
// Each snapshot is stamped with the date, the time and the user (USUARIO of the user's
// AuxAgendaConsulta row). Tables are claimed under "Datos" and left with the conditions they had.
// With the switch off, nothing is read or written.

// The six-character key that ties a consultation's reports (and their history copies) to it: day,
// month, two-digit year.
QString claveInforme(const QDate& fecha);

// Snapshot of the current Consulta row.
void CopiarConsultaP(TDatos& datos);
// Snapshot of the current Consulta row and of all its diagnosis lines (DiagnosticosPacientes of
// its NUMERO_TRATAMIENTO), under one number.
void CopiarDiagnosticosPacientesP(TDatos& datos);
// The same, with all its treatment lines (TratamientosPacientes) too.
void CopiarTratamientosPacientesP(TDatos& datos);
// Snapshot of the current Consulta row and of the rows of InformesPacientes from the first to the
// end of the range the caller set on it (the consultation's reports), which is left at its end.
void CopiarInformesPacientesP(TDatos& datos);
// Snapshot of the current Pacientes row as it stands (stored or being edited), numbered now.
void CopiarPacientesP(TDatos& datos);

// The field-change rules of the history, installed with the data module's rules:
// - a change to one of the 18 copied fields of Pacientes, unless SinCopiaPaciente is 1, records
//   the patient's last editor (USUARIO) and takes a snapshot of the record with its changes so
//   far; the snapshots of an edit are written when the edit is posted (in the order they were
//   taken, in one transaction) and dropped when it is cancelled, so the history only ever holds
//   what was stored;
// - a change to a field of a diagnosis line or a treatment line snapshots the reports of the
//   current consultation, when it has any.
void instalarHistorialModificaciones(TDatos& datos);

} // namespace velmora
