#include "core/VentanasCore.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasCore() {}

} // namespace velmora
