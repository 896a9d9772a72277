#pragma once

namespace velmora {

// Each subsystem hands the main window the windows its menu and its windows open.
void registrarVentanasPrograma();

} // namespace velmora
