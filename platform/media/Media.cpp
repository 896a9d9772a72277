/*
 * Lists capture devices and encoders, previews and records a video source, takes stills and plays
 * clips, all through GStreamer. The grabber builds a preview pipeline whose tee feeds one branch
 * to the screen and another, behind a valve, to onRecordSample(), which pushes frames into a
 * separate recording pipeline. GStreamer calls back in its own threads; frames and bus messages
 * are queued to the object's thread, where generation counters or the bus itself tell stale ones
 * apart. recordMutex guards what the recording shares with the streaming thread. A recording needs
 * a running preview to feed it and ends through finishRecording().
 */
#include "platform/media/Media.h"

#include "platform/image/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QStorageInfo>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace velmora::media {

// The names under which the generated picture and tone are listed once registerTestDevices() has
// been called. makeSource() finds them by comparing the same text, so they act as identifiers and
// not only as labels.
const char* const kTestVideoDevice = "Velmora Test Video";
const char* const kTestAudioDevice = "Velmora Test Audio";

namespace {

// ---------------------------------------------------------------------------------------------
// Small GStreamer helpers

template <class T> struct GstUnref
{
    // GStreamer objects are reference counted: this gives up one reference and does not
    // necessarily destroy the object. A pointer put into a GstPtr must therefore come with a
    // reference of its own.
    void operator()(T* p) const
    {
        if (p)
            gst_object_unref(p);
    }
};
template <class T> using GstPtr = std::unique_ptr<T, GstUnref<T>>;

QString fromUtf8(const gchar* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A message kept alive for the queued call that handles it in the object's thread.
std::shared_ptr<GstMessage> keepMessage(GstMessage* m)
{
    // The added reference belongs to the shared pointer, so the message lives until the last copy
    // held by a queued lambda is gone, whatever the posting thread does with its own.
    return {gst_message_ref(m), gst_message_unref};
}

// A frame of the appsink (BGRx) as a QImage of its own.
QImage imageOfSample(GstSample* sample)
{
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer)
        return {};
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps))
        return {};
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return {};
    // The view only borrows the mapped memory, so the pixels are copied before the unmap. BGRx
    // bytes match Format_RGB32 on a little-endian machine: a red pixel is stored as 00 00 FF xx
    // and read as 0xxxFF0000. The stride is passed on because rows may be padded beyond width * 4
    // bytes.
    const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                      GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                      GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
    QImage copy = view.copy();
    gst_video_frame_unmap(&frame);
    return copy;
}

// Severity and text of an error, warning or info message of a bus.
struct BusReport
{
    QString severity;
    QString message;
    GQuark domain = 0;
    int code = 0;
    QString source;
};

// Parsing hands over the error and the debug text, both freed here. An end of stream, or another
// type not listed, returns the empty report. The domain and code are kept beside the text because
// callers tell a full disk or a lost device by them, not by the wording.
BusReport reportOf(GstMessage* msg)
{
    BusReport r;
    GError* error = nullptr;
    gchar* debug = nullptr;
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_ERROR:
        gst_message_parse_error(msg, &error, &debug);
        r.severity = QStringLiteral("ERROR");
        break;
    case GST_MESSAGE_WARNING:
        gst_message_parse_warning(msg, &error, &debug);
        r.severity = QStringLiteral("AVISO");
        break;
    case GST_MESSAGE_INFO:
        gst_message_parse_info(msg, &error, &debug);
        r.severity = QStringLiteral("INFO");
        break;
    default:
        return r;
    }
    if (error) {
        r.message = fromUtf8(error->message);
        r.domain = error->domain;
        r.code = error->code;
        g_error_free(error);
    }
    g_free(debug);
    if (GST_MESSAGE_SRC(msg))
        r.source = fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(msg)));
    return r;
}

GstCaps* bgrxCaps()
{
    return gst_caps_from_string("video/x-raw,format=BGRx");
}

// ---------------------------------------------------------------------------------------------
// Devices

struct Inventory
{
    // Guards the fields below. The accessors copy out what they need and let go of it; it is not
    // recursive, so nothing called while it is held may lock it again.
    QMutex mutex;
    bool testDevices = false;
    bool hideSystem = false;
    bool hideEncoders = false;
    QStringList extraVideo, extraAudio;
    QString testPattern = QStringLiteral("smpte");
};

Inventory& inventory()
{
    // Built on first use, which the language makes thread-safe, and shared by every caller after
    // that.
    static Inventory inv;
    return inv;
}

struct SystemDevice
{
    QString name;
    GstPtr<GstDevice> device;
};

std::vector<SystemDevice> systemDevices(const char* klass)
{
    std::vector<SystemDevice> out;
    if (!ensureInit())
        return out;
    {
        // The lock covers only the flag: asking the monitor for devices may probe hardware and
        // would otherwise hold up the other users of the inventory.
        QMutexLocker lock(&inventory().mutex);
        if (inventory().hideSystem)
            return out;
    }
    // The monitor is never started, so each call looks at the devices present at that moment and
    // nothing is cached between calls.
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
        // Three devices called Cam are listed as Cam, Cam (2) and Cam (3), numbered in the order
        // of this listing.
        if (count > 1)
            name += QStringLiteral(" (%1)").arg(count);
        // An extra reference is taken for the result, because freeing the list below drops the
        // list's own.
        out.push_back({name, GstPtr<GstDevice>(GST_DEVICE(gst_object_ref(device)))});
    }
    g_list_free_full(devices, gst_object_unref);
    return out;
}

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

GstPtr<GstDevice> findSystemDevice(const char* klass, const QString& name)
{
    // Lists the devices afresh, so a name with a number is matched against the same numbering the
    // user was shown. Null means that no such device is present now or that system devices are
    // hidden.
    for (auto& d : systemDevices(klass))
        if (d.name == name)
            return std::move(d.device);
    return nullptr;
}

// The device's node ("/dev/video0") when it is a V4L2 device.
QString v4l2Path(GstDevice* device)
{
    GstStructure* props = gst_device_get_properties(device);
    if (!props)
        return {};
    QString path;
    // The keys are tried in order and the first one present wins. The text belongs to the
    // structure, so it is converted before the structure is freed. A device with neither key gives
    // an empty path, which the V4L2 functions take as nothing to do.
    for (const char* key : {"api.v4l2.path", "device.path"}) {
        if (const gchar* v = gst_structure_get_string(props, key)) {
            path = fromUtf8(v);
            break;
        }
    }
    gst_structure_free(props);
    return path;
}

struct V4l2Lists
{
    QStringList norms, inputs;
};

