#pragma once

#include <QObject>
#include <QString>

namespace velmora {

class TDatos;

// The patient in hand: AuxAgendaConsulta.CODIGO_PACIENTE of the logged-in user's row, read by
// every window that works on "the" patient and written by the windows that choose one.

// The code of the patient in hand; empty when there is none.
QString PacienteActual(TDatos& datos);
// Makes `codigo` the patient in hand of the logged-in user (the row is appended when missing).
// When the code changes, the windows that show the patient in hand hear of it at once.
void ponerPacienteActual(TDatos& datos, const QString& codigo);

// Tells the windows that show the patient in hand that it changed, whichever window changed it:
// the daily consultation lists his consultations, the patient lists highlight him.
class AvisoPacienteActual : public QObject
{
    Q_OBJECT

public:
    static AvisoPacienteActual& instancia();
    // Announces `codigo` as the new patient in hand.
    static void avisar(const QString& codigo);

Q_SIGNALS:
    void cambiado(const QString& codigo);

private:
    AvisoPacienteActual() = default;
};

} // namespace velmora
