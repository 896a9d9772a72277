#pragma once

// Video and audio formats as the windows list them ("YUY2 640x480", "S16LE 2ch 48000Hz") and the
// caps they stand for.

#include "platform/media/Media.h"

#include <gst/gst.h>

namespace velmora::media::detail {

// "YUY2 640x480", "MJPG 1280x720" ... from the caps a device offers; the first rate and size
// seen are the device's own.
void describeVideoCaps(GstCaps* caps, DeviceCaps& out);
QStringList describeAudioCaps(GstCaps* caps);

// The caps a video format text of describeVideoCaps() stands for ("YUY2 640x480",
// "MJPG 1280x720"); null for an empty text (the source chooses).
GstCaps* sourceCapsOf(const QString& format);
// The caps an audio format text of describeAudioCaps() stands for.
GstCaps* audioCapsOf(const QString& format);

} // namespace velmora::media::detail
