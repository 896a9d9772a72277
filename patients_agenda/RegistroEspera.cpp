/*
 * Provides an empty registration function, so calling it registers no window.
 */
#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasEspera() {}

} // namespace velmora
