#include "store/VentanasAlmacen.h"

namespace velmora {

void registrarVentanasAlmacen()
{
    // Each part of the subsystem registers its own windows here as it is built.
}

} // namespace velmora
