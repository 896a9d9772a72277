/*
 * Turns GStreamer caps into the short format texts the windows list, and turns a chosen text back
 * into caps. The describe functions walk the structures of the caps and add each distinct text
 * once, in the order offered. The reverse functions split a text at its spaces and build new caps,
 * which the caller must unref. Both directions depend on the same spelling, so a change to how a
 * text is written must also be made where it is parsed.
 */
#include "platform/media/Formats.h"

#include "platform/media/GstSupport.h"

namespace velmora::media::detail {

// Adds to the formats already in out and keeps a size that is already valid, but sets fixedRate
// anew on each call. Null caps add nothing.
void describeVideoCaps(GstCaps* caps, DeviceCaps& out)
{
    QList<double> rates;
    bool rangeOffered = false;
    // Drops zero rates, which GStreamer uses for a variable rate, and duplicates, so that the
    // number of rates below counts distinct ones.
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
        // Both values must be plain integers. A width or height offered as a range fails here, and
        // the text then carries no size.
        int w = 0, h = 0;
        if (gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h)) {
            format += QStringLiteral(" %1x%2").arg(w).arg(h);
            if (!out.size.isValid())
                out.size = QSize(w, h);
        }
        if (!format.isEmpty() && !out.formats.contains(format))
            out.formats << format;
        // A structure without a rate has still contributed its format and size above.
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
            // Only the upper end of a range counts as a rate: 1/1 to 30/1 adds 30.
            const GValue* max = gst_value_get_fraction_range_max(fr);
            if (gst_value_get_fraction_denominator(max))
                addRate(double(gst_value_get_fraction_numerator(max)) /
                        gst_value_get_fraction_denominator(max));
            rangeOffered = true; // the rate can be chosen within the range
        }
    }
    if (!rates.isEmpty())
        out.frameRate = rates.first();
    // A list of 30/1 and 15/1 gives frameRate 30 and fixedRate false; a single 25/1 in every
    // structure gives 25 and true.
    out.fixedRate = rates.size() == 1 && !rangeOffered;
}

// A channel count or rate offered as a range is left out of the text, because only plain integers
// are read.
QStringList describeAudioCaps(GstCaps* caps)
{
    QStringList formats;
    for (guint i = 0; caps && i < gst_caps_get_size(caps); ++i) {
        GstStructure* s = gst_caps_get_structure(caps, i);
        QString text = fromUtf8(gst_structure_get_string(s, "format"));
        int channels = 0, rate = 0;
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

// "YUY2 640x480" becomes video/x-raw with format YUY2, width 640 and height 480, while "MJPG
// 1280x720" becomes image/jpeg with a size and no format field. No frame rate is set, so that
// stays open.
GstCaps* sourceCapsOf(const QString& format)
{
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

GstCaps* audioCapsOf(const QString& format)
{
    const QStringList parts = format.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    GstCaps* caps = gst_caps_new_empty_simple("audio/x-raw");
    // Each part is recognised by its ending, so their order does not matter: "S16LE 2ch 48000Hz"
    // gives format S16LE, channels 2 and rate 48000.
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

} // namespace velmora::media::detail
