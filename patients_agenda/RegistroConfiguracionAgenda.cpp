#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasConfiguracionAgenda() {}

} // namespace velmora
