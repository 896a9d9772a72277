#include "platform/media/Devices.h"
#include "platform/media/Encoders.h"
#include "platform/media/Formats.h"
#include "platform/media/GrabberPrivate.h"
#include "platform/media/GstSupport.h"
#include "platform/media/SoundOutput.h"
#include "platform/media/Transcoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QStorageInfo>

#include <gst/app/gstappsrc.h>

#include <cmath>

namespace velmora::media {

using namespace detail;

namespace {

// The frames that may wait for the recording's encoder: one second at 30 a second.
constexpr int kRecordQueueFrames = 30;

} // namespace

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
        // What a still of the recorded stream is taken from.
        if (self->lastRecorded)
            gst_sample_unref(self->lastRecorded);
        self->lastRecorded = gst_sample_ref(sample);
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
        finishRecording(true);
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
    finishRecording(false);
    if (full)
        Q_EMIT q->diskFull();
}

bool Grabber::Private::diskHasRoom() const
{
    const QStorageInfo info(storage);
    return !info.isValid() || info.bytesAvailable() > 64 * 1024;
}

bool Grabber::Private::startRecorder()
{
    if (storage.isEmpty() || !QDir().mkpath(storage)) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Carpeta de grabación no disponible"));
        return false;
    }
    // Compressing after capturing, the recording is kept uncompressed under a name of its own and
    // the clip takes its name once its encoding is whole.
    const bool after = compression == Compression::AfterCapturing;
    const bool encodeVideo =
        compression == Compression::WhileCapturing && streams != CompressedStreams::Audio;
    const bool encodeSound =
        compression == Compression::WhileCapturing && streams != CompressedStreams::Video;
    const QString clip = nextSequentialName(storage, QStringLiteral("vg"), QStringLiteral("avi"));
    const QString file = after ? clip + QStringLiteral(".captura") : clip;
    GstElement* rec = gst_pipeline_new("recorder");
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    GstElement* rate = gst_element_factory_make("videorate", "rate");
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* encoder = encodeVideo ? makeVideoEncoder(venc) : makeRawVideoFormat();
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", "file");
    if (!src || !rate || !convert || !encoder || !mux || !sink) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Faltan componentes de GStreamer"));
        for (GstElement* e : {src, rate, convert, encoder, mux, sink})
            if (e)
                gst_object_unref(e);
        gst_object_unref(rec);
        return false;
    }
    // At most a second of frames waits for the encoder: one that cannot keep up with the source
    // loses frames rather than filling the memory, and the frame rate puts the last frame again in
    // their place, so the clip keeps its length and its sound in step.
    g_object_set(src, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", FALSE, "max-bytes",
                 guint64(0), "max-buffers", guint64(kRecordQueueFrames), nullptr);
    gst_util_set_object_arg(G_OBJECT(src), "leaky-type", "upstream");
    g_object_set(rate, "skip-to-first", TRUE, nullptr);
    g_object_set(sink, "location", QFile::encodeName(file).constData(), "async", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(rec), src, rate, convert, encoder, mux, sink, nullptr);
    bool linked = gst_element_link_many(src, rate, convert, encoder, mux, sink, nullptr);
    if (linked && audioCapture && !audio.isEmpty())
        linked = addSound(rec, mux, encodeSound);
    if (!linked) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"),
                           QStringLiteral("No se puede grabar con el compresor elegido"));
        gst_object_unref(rec);
        return false;
    }
    GstBus* bus = gst_element_get_bus(rec);
    gst_bus_set_sync_handler(bus, &Private::onRecorderBus, this, nullptr);
    gst_object_unref(bus);
    {
        QMutexLocker lock(&recordMutex);
        recordBase = GST_CLOCK_TIME_NONE;
        pausedAt = GST_CLOCK_TIME_NONE;
        pausedTotal = 0;
        recordCapsSet = false;
        isPaused = false;
        stopping = false;
        resumptions = 0;
    }
    if (gst_element_set_state(rec, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("No se puede crear ") + file);
        releasePipeline(rec);
        QFile::remove(file);
        return false;
    }
    {
        QMutexLocker lock(&recordMutex);
        recorder = rec;
        recordSrc = src;
    }
    clearLastRecorded();
    recordingFile = file;
    clipFile = clip;
    encodeAfter = after;
    g_object_set(valve, "drop", FALSE, nullptr);
    Q_EMIT q->captureStarted(frameSize.isValid() ? frameSize : size, negotiatedFps > 0 ? negotiatedFps : fps);
    return true;
}

