#pragma once

namespace velmora::os {

// Makes SIGTERM and SIGINT quit the Qt application through its event loop, so the program
// closes as when the user closes it and exits with status 0. Needs a QCoreApplication.
void installQuitOnTerminate();

} // namespace velmora::os
