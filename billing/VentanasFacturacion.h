#pragma once

namespace velmora {

// Registers the windows of the billing subsystem that the main window opens.
void registrarVentanasFacturacion();

} // namespace velmora
