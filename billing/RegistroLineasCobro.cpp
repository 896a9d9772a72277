#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasLineasCobro()
{
}

} // namespace velmora
