#pragma once

namespace velmora {

// Registers the windows of the core that the main window's actions open.
void registrarVentanasCore();

} // namespace velmora