// The sound of the audio device into the recording, encoded or as PCM, and, when rendering it,
// to the sound output as well:
//   source ! audioconvert ! audioresample ! format ! volume ! audioconvert ! tee
//     tee ! queue ! (encoder) ! avimux
//     tee ! queue ! audioconvert ! audioresample ! sound output
bool Grabber::Private::addSound(GstElement* rec, GstElement* mux, bool encode)
{
    GstElement* asrc = makeSource(audio, false, nullptr);
    GstElement* aconvert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* aresample = gst_element_factory_make("audioresample", nullptr);
    GstElement* afilter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* vol = gst_element_factory_make("volume", nullptr);
    GstElement* aconvert2 = gst_element_factory_make("audioconvert", nullptr);
    GstElement* tee = gst_element_factory_make("tee", nullptr);
    GstElement* aqueue = gst_element_factory_make("queue", nullptr);
    if (!asrc || !aconvert || !aresample || !afilter || !vol || !aconvert2 || !tee || !aqueue) {
        for (GstElement* e : {asrc, aconvert, aresample, afilter, vol, aconvert2, tee, aqueue})
            if (e)
                gst_object_unref(e);
        Q_EMIT q->errorLog(QStringLiteral("AVISO"), QStringLiteral("Fuente de audio no disponible"));
        // The clip is recorded without its sound.
        return true;
    }
    gst_object_set_name(GST_OBJECT(asrc), "audiosource");
    if (GstCaps* caps = audioCapsOf(aformat)) {
        g_object_set(afilter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    // Level and volume both scale the sound: hundredths of a decibel.
    const double gain = std::pow(10.0, (level + volume) / 2000.0);
    g_object_set(vol, "volume", gain, nullptr);
    gst_bin_add_many(GST_BIN(rec), asrc, aconvert, aresample, afilter, vol, aconvert2, tee, aqueue, nullptr);
    bool linked =
        gst_element_link_many(asrc, aconvert, aresample, afilter, vol, aconvert2, tee, aqueue, nullptr);
    // While the recording is paused the sound is left out, and the sound after a pause follows
    // on from the sound before it, as the frames do.
    GstPad* soundPad = gst_element_get_static_pad(asrc, "src");
    gst_pad_add_probe(soundPad, GST_PAD_PROBE_TYPE_BUFFER, &Private::onSoundBuffer, this, nullptr);
    gst_object_unref(soundPad);
    GstElement* aencoder = encode ? makeAudioEncoder(aenc) : nullptr;
    if (!aencoder)
        aencoder = makeRawAudioFormat();
    gst_bin_add(GST_BIN(rec), aencoder);
    linked = linked && gst_element_link_many(aqueue, aencoder, mux, nullptr);
    if (linked && audioRendering) {
        // Never holding up the recording: what the output cannot take in time is dropped.
        GstElement* pqueue = gst_element_factory_make("queue", nullptr);
        GstElement* pconvert = gst_element_factory_make("audioconvert", nullptr);
        GstElement* presample = gst_element_factory_make("audioresample", nullptr);
        GstElement* output = soundOutput();
        g_object_set(pqueue, "leaky", 2, nullptr);
        gst_bin_add_many(GST_BIN(rec), pqueue, pconvert, presample, output, nullptr);
        linked = gst_element_link_many(tee, pqueue, pconvert, presample, output, nullptr);
    }
    if (!linked)
        Q_EMIT q->errorLog(QStringLiteral("AVISO"), QStringLiteral("Formato de audio no admitido"));
    return linked;
}

GstPadProbeReturn Grabber::Private::onSoundBuffer(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* self = static_cast<Private*>(data);
    QMutexLocker lock(&self->recordMutex);
    if (self->isPaused)
        return GST_PAD_PROBE_DROP;
    if (self->pausedTotal > 0) {
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        if (GST_CLOCK_TIME_IS_VALID(pts))
            GST_BUFFER_PTS(buffer) = pts > self->pausedTotal ? pts - self->pausedTotal : 0;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

void Grabber::Private::finishRecording(bool whole)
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
    // Frames the encoder could not keep up with were put again in their place: said in the log. A
    // frame at each resumption may be repeated to keep the time after a pause.
    guint64 repeated = 0;
    if (GstElement* rate = gst_bin_get_by_name(GST_BIN(rec), "rate")) {
        g_object_get(rate, "duplicate", &repeated, nullptr);
        gst_object_unref(rate);
    }
    releasePipeline(rec);
    clearLastRecorded();
    if (repeated > guint64(resumptions) + 1)
        Q_EMIT q->errorLog(
            QStringLiteral("AVISO"),
            QStringLiteral("El compresor no ha seguido la grabación: %1 fotogramas repetidos").arg(repeated));
    const QString recorded = recordingFile;
    const QString clip = clipFile;
    recordingFile.clear();
    clipFile.clear();
    if (encodeAfter && whole) {
        encodeLater(recorded, clip);
        return;
    }
    // A recording cut short is not encoded: what was written is kept as the clip.
    if (recorded != clip && !QFile::rename(recorded, clip))
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("No se puede crear ") + clip);
    lastFile = QFileInfo::exists(clip) ? clip : recorded;
    Q_EMIT q->recordingStopped(lastFile);
}

void Grabber::Private::encodeLater(const QString& recorded, const QString& clip)
{
    detail::TranscodeJob job;
    job.input = recorded;
    job.output = clip;
    job.videoEncoder = venc;
    job.audioEncoder = aenc;
    job.encodeVideo = streams != CompressedStreams::Audio;
    job.encodeAudio = streams != CompressedStreams::Video;
    pendingEncodings.push_back(job);
    if (!transcoder)
        startNextEncoding();
}

void Grabber::Private::startNextEncoding()
{
    if (pendingEncodings.empty())
        return;
    const detail::TranscodeJob job = pendingEncodings.front();
    pendingEncodings.pop_front();
    transcoder = std::make_unique<detail::Transcoder>();
    QObject::connect(transcoder.get(), &detail::Transcoder::progress, q, &Grabber::compressionProgress);
    QObject::connect(transcoder.get(), &detail::Transcoder::finished, q,
                     [this](bool ok, const QString& error) { encodingFinished(ok, error); });
    Q_EMIT q->compressionProgress(0);
    QString error;
    if (!transcoder->start(job, &error))
        encodingFinished(false, error);
}

void Grabber::Private::encodingFinished(bool ok, const QString& error)
{
    const detail::TranscodeJob job = transcoder->job();
    // Deleted once its own signal has returned.
    transcoder.release()->deleteLater();
    if (!ok) {
        // The recording is not lost: it becomes the clip, uncompressed.
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), error);
        Q_EMIT q->errorLog(QStringLiteral("AVISO"), QStringLiteral("El vídeo se ha guardado sin comprimir"));
        QFile::remove(job.output);
        lastFile = QFile::rename(job.input, job.output) ? job.output : job.input;
    } else {
        lastFile = job.output;
    }
    Q_EMIT q->recordingStopped(lastFile);
    startNextEncoding();
}

void Grabber::Private::clearLastRecorded()
{
    QMutexLocker lock(&recordMutex);
    if (lastRecorded)
        gst_sample_unref(lastRecorded);
    lastRecorded = nullptr;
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
    ++d->resumptions;
    if (d->valve)
        g_object_set(d->valve, "drop", FALSE, nullptr);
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
            d->finishRecording(false);
            if (full)
                Q_EMIT diskFull();
            return;
        }
        gst_message_unref(msg);
        gst_object_unref(bus);
        d->finishRecording(true);
        return;
    }
    Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("La grabación no terminó a tiempo"));
    gst_object_unref(bus);
    d->finishRecording(false);
}

bool Grabber::recording() const
{
    return d->recorder != nullptr;
}

bool Grabber::compressing() const
{
    return d->transcoder || !d->pendingEncodings.empty();
}
QString Grabber::lastRecordingFile() const
{
    return d->lastFile;
}
} // namespace velmora::media