V4l2Lists v4l2Lists(const QString& path)
{
    V4l2Lists lists;
    if (path.isEmpty())
        return lists;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return lists;
    // V4L2 enumerates by index and refuses the first one past the end, which is how the loop
    // normally finishes; 64 only bounds it for a driver that never refuses. A device without
    // inputs or standards leaves its list empty.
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

// Chooses the input and the analog standard on a V4L2 device before it is opened for capture;
// the driver keeps them.
void applyV4l2(const QString& path, const QString& norm, const QString& input)
{
    if (path.isEmpty() || (norm.isEmpty() && input.isEmpty()))
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return;
    // The input is switched before the standard is looked up, because a V4L2 driver may offer
    // different standards on different inputs. An empty input or norm leaves that side of the
    // device as it was.
    if (!input.isEmpty()) {
        for (__u32 i = 0; i < 64; ++i) {
            v4l2_input in{};
            in.index = i;
            if (::ioctl(fd, VIDIOC_ENUMINPUT, &in) != 0)
                break;
            // Matched by the name v4l2Lists() reported, since that is what the settings store. A
            // name the device does not have changes nothing.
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

// "YUY2 640x480", "MJPG 1280x720" ... from the caps a device offers; the first rate and size
// seen are the device's own.
void describeVideoCaps(GstCaps* caps, DeviceCaps& out)
{
    QList<double> rates;
    // Set when a range of rates is offered, so that the single maximum taken from it is not
    // mistaken for a fixed rate.
    bool rangeOffered = false;
    auto addRate = [&rates](double r) {
        if (r > 0 && !rates.contains(r))
            rates << r;
    };
    for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i) {
        GstStructure* s = gst_caps_get_structure(caps, i);
        const QString media = fromUtf8(gst_structure_get_name(s));
        QString format;
        if (media == QLatin1String("video/x-raw"))
            format = fromUtf8(gst_structure_get_string(s, "format"));
        else if (media == QLatin1String("image/jpeg"))
            format = QStringLiteral("MJPG");
        else
            format = media.section(QLatin1Char('/'), 1);
        int w = 0, h = 0;
        // Width and height are added only when both are plain numbers. A size offered as a range
        // or list fails these reads, and the format is then listed without a size, such as YUY2
        // alone.
        if (gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h)) {
            format += QStringLiteral(" %1x%2").arg(w).arg(h);
            if (!out.size.isValid())
                out.size = QSize(w, h);
        }
        if (!format.isEmpty() && !out.formats.contains(format))
            out.formats << format;
        const GValue* fr = gst_structure_get_value(s, "framerate");
        if (!fr)
            continue;
        if (GST_VALUE_HOLDS_FRACTION(fr)) {
            const int n = gst_value_get_fraction_numerator(fr), d = gst_value_get_fraction_denominator(fr);
            if (d)
                addRate(double(n) / d);
        } else if (GST_VALUE_HOLDS_LIST(fr)) {
            for (guint k = 0; k < gst_value_list_get_size(fr); ++k) {
                const GValue* v = gst_value_list_get_value(fr, k);
                if (GST_VALUE_HOLDS_FRACTION(v) && gst_value_get_fraction_denominator(v))
                    addRate(double(gst_value_get_fraction_numerator(v)) /
                            gst_value_get_fraction_denominator(v));
            }
        } else if (GST_VALUE_HOLDS_FRACTION_RANGE(fr)) {
            // Only the upper end of a range is noted: 1/1 to 60/1 adds 60. A zero denominator is
            // skipped here as in the other cases, to avoid dividing by it.
            const GValue* max = gst_value_get_fraction_range_max(fr);
            if (gst_value_get_fraction_denominator(max))
                addRate(double(gst_value_get_fraction_numerator(max)) /
                        gst_value_get_fraction_denominator(max));
            rangeOffered = true; // the rate can be chosen within the range
        }
    }
    if (!rates.isEmpty())
        out.frameRate = rates.first();
    // Equal rates were merged above, so a device offering 30/1 at three sizes has one rate and
    // counts as fixed. One offering 30/1 and 15/1 does not, and neither does one with a range,
    // even if it left a single entry.
    out.fixedRate = rates.size() == 1 && !rangeOffered;
}

QStringList describeAudioCaps(GstCaps* caps)
{
    QStringList formats;
    for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i) {
        GstStructure* s = gst_caps_get_structure(caps, i);
        QString text = fromUtf8(gst_structure_get_string(s, "format"));
        int channels = 0, rate = 0;
        // Each part is added only if it is a plain number, so a rate offered as a range is simply
        // absent: S16LE 2ch instead of S16LE 2ch 48000Hz. audioCapsOf() accepts such partial
        // texts.
        if (gst_structure_get_int(s, "channels", &channels))
            text += QStringLiteral(" %1ch").arg(channels);
        if (gst_structure_get_int(s, "rate", &rate))
            text += QStringLiteral(" %1Hz").arg(rate);
        text = text.trimmed();
        if (!text.isEmpty() && !formats.contains(text))
            formats << text;
    }
    return formats;
}

// The caps a video format text of describeVideoCaps() stands for ("YUY2 640x480",
// "MJPG 1280x720"); null for an empty text (the source chooses).
GstCaps* sourceCapsOf(const QString& format)
{
    // YUY2 640x480 becomes video/x-raw with format YUY2, width 640 and height 480; MJPG 1280x720
    // becomes image/jpeg with the size and no format field. The caller owns the caps and must
    // unref them.
    const QStringList parts = format.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    const bool jpeg = parts.first() == QLatin1String("MJPG");
    GstCaps* caps = gst_caps_new_empty_simple(jpeg ? "image/jpeg" : "video/x-raw");
    if (!jpeg)
        gst_caps_set_simple(caps, "format", G_TYPE_STRING, parts.first().toUtf8().constData(), nullptr);
    if (parts.size() > 1) {
        const QStringList size = parts.at(1).split(QLatin1Char('x'));
        if (size.size() == 2)
            gst_caps_set_simple(caps, "width", G_TYPE_INT, size.at(0).toInt(), "height", G_TYPE_INT,
                                size.at(1).toInt(), nullptr);
    }
    return caps;
}

// The caps an audio format text of describeAudioCaps() stands for.
GstCaps* audioCapsOf(const QString& format)
{
    const QStringList parts = format.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    GstCaps* caps = gst_caps_new_empty_simple("audio/x-raw");
    // Each word is recognised by its ending, so order does not matter and parts may be missing.
    // For S16LE 1ch 44100Hz the two-letter endings are chopped to give 1 and 44100, and the
    // remaining word is the format. The caller unrefs the result.
    for (const QString& p : parts) {
        if (p.endsWith(QLatin1String("ch")))
            gst_caps_set_simple(caps, "channels", G_TYPE_INT, p.chopped(2).toInt(), nullptr);
        else if (p.endsWith(QLatin1String("Hz")))
            gst_caps_set_simple(caps, "rate", G_TYPE_INT, p.chopped(2).toInt(), nullptr);
        else
            gst_caps_set_simple(caps, "format", G_TYPE_STRING, p.toUtf8().constData(), nullptr);
    }
    return caps;
}

// Encoders whose output the AVI muxer takes, for the muxer's pad template `padTemplate`.
QStringList encodersFor(GstElementFactoryListType type, const char* padTemplate)
{
    QStringList names;
    if (!ensureInit())
        return names;
    GstPtr<GstElementFactory> mux(gst_element_factory_find("avimux"));
    if (!mux)
        return names;
    // The muxer is asked through its factory's static templates, so no muxer has to be created to
    // learn what it takes.
    GstCaps* accepted = nullptr;
    for (const GList* l = gst_element_factory_get_static_pad_templates(mux.get()); l; l = l->next) {
        auto* tmpl = static_cast<GstStaticPadTemplate*>(l->data);
        if (g_strcmp0(tmpl->name_template, padTemplate) == 0)
            accepted = gst_static_pad_template_get_caps(tmpl);
    }
    if (!accepted)
        return names;
    GList* all = gst_element_factory_list_get_elements(type, GST_RANK_NONE);
    // Keeps the encoders whose source pad can produce something the muxer accepts. FALSE asks for
    // an overlap and not a full subset, so an encoder with further output formats stays in. The
    // filter returns a list of its own, hence both are freed.
    GList* usable = gst_element_factory_list_filter(all, accepted, GST_PAD_SRC, FALSE);
    for (GList* l = usable; l; l = l->next)
        names << fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(l->data)));
    gst_plugin_feature_list_free(usable);
    gst_plugin_feature_list_free(all);
    gst_caps_unref(accepted);
    names.sort();
    // The recording's own encoder first: it is what a new workstation records with.
    if (names.removeAll(QStringLiteral("jpegenc")) > 0)
        names.prepend(QStringLiteral("jpegenc"));
    return names;
}

