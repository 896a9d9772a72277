#pragma once

#include "core/Ediciones.h"

class QApplication;

namespace velmora {

// The program's life from the switches to the last window: the start-up sequence with the
// switches of `edicion`, the main message loop and the orderly shut-down. Returns the process's
// exit status (non-zero after a fatal settings message).
int ejecutarPrograma(QApplication& app, Edicion edicion = edicionConstruida());

} // namespace velmora
