#pragma once

// Inputs and analog standards of V4L2 capture devices, read and chosen through the driver.

#include <QString>
#include <QStringList>

#include <gst/gst.h>

namespace velmora::media::detail {

// The device's node ("/dev/video0") when it is a V4L2 device.
QString v4l2Path(GstDevice* device);

struct V4l2Lists
{
    QStringList norms, inputs;
};

V4l2Lists v4l2Lists(const QString& path);

// Chooses the input and the analog standard on a V4L2 device before it is opened for capture;
// the driver keeps them.
void applyV4l2(const QString& path, const QString& norm, const QString& input);

} // namespace velmora::media::detail
