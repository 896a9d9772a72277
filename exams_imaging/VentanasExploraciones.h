#pragma once

namespace velmora {

// Registers the windows of the examinations and imaging subsystem that the main window and the
// daily consultation open.
void registrarVentanasExploraciones();

} // namespace velmora
