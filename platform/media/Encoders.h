#pragma once

// The encoders of recordings: made from the names the windows list, and set up to keep pace
// with a live source.

#include <QString>

#include <gst/gst.h>

namespace velmora::media::detail {

// The video encoder `chosen` (one of videoEncoders()); JPEG when it is empty or cannot be made.
GstElement* makeVideoEncoder(const QString& chosen);
// The audio encoder `chosen` (one of audioEncoders()); null for PCM: kPcmAudio, an empty name or
// one that cannot be made.
GstElement* makeAudioEncoder(const QString& chosen);
// A capsfilter for uncompressed frames as an AVI file keeps them (planar YUV 4:2:0).
GstElement* makeRawVideoFormat();
// A capsfilter for uncompressed sound as an AVI file keeps it (PCM, 16 bits).
GstElement* makeRawAudioFormat();

} // namespace velmora::media::detail
