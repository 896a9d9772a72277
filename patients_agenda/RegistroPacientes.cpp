/*
 * Registers the patient window under its name, with a lambda that builds it on request.
 */
#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"
#include "patients_agenda/ConPaciente.h"

namespace velmora {

void registrarVentanasPacientes()
{
    registrarVentana(QStringLiteral("TPaciente"), [](QWidget* parent) { return new TPaciente(parent); });
}

} // namespace velmora
