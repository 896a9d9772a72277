#include "platform/media/Devices.h"
#include "platform/media/GstSupport.h"
#include "platform/media/Media.h"

namespace velmora::media {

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

} // namespace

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
    return encodersFor(GST_ELEMENT_FACTORY_TYPE_AUDIO_ENCODER, "audio_%u");
}

} // namespace velmora::media
