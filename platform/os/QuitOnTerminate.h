#pragma once

namespace velmora::os {

// Makes SIGTERM and SIGINT end the Qt application through its event loop, so the program closes
// in order and exits with status 0, whatever modal dialog or message is open: every modal loop
// is ended (innermost first) and the main loop quits. Needs a QCoreApplication.
void installQuitOnTerminate();
// Whether such a signal arrived. Once it has, no modal dialog should open (the dialog runner
// refuses them), and code after a modal loop that ends before the main loop runs must go to the
// orderly end instead of going on.
bool terminateRequested();

} // namespace velmora::os
