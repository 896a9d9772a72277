#pragma once

class QApplication;

namespace velmora {

// The program's life from the switches to the last window: the start-up sequence, the main
// message loop and the orderly shut-down. Returns the process's exit status (non-zero after a
// fatal settings message).
int ejecutarPrograma(QApplication& app);

} // namespace velmora
