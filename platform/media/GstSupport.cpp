/*
 * Carries data from GStreamer's C interface into Qt types for the media pipelines. Samples become
 * images with their own pixels, bus messages become reports or queued calls in an object's thread,
 * and pipelines are shut down in a fixed order. The file naming stands apart from these and looks
 * only at the folder's contents.
 */
#include "platform/media/GstSupport.h"

#include <gst/video/video.h>

#include <QDir>
#include <QMetaObject>
#include <QRegularExpression>

#include <algorithm>

namespace velmora::media::detail {

QString fromUtf8(const gchar* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

std::shared_ptr<GstMessage> keepMessage(GstMessage* m)
{
    return {gst_message_ref(m), gst_message_unref};
}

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
    // The view borrows the mapped memory, which is valid only until the unmap below, hence the
    // copy. The stride is passed because rows may be padded.
    const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                      GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                      GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
    QImage copy = view.copy();
    gst_video_frame_unmap(&frame);
    return copy;
}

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
    // An end of stream carries no error and yields the empty report.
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

void forwardMessage(GstMessage* msg, QObject* context, const std::atomic<int>* generation,
                    std::function<void(GstMessage*)> handle)
{
    const auto type = GST_MESSAGE_TYPE(msg);
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_WARNING && type != GST_MESSAGE_EOS)
        return;
    auto ref = keepMessage(msg);
    // The generation is read now, in the posting thread, and compared again when the queued call
    // runs: a message seen at 3 is dropped once the counter is 4. The counter must outlive the
    // queued call.
    const int seen = *generation;
    QMetaObject::invokeMethod(
        context,
        [ref, seen, generation, handle = std::move(handle)] {
            if (seen == *generation)
                handle(ref.get());
        },
        Qt::QueuedConnection);
}

void releasePipeline(GstElement* pipeline)
{
    // Stopping first ends the streaming threads, so none of them is still posting when the handler
    // is removed.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
}

GstCaps* bgrxCaps()
{
    return gst_caps_from_string("video/x-raw,format=BGRx");
}

QString nextSequentialName(const QString& folder, const QString& prefix, const QString& extension)
{
    // With vg0002.avi and vg0005.avi.captura in the folder the highest is 5 and the result ends in
    // vg0006.avi; an empty folder gives vg0001.avi.
    const QRegularExpression re(
        QStringLiteral("^%1(\\d+)\\.%2(\\..+)?$").arg(QRegularExpression::escape(prefix), extension),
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

} // namespace velmora::media::detail
