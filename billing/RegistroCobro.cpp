#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasCobro()
{
}

} // namespace velmora
