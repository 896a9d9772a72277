#pragma once

namespace velmora {

// Registers the windows of the patients and agenda subsystem that the main window opens.
void registrarVentanasPacientesAgenda();

} // namespace velmora
