#include "platform/media/Devices.h"
#include "platform/media/Formats.h"
#include "platform/media/GrabberPrivate.h"
#include "platform/media/GstSupport.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QMutexLocker>
#include <QStorageInfo>

#include <gst/app/gstappsrc.h>

#include <cmath>

namespace velmora::media {

using namespace detail;

GstFlowReturn Grabber::Private::onRecordSample(GstAppSink* sink, gpointer data)
{
    auto* self = static_cast<Private*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    QMutexLocker lock(&self->recordMutex);
    if (self->recordSrc && !self->isPaused && !self->stopping) {
        GstBuffer* buffer = gst_buffer_copy(gst_sample_get_buffer(sample));
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        if (GST_CLOCK_TIME_IS_VALID(pts)) {
            if (!GST_CLOCK_TIME_IS_VALID(self->recordBase))
                self->recordBase = pts;
            // Times of the clip run from 0, without the paused stretches.
            const GstClockTime offset = self->recordBase + self->pausedTotal;
            GST_BUFFER_PTS(buffer) = pts > offset ? pts - offset : 0;
            GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
        }
        if (!self->recordCapsSet) {
            gst_app_src_set_caps(GST_APP_SRC(self->recordSrc), gst_sample_get_caps(sample));
            self->recordCapsSet = true;
        }
        gst_app_src_push_buffer(GST_APP_SRC(self->recordSrc), buffer);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstBusSyncReply Grabber::Private::onRecorderBus(GstBus* bus, GstMessage* msg, gpointer data)
{
    auto* self = static_cast<Private*>(data);
    const auto type = GST_MESSAGE_TYPE(msg);
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING || type == GST_MESSAGE_EOS) {
        auto ref = keepMessage(msg);
        // The bus names the recording it belongs to, so a late message of an old one is
        // not taken for the current one.
        GstPtr<GstBus> busRef(GST_BUS(gst_object_ref(bus)));
        QMetaObject::invokeMethod(
            self->q,
            [self, ref, b = std::shared_ptr<GstBus>(busRef.release(), gst_object_unref)] {
                self->recorderMessage(b.get(), ref.get());
            },
            Qt::QueuedConnection);
    }
    return GST_BUS_DROP;
}

void Grabber::Private::recorderMessage(GstBus* bus, GstMessage* msg)
{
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
    finishRecording();
    if (full)
        Q_EMIT q->diskFull();
}

bool Grabber::Private::diskHasRoom() const
{
    const QStorageInfo info(storage);
    return !info.isValid() || info.bytesAvailable() > 64 * 1024;
}

GstElement* Grabber::Private::makeAudioEncoder() const
{
    if (aenc.isEmpty())
        return nullptr;
    return gst_element_factory_make(aenc.toUtf8().constData(), nullptr);
}

bool Grabber::Private::startRecorder()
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
    if (!encoder)
        encoder = gst_element_factory_make("jpegenc", nullptr);
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", "file");
    if (!src || !convert || !encoder || !mux || !sink) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Faltan componentes de GStreamer"));
        for (GstElement* e : {src, convert, encoder, mux, sink})
            if (e)
                gst_object_unref(e);
        gst_object_unref(rec);
        return false;
    }
    g_object_set(src, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE, "max-bytes",
                 guint64(64) << 20, nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), "quality"))
        g_object_set(encoder, "quality", 85, nullptr);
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
            g_object_set(vol, "volume", gain, nullptr);
            gst_bin_add_many(GST_BIN(rec), asrc, aconvert, aresample, afilter, vol, aconvert2, aqueue,
                             nullptr);
            bool audioLinked =
                gst_element_link_many(asrc, aconvert, aresample, afilter, vol, aconvert2, aqueue, nullptr);
            if (aencoder) {
                gst_bin_add(GST_BIN(rec), aencoder);
                audioLinked = audioLinked && gst_element_link_many(aqueue, aencoder, mux, nullptr);
            } else {
                audioLinked = audioLinked && gst_element_link(aqueue, mux);
            }
            if (!audioLinked)
                Q_EMIT q->errorLog(QStringLiteral("AVISO"), QStringLiteral("Formato de audio no admitido"));
            linked = linked && audioLinked;
        } else {
            for (GstElement* e :
                 {asrc, aconvert, aresample, afilter, vol, aconvert2, aqueue, avalve, aencoder})
                if (e)
                    gst_object_unref(e);
            Q_EMIT q->errorLog(QStringLiteral("AVISO"), QStringLiteral("Fuente de audio no disponible"));
        }
    }
    if (!linked) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"),
                           QStringLiteral("No se puede grabar con el compresor elegido"));
        gst_object_unref(rec);
        return false;
    }
    GstBus* bus = gst_element_get_bus(rec);
    gst_bus_set_sync_handler(bus, &Private::onRecorderBus, this, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(rec, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("No se puede crear ") + file);
        dropRecorder(rec);
        return false;
    }
    {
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
    g_object_set(valve, "drop", FALSE, nullptr);
    Q_EMIT q->captureStarted(frameSize.isValid() ? frameSize : size, negotiatedFps > 0 ? negotiatedFps : fps);
    return true;
}

void Grabber::Private::setAudioValve(bool shut)
{
    if (!recorder)
        return;
    if (GstElement* v = gst_bin_get_by_name(GST_BIN(recorder), "audiovalve")) {
        g_object_set(v, "drop", shut ? TRUE : FALSE, nullptr);
        gst_object_unref(v);
    }
}

void Grabber::Private::dropRecorder(GstElement* rec)
{
    gst_element_set_state(rec, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(rec);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(rec);
}

void Grabber::Private::finishRecording()
{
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
    lastFile = recordingFile;
    recordingFile.clear();
    Q_EMIT q->recordingStopped(lastFile);
}

bool Grabber::startRecording()
{
    if (recording())
        return false;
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

void Grabber::stopRecording()
{
    GstElement* src = nullptr;
    GstBus* bus = nullptr;
    {
        QMutexLocker lock(&d->recordMutex);
        if (!d->recorder || d->stopping)
            return;
        d->stopping = true;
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
        Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("La grabación no terminó a tiempo"));
    }
    gst_object_unref(bus);
    d->finishRecording();
}

bool Grabber::recording() const
{
    return d->recorder != nullptr;
}
QString Grabber::lastRecordingFile() const
{
    return d->lastFile;
}
} // namespace velmora::media
