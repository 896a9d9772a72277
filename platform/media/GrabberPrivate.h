#pragma once

// The grabber's inner state, shared by its files: the settings, the preview pipeline
// (GrabberPreview.cpp), the recording pipeline (GrabberRecording.cpp) and the stills
// (GrabberStills.cpp).

#include "platform/media/Media.h"
#include "platform/media/Transcoder.h"

#include <QMutex>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <deque>
#include <memory>

namespace velmora::media {

struct Grabber::Private
{
    Grabber* q = nullptr;
    // settings
    QString video, audio, norm, input, venc, aenc, aformat, ainput, storage;
    bool audioCapture = false, stamp = false;
    QSize size;
    double fps = 0;
    int level = 0, volume = 0, zoom = 100;
    Compression compression = Compression::WhileCapturing;
    CompressedStreams streams = CompressedStreams::Video;
    StillSource stillSource = StillSource::Both;
    bool audioRendering = false;
    int depth = 0; // colour depth asked of the device; 0 its own

    // preview pipeline: source ... tee ! queue ! appsink (preview)
    //                                 tee ! queue ! valve ! appsink (frames to record)
    GstElement* pipeline = nullptr;
    GstElement* overlay = nullptr;
    GstElement* balance = nullptr;
    GstElement* valve = nullptr;
    QString videoFormat;
    int balances[4] = {0, 0, 0, 0}; // by Grabber::Balance, -100..100
    bool firstFrame = false;
    // Which pipeline a queued frame or message came from: those of a pipeline already stopped
    // (the preview restarted at another size) are dropped.
    std::atomic<int> generation{0};
    QSize frameSize;
    double negotiatedFps = 0;

    // recording pipeline: appsrc ! videorate ! videoconvert ! encoder ! avimux ! filesink (+ sound)
    // It is fed by the preview pipeline's recording branch and kept apart from it, so a
    // recording that fails (a full disk) never stops the preview. The sound source runs in it.
    QMutex recordMutex;
    GstElement* recorder = nullptr;                // guarded by recordMutex for the streaming thread
    GstElement* recordSrc = nullptr;               // appsrc, guarded by recordMutex
    GstClockTime recordBase = GST_CLOCK_TIME_NONE; // running time of the first recorded frame
    GstClockTime pausedAt = GST_CLOCK_TIME_NONE;
    GstClockTime pausedTotal = 0;
    bool recordCapsSet = false;
    bool isPaused = false;
    bool stopping = false;
    int resumptions = 0;
    GstSample* lastRecorded = nullptr; // the last frame recorded, guarded by recordMutex
    // The file being written, and the clip it becomes: the same file, or, compressing after
    // capturing, the clip the uncompressed recording is encoded into.
    QString recordingFile, clipFile, lastFile;
    bool encodeAfter = false;
    // Compressing after capturing: the encoding under way and the recordings stopped since,
    // encoded one after the other.
    std::unique_ptr<detail::Transcoder> transcoder;
    std::deque<detail::TranscodeJob> pendingEncodings;

    QImage last;

    // Frames of the recording branch, in the streaming thread.
    static GstFlowReturn onRecordSample(GstAppSink* sink, gpointer data);
    static GstFlowReturn onPreviewSample(GstAppSink* sink, gpointer data);
    void deliverFrame(const QImage& image, double fps);
    static GstBusSyncReply onBus(GstBus*, GstMessage* msg, gpointer data);
    static GstBusSyncReply onRecorderBus(GstBus* bus, GstMessage* msg, gpointer data);
    void previewMessage(GstMessage* msg);
    GstBus* recorderBus() const { return recorder ? gst_element_get_bus(recorder) : nullptr; }
    void recorderMessage(GstBus* bus, GstMessage* msg);
    bool diskHasRoom() const;
    void stopPipeline();
    void applyBalance();
    void applyStamp();
    bool buildPipeline();
    bool startRecorder();
    bool addSound(GstElement* rec, GstElement* mux, bool encode);
    static GstPadProbeReturn onSoundBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    // Ends the recording pipeline (after its end of stream, `whole`, or an error) and reports its
    // clip, or starts encoding it when compressing after capturing.
    void finishRecording(bool whole);
    void encodeLater(const QString& recorded, const QString& clip);
    void startNextEncoding();
    void encodingFinished(bool ok, const QString& error);
    void clearLastRecorded();
    GstClockTime runningTime() const;
};

} // namespace velmora::media
