/*
 * Finds the device node behind a GStreamer device and lists or selects its inputs and analog
 * standards with V4L2 ioctls. Both v4l2Lists() and applyV4l2() go by names, so a choice is stored
 * as the text the driver gave. A device that can't be opened gives empty lists or is left as it
 * was.
 */
#include "platform/media/V4l2.h"

#include "platform/media/GstSupport.h"

#include <QFile>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velmora::media::detail {

QString v4l2Path(GstDevice* device)
{
    GstStructure* props = gst_device_get_properties(device);
    if (!props)
        return {};
    QString path;
    // Device providers publish the node under different keys; the first one present wins.
    for (const char* key : {"api.v4l2.path", "device.path"}) {
        if (const gchar* v = gst_structure_get_string(props, key)) {
            path = fromUtf8(v);
            break;
        }
    }
    // The string belongs to the structure, so it is freed only after the path was taken.
    gst_structure_free(props);
    return path;
}

V4l2Lists v4l2Lists(const QString& path)
{
    V4l2Lists lists;
    if (path.isEmpty())
        return lists;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return lists;
    // The driver refuses the first index past its last input, which ends the list; 64 bounds the
    // loop should it never refuse.
    for (__u32 i = 0; i < 64; ++i) {
        v4l2_input input{};
        input.index = i;
        if (::ioctl(fd, VIDIOC_ENUMINPUT, &input) != 0)
            break;
        lists.inputs << QString::fromUtf8(reinterpret_cast<const char*>(input.name));
    }
    for (__u32 i = 0; i < 64; ++i) {
        v4l2_standard standard{};
        standard.index = i;
        if (::ioctl(fd, VIDIOC_ENUMSTD, &standard) != 0)
            break;
        lists.norms << QString::fromUtf8(reinterpret_cast<const char*>(standard.name));
    }
    ::close(fd);
    return lists;
}

void applyV4l2(const QString& path, const QString& norm, const QString& input)
{
    if (path.isEmpty() || (norm.isEmpty() && input.isEmpty()))
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return;
    // The input goes first, because the standards a driver offers can depend on the input
    // selected. A name not found changes nothing.
    if (!input.isEmpty()) {
        for (__u32 i = 0; i < 64; ++i) {
            v4l2_input in{};
            in.index = i;
            if (::ioctl(fd, VIDIOC_ENUMINPUT, &in) != 0)
                break;
            if (QString::fromUtf8(reinterpret_cast<const char*>(in.name)) == input) {
                int index = int(i);
                ::ioctl(fd, VIDIOC_S_INPUT, &index);
                break;
            }
        }
    }
    if (!norm.isEmpty()) {
        for (__u32 i = 0; i < 64; ++i) {
            v4l2_standard standard{};
            standard.index = i;
            if (::ioctl(fd, VIDIOC_ENUMSTD, &standard) != 0)
                break;
            if (QString::fromUtf8(reinterpret_cast<const char*>(standard.name)) == norm) {
                v4l2_std_id id = standard.id;
                ::ioctl(fd, VIDIOC_S_STD, &id);
                break;
            }
        }
    }
    ::close(fd);
}

} // namespace velmora::media::detail
