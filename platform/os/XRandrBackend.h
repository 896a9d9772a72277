#pragma once

#include "platform/os/DisplaySwitcher.h"

#include <memory>

namespace velmora::os {

// A backend over XRandR 1.2 on the X server named by $DISPLAY; null when built without libXrandr.
std::unique_ptr<DisplayBackend> makeXRandrBackend();

} // namespace velmora::os
