#pragma once

#include <QString>
#include <functional>

namespace velmora {

class TDatos;

// The dental mode's notices to patients (AuxAvisos, key DOCTOR, CODIGO_PACIENTE,
// NUMERO_ENTRADA, AUTO): one per arrived prosthesis line of EntradaProtesisLineas still to be
// told to its patient.

// Ranges AuxAvisos on `doctor` (its first key field), dropping any earlier range; true when the
// doctor has notices.
bool rangoAvisosDoctor(TDatos& datos, const QString& doctor);

// Runs `mostrar` on the notices of `doctor` when he has any: AuxAvisos ranged on him and the
// prosthesis lines claimed under `formulario` meanwhile; the range and the claim go however it
// ends.
void mostrarAvisosDoctor(TDatos& datos, const QString& doctor, const QString& formulario,
                         const std::function<void()>& mostrar);

// The current notice is done: its prosthesis line gets AVISADO "SI" and the notice is deleted.
// When the line no longer exists nothing changes and false is returned. A notice another
// workstation deleted meanwhile is not deleted twice (nor is another one in its place).
bool eliminarAviso(TDatos& datos);

} // namespace velmora