// A source element for a listed device; null when the name is unknown.
GstElement* makeSource(const QString& name, bool video, QString* v4l2DevicePath)
{
    {
        // Test names are looked up first, so a system device of the same name is hidden behind the
        // test source. The test sources are made live, producing data at the pace of the clock as
        // a camera or microphone would.
        if (video && testVideoDevices().contains(name)) {
            GstElement* src = gst_element_factory_make("videotestsrc", nullptr);
            gst_util_set_object_arg(G_OBJECT(src), "pattern", testPattern().toUtf8().constData());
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
    // Written only for a system device. For a test source the caller's string stays as it was; in
    // buildPipeline() that is empty, and applyV4l2() then does nothing.
    if (v4l2DevicePath)
        *v4l2DevicePath = v4l2Path(device.get());
    return gst_device_create_element(device.get(), nullptr);
}

bool deviceKnown(const QStringList& list, const QString& name)
{
    return list.contains(name);
}

// Recording and still names in a folder: prefix, four digits, extension; the next one after
// the highest there, so a file is never overwritten.
QString nextSequentialName(const QString& folder, const QString& prefix, const QString& extension)
{
    // With vg0001.avi and vg0007.avi present the result is vg0008.avi: gaps are not filled. Stills
    // count apart from clips because the extension is part of the pattern. Four digits are a
    // minimum, so 10000 follows 9999. The extension goes into the pattern unescaped and must be
    // plain letters or digits.
    const QRegularExpression re(
        QStringLiteral("^%1(\\d+)\\.%2$").arg(QRegularExpression::escape(prefix), extension),
        QRegularExpression::CaseInsensitiveOption);
    int highest = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString& n : names) {
        const auto m = re.match(n);
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toInt());
    }
    return QDir(folder).filePath(prefix + QStringLiteral("%1").arg(highest + 1, 4, 10, QLatin1Char('0')) +
                                 QLatin1Char('.') + extension);
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Free functions

bool ensureInit()
{
    // Runs once, at the first call from whichever thread, and the outcome is kept: after a failure
    // later calls return false without trying again. The checking form of the call reports failure
    // instead of ending the program.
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
    // A name is listed once however often it is added. makeSource() opens every added name as the
    // generated picture, whether or not registerTestDevices() was called.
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
    // Read when a source is created, so a preview already running keeps its pattern until it is
    // rebuilt.
    inventory().testPattern = gstPattern;
}

void hideSystemDevices(bool hide)
{
    QMutexLocker lock(&inventory().mutex);
    // Affects lookup as well as listing: while hidden, a system device chosen earlier can no
    // longer be opened by name.
    inventory().hideSystem = hide;
}

void clearTestDevices()
{
    QMutexLocker lock(&inventory().mutex);
    // Puts back the defaults of Inventory one by one. A field added there has to be reset here
    // too, or its value survives the clearing.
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
    // Only empties the lists given to callers. A recording still creates its encoder by name.
    inventory().hideEncoders = hide;
}

QStringList videoDevices()
{
    // Test names come first and do not need GStreamer, so they are listed even if its
    // initialisation failed.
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

QStringList videoEncoders()
{
    {
        QMutexLocker lock(&inventory().mutex);
        if (inventory().hideEncoders)
            return {};
    }
    return encodersFor(GST_ELEMENT_FACTORY_TYPE_VIDEO_ENCODER, "video_%u");
}

QStringList audioEncoders()
{
    {
        QMutexLocker lock(&inventory().mutex);
        if (inventory().hideEncoders)
            return {};
    }
    return encodersFor(GST_ELEMENT_FACTORY_TYPE_AUDIO_ENCODER, "audio_%u");
}

DeviceCaps videoCaps(const QString& device)
{
    DeviceCaps caps;
    if (!ensureInit())
        return caps;
    if (testVideoDevices().contains(device)) {
        // Fixed values stand in for the caps of a real device, so no source has to be opened to
        // describe the test picture.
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
    if (offered)
        gst_caps_unref(offered);
    // The path is empty for a device that is not V4L2, which leaves both lists empty and both
    // flags below false.
    const V4l2Lists lists = v4l2Lists(v4l2Path(dev.get()));
    caps.norms = lists.norms;
    caps.inputs = lists.inputs;
    caps.hasNorms = !caps.norms.isEmpty();
    // A single input leaves nothing to choose, so it is listed but not offered as a choice.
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

// -------------------------------------------------------------------------------------------------
// VideoWidget

VideoWidget::VideoWidget(QWidget* parent) : QWidget(parent)
{
    // Tells Qt that paintEvent() covers every pixel, so the background is not erased first, which
    // would flicker at video rate. The black fill there keeps this promise and must stay.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoWidget::setFrame(const QImage& frame)
{
    // Assigning a QImage shares its pixels instead of copying them. update() only asks for a
    // repaint, so of several frames set before the next one just the last is drawn.
    m_frame = frame;
    update();
}

void VideoWidget::setZoom(int percent)
{
    // Zero, and anything below it, means fitting the picture to the widget.
    m_zoom = std::max(0, percent);
    update();
}

void VideoWidget::clear()
{
    m_frame = {};
    update();
}

void VideoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    QSize size = m_frame.size();
    // A 320x240 frame at 200 percent is drawn at 640x480, and whatever exceeds the widget is cut
    // off. With zoom 0 in an 800x480 widget the factor is the smaller of 2.5 and 2, again 640x480,
    // centred with black bars of 80 pixels on either side.
    if (m_zoom > 0)
        size = size * (m_zoom / 100.0);
    else
        size.scale(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_frame);
}

// -------------------------------------------------------------------------------------------------
// Grabber

struct Grabber::Private
{
    // Set by the Grabber's constructor. Signals go out through it, and it is the context of the
    // queued calls, so calls still waiting when the Grabber is destroyed are discarded and do not
    // reach a freed Private.
    Grabber* q = nullptr;
    // settings
    QString video, audio, norm, input, venc, aenc, aformat, ainput, storage;
    bool audioCapture = false, stamp = false;
    // An invalid or empty size leaves the picture as the source delivers it, as an fps of 0 leaves
    // the rate.
    QSize size;
    double fps = 0;
    // Level and volume are hundredths of a decibel, from -10000 to 0, and are added together. Zoom
    // is a percentage that affects only the display size reported at the start of the preview.
    int level = 0, volume = 0, zoom = 100;

    // preview pipeline: source ... tee ! queue ! appsink (preview)
    //                                 tee ! queue ! valve ! appsink (frames to record)
    GstElement* pipeline = nullptr;
    // The overlay, balance and valve are borrowed: the pipeline owns them, and stopPipeline() sets
    // them to null with it.
    GstElement* overlay = nullptr;
    GstElement* balance = nullptr;
    GstElement* valve = nullptr;
    QString videoFormat;
    int balances[4] = {0, 0, 0, 0}; // by Grabber::Balance, -100..100
    // Raised by startPreview() and cleared by deliverFrame(), so previewStarted is emitted once
    // for each start.
    bool firstFrame = false;
    // Which pipeline a queued frame or message came from: those of a pipeline already stopped
    // (the preview restarted at another size) are dropped.
    std::atomic<int> generation{0};
    // Size and rate as measured from the first frame of this preview, not as asked for in the
    // settings.
    QSize frameSize;
    double negotiatedFps = 0;

    // recording pipeline: appsrc ! videoconvert ! encoder ! avimux ! filesink (+ audio)
    // It is fed by the preview pipeline's recording branch and kept apart from it, so a
    // recording that fails (a full disk) never stops the preview.
    QMutex recordMutex;
    GstElement* recorder = nullptr;                // guarded by recordMutex for the streaming thread
    GstElement* recordSrc = nullptr;               // appsrc, guarded by recordMutex
    GstClockTime recordBase = GST_CLOCK_TIME_NONE; // running time of the first recorded frame
    // Start of the pause in progress, on the preview pipeline's running time; not valid when no
    // pause is open.
    GstClockTime pausedAt = GST_CLOCK_TIME_NONE;
    // Sum of the finished pauses in nanoseconds, taken off the time of each later frame.
    GstClockTime pausedTotal = 0;
    // Each recording has to give its appsrc the format before the first buffer, and only once.
    bool recordCapsSet = false;
    bool isPaused = false;
    // Raised while stopRecording() waits for the file to be closed. It turns a second stop into a
    // no-op and keeps frames from being pushed after the end of stream.
    bool stopping = false;
    QString recordingFile, lastFile;

    // Stays after the preview has stopped, so a still can be taken from the last picture shown.
    QImage last;

    // Frames of the recording branch, in the streaming thread.
    static GstFlowReturn onRecordSample(GstAppSink* sink, gpointer data)
    {
        auto* self = static_cast<Private*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        QMutexLocker lock(&self->recordMutex);
        if (self->recordSrc && !self->isPaused && !self->stopping) {
            // The same buffer may be in use by the preview branch, so the times are changed on a
            // copy. The copy has its own metadata but can share the picture memory, which is not
            // touched here.
            GstBuffer* buffer = gst_buffer_copy(gst_sample_get_buffer(sample));
            const GstClockTime pts = GST_BUFFER_PTS(buffer);
            if (GST_CLOCK_TIME_IS_VALID(pts)) {
                if (!GST_CLOCK_TIME_IS_VALID(self->recordBase))
                    self->recordBase = pts;
                // Times of the clip run from 0, without the paused stretches.
                const GstClockTime offset = self->recordBase + self->pausedTotal;
                // With a first frame at 5 s and 2 s of pauses, a frame stamped 12 s lands at 12 -
                // 7 = 5 s in the clip. The times are unsigned, so a frame before the offset is set
                // to 0 instead of wrapping round to a huge value.
                GST_BUFFER_PTS(buffer) = pts > offset ? pts - offset : 0;
                GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
            }
            // The format comes from the first frame itself, so the recording follows what the
            // preview really negotiated and not what the settings asked for.
            if (!self->recordCapsSet) {
                gst_app_src_set_caps(GST_APP_SRC(self->recordSrc), gst_sample_get_caps(sample));
                self->recordCapsSet = true;
            }
            // The push takes over the copied buffer, which is why it is not unreffed here. Its
            // result is not passed on: returning an error from this callback would stop the
            // preview pipeline, while the recorder reports its own failures on its bus.
            gst_app_src_push_buffer(GST_APP_SRC(self->recordSrc), buffer);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    static GstFlowReturn onPreviewSample(GstAppSink* sink, gpointer data)
    {
        auto* self = static_cast<Private*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return GST_FLOW_OK;
        double fps = 0;
        if (GstCaps* caps = gst_sample_get_caps(sample)) {
            GstVideoInfo info;
            // A variable rate is given as 0/1 and yields 0, which later readers take as unknown.
            if (gst_video_info_from_caps(&info, caps) && info.fps_d > 0)
                fps = double(info.fps_n) / info.fps_d;
        }
        QImage image = imageOfSample(sample);
        gst_sample_unref(sample);
        if (image.isNull())
            return GST_FLOW_OK;
        // Read in the streaming thread and checked again in the object's thread. If the preview is
        // stopped in between, the counter has gone from, say, 3 to 4, and the old frame is dropped
        // instead of showing up in the new preview.
        const int generation = self->generation;
        QMetaObject::invokeMethod(
            self->q,
            [self, image, fps, generation] {
                if (generation == self->generation)
                    self->deliverFrame(image, fps);
            },
            Qt::QueuedConnection);
        return GST_FLOW_OK;
    }

    void deliverFrame(const QImage& image, double fps)
    {
        // Runs in the object's thread, so the members written here need no lock.
        if (!pipeline)
            return;
        last = image;
        // Size and rate are stored before the signal, so a slot that starts recording at once
        // reports the true values. At zoom 50 a 640x480 frame is announced with a display size of
        // 320x240; zoom 0 announces the frame's own size.
        if (firstFrame) {
            firstFrame = false;
            frameSize = image.size();
            negotiatedFps = fps;
            const QSize display = zoom > 0 ? image.size() * (zoom / 100.0) : image.size();
            Q_EMIT q->previewStarted(image.size(), display, fps);
        }
        Q_EMIT q->frame(image);
    }

    static GstBusSyncReply onBus(GstBus*, GstMessage* msg, gpointer data)
    {
        auto* self = static_cast<Private*>(data);
        const auto type = GST_MESSAGE_TYPE(msg);
        // The handler runs in whichever thread posted the message, so the work is queued to the
        // object's thread. That also keeps the pipeline from being stopped out of one of its own
        // streaming threads, which would wait for itself.
        if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING || type == GST_MESSAGE_EOS) {
            auto ref = keepMessage(msg);
            const int generation = self->generation;
            QMetaObject::invokeMethod(
                self->q,
                [self, ref, generation] {
                    if (generation == self->generation)
                        self->previewMessage(ref.get());
                },
                Qt::QueuedConnection);
        }
        // Nothing reads this bus, so messages are kept out of its queue, where they would pile up.
        return GST_BUS_DROP;
    }

    static GstBusSyncReply onRecorderBus(GstBus* bus, GstMessage* msg, gpointer data)
    {
        auto* self = static_cast<Private*>(data);
        const auto type = GST_MESSAGE_TYPE(msg);
        if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING || type == GST_MESSAGE_EOS) {
            auto ref = keepMessage(msg);
            // The bus names the recording it belongs to, so a late message of an old one is
            // not taken for the current one.
            GstPtr<GstBus> busRef(GST_BUS(gst_object_ref(bus)));
            // The recorder has no generation counter; the bus serves instead. Holding a reference
            // to it means its address cannot be reused by a newer recording's bus while the call
            // waits, so comparing pointers is enough. A shared pointer keeps the lambda copyable.
            QMetaObject::invokeMethod(
                self->q,
                [self, ref, b = std::shared_ptr<GstBus>(busRef.release(), gst_object_unref)] {
                    self->recorderMessage(b.get(), ref.get());
                },
                Qt::QueuedConnection);
        }
        return GST_BUS_DROP;
    }

    void previewMessage(GstMessage* msg)
    {
        if (!pipeline)
            return;
        const BusReport r = reportOf(msg);
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
            // A live source ended on its own: the device went away.
            Q_EMIT q->deviceLost();
            return;
        }
        Q_EMIT q->errorLog(r.severity, r.message);
        // A warning is only logged. After an error the recording is closed first, so the clip gets
        // its index, and then the pipeline that fed it is taken down. A resource error from the
        // element named source is reported as a lost device as well.
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
            const bool fromSource = r.source == QLatin1String("source");
            if (fromSource && r.domain == GST_RESOURCE_ERROR)
                Q_EMIT q->deviceLost();
            q->stopRecording();
            stopPipeline();
        }
    }

    // Returns a new reference that the caller must give back, or null when nothing is being
    // recorded.
    GstBus* recorderBus() const { return recorder ? gst_element_get_bus(recorder) : nullptr; }

    void recorderMessage(GstBus* bus, GstMessage* msg)
    {
        // Only the identity of the bus matters, so the reference can be dropped before the result
        // is used. With no recording the current bus is null and the message is ignored.
        GstBus* current = recorderBus();
        const bool isCurrent = current == bus;
        if (current)
            gst_object_unref(current);
        if (!isCurrent)
            return;
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
            finishRecording();
            return;
        }
        const BusReport r = reportOf(msg);
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_WARNING) {
            Q_EMIT q->errorLog(r.severity, r.message);
            return;
        }
        // An error ends the recording; the preview goes on. A write refused for want of space
        // is a full disk.
        const bool full =
            r.domain == GST_RESOURCE_ERROR && (r.code == GST_RESOURCE_ERROR_NO_SPACE_LEFT ||
                                               (r.code == GST_RESOURCE_ERROR_WRITE && !diskHasRoom()));
        Q_EMIT q->errorLog(r.severity, r.message);
        // The clip is closed before diskFull is emitted, so listeners have already had
        // recordingStopped with the file's name and find recording() false.
        finishRecording();
        if (full)
            Q_EMIT q->diskFull();
    }

    bool diskHasRoom() const
    {
        const QStorageInfo info(storage);
        // Less than 64 KiB, 65536 bytes, counts as full. If the volume cannot be queried the
        // answer is that there is room, so an unknown state is not reported as a full disk.
        return !info.isValid() || info.bytesAvailable() > 64 * 1024;
    }

    void stopPipeline()
    {
        if (!pipeline)
            return;
        // Going to the null state waits for the streaming threads to finish, so no callback uses
        // this object afterwards. The handler and the pipeline can then be released, and the
        // borrowed element pointers are cleared because their elements go with it.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        // After the streaming threads have stopped: what they queued is now stale.
        ++generation;
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
        pipeline = nullptr;
        overlay = nullptr;
        balance = nullptr;
        valve = nullptr;
    }

    void applyBalance()
    {
        if (!balance)
            return;
        // The order follows the Balance values. Brightness and hue run from -1 to 1 around 0,
        // contrast and saturation from 0 to 2 around 1, so a stored 0 is neutral in all four; 50
        // gives a contrast of 1.5 but a brightness of 0.5.
        g_object_set(balance, "brightness", balances[0] / 100.0, "contrast", 1 + balances[1] / 100.0, "hue",
                     balances[2] / 100.0, "saturation", 1 + balances[3] / 100.0, nullptr);
    }

    void applyStamp()
    {
        if (!overlay)
            return;
        // The overlay always stays in the pipeline and is only silenced, so the stamp can be
        // switched without rebuilding the preview.
        g_object_set(overlay, "silent", stamp ? FALSE : TRUE, nullptr);
    }

    // Builds one chain up to the tee: source, its format, decoding, colour balance, scaling, rate,
    // date stamp and conversion to BGRx. Since all this happens before the split, the preview and
    // the clip show the same picture. The pipeline is left stopped; startPreview() sets it going.
    bool buildPipeline()
    {
        QString devicePath;
        GstElement* source = makeSource(video, true, &devicePath);
        if (!source)
            return false;
        // Done while the source element has not opened the device yet, so capture begins with the
        // chosen input and standard.
        applyV4l2(devicePath, norm, input);
        // previewMessage() looks for this name to tell a failing device from a failing element
        // further on.
        gst_object_set_name(GST_OBJECT(source), "source");

        pipeline = gst_pipeline_new("grabber");
        GstElement* sourceFormat = gst_element_factory_make("capsfilter", nullptr);
        // Only MJPG needs decoding. For other formats identity passes the data through unchanged,
        // so the chain is linked in the same way in both cases.
        GstElement* decoder = gst_element_factory_make(
            videoFormat.startsWith(QLatin1String("MJPG")) ? "jpegdec" : "identity", nullptr);
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        balance = gst_element_factory_make("videobalance", nullptr);
        GstElement* scale = gst_element_factory_make("videoscale", nullptr);
        GstElement* rate = gst_element_factory_make("videorate", nullptr);
        GstElement* shape = gst_element_factory_make("capsfilter", nullptr);
        overlay = gst_element_factory_make("clockoverlay", "stamp");
        GstElement* convert2 = gst_element_factory_make("videoconvert", nullptr);
        GstElement* format = gst_element_factory_make("capsfilter", nullptr);
        GstElement* tee = gst_element_factory_make("tee", nullptr);
        GstElement* previewQueue = gst_element_factory_make("queue", nullptr);
        GstElement* previewSink = gst_element_factory_make("appsink", "preview");
        GstElement* recordQueue = gst_element_factory_make("queue", nullptr);
        valve = gst_element_factory_make("valve", nullptr);
        GstElement* recordSink = gst_element_factory_make("appsink", "record");
        if (!sourceFormat || !decoder || !convert || !balance || !scale || !rate || !shape || !overlay ||
            !convert2 || !format || !tee || !previewQueue || !previewSink || !recordQueue || !valve ||
            !recordSink) {
            Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Faltan componentes de GStreamer"));
            gst_object_unref(source);
            gst_object_unref(pipeline);
            pipeline = nullptr;
            return false;
        }

        // What is not set stays open: without a size or rate the filter accepts whatever the
        // source gives. When they are set, the scaler and the rate converter before it make the
        // picture fit. A rate has to be a fraction for GStreamer, so 12.5 becomes 25/2.
        GstCaps* shapeCaps = gst_caps_new_empty_simple("video/x-raw");
        if (size.isValid() && !size.isEmpty())
            gst_caps_set_simple(shapeCaps, "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                                size.height(), nullptr);
        if (fps > 0) {
            int n = 0, d = 1;
            gst_util_double_to_fraction(fps, &n, &d);
            gst_caps_set_simple(shapeCaps, "framerate", GST_TYPE_FRACTION, n, d, nullptr);
        }
        g_object_set(shape, "caps", shapeCaps, nullptr);
        gst_caps_unref(shapeCaps);
        GstCaps* bgrx = bgrxCaps();
        g_object_set(format, "caps", bgrx, nullptr);
        gst_caps_unref(bgrx);

        // Date over time, top left, on every frame.
        g_object_set(overlay, "time-format", "%d/%m/%y\n%H:%M:%S", "halignment", 0 /* left */, "valignment",
                     2 /* top */, "shaded-background", FALSE, nullptr);
        // A stamp chosen before the preview existed had no overlay to act on, so the stored
        // setting is applied now.
        applyStamp();

        // The preview keeps only the newest frames; a slow screen never holds up the source.
        g_object_set(previewQueue, "leaky", 2, "max-size-buffers", 3, nullptr);
        // Only the number of frames limits this queue; zero switches off the limits by time and
        // bytes. A BGRx frame of 1280x720 takes 3686400 bytes, so the element's default of 10 MiB
        // would fill after about three frames, where 30 of them take 110592000 bytes.
        g_object_set(recordQueue, "max-size-buffers", 30, "max-size-time", guint64(0), "max-size-bytes", 0u,
                     nullptr);
        // Shut until startRecorder() opens it, so the recording branch costs almost nothing while
        // only previewing.
        g_object_set(valve, "drop", TRUE, nullptr);
        for (GstElement* sink : {previewSink, recordSink}) {
            GstCaps* caps = bgrxCaps();
            // Not waiting for a first frame to go to playing: the recording sink sees none
            // while its valve is shut.
            g_object_set(sink, "caps", caps, "sync", FALSE, "async", FALSE, "emit-signals", FALSE, nullptr);
            gst_caps_unref(caps);
        }
        // When two frames are waiting the oldest is thrown away, so a slow reader sees recent
        // pictures and does not block the branch.
        g_object_set(previewSink, "max-buffers", 2u, "drop", TRUE, nullptr);

        GstAppSinkCallbacks previewCallbacks{};
        // The callbacks run in the streaming threads with this object as their data, so it must
        // outlive the pipeline. The Grabber's destructor sees to that by stopping the pipeline
        // first.
        previewCallbacks.new_sample = &Private::onPreviewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(previewSink), &previewCallbacks, this, nullptr);
        GstAppSinkCallbacks recordCallbacks{};
        recordCallbacks.new_sample = &Private::onRecordSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(recordSink), &recordCallbacks, this, nullptr);

        if (GstCaps* caps = sourceCapsOf(videoFormat)) {
            g_object_set(sourceFormat, "caps", caps, nullptr);
            gst_caps_unref(caps);
        }
        // Carries over values set while no pipeline was running.
        applyBalance();
        // The bin takes ownership of the elements, so from here releasing the pipeline frees them
        // all and stopPipeline() is enough for cleaning up. They have to be in the same bin before
        // they can be linked.
        gst_bin_add_many(GST_BIN(pipeline), source, sourceFormat, decoder, convert, balance, scale, rate,
                         shape, overlay, convert2, format, tee, previewQueue, previewSink, recordQueue, valve,
                         recordSink, nullptr);
        if (!gst_element_link_many(source, sourceFormat, decoder, convert, balance, scale, rate, shape,
                                   overlay, convert2, format, tee, nullptr) ||
            !gst_element_link_many(tee, previewQueue, previewSink, nullptr) ||
            !gst_element_link_many(tee, recordQueue, valve, recordSink, nullptr)) {
            Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Formato de vídeo no admitido"));
            stopPipeline();
            return false;
        }
        GstBus* bus = gst_element_get_bus(pipeline);
        // Installed before the pipeline is started, so errors raised while the device is being
        // opened are caught as well.
        gst_bus_set_sync_handler(bus, &Private::onBus, this, nullptr);
        gst_object_unref(bus);
        return true;
    }

    GstElement* makeAudioEncoder() const
    {
        // Null, for no name or one that GStreamer does not know, makes the recording carry
        // uncompressed sound.
        if (aenc.isEmpty())
            return nullptr;
        return gst_element_factory_make(aenc.toUtf8().constData(), nullptr);
    }

    // Builds the recorder, starts it, and only then makes it visible to the streaming thread and
    // opens the valve. A false return leaves the grabber not recording and the preview running. It
    // needs an existing preview pipeline, because the valve belongs to that; startRecording()
    // makes sure of it.
    bool startRecorder()
    {
        if (storage.isEmpty() || !QDir().mkpath(storage)) {
            Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Carpeta de grabación no disponible"));
            return false;
        }
        const QString file = nextSequentialName(storage, QStringLiteral("vg"), QStringLiteral("avi"));
        GstElement* rec = gst_pipeline_new("recorder");
        GstElement* src = gst_element_factory_make("appsrc", nullptr);
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* encoder = nullptr;
        if (!venc.isEmpty())
            encoder = gst_element_factory_make(venc.toUtf8().constData(), nullptr);
        // Also reached when the chosen encoder is not installed, so a setting brought from another
        // machine still records.
        if (!encoder)
            encoder = gst_element_factory_make("jpegenc", nullptr);
        GstElement* mux = gst_element_factory_make("avimux", nullptr);
        GstElement* sink = gst_element_factory_make("filesink", "file");
        if (!src || !convert || !encoder || !mux || !sink) {
            Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Faltan componentes de GStreamer"));
            // These elements were not added to the pipeline yet, so releasing it would not free
            // them.
            for (GstElement* e : {src, convert, encoder, mux, sink})
                if (e)
                    gst_object_unref(e);
            gst_object_unref(rec);
            return false;
        }
        // The buffers arrive with times already worked out by onRecordSample(). Letting appsrc
        // stamp them on arrival would bring the pauses back into the clip.
        g_object_set(src, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE, "max-bytes",
                     guint64(64) << 20, nullptr);
        // The encoder can be any installed one, and setting a property it lacks would only produce
        // a warning.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), "quality"))
            g_object_set(encoder, "quality", 85, nullptr);
        // The name is turned into the file system's own encoding. Without the async setting the
        // sink would hold back the change to playing until a first frame arrived, and the valve is
        // opened only after that change.
        g_object_set(sink, "location", QFile::encodeName(file).constData(), "async", FALSE, nullptr);
        gst_bin_add_many(GST_BIN(rec), src, convert, encoder, mux, sink, nullptr);
        bool linked = gst_element_link_many(src, convert, encoder, mux, sink, nullptr);

        if (linked && audioCapture && !audio.isEmpty()) {
            GstElement* asrc = makeSource(audio, false, nullptr);
            GstElement* aconvert = gst_element_factory_make("audioconvert", nullptr);
            GstElement* aresample = gst_element_factory_make("audioresample", nullptr);
            GstElement* afilter = gst_element_factory_make("capsfilter", nullptr);
            GstElement* vol = gst_element_factory_make("volume", nullptr);
            GstElement* aconvert2 = gst_element_factory_make("audioconvert", nullptr);
            GstElement* aqueue = gst_element_factory_make("queue", nullptr);
            // Shut while the recording is paused, like the video's valve.
            GstElement* avalve = gst_element_factory_make("valve", "audiovalve");
            GstElement* aencoder = makeAudioEncoder();
            if (asrc && aconvert && aresample && afilter && vol && aconvert2 && aqueue && avalve) {
                gst_object_set_name(GST_OBJECT(asrc), "audiosource");
                if (GstCaps* caps = audioCapsOf(aformat)) {
                    g_object_set(afilter, "caps", caps, nullptr);
                    gst_caps_unref(caps);
                }
                // Level and volume both scale the sound: hundredths of a decibel.
                const double gain = std::pow(10.0, (level + volume) / 2000.0);
                // A level of -600 and a volume of -1400 add up to -2000, that is -20 dB, and give
                // 10^-1 = 0.1. Both at 0 give 1, the sound unchanged.
                g_object_set(vol, "volume", gain, nullptr);
                gst_bin_add_many(GST_BIN(rec), asrc, aconvert, aresample, afilter, vol, aconvert2, aqueue,
                                 nullptr);
                bool audioLinked = gst_element_link_many(asrc, aconvert, aresample, afilter, vol, aconvert2,
                                                         aqueue, nullptr);
                if (aencoder) {
                    gst_bin_add(GST_BIN(rec), aencoder);
                    audioLinked = audioLinked && gst_element_link_many(aqueue, aencoder, mux, nullptr);
                } else {
                    // Without an encoder the muxer is given raw samples directly.
                    audioLinked = audioLinked && gst_element_link(aqueue, mux);
                }
                if (!audioLinked)
                    Q_EMIT q->errorLog(QStringLiteral("AVISO"),
                                       QStringLiteral("Formato de audio no admitido"));
                // Sound that cannot be linked makes the whole recording fail, unlike a sound
                // source that cannot be created, which only costs the clip its sound.
                linked = linked && audioLinked;
            } else {
                for (GstElement* e :
                     {asrc, aconvert, aresample, afilter, vol, aconvert2, aqueue, avalve, aencoder})
                    if (e)
                        gst_object_unref(e);
                // The link result is left alone here, so the recording goes on with the picture
                // only.
                Q_EMIT q->errorLog(QStringLiteral("AVISO"), QStringLiteral("Fuente de audio no disponible"));
            }
        }
        if (!linked) {
            Q_EMIT q->errorLog(QStringLiteral("ERROR"),
                               QStringLiteral("No se puede grabar con el compresor elegido"));
            // Every element linked above is already in the pipeline and is released with it.
            gst_object_unref(rec);
            return false;
        }
        GstBus* bus = gst_element_get_bus(rec);
        gst_bus_set_sync_handler(bus, &Private::onRecorderBus, this, nullptr);
        gst_object_unref(bus);
        // This is where a file that cannot be created shows up. An error message queued by the
        // handler meanwhile does no harm: the recorder has not been stored, so recorderMessage()
        // finds no matching bus and ignores it.
        if (gst_element_set_state(rec, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("No se puede crear ") + file);
            dropRecorder(rec);
            return false;
        }
        {
            // The element and the reset clip times are published together. A frame handled before
            // this sees no appsrc and is skipped; one handled after sees a complete fresh state.
            QMutexLocker lock(&recordMutex);
            recorder = rec;
            recordSrc = src;
            recordBase = GST_CLOCK_TIME_NONE;
            pausedAt = GST_CLOCK_TIME_NONE;
            pausedTotal = 0;
            recordCapsSet = false;
            isPaused = false;
            stopping = false;
        }
        recordingFile = file;
        // Opened last, so the first frame let through finds the recorder running and its state in
        // place.
        g_object_set(valve, "drop", FALSE, nullptr);
        // If startRecording() has just started the preview itself, no frame has been delivered
        // yet, so the configured size and rate are reported instead of the measured ones.
        Q_EMIT q->captureStarted(frameSize.isValid() ? frameSize : size,
                                 negotiatedFps > 0 ? negotiatedFps : fps);
        return true;
    }

    void setAudioValve(bool shut)
    {
        if (!recorder)
            return;
        if (GstElement* v = gst_bin_get_by_name(GST_BIN(recorder), "audiovalve")) {
            g_object_set(v, "drop", shut ? TRUE : FALSE, nullptr);
            gst_object_unref(v);
        }
    }

    static void dropRecorder(GstElement* rec)
    {
        // Stopping closes the file and ends the recorder's threads, after which the handler can be
        // removed and the pipeline released. The caller's reference is used up.
        gst_element_set_state(rec, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(rec);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(rec);
    }

    // Ends the recording pipeline (after its end of stream or an error) and reports its file.
    void finishRecording()
    {
        // The pointers are taken out under the lock, after which onRecordSample() can no longer
        // reach the appsrc. The slower shutdown then runs without the lock, so the preview's
        // streaming thread is not held up while the file closes. A call without a recording just
        // shuts the valve.
        GstElement* rec = nullptr;
        {
            QMutexLocker lock(&recordMutex);
            rec = recorder;
            recorder = nullptr;
            recordSrc = nullptr;
            isPaused = false;
            stopping = false;
        }
        if (valve)
            g_object_set(valve, "drop", TRUE, nullptr);
        if (!rec)
            return;
        dropRecorder(rec);
        // The name is moved to lastFile before the signal, so a slot may ask for it or start the
        // next recording straight away.
        lastFile = recordingFile;
        recordingFile.clear();
        Q_EMIT q->recordingStopped(lastFile);
    }

    GstClockTime runningTime() const
    {
        if (!pipeline)
            return GST_CLOCK_TIME_NONE;
        GstClock* clock = gst_element_get_clock(pipeline);
        if (!clock)
            return GST_CLOCK_TIME_NONE;
        const GstClockTime now = gst_clock_get_time(clock);
        gst_object_unref(clock);
        // Running time is the clock less the moment the pipeline began to play, the scale the live
        // frames are stamped on, so a pause measured with it can be subtracted from their times.
        return now - gst_element_get_base_time(pipeline);
    }
};

