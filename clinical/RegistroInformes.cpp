/*
 * Registers the report windows, from their configuration to the reports of a patient, by name.
 */
#include "clinical/ConConfigurarInformes.h"
#include "clinical/ConInformePaciente.h"
#include "clinical/ConInformesPacientes.h"
#include "clinical/ConTipoInforme.h"
#include "core/ConMain.h"

namespace velmora {

// No window is built here: each lambda runs its constructor only when called, with the parent it
// is then given.
void registrarVentanasInformes()
{
    registrarVentana(QStringLiteral("TConfigurarInformes"),
                     [](QWidget* parent) { return new TConfigurarInformes(parent); });
    registrarVentana(QStringLiteral("TTipoInforme"),
                     [](QWidget* parent) { return new TTipoInforme(parent); });
    registrarVentana(QStringLiteral("TInformesPacientes"),
                     [](QWidget* parent) { return new TInformesPacientes(parent); });
    registrarVentana(QStringLiteral("TInformePaciente"),
                     [](QWidget* parent) { return new TInformePaciente(parent); });
}

} // namespace velmora
