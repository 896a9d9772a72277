#pragma once

// The capture devices behind the names of videoDevices() / audioDevices(): the machine's own,
// found by GStreamer's device monitor, and the test generators.

#include <QString>
#include <QStringList>

#include <gst/gst.h>

namespace velmora::media::detail {

QStringList testVideoDevices();
QStringList testAudioDevices();
QString testPattern();
bool encodersHidden();

// A source element for a listed device; null when the name is unknown.
GstElement* makeSource(const QString& name, bool video, QString* v4l2DevicePath);

} // namespace velmora::media::detail
