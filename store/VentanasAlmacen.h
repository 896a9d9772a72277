#pragma once

namespace velmora {

// Registers the windows of the store subsystem that the main window opens.
void registrarVentanasAlmacen();

} // namespace velmora
