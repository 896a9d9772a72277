#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace velmora {

// "Cobro" of the daily consultation for the consultation (paciente, fecha): opens the charge
// window over it and, when it closes, finishes the visit (the appointment of that patient and
// date is marked finished and the patient leaves the waiting room). The hub refreshes its lists
// afterwards and opens the agenda when a next visit was fixed (ProximaVisitaAsignada).
//
// Before the window: Companias is claimed under "ConsultaDiaria"; Consulta is positioned on
// (paciente, fecha) (without that consultation nothing happens and nothing is said); the
// read-only flag is raised for a consultation closed by another user and cleared when the window
// closes; Pacientes (primary index) and Companias are positioned on the patient and his company.
// A patient without company gets message 66 (150 in the certificate-centre mode) instead of the
// window.
//
// After it: Companias is released, AgendaConsulta loses any range and Pacientes goes back to
// "INDICE_APELLIDOS". The visit is finished when the charge window ran, and also after message 66
// (150): a patient without company leaves the waiting room uncharged. A version without the
// charge window, or a consultation that is not there, marks nothing and keeps the patient queued.
// The visit's appointment is chosen as SalaEspera::finalizarVisita says, with the doctor of the
// charge: the user's chosen agenda doctor (AuxAgendaDoctor.DOCTOR), or the user when none.
void cobrarConsultaDiaria(QWidget* ventana, const QString& paciente, const QDate& fecha);

} // namespace velmora
