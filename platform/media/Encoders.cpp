#include "platform/media/Encoders.h"

#include "platform/media/Devices.h"
#include "platform/media/GstSupport.h"
#include "platform/media/Media.h"

namespace velmora::media {

const char* const kPcmAudio = "PCM";

namespace {

using detail::fromUtf8;
using detail::GstPtr;

// Encoders whose output the AVI muxer takes, for the muxer's pad template `padTemplate`.
QStringList encodersFor(GstElementFactoryListType type, const char* padTemplate)
{
    QStringList names;
    if (!ensureInit())
        return names;
    GstPtr<GstElementFactory> mux(gst_element_factory_find("avimux"));
    if (!mux)
        return names;
    GstCaps* accepted = nullptr;
    for (const GList* l = gst_element_factory_get_static_pad_templates(mux.get()); l; l = l->next) {
        auto* tmpl = static_cast<GstStaticPadTemplate*>(l->data);
        if (g_strcmp0(tmpl->name_template, padTemplate) == 0)
            accepted = gst_static_pad_template_get_caps(tmpl);
    }
    if (!accepted)
        return names;
    GList* all = gst_element_factory_list_get_elements(type, GST_RANK_NONE);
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

// Settings that keep an encoder at a live source's pace with a quality fit for examination
// clips; an encoder not named here keeps its own defaults.
struct EncoderSetting
{
    const char* element;
    const char* property;
    const char* value;
};
constexpr EncoderSetting kSettings[] = {
    {"jpegenc", "quality", "85"},
    {"pngenc", "compression-level", "1"},
    // VP8 at its real-time deadline and speed, about 0.1 bit a pixel (900 kbit/s at 640x480, 30 a
    // second), a key frame every two seconds so the player can seek. One thread: libvpx's threads
    // wait for each other busily, which on a loaded machine made it several times slower.
    {"vp8enc", "deadline", "1"},
    {"vp8enc", "cpu-used", "8"},
    {"vp8enc", "threads", "1"},
    {"vp8enc", "target-bitrate", "0"},
    {"vp8enc", "bits-per-pixel", "0.1"},
    {"vp8enc", "keyframe-max-dist", "60"},
    {"x264enc", "speed-preset", "veryfast"},
    {"x264enc", "tune", "zerolatency"},
    {"x264enc", "key-int-max", "60"},
    // Constant bit rate: an AVI file indexes MP3 sound by its bytes.
    {"lamemp3enc", "target", "bitrate"},
    {"lamemp3enc", "cbr", "true"},
    {"lamemp3enc", "bitrate", "128"},
};

GstElement* makeEncoder(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    const QByteArray element = name.toUtf8();
    GstElement* encoder = gst_element_factory_make(element.constData(), nullptr);
    if (!encoder)
        return nullptr;
    for (const EncoderSetting& s : kSettings)
        if (element == s.element && g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), s.property))
            gst_util_set_object_arg(G_OBJECT(encoder), s.property, s.value);
    return encoder;
}

} // namespace

namespace detail {

GstElement* makeVideoEncoder(const QString& chosen)
{
    if (GstElement* encoder = makeEncoder(chosen))
        return encoder;
    return makeEncoder(QStringLiteral("jpegenc"));
}

GstElement* makeAudioEncoder(const QString& chosen)
{
    if (chosen == QLatin1String(kPcmAudio))
        return nullptr;
    return makeEncoder(chosen);
}

namespace {

GstElement* formatFilter(const char* caps)
{
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (!filter)
        return nullptr;
    GstCaps* c = gst_caps_from_string(caps);
    g_object_set(filter, "caps", c, nullptr);
    gst_caps_unref(c);
    return filter;
}

} // namespace

GstElement* makeRawVideoFormat()
{
    return formatFilter("video/x-raw,format=I420");
}

GstElement* makeRawAudioFormat()
{
    return formatFilter("audio/x-raw,format=S16LE");
}

} // namespace detail

QStringList videoEncoders()
{
    if (detail::encodersHidden())
        return {};
    return encodersFor(GST_ELEMENT_FACTORY_TYPE_VIDEO_ENCODER, "video_%u");
}

QStringList audioEncoders()
{
    if (detail::encodersHidden())
        return {};
    return QStringList{QString::fromLatin1(kPcmAudio)} +
           encodersFor(GST_ELEMENT_FACTORY_TYPE_AUDIO_ENCODER, "audio_%u");
}

} // namespace velmora::media
