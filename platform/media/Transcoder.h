#pragma once

// Compressing after capturing: the uncompressed recording encoded into its clip.

#include <QObject>
#include <QString>

#include <gst/gst.h>

#include <atomic>

class QTimer;

namespace velmora::media::detail {

struct TranscodeJob
{
    QString input;  // the uncompressed recording; removed once the clip is whole
    QString output; // the clip, written as output + ".parcial" and renamed once whole
    QString videoEncoder, audioEncoder;
    bool encodeVideo = false; // else the frames stay uncompressed
    bool encodeAudio = false; // else the sound stays PCM
};

// The partial name of a clip being encoded.
QString partialName(const QString& output);

// One encoding: filesrc ! decodebin, each stream to its encoder (or kept uncompressed), into
// avimux ! filesink. Runs on GStreamer's threads; reports in the thread of the object.
class Transcoder : public QObject
{
    Q_OBJECT
public:
    explicit Transcoder(QObject* parent = nullptr);
    // A running encoding is stopped and its partial file removed; the recording stays.
    ~Transcoder() override;

    bool start(const TranscodeJob& job, QString* error);
    const TranscodeJob& job() const { return m_job; }
    bool running() const { return m_pipeline != nullptr; }

Q_SIGNALS:
    void progress(int percent);
    // Once the clip is whole (`ok`) or the encoding failed (`error`, the partial file removed).
    void finished(bool ok, const QString& error);

private:
    static void onPadAdded(GstElement* decoder, GstPad* pad, gpointer data);
    static GstBusSyncReply onBus(GstBus* bus, GstMessage* msg, gpointer data);
    bool linkStream(GstPad* pad);
    void message(GstMessage* msg);
    void poll();
    void stop();

    TranscodeJob m_job;
    GstElement* m_pipeline = nullptr;
    GstElement* m_mux = nullptr;
    QTimer* m_timer = nullptr;
    int m_percent = -1;
    std::atomic<int> m_generation{0}; // which encoding a queued message belongs to
};

} // namespace velmora::media::detail
