/*
 * Plays a video file through a GStreamer playbin and hands its frames out as images. Pictures
 * arrive at an appsink on GStreamer's threads; deliver() converts them and queues them to the
 * Player's thread, where the frame signal is emitted. Bus messages are forwarded to message(),
 * which turns them into the end, log and missing-file signals. open() has to succeed before the
 * playing and seeking calls do anything. A generation number, raised whenever a pipeline is
 * closed, tells late frames and messages of an earlier file from those of the current one.
 */
#include "platform/media/GstSupport.h"
#include "platform/media/Media.h"
#include "platform/media/SoundOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <gst/app/gstappsink.h>

#include <algorithm>
#include <atomic>

namespace velmora::media {

using namespace detail;

struct Player::Private
{
    Player* q = nullptr;
    QString file;
    GstElement* playbin = nullptr;
    // Which file's playing a queued frame belongs to (see Grabber::Private::generation).
    std::atomic<int> generation{0};
    bool isPlaying = false;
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

    // Takes over the sample and releases it on the way out. It runs on a streaming thread, so it
    // emits nothing itself: the image is queued to the thread of q. Both callbacks return
    // GST_FLOW_OK even when there was no usable image, so one bad frame doesn't end the playing.
    static void deliver(Private* self, GstSample* sample)
    {
        if (!sample)
            return;
        QImage image = imageOfSample(sample);
        gst_sample_unref(sample);
        if (image.isNull())
            return;
        const int generation = self->generation;
        QMetaObject::invokeMethod(
            self->q,
            [self, image, generation] {
                // Compared again at delivery. A frame queued under generation 3 is dropped if
                // close() has made it 4 in the meantime; otherwise a picture of the old file could
                // appear over the new one.
                if (generation == self->generation)
                    Q_EMIT self->q->frame(image);
            },
            Qt::QueuedConnection);
    }

    // Called on whichever thread posts the message. Dropping it keeps it from piling up in the bus
    // queue, which nothing here reads.
    static GstBusSyncReply onBus(GstBus*, GstMessage* msg, gpointer data)
    {
        auto* self = static_cast<Private*>(data);
        forwardMessage(msg, self->q, &self->generation, [self](GstMessage* m) { self->message(m); });
        return GST_BUS_DROP;
    }

    void message(GstMessage* msg)
    {
        if (!playbin)
            return;
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
            // The pipeline stays open at the end, so a seek can still bring a picture back.
            isPlaying = false;
            Q_EMIT q->endOfStream();
            return;
        }
        const BusReport r = reportOf(msg);
        // A file that vanished or can't be read after open() checked it is reported twice: by its
        // own signal here and in the log below.
        if (r.domain == GST_RESOURCE_ERROR &&
            (r.code == GST_RESOURCE_ERROR_NOT_FOUND || r.code == GST_RESOURCE_ERROR_OPEN_READ)) {
            Q_EMIT q->fileNotFound(file);
        }
        Q_EMIT q->errorLog(r.severity, r.message);
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
            // READY stops the streaming but keeps playbin, so isOpen() stays true after an error.
            gst_element_set_state(playbin, GST_STATE_READY);
            isPlaying = false;
        }
    }

    void close()
    {
        if (!playbin)
            return;
        releasePipeline(playbin);
        // Raised after the release, so that a frame queued while the pipeline goes down still
        // carries the old number and is dropped.
        ++generation;
        playbin = nullptr;
        isPlaying = false;
    }

    // Position is in nanoseconds. A negative rate plays a segment from its stop down to its start:
    // going back from 4 s means the range 0 to 4 s, begun at 4 s. Flushing discards what is
    // already queued, and the accurate flag lands on the position asked for, not on a nearby key
    // frame.
    void seekAt(double newRate, gint64 position)
    {
        if (!playbin)
            return;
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
    d->close();
    // Set before the checks, so file() also names a file that failed to open.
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
        if (videoSink)
            gst_object_unref(videoSink);
        d->close();
        Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("Faltan componentes de GStreamer"));
        return false;
    }
    GstCaps* caps = bgrxCaps();
    // Frames are held to the clock. With drop off, a full queue makes the decoder wait instead of
    // losing frames.
    g_object_set(videoSink, "caps", caps, "sync", TRUE, "max-buffers", 2u, "drop", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Private::onSample;
    callbacks.new_preroll = &Private::onPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(videoSink), &callbacks, d.get(), nullptr);
    gchar* uri =
        gst_filename_to_uri(QFile::encodeName(QFileInfo(file).absoluteFilePath()).constData(), nullptr);
    g_object_set(d->playbin, "uri", uri, "video-sink", videoSink, "audio-sink", soundOutput(), nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(d->playbin);
    // Installed before the first state change, so errors met while opening are reported too.
    gst_bus_set_sync_handler(bus, &Private::onBus, d.get(), nullptr);
    gst_object_unref(bus);
    // PAUSED decodes up to the first picture, which comes through onPreroll. The change may finish
    // later, so true means only that it didn't fail at once; later failures come as errorLog.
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
        // State changes are asynchronous: wait up to 5 s for the pause to settle, so the position
        // read next is that of a resting picture.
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

// Leaves the file open, paused on its first frame at normal speed.
void Player::stop()
{
    if (!d->playbin)
        return;
    gst_element_set_state(d->playbin, GST_STATE_PAUSED);
    gst_element_get_state(d->playbin, nullptr, nullptr, 5 * GST_SECOND);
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
    // From the very start there is nothing to go back through, so it begins at the end.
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

// Jumps to the end and doesn't change the speed. Nothing happens while the length is unknown.
void Player::fastForward()
{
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
    // In milliseconds: 2500000000 ns gives 2500. Zero also stands for no open file or a failed
    // query.
    gint64 at = 0;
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
    // A seek after playing backwards returns to rate 1.0, and negative times are taken as 0.
    d->seekAt(d->rate > 0 ? d->rate : 1.0, std::max<qint64>(0, ms) * GST_MSECOND);
}

} // namespace velmora::media