Grabber::Grabber(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    ensureInit();
}

Grabber::~Grabber()
{
    // The recording is ended while the preview still exists, and the file gets its index. The
    // second call closes a recording that the first returned from without finishing; otherwise it
    // has nothing to do.
    stopRecording();
    d->finishRecording();
    d->stopPipeline();
}

namespace {

// A preview that is not recording is rebuilt so that a changed setting takes effect; a recording
// keeps the settings it started with.
void restartIdlePreview(Grabber& grabber)
{
    if (grabber.previewing() && !grabber.recording()) {
        grabber.stopPreview();
        grabber.startPreview();
    }
}

// Stores a setting the pipeline is built from, restarting an idle preview when it changes.
template <typename T> void setPipelineSetting(Grabber& grabber, T& setting, const T& value)
{
    if (setting == value)
        return;
    // Stored even during a recording, but then not applied: it takes effect the next time the
    // preview is started.
    setting = value;
    restartIdlePreview(grabber);
}

} // namespace

bool Grabber::setVideoDevice(const QString& name)
{
    // Checked against the devices present now, so an unplugged one is refused and the previous
    // choice stays. An empty name is refused too, as it is not in the list.
    if (!deviceKnown(videoDevices(), name))
        return false;
    if (d->video == name)
        return true;
    // Unlike the other picture settings, a new device takes effect at once, and stopping the
    // preview also ends a recording. The result only says that the name was accepted, not that the
    // new device could be opened.
    const bool wasPreviewing = previewing();
    if (wasPreviewing)
        stopPreview();
    d->video = name;
    if (wasPreviewing)
        startPreview();
    return true;
}

