/*
 * Builds, runs and tears down the live pipeline. Frames pass from the source through format,
 * colour depth, balance, scaling and date stamp to a tee, where one branch feeds the preview and
 * the other leads through a valve to the recording sink. Preview samples arrive on a GStreamer
 * streaming thread and are posted to the thread of q, tagged with a generation number so that
 * those of a stopped pipeline are ignored. A stop must end the recording before it releases the
 * pipeline, and the element pointers kept in Private are valid only while that pipeline exists.
 */
#include "platform/media/Devices.h"
#include "platform/media/Formats.h"
#include "platform/media/GrabberPrivate.h"
#include "platform/media/GstSupport.h"
#include "platform/media/V4l2.h"

#include <QMetaObject>

#include <gst/video/video.h>

namespace velmora::media {

using namespace detail;

// Runs on the streaming thread, so it touches no preview state itself and leaves that to
// deliverFrame(). It returns OK even when a sample gives no image, because an error result would
// stop the whole stream.
GstFlowReturn Grabber::Private::onPreviewSample(GstAppSink* sink, gpointer data)
{
    auto* self = static_cast<Private*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    double fps = 0;
    if (GstCaps* caps = gst_sample_get_caps(sample)) {
        GstVideoInfo info;
        // The rate is a fraction: 30000/1001 gives about 29.97. It stays 0 when the caps do not
        // tell.
        if (gst_video_info_from_caps(&info, caps) && info.fps_d > 0)
            fps = double(info.fps_n) / info.fps_d;
    }
    QImage image = imageOfSample(sample);
    gst_sample_unref(sample);
    if (image.isNull())
        return GST_FLOW_OK;
    // A frame posted under generation 4 is dropped if stopPipeline() has raised the number to 5
    // before the posted call runs.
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

// Runs on the thread of q. The first frame of each preview announces the real size and rate, which
// are known only once the source has delivered.
void Grabber::Private::deliverFrame(const QImage& image, double fps)
{
    if (!pipeline)
        return;
    last = image;
    if (firstFrame) {
        // Cleared before the signal, so that a handler which restarts the preview finds the flag
        // set again for the new pipeline.
        firstFrame = false;
        frameSize = image.size();
        negotiatedFps = fps;
        // Zoom 50 shows a 640x480 image at 320x240. Only the announced display size changes, not
        // the frame.
        const QSize display = zoom > 0 ? image.size() * (zoom / 100.0) : image.size();
        Q_EMIT q->previewStarted(image.size(), display, fps);
    }
    Q_EMIT q->frame(image);
}

// Called on whichever thread posts the message, hence the hand-over through forwardMessage().
// Dropping the message keeps it from piling up in the bus queue, which is not read here.
GstBusSyncReply Grabber::Private::onBus(GstBus*, GstMessage* msg, gpointer data)
{
    auto* self = static_cast<Private*>(data);
    forwardMessage(msg, self->q, &self->generation, [self](GstMessage* m) { self->previewMessage(m); });
    return GST_BUS_DROP;
}

// End of stream only reports the loss of the device, while an error also ends the recording and
// the pipeline. Other messages are just logged.
void Grabber::Private::previewMessage(GstMessage* msg)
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
    if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
        // Relies on the name buildPipeline() gives the source element. A resource error from
        // another element, such as a sink, does not mean the device is gone.
        const bool fromSource = r.source == QLatin1String("source");
        if (fromSource && r.domain == GST_RESOURCE_ERROR)
            Q_EMIT q->deviceLost();
        // The recording is stopped while the pipeline still exists, as in stopPreview().
        q->stopRecording();
        stopPipeline();
    }
}

// May be called at any time, as it does nothing without a pipeline. The overlay, balance and valve
// belong to the pipeline and go with it; clearing the pointers makes applyBalance() and
// applyStamp() return early until the next build.
void Grabber::Private::stopPipeline()
{
    if (!pipeline)
        return;
    releasePipeline(pipeline);
    // After the streaming threads have stopped: what they queued is now stale.
    ++generation;
    pipeline = nullptr;
    overlay = nullptr;
    balance = nullptr;
    valve = nullptr;
}

void Grabber::Private::applyBalance()
{
    if (!balance)
        return;
    // Brightness and hue are centred on 0, contrast and saturation on 1. A setting of 50 gives
    // brightness 0.5 but contrast 1.5, and -100 gives contrast 0.
    g_object_set(balance, "brightness", balances[0] / 100.0, "contrast", 1 + balances[1] / 100.0, "hue",
                 balances[2] / 100.0, "saturation", 1 + balances[3] / 100.0, nullptr);
}

