/*
 * Encodes a recording into an AVI clip with a GStreamer pipeline whose middle is built while it
 * runs. start() sets up the two fixed ends; each stream decodebin then finds is joined to the
 * muxer by linkStream(). The end or an error comes over the bus to message(), which stops the
 * pipeline, settles the files and emits finished(), while a timer polls the progress. The clip is
 * written under a partial name until it is whole.
 */
#include "platform/media/Transcoder.h"

#include "platform/media/Encoders.h"
#include "platform/media/GstSupport.h"

#include <QFile>
#include <QTimer>

#include <algorithm>

namespace velmora::media::detail {

namespace {

// How often the encoding's progress is read.
constexpr int kProgressMs = 100;

// Adds `elements` to `bin`, links them in order and starts them with it; false when a link fails.
bool addChain(GstElement* bin, std::initializer_list<GstElement*> elements)
{
    GstElement* previous = nullptr;
    for (GstElement* e : elements) {
        gst_bin_add(GST_BIN(bin), e);
        // Elements added so far belong to the bin even when a link fails, so the caller has
        // nothing to release.
        if (previous && !gst_element_link(previous, e))
            return false;
        previous = e;
    }
    // The pipeline is already running when streams are found, and an element added to it doesn't
    // follow its state until synchronized.
    for (GstElement* e : elements)
        gst_element_sync_state_with_parent(e);
    return true;
}

} // namespace

QString partialName(const QString& output)
{
    return output + QStringLiteral(".parcial");
}

Transcoder::Transcoder(QObject* parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kProgressMs);
    connect(m_timer, &QTimer::timeout, this, &Transcoder::poll);
}

Transcoder::~Transcoder()
{
    // Asked before stop(), which clears m_pipeline and with it running().
    if (running()) {
        stop();
        QFile::remove(partialName(m_job.output));
    }
}

// Expects no encoding to be running, since m_pipeline is simply replaced, and needs a valid error
// pointer. A failure here is told through the return value and the error text; finished() is for
// what happens after start() returned true.
bool Transcoder::start(const TranscodeJob& job, QString* error)
{
    m_job = job;
    // Below zero, so that 0 % is reported as well.
    m_percent = -1;
    m_pipeline = gst_pipeline_new("compressor");
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    m_mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    if (!source || !decoder || !m_mux || !sink) {
        // Not yet in the pipeline, so each element made has to be released by hand.
        for (GstElement* e : {source, decoder, m_mux, sink})
            if (e)
                gst_object_unref(e);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        *error = QStringLiteral("Faltan componentes de GStreamer");
        return false;
    }
    g_object_set(source, "location", QFile::encodeName(job.input).constData(), nullptr);
    g_object_set(sink, "location", QFile::encodeName(partialName(job.output)).constData(), nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), source, decoder, m_mux, sink, nullptr);
    gst_element_link(source, decoder);
    gst_element_link(m_mux, sink);
    // decodebin has no output pads until it has looked into the file, so the rest can't be linked
    // here.
    g_signal_connect(decoder, "pad-added", G_CALLBACK(&Transcoder::onPadAdded), this);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &Transcoder::onBus, this, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stop();
        QFile::remove(partialName(job.output));
        *error = QStringLiteral("No se puede comprimir ") + job.input;
        return false;
    }
    m_timer->start();
    return true;
}

// A stream of the recording found (a streaming thread): to its encoder, or kept as it is.
void Transcoder::onPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* self = static_cast<Transcoder*>(data);
    // A pipeline can't be taken down from its own streaming thread. Posting an error on the bus
    // lets message() do it in the thread of the object.
    if (!self->linkStream(pad))
        GST_ELEMENT_ERROR(self->m_mux, STREAM, FORMAT,
                          ("No se puede comprimir el vídeo con el compresor elegido"), (nullptr));
}

bool Transcoder::linkStream(GstPad* pad)
{
    // The current caps exist once the format is settled; until then the possible ones are asked
    // for. The name of the first structure, such as "video/x-raw", decides the branch.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const QString media = fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    gst_caps_unref(caps);
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    GstElement* last = nullptr;
    bool linked = false;
    if (media.startsWith(QLatin1String("video/"))) {
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        last = m_job.encodeVideo ? makeVideoEncoder(m_job.videoEncoder) : makeRawVideoFormat();
        linked = addChain(m_pipeline, {queue, convert, last});
    } else if (media.startsWith(QLatin1String("audio/"))) {
        GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
        GstElement* resample = gst_element_factory_make("audioresample", nullptr);
        GstElement* encoder = m_job.encodeAudio ? makeAudioEncoder(m_job.audioEncoder) : nullptr;
        // Sound stays PCM when no encoding was asked for, and also when makeAudioEncoder() gives
        // null.
        last = encoder ? encoder : makeRawAudioFormat();
        linked = addChain(m_pipeline, {queue, convert, resample, last});
    } else {
        gst_object_unref(queue);
        return true; // a stream the recording never has
    }
    if (!linked || !gst_element_link(last, m_mux))
        return false;
    // The decoder's pad is linked last, when the way to the muxer is complete, so no data enters
    // an unfinished chain.
    GstPad* sinkPad = gst_element_get_static_pad(queue, "sink");
    const bool ok = gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK;
    gst_object_unref(sinkPad);
    return ok;
}

GstBusSyncReply Transcoder::onBus(GstBus*, GstMessage* msg, gpointer data)
{
    auto* self = static_cast<Transcoder*>(data);
    forwardMessage(msg, self, &self->m_generation, [self](GstMessage* m) { self->message(m); });
    return GST_BUS_DROP;
}

void Transcoder::message(GstMessage* msg)
{
    if (!running() || GST_MESSAGE_TYPE(msg) == GST_MESSAGE_WARNING)
        return;
    // Stopped before any signal, so a slot connected to finished() sees running() false and can
    // start the next job.
    stop();
    const QString partial = partialName(m_job.output);
    if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
        // The clip takes its name only whole; then the uncompressed recording goes.
        QFile::remove(m_job.output);
        if (QFile::rename(partial, m_job.output)) {
            QFile::remove(m_job.input);
            if (m_percent < 100)
                Q_EMIT progress(100);
            Q_EMIT finished(true, {});
            return;
        }
        QFile::remove(partial);
        Q_EMIT finished(false, QStringLiteral("No se puede crear ") + m_job.output);
        return;
    }
    QFile::remove(partial);
    Q_EMIT finished(false, reportOf(msg).message);
}

void Transcoder::poll()
{
    if (!running())
        return;
    gint64 position = 0, duration = 0;
    if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position) ||
        !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) || duration <= 0)
        return;
    // 4.5 s of 10 s gives 45. It stops at 99 because 100 is kept for a clip that has its final
    // name.
    const int percent = int(std::clamp<gint64>(position * 100 / duration, 0, 99));
    if (percent > m_percent) {
        m_percent = percent;
        Q_EMIT progress(percent);
    }
}

void Transcoder::stop()
{
    m_timer->stop();
    if (!m_pipeline)
        return;
    releasePipeline(m_pipeline);
    // Messages of this encoding still queued carry the old number and so don't reach a later one.
    ++m_generation;
    m_pipeline = nullptr;
    m_mux = nullptr;
}

} // namespace velmora::media::detail