QString Grabber::videoDevice() const
{
    return d->video;
}

bool Grabber::setAudioDevice(const QString& name)
{
    // An empty name is allowed and means recording without sound. The device is opened by the next
    // recording, not here, so one in progress keeps its source.
    if (!name.isEmpty() && !deviceKnown(audioDevices(), name))
        return false;
    d->audio = name;
    return true;
}

QString Grabber::audioDevice() const
{
    return d->audio;
}
void Grabber::setAudioCapture(bool on)
{
    d->audioCapture = on;
}
bool Grabber::audioCapture() const
{
    return d->audioCapture;
}

void Grabber::setVideoNorm(const QString& v)
{
    setPipelineSetting(*this, d->norm, v);
}

QString Grabber::videoNorm() const
{
    return d->norm;
}

void Grabber::setVideoInput(const QString& v)
{
    setPipelineSetting(*this, d->input, v);
}

QString Grabber::videoInput() const
{
    return d->input;
}
void Grabber::setVideoEncoder(const QString& v)
{
    // Encoders are created for each recording, so this needs no restart of the preview and does
    // not touch a clip being written.
    d->venc = v;
}
QString Grabber::videoEncoder() const
{
    return d->venc;
}
void Grabber::setAudioEncoder(const QString& v)
{
    d->aenc = v;
}
QString Grabber::audioEncoder() const
{
    return d->aenc;
}
void Grabber::setAudioFormat(const QString& v)
{
    d->aformat = v;
}
QString Grabber::audioFormat() const
{
    return d->aformat;
}
void Grabber::setAudioInput(const QString& v)
{
    d->ainput = v;
}
QString Grabber::audioInput() const
{
    return d->ainput;
}
void Grabber::setAudioLevel(int v)
{
    // The range only lowers the sound: 0 is full level and -10000, that is -100 dB, practically
    // silence. The gain is worked out when a recording starts, so a change applies from the next
    // one.
    d->level = std::clamp(v, -10000, 0);
}
int Grabber::audioLevel() const
{
    return d->level;
}
void Grabber::setVolume(int v)
{
    d->volume = std::clamp(v, -10000, 0);
}
int Grabber::volume() const
{
    return d->volume;
}

