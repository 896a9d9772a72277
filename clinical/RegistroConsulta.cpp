#include "clinical/VentanasClinica.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasConsulta() {}

} // namespace velmora
