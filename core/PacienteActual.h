#pragma once

#include <QString>

namespace velmora {

class TDatos;

// The patient in hand: AuxAgendaConsulta.CODIGO_PACIENTE of the logged-in user's row, read by
// every window that works on "the" patient and written by the windows that choose one.

// The code of the patient in hand; empty when there is none.
QString PacienteActual(TDatos& datos);
// Makes `codigo` the patient in hand of the logged-in user (the row is appended when missing).
void ponerPacienteActual(TDatos& datos, const QString& codigo);

} // namespace velmora
