/*
 * Lists the video and audio sources by name, describes their formats and builds GStreamer source
 * elements for them. Names come from two places: a mutex-guarded inventory of test devices, looked
 * at first, and a fresh query of GStreamer's device monitor. Callers hold on to names, not device
 * handles, so each lookup of a system device queries the monitor again. The inventory's mutex is
 * not recursive: its accessors lock for themselves and must not be called with the lock held.
 */
#include "platform/media/Devices.h"

#include "platform/media/Formats.h"
#include "platform/media/GstSupport.h"
#include "platform/media/Media.h"
#include "platform/media/V4l2.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <vector>

namespace velmora::media {

const char* const kTestVideoDevice = "Velmora Test Video";
const char* const kTestAudioDevice = "Velmora Test Audio";

namespace detail {

namespace {

// The process-wide test settings. Each field is read and written under `mutex`; `hideEncoders` is
// only kept here for encodersHidden() and has no effect on the device lists.
struct Inventory
{
    QMutex mutex;
    bool testDevices = false;
    bool hideSystem = false;
    bool hideEncoders = false;
    QStringList extraVideo, extraAudio;
    QString testPattern = QStringLiteral("smpte");
};

Inventory& inventory()
{
    static Inventory inv;
    return inv;
}

struct SystemDevice
{
    QString name;
    GstPtr<GstDevice> device;
};

// Gives the devices of one class under unique names, or nothing when GStreamer did not start or
// system devices are hidden. Name lookups go through here too, so a hidden device can be neither
// listed nor opened.
std::vector<SystemDevice> systemDevices(const char* klass)
{
    std::vector<SystemDevice> out;
    if (!ensureInit())
        return out;
    {
        // The lock ends with this block, so the device query below runs without holding up other
        // users of the inventory.
        QMutexLocker lock(&inventory().mutex);
        if (inventory().hideSystem)
            return out;
    }
    // The monitor is never started; asking it for devices makes it probe them at that moment.
    GstPtr<GstDeviceMonitor> monitor(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), klass, nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    std::map<QString, int> seen;
    for (GList* l = devices; l; l = l->next) {
        auto* device = GST_DEVICE(l->data);
        gchar* display = gst_device_get_display_name(device);
        QString name = fromUtf8(display);
        g_free(display);
        // Two devices of one name (two identical cameras) are told apart by a number.
        const int count = ++seen[name];
        // Counted by the unnumbered name: three devices called "Camera" become "Camera", "Camera
        // (2)" and "Camera (3)".
        if (count > 1)
            name += QStringLiteral(" (%1)").arg(count);
        // The list's own references are dropped below, so each kept device needs one more.
        out.push_back({name, GstPtr<GstDevice>(GST_DEVICE(gst_object_ref(device)))});
    }
    g_list_free_full(devices, gst_object_unref);
    return out;
}

} // namespace

QStringList testVideoDevices()
{
    QMutexLocker lock(&inventory().mutex);
    QStringList names;
    if (inventory().testDevices)
        names << QString::fromLatin1(kTestVideoDevice);
    return names + inventory().extraVideo;
}

QStringList testAudioDevices()
{
    QMutexLocker lock(&inventory().mutex);
    QStringList names;
    if (inventory().testDevices)
        names << QString::fromLatin1(kTestAudioDevice);
    return names + inventory().extraAudio;
}

QString testPattern()
{
    QMutexLocker lock(&inventory().mutex);
    return inventory().testPattern;
}

bool encodersHidden()
{
    QMutexLocker lock(&inventory().mutex);
    return inventory().hideEncoders;
}

namespace {

// Compares with the numbered names, so "Camera (2)" finds the same device only while the monitor
// reports equal names in the same order.
GstPtr<GstDevice> findSystemDevice(const char* klass, const QString& name)
{
    for (auto& d : systemDevices(klass))
        if (d.name == name)
            return std::move(d.device);
    return nullptr;
}

} // namespace

// A source element for a listed device; null when the name is unknown.
GstElement* makeSource(const QString& name, bool video, QString* v4l2DevicePath)
{
    {
        // Test names are tried first: a system device of the same name is hidden behind the test
        // one.
        if (video && testVideoDevices().contains(name)) {
            GstElement* src = gst_element_factory_make("videotestsrc", nullptr);
            // The pattern is an enum property; this call sets it from its textual name, such as
            // "smpte".
            gst_util_set_object_arg(G_OBJECT(src), "pattern", testPattern().toUtf8().constData());
            // Live sources deliver at the pace of the clock, as a real camera does, instead of as
            // fast as possible.
            g_object_set(src, "is-live", TRUE, nullptr);
            return src;
        }
        if (!video && testAudioDevices().contains(name)) {
            GstElement* src = gst_element_factory_make("audiotestsrc", nullptr);
            g_object_set(src, "is-live", TRUE, nullptr);
            return src;
        }
    }
    GstPtr<GstDevice> device = findSystemDevice(video ? "Video/Source" : "Audio/Source", name);
    if (!device)
        return nullptr;
    // Written only for a system device; for a test device or an unknown name the caller's string
    // stays as it was.
    if (v4l2DevicePath)
        *v4l2DevicePath = v4l2Path(device.get());
    return gst_device_create_element(device.get(), nullptr);
}

} // namespace detail

using namespace detail;

bool ensureInit()
{
    // Runs once even when several threads arrive together, and the outcome is kept: after a
    // failure, later calls return false without another try.
    static const bool ok = [] {
        GError* error = nullptr;
        const bool done = gst_init_check(nullptr, nullptr, &error);
        if (error)
            g_error_free(error);
        return done;
    }();
    return ok;
}

void registerTestDevices()
{
    QMutexLocker lock(&inventory().mutex);
    inventory().testDevices = true;
}

void addTestVideoDevice(const QString& name)
{
    QMutexLocker lock(&inventory().mutex);
    if (!inventory().extraVideo.contains(name))
        inventory().extraVideo << name;
}

void addTestAudioDevice(const QString& name)
{
    QMutexLocker lock(&inventory().mutex);
    if (!inventory().extraAudio.contains(name))
        inventory().extraAudio << name;
}

void setTestVideoPattern(const QString& gstPattern)
{
    QMutexLocker lock(&inventory().mutex);
    inventory().testPattern = gstPattern;
}

void hideSystemDevices(bool hide)
{
    QMutexLocker lock(&inventory().mutex);
    inventory().hideSystem = hide;
}

// Puts back the defaults of the whole inventory, including both hide flags and the pattern.
void clearTestDevices()
{
    QMutexLocker lock(&inventory().mutex);
    inventory().testDevices = false;
    inventory().hideSystem = false;
    inventory().hideEncoders = false;
    inventory().extraVideo.clear();
    inventory().extraAudio.clear();
    inventory().testPattern = QStringLiteral("smpte");
}

void hideEncoders(bool hide)
{
    QMutexLocker lock(&inventory().mutex);
    inventory().hideEncoders = hide;
}

QStringList videoDevices()
{
    QStringList names = testVideoDevices();
    for (const auto& d : systemDevices("Video/Source"))
        names << d.name;
    return names;
}

QStringList audioDevices()
{
    QStringList names = testAudioDevices();
    for (const auto& d : systemDevices("Audio/Source"))
        names << d.name;
    return names;
}

// An unknown device, or a GStreamer that did not start, gives default-constructed caps. Every test
// device gets the same fixed answer, whatever its name.
DeviceCaps videoCaps(const QString& device)
{
    DeviceCaps caps;
    if (!ensureInit())
        return caps;
    if (testVideoDevices().contains(device)) {
        caps.formats << QStringLiteral("BGRx 320x240") << QStringLiteral("I420 640x480");
        caps.frameRate = 30;
        caps.size = QSize(320, 240);
        return caps;
    }
    GstPtr<GstDevice> dev = findSystemDevice("Video/Source", device);
    if (!dev)
        return caps;
    GstCaps* offered = gst_device_get_caps(dev.get());
    describeVideoCaps(offered, caps);
    // The device hands over a reference to its caps, which is released here once they are
    // described.
    if (offered)
        gst_caps_unref(offered);
    const V4l2Lists lists = v4l2Lists(v4l2Path(dev.get()));
    caps.norms = lists.norms;
    caps.inputs = lists.inputs;
    caps.hasNorms = !caps.norms.isEmpty();
    // A single input leaves nothing to choose, so it does not count; for norms one entry is
    // enough.
    caps.hasInputs = caps.inputs.size() > 1;
    return caps;
}

QStringList audioFormats(const QString& device)
{
    if (!ensureInit())
        return {};
    if (testAudioDevices().contains(device))
        return {QStringLiteral("S16LE 1ch 44100Hz"), QStringLiteral("S16LE 2ch 48000Hz")};
    GstPtr<GstDevice> dev = findSystemDevice("Audio/Source", device);
    if (!dev)
        return {};
    GstCaps* offered = gst_device_get_caps(dev.get());
    QStringList formats = describeAudioCaps(offered);
    if (offered)
        gst_caps_unref(offered);
    return formats;
}

// The sound server picks a source's input (its port); a capture program has none to choose.
QStringList audioInputs(const QString&)
{
    return {};
}
} // namespace velmora::media
