#pragma once

namespace velmora::os {

// Makes SIGTERM and SIGINT quit the Qt application through its event loop, so the program
// closes as when the user closes it and exits with status 0. Needs a QCoreApplication.
void installQuitOnTerminate();
// Whether such a signal arrived: a quit that came while a modal dialog ran before the main
// loop must not be lost when the main loop starts.
bool terminateRequested();

} // namespace velmora::os
