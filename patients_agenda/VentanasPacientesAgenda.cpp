/*
 * Runs the six window registrations of the patients and agenda subsystem one after another; they
 * are declared here by bare signature, so a renamed or missing one shows up at link time.
 */
#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"

namespace velmora {

// Each part of the subsystem registers its own windows.
void registrarVentanasPacientes();
void registrarVentanasBusquedaPacientes();
void registrarVentanasConfiguracionAgenda();
void registrarVentanasCitasAgenda();
void registrarVentanasEspera();
void registrarVentanasDireccionesListados();

void registrarVentanasPacientesAgenda()
{
    registrarVentanasPacientes();
    registrarVentanasBusquedaPacientes();
    registrarVentanasConfiguracionAgenda();
    registrarVentanasCitasAgenda();
    registrarVentanasEspera();
    registrarVentanasDireccionesListados();
}

} // namespace velmora
