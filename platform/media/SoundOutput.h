#pragma once

#include <gst/gst.h>

namespace velmora::media::detail {

// A sink for sound to be heard: the default output when one works; otherwise one that discards
// it at the speed of the sound, so playing never fails for want of a sound card. Tests count
// what it takes (setTestSoundOutput).
GstElement* soundOutput();

} // namespace velmora::media::detail