void Grabber::setVideoFormat(const QString& format)
{
    setPipelineSetting(*this, d->videoFormat, format);
}

QString Grabber::videoFormat() const
{
    return d->videoFormat;
}

void Grabber::setColorBalance(Balance which, int value)
{
    // The value is kept for later pipelines and applied to the running one without a restart. The
    // balance sits before the tee, so a change during a recording is seen in the clip too.
    d->balances[int(which)] = std::clamp(value, -100, 100);
    d->applyBalance();
}

int Grabber::colorBalance(Balance which) const
{
    return d->balances[int(which)];
}

void Grabber::setCaptureSize(QSize s)
{
    setPipelineSetting(*this, d->size, s);
}

QSize Grabber::captureSize() const
{
    return d->size;
}

void Grabber::setFrameRate(double fps)
{
    if (d->fps == fps)
        return;
    // A negative rate is stored as 0, which leaves the rate to the source.
    d->fps = std::max(0.0, fps);
    restartIdlePreview(*this);
}

double Grabber::frameRate() const
{
    return d->fps;
}

void Grabber::setDateStamp(bool on)
{
    // Takes effect on the next frames, in the preview and in a clip being recorded alike.
    d->stamp = on;
    d->applyStamp();
}

bool Grabber::dateStamp() const
{
    return d->stamp;
}
void Grabber::setStoragePath(const QString& folder)
{
    // Looked at only when a clip or still is named or the free space is checked; the folder is
    // created then if it is missing.
    d->storage = folder;
}
QString Grabber::storagePath() const
{
    return d->storage;
}