void Grabber::Private::applyStamp()
{
    if (!overlay)
        return;
    // The overlay stays in the pipeline and is merely silenced, so the stamp can be switched
    // without a rebuild.
    g_object_set(overlay, "silent", stamp ? FALSE : TRUE, nullptr);
}

namespace {

// The frames of a colour depth: 8 bits a palette of 256 colours, 16 bits RGB 5-6-5, 24 bits RGB;
// null for the device's own.
GstCaps* depthCaps(int bits)
{
    switch (bits) {
    case 8:
        return gst_caps_from_string("video/x-raw,format=RGB8P");
    case 16:
        return gst_caps_from_string("video/x-raw,format=RGB16");
    case 24:
        return gst_caps_from_string("video/x-raw,format=BGR");
    default:
        return nullptr;
    }
}

} // namespace

// Builds and links the pipeline without starting it. It expects that none exists, which
// startPreview() checks, and whenever it returns false the pipeline pointer is null.
bool Grabber::Private::buildPipeline()
{
    QString devicePath;
    GstElement* source = makeSource(video, true, &devicePath);
    if (!source)
        return false;
    // The norm and input are set while the pipeline is not yet streaming, since a V4L2 driver may
    // refuse to change them later.
    applyV4l2(devicePath, norm, input);
    gst_object_set_name(GST_OBJECT(source), "source");

    pipeline = gst_pipeline_new("grabber");
    GstElement* sourceFormat = gst_element_factory_make("capsfilter", nullptr);
    // An identity element passes frames through unchanged, so the chain has the same links whether
    // or not JPEG must be decoded.
    GstElement* decoder = gst_element_factory_make(
        videoFormat.startsWith(QLatin1String("MJPG")) ? "jpegdec" : "identity", nullptr);
    GstElement* depthConvert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* depthFormat = gst_element_factory_make("capsfilter", nullptr);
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
    if (!sourceFormat || !decoder || !depthConvert || !depthFormat || !convert || !balance || !scale ||
        !rate || !shape || !overlay || !convert2 || !format || !tee || !previewQueue || !previewSink ||
        !recordQueue || !valve || !recordSink) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Faltan componentes de GStreamer"));
        gst_object_unref(source);
        gst_object_unref(pipeline);
        pipeline = nullptr;
        return false;
    }

    // A field left out of these caps is left open, so with neither size nor rate set any raw video
    // passes.
    GstCaps* shapeCaps = gst_caps_new_empty_simple("video/x-raw");
    if (size.isValid() && !size.isEmpty())
        gst_caps_set_simple(shapeCaps, "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT, size.height(),
                            nullptr);
    if (fps > 0) {
        int n = 0, d = 1;
        // Caps need the rate as a fraction: 12.5 becomes 25/2.
        gst_util_double_to_fraction(fps, &n, &d);
        gst_caps_set_simple(shapeCaps, "framerate", GST_TYPE_FRACTION, n, d, nullptr);
    }
    g_object_set(shape, "caps", shapeCaps, nullptr);
    gst_caps_unref(shapeCaps);
    // The same caps are set on both sinks below, so frames are converted once, ahead of the tee.
    GstCaps* bgrx = bgrxCaps();
    g_object_set(format, "caps", bgrx, nullptr);
    gst_caps_unref(bgrx);

    // Date over time, top left, on every frame.
    g_object_set(overlay, "time-format", "%d/%m/%y\n%H:%M:%S", "halignment", 0 /* left */, "valignment",
                 2 /* top */, "shaded-background", FALSE, nullptr);
    // The overlay is new, so the stored choice has to be applied again.
    applyStamp();

    // The preview keeps only the newest frames; a slow screen never holds up the source.
    g_object_set(previewQueue, "leaky", 2, "max-size-buffers", 3, nullptr);
    // Zero switches off the time and byte limits, leaving only the count of 30 frames, one second
    // at 30 a second. This queue is not leaky: when full it blocks instead of losing frames.
    g_object_set(recordQueue, "max-size-buffers", 30, "max-size-time", guint64(0), "max-size-bytes", 0u,
                 nullptr);
    // Shut from the start, so no frame reaches the recording sink until the valve is opened.
    g_object_set(valve, "drop", TRUE, nullptr);
    // With sync off, frames are handed over as they arrive instead of being held until their
    // timestamps are due.
    for (GstElement* sink : {previewSink, recordSink}) {
        GstCaps* caps = bgrxCaps();
        // Not waiting for a first frame to go to playing: the recording sink sees none
        // while its valve is shut.
        g_object_set(sink, "caps", caps, "sync", FALSE, "async", FALSE, "emit-signals", FALSE, nullptr);
        gst_caps_unref(caps);
    }
    // When two frames are already waiting, the oldest gives way to the new one.
    g_object_set(previewSink, "max-buffers", 2u, "drop", TRUE, nullptr);

    // The callbacks get this object as a bare pointer, so the pipeline must be stopped before
    // Private is destroyed, as the destructor of Grabber does.
    GstAppSinkCallbacks previewCallbacks{};
    previewCallbacks.new_sample = &Private::onPreviewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(previewSink), &previewCallbacks, this, nullptr);
    GstAppSinkCallbacks recordCallbacks{};
    recordCallbacks.new_sample = &Private::onRecordSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(recordSink), &recordCallbacks, this, nullptr);

    // Without a chosen format the filter keeps its default, which lets everything pass.
    if (GstCaps* caps = sourceCapsOf(videoFormat)) {
        g_object_set(sourceFormat, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    // The colour depth: the device is asked for it first (the conversion before it passes its
    // frames through untouched when the device gives it), and what it cannot give is converted.
    if (GstCaps* caps = depthCaps(depth)) {
        g_object_set(depthFormat, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    applyBalance();
    // The bin takes over the elements here, so from now on stopPipeline() is enough to release
    // them all. They must share a bin before they can be linked.
    gst_bin_add_many(GST_BIN(pipeline), source, sourceFormat, decoder, depthConvert, depthFormat, convert,
                     balance, scale, rate, shape, overlay, convert2, format, tee, previewQueue, previewSink,
                     recordQueue, valve, recordSink, nullptr);
    // Linking compares only what the elements can offer before the device runs. A format refused
    // later arrives as an error on the bus.
    if (!gst_element_link_many(source, sourceFormat, decoder, depthConvert, depthFormat, convert, balance,
                               scale, rate, shape, overlay, convert2, format, tee, nullptr) ||
        !gst_element_link_many(tee, previewQueue, previewSink, nullptr) ||
        !gst_element_link_many(tee, recordQueue, valve, recordSink, nullptr)) {
        Q_EMIT q->errorLog(QStringLiteral("ERROR"), QStringLiteral("Formato de vídeo no admitido"));
        stopPipeline();
        return false;
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    // Installed before the pipeline starts, so that messages from the start itself are caught as
    // well.
    gst_bus_set_sync_handler(bus, &Private::onBus, this, nullptr);
    gst_object_unref(bus);
    return true;
}

// Time since the pipeline began to play: a clock at 105 s with a base time of 100 s gives 5 s.
// Without a pipeline or clock the result is GST_CLOCK_TIME_NONE, which callers must check for.
GstClockTime Grabber::Private::runningTime() const
{
    if (!pipeline)
        return GST_CLOCK_TIME_NONE;
    GstClock* clock = gst_element_get_clock(pipeline);
    if (!clock)
        return GST_CLOCK_TIME_NONE;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    return now - gst_element_get_base_time(pipeline);
}

// True means the pipeline is running or starting; the picture itself is announced by
// previewStarted(). An existing pipeline is left as it is, so new settings need a stop first.
bool Grabber::startPreview()
{
    if (d->pipeline)
        return true;
    if (!ensureInit() || d->video.isEmpty())
        return false;
    if (!d->buildPipeline())
        return false;
    // Reset before the state change, because samples can arrive before that call returns.
    d->firstFrame = true;
    d->frameSize = QSize();
    d->negotiatedFps = 0;
    // Only an outright failure counts. A start that completes asynchronously passes, and its later
    // errors come through previewMessage().
    if (gst_element_set_state(d->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Q_EMIT errorLog(QStringLiteral("ERROR"),
                        QStringLiteral("No se puede abrir la fuente de vídeo ") + d->video);
        d->stopPipeline();
        return false;
    }
    return true;
}

// The recording is ended and finished first, while the pipeline that feeds it still exists.
void Grabber::stopPreview()
{
    stopRecording();
    d->finishRecording(false);
    d->stopPipeline();
}

// Tells that a pipeline exists, not that frames have arrived.
bool Grabber::previewing() const
{
    return d->pipeline != nullptr;
}

QString Grabber::deviceFormat() const
{
    if (!d->pipeline)
        return {};
    GstPtr<GstElement> source(gst_bin_get_by_name(GST_BIN(d->pipeline), "source"));
    if (!source)
        return {};
    GstPtr<GstPad> pad(gst_element_get_static_pad(source.get(), "src"));
    // The pad has no current caps until a format has been agreed, so the text is empty right after
    // a start. Afterwards it has the form of the listed formats, such as "YUY2 640x480".
    GstCaps* caps = pad ? gst_pad_get_current_caps(pad.get()) : nullptr;
    if (!caps)
        return {};
    DeviceCaps described;
    describeVideoCaps(caps, described);
    gst_caps_unref(caps);
    return described.formats.value(0);
}
} // namespace velmora::media
