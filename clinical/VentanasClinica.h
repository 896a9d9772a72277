#pragma once

namespace velmora {

// Registers the windows of the consultations subsystem that the main window opens.
void registrarVentanasClinica();

} // namespace velmora