bool Grabber::startPreview()
{
    if (d->pipeline)
        return true;
    if (!ensureInit() || d->video.isEmpty())
        return false;
    if (!d->buildPipeline())
        return false;
    // What was learnt from an earlier preview is forgotten before this one starts, so the first
    // frame announces the new size and rate.
    d->firstFrame = true;
    d->frameSize = QSize();
    d->negotiatedFps = 0;
    if (gst_element_set_state(d->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Q_EMIT errorLog(QStringLiteral("ERROR"),
                        QStringLiteral("No se puede abrir la fuente de vídeo ") + d->video);
        d->stopPipeline();
        return false;
    }
    // True means that the pipeline was accepted, not that pictures are coming. previewStarted
    // follows with the first frame, and later failures arrive through the bus.
    return true;
}

void Grabber::stopPreview()
{
    // Same order as in the destructor: the recording lives on frames from the preview and is
    // closed first. This can wait up to ten seconds for the file.
    stopRecording();
    d->finishRecording();
    d->stopPipeline();
}

bool Grabber::previewing() const
{
    return d->pipeline != nullptr;
}

bool Grabber::startRecording()
{
    if (recording())
        return false;
    // The preview feeds the recording, so it is started if need be, and it stays on if the
    // recorder then fails to start.
    if (!previewing() && !startPreview())
        return false;
    return d->startRecorder();
}

bool Grabber::canPause() const
{
    return recording();
}

void Grabber::pauseRecording()
{
    QMutexLocker lock(&d->recordMutex);
    if (!d->recorder || d->isPaused || d->stopping)
        return;
    // The flag is needed besides the valve: a frame that has already passed the valve is then
    // refused by onRecordSample(), which waits for this same lock. A second pause is ignored, so
    // the start of the first is kept.
    d->isPaused = true;
    d->pausedAt = d->runningTime();
    if (d->valve)
        g_object_set(d->valve, "drop", TRUE, nullptr);
    d->setAudioValve(true);
}

void Grabber::resumeRecording()
{
    QMutexLocker lock(&d->recordMutex);
    if (!d->recorder || !d->isPaused)
        return;
    const GstClockTime now = d->runningTime();
    // With a first frame at 2 s, a pause at 10 s and a resume at 15 s, 5 s are added. A frame at
    // 15.04 s is then written at 15.04 - 7 = 8.04 s, right after the 8 s reached before the pause.
    // If either time is unknown nothing is added.
    if (GST_CLOCK_TIME_IS_VALID(now) && GST_CLOCK_TIME_IS_VALID(d->pausedAt) && now > d->pausedAt)
        d->pausedTotal += now - d->pausedAt;
    d->pausedAt = GST_CLOCK_TIME_NONE;
    d->isPaused = false;
    if (d->valve)
        g_object_set(d->valve, "drop", FALSE, nullptr);
    d->setAudioValve(false);
}

bool Grabber::paused() const
{
    return d->isPaused;
}

// Ends the stream, waits for the muxer to finish the file and then releases the recorder. It
// blocks for up to ten seconds, and recordingStopped is emitted before it returns. The lock is
// held only at the start, since finishRecording() takes it again.
void Grabber::stopRecording()
{
    GstElement* src = nullptr;
    GstBus* bus = nullptr;
    {
        QMutexLocker lock(&d->recordMutex);
        if (!d->recorder || d->stopping)
            return;
        d->stopping = true;
        // Own references keep the source and the bus valid after the lock is released.
        src = GST_ELEMENT(gst_object_ref(d->recordSrc));
        bus = gst_element_get_bus(d->recorder);
    }
    if (d->valve)
        g_object_set(d->valve, "drop", TRUE, nullptr);
    // The caller expects a finished file when this returns: the end of the stream is waited for
    // here, so the bus keeps its messages from now on rather than handing them to the handler.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    // The muxer writes its index and header on the end of the stream; the recording is closed
    // when that end reaches the file (or an error comes first).
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    gst_object_unref(src);
    // The sound's end of stream must pass its valve, shut when stopped while paused.
    d->setAudioValve(false);
    // The muxer finishes only when each of its inputs has ended. The sound has a source of its own
    // that the end of the video does not reach, so it is told separately.
    if (GstElement* sound = gst_bin_get_by_name(GST_BIN(d->recorder), "audiosource")) {
        gst_element_send_event(sound, gst_event_new_eos());
        gst_object_unref(sound);
    }
    GstMessage* msg =
        gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (msg) {
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
            const BusReport r = reportOf(msg);
            Q_EMIT errorLog(r.severity, r.message);
            gst_message_unref(msg);
            const bool full = r.domain == GST_RESOURCE_ERROR && r.code == GST_RESOURCE_ERROR_NO_SPACE_LEFT;
            gst_object_unref(bus);
            d->finishRecording();
            if (full)
                Q_EMIT diskFull();
            return;
        }
        gst_message_unref(msg);
    } else {
        // The recorder is released after a time-out too, so the grabber does not stay stuck in
        // recording, and the file is reported with what was written.
        Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("La grabación no terminó a tiempo"));
    }
    gst_object_unref(bus);
    d->finishRecording();
}

bool Grabber::recording() const
{
    // Stays true while a stop is waiting for the file and turns false in finishRecording(), before
    // recordingStopped is emitted.
    return d->recorder != nullptr;
}
QString Grabber::lastRecordingFile() const
{
    return d->lastFile;
}
QImage Grabber::lastFrame() const
{
    return d->last;
}

QString Grabber::captureStill()
{
    if (d->storage.isEmpty() || !QDir().mkpath(d->storage))
        return {};
    // Stills have their own numbering beside the clips, so vg0001.jpg may stand next to an
    // unrelated vg0001.avi.
    const QString file = nextSequentialName(d->storage, QStringLiteral("vg"), QStringLiteral("jpg"));
    return captureStillTo(file) ? file : QString();
}

bool Grabber::captureStillTo(const QString& path)
{
    // The still is the last picture delivered by the preview, with its colour balance and date
    // stamp. Before the first one there is nothing to save.
    if (d->last.isNull())
        return false;
    const QByteArray jpeg = image::writeJpeg(d->last, 100);
    if (jpeg.isEmpty())
        return false;
    QFile out(path);
    // Comparing the written size catches a short write, and flushing brings out errors that
    // buffering would hide until the file is closed. A partial file is removed so that it is not
    // taken for a picture.
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size() || !out.flush()) {
        Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("No se puede escribir ") + path);
        out.close();
        out.remove();
        return false;
    }
    return true;
}

void Grabber::setZoom(int percent)
{
    // Neither the frames nor the clip are scaled by this; it is used for the display size
    // announced by the next previewStarted.
    d->zoom = std::max(0, percent);
}
int Grabber::zoom() const
{
    return d->zoom;
}

// -------------------------------------------------------------------------------------------------
// Player

struct Player::Private
{
    // Target of the signals and context of the queued calls, as in the Grabber.
    Player* q = nullptr;
    QString file;
    // Null while no file is open; the Player's methods take that as their sign to do nothing.
    GstElement* playbin = nullptr;
    // Which file's playing a queued frame belongs to (see Grabber::Private::generation).
    std::atomic<int> generation{0};
    // What was last asked for, corrected at the end of the clip or on an error; the pipeline
    // itself is not queried.
    bool isPlaying = false;
    // Speed set by the last seek. play() compares it with 1.0 to see whether it must turn back to
    // normal speed.
    double rate = 1.0;

    // Frames played, and the frame shown while paused (after opening or a seek).
    static GstFlowReturn onSample(GstAppSink* sink, gpointer data)
    {
        deliver(static_cast<Private*>(data), gst_app_sink_pull_sample(sink));
        return GST_FLOW_OK;
    }

