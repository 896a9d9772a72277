#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace velmora {

// "Cobro" of the daily consultation for the consultation (paciente, fecha): opens the charge
// window over it and, when it closes, finishes the visit (the appointment of that patient and
// date is marked finished and the patient leaves the waiting room). The hub refreshes its lists
// afterwards and opens the agenda when a next visit was fixed (ProximaVisitaAsignada).
void cobrarConsultaDiaria(QWidget* ventana, const QString& paciente, const QDate& fecha);

} // namespace velmora