    static GstFlowReturn onPreroll(GstAppSink* sink, gpointer data)
    {
        deliver(static_cast<Private*>(data), gst_app_sink_pull_preroll(sink));
        return GST_FLOW_OK;
    }

    static void deliver(Private* self, GstSample* sample)
    {
        if (!sample)
            return;
        // Takes over the sample and releases it here, for both callbacks. The picture is copied
        // out first because the lambda runs later, in the object's thread.
        QImage image = imageOfSample(sample);
        gst_sample_unref(sample);
        if (image.isNull())
            return;
        const int generation = self->generation;
        QMetaObject::invokeMethod(
            self->q,
            [self, image, generation] {
                if (generation == self->generation)
                    Q_EMIT self->q->frame(image);
            },
            Qt::QueuedConnection);
    }

    static GstBusSyncReply onBus(GstBus*, GstMessage* msg, gpointer data)
    {
        auto* self = static_cast<Private*>(data);
        const auto type = GST_MESSAGE_TYPE(msg);
        if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING || type == GST_MESSAGE_EOS) {
            auto ref = keepMessage(msg);
            const int generation = self->generation;
            QMetaObject::invokeMethod(
                self->q,
                [self, ref, generation] {
                    if (generation == self->generation)
                        self->message(ref.get());
                },
                Qt::QueuedConnection);
        }
        return GST_BUS_DROP;
    }

    void message(GstMessage* msg)
    {
        if (!playbin)
            return;
        // Also arrives when backwards play reaches the start of the clip. The file stays open and
        // can be played again.
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
            isPlaying = false;
            Q_EMIT q->endOfStream();
            return;
        }
        const BusReport r = reportOf(msg);
        // A file that vanished or cannot be read is announced by name as well as in the log.
        if (r.domain == GST_RESOURCE_ERROR &&
            (r.code == GST_RESOURCE_ERROR_NOT_FOUND || r.code == GST_RESOURCE_ERROR_OPEN_READ)) {
            Q_EMIT q->fileNotFound(file);
        }
        Q_EMIT q->errorLog(r.severity, r.message);
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
            // Stops the flow of data but keeps the player open, so isOpen() still answers true
            // after an error.
            gst_element_set_state(playbin, GST_STATE_READY);
            isPlaying = false;
        }
    }

    void close()
    {
        if (!playbin)
            return;
        // As in stopPipeline(): the streaming threads are stopped first, and what they had queued
        // becomes stale when the counter moves on. Calling it with nothing open does nothing.
        gst_element_set_state(playbin, GST_STATE_NULL);
        ++generation;
        GstBus* bus = gst_element_get_bus(playbin);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(playbin);
        playbin = nullptr;
        isPlaying = false;
    }

    // Sound goes to the default output when one works; otherwise it is discarded at the
    // speed of the clip, so playing a clip never fails for want of a sound card.
    static GstElement* audioOutput()
    {
        for (const char* name : {"pulsesink", "alsasink"}) {
            GstElement* sink = gst_element_factory_make(name, nullptr);
            if (!sink)
                continue;
            // Reaching the ready state opens the device, which shows whether sound can really be
            // played. It is closed again at once, and a sink that fails is released before the
            // next is tried.
            const bool works = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
            gst_element_set_state(sink, GST_STATE_NULL);
            if (works)
                return sink;
            gst_object_unref(sink);
        }
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", TRUE, nullptr);
        return sink;
    }

    void seekAt(double newRate, gint64 position)
    {
        if (!playbin)
            return;
        // Flushing throws away what is queued so the jump shows at once; accurate asks for the
        // exact position instead of the nearest key frame. Backwards play runs from the end of its
        // segment to the start, so a rate of -1 at 8 s plays the segment from 0 to 8 s. The rate
        // must not be 0.
        const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        if (newRate > 0)
            gst_element_seek(playbin, newRate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, position,
                             GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
        else
            gst_element_seek(playbin, newRate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0,
                             GST_SEEK_TYPE_SET, position);
        rate = newRate;
    }
};

Player::Player(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    ensureInit();
}

Player::~Player()
{
    d->close();
}

bool Player::open(const QString& file)
{
    // The previous clip is closed even if the new one turns out to be missing, and file() then
    // names the new one.
    d->close();
    d->file = file;
    if (!QFileInfo(file).isFile()) {
        Q_EMIT fileNotFound(file);
        return false;
    }
    if (!ensureInit())
        return false;
    d->playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* videoSink = gst_element_factory_make("appsink", nullptr);
    if (!d->playbin || !videoSink) {
        // The sink has not been handed to playbin yet, so it needs releasing on its own.
        if (videoSink)
            gst_object_unref(videoSink);
        d->close();
        Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("Faltan componentes de GStreamer"));
        return false;
    }
    GstCaps* caps = bgrxCaps();
    // Syncing to the clock shows the frames at the clip's own speed. With dropping off, a full
    // sink holds the decoder back, so no frame is lost here.
    g_object_set(videoSink, "caps", caps, "sync", TRUE, "max-buffers", 2u, "drop", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Private::onSample;
    callbacks.new_preroll = &Private::onPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(videoSink), &callbacks, d.get(), nullptr);
    gchar* uri =
        gst_filename_to_uri(QFile::encodeName(QFileInfo(file).absoluteFilePath()).constData(), nullptr);
    g_object_set(d->playbin, "uri", uri, "video-sink", videoSink, "audio-sink", Private::audioOutput(),
                 nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(d->playbin);
    gst_bus_set_sync_handler(bus, &Private::onBus, d.get(), nullptr);
    gst_object_unref(bus);
    // Pausing decodes as far as the first picture, which reaches the screen through onPreroll().
    // This goes on in the background, so true does not yet mean that the file can be decoded; such
    // errors come later through errorLog.
    if (gst_element_set_state(d->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("No se puede reproducir ") + file);
        d->close();
        return false;
    }
    return true;
}

QString Player::file() const
{
    return d->file;
}

void Player::play()
{
    if (!d->playbin)
        return;
    if (d->rate != 1.0) {
        // Back to normal speed from where the picture is.
        gst_element_set_state(d->playbin, GST_STATE_PAUSED);
        // The state change may finish later, and a seek needs a pipeline that has settled, so it
        // is waited for, five seconds at most.
        gst_element_get_state(d->playbin, nullptr, nullptr, 5 * GST_SECOND);
        d->seekAt(1.0, position() * GST_MSECOND);
    }
    gst_element_set_state(d->playbin, GST_STATE_PLAYING);
    d->isPlaying = true;
}

void Player::pause()
{
    if (!d->playbin)
        return;
    gst_element_set_state(d->playbin, GST_STATE_PAUSED);
    d->isPlaying = false;
}

void Player::stop()
{
    if (!d->playbin)
        return;
    gst_element_set_state(d->playbin, GST_STATE_PAUSED);
    gst_element_get_state(d->playbin, nullptr, nullptr, 5 * GST_SECOND);
    // The clip stays open and paused at its beginning, and the seek also resets the speed, so
    // play() starts normally from there.
    d->seekAt(1.0, 0);
    d->isPlaying = false;
}

void Player::playBackwards()
{
    if (!d->playbin)
        return;
    gst_element_set_state(d->playbin, GST_STATE_PAUSED);
    gst_element_get_state(d->playbin, nullptr, nullptr, 5 * GST_SECOND);
    qint64 at = position();
    // Starting from the beginning would leave nothing to play backwards, so the end of the clip is
    // taken instead.
    if (at <= 0)
        at = length();
    d->seekAt(-1.0, at * GST_MSECOND);
    gst_element_set_state(d->playbin, GST_STATE_PLAYING);
    d->isPlaying = true;
}

void Player::rewind()
{
    seek(0);
}

void Player::fastForward()
{
    // An unknown length is reported as 0, and then the position is left alone.
    const qint64 end = length();
    if (end > 0)
        seek(end);
}

bool Player::playing() const
{
    return d->isPlaying;
}
bool Player::isOpen() const
{
    return d->playbin != nullptr;
}

qint64 Player::position() const
{
    gint64 at = 0;
    // GStreamer counts in nanoseconds and the Player in milliseconds: 1999999 ns is cut down to 1
    // ms. A closed player or a failed query gives 0, the same as the start of the clip.
    if (d->playbin && gst_element_query_position(d->playbin, GST_FORMAT_TIME, &at))
        return at / GST_MSECOND;
    return 0;
}

qint64 Player::length() const
{
    gint64 duration = 0;
    if (d->playbin && gst_element_query_duration(d->playbin, GST_FORMAT_TIME, &duration))
        return duration / GST_MSECOND;
    return 0;
}

void Player::seek(qint64 ms)
{
    if (!d->playbin)
        return;
    // Negative positions are taken as 0. A seek during backwards play turns to normal forward
    // speed, while a forward speed is kept.
    d->seekAt(d->rate > 0 ? d->rate : 1.0, std::max<qint64>(0, ms) * GST_MSECOND);
}

} // namespace velmora::media
