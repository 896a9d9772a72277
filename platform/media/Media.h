#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

// Video and audio capture, recording, stills and playback over GStreamer.
//
// Devices come from the system's device monitor; tests add a pattern generator and a tone
// generator as devices of their own (registerTestDevices). A grabber runs a preview pipeline and,
// while recording, a recording pipeline fed by it:
//
//   source ! (colour depth) ! videoconvert ! videobalance ! videoscale/videorate ! clockoverlay ! tee
//     tee ! queue ! appsink                            preview frames -> frame()
//     tee ! queue ! valve ! appsink                    frames to record, shut while not recording
//   appsrc ! videorate ! videoconvert ! encoder ! avimux ! filesink   (+ sound ! encoder ! avimux)
//
// Compressing after capturing, a third pipeline encodes the uncompressed recording into the clip
// (filesrc ! decodebin ! encoders ! avimux ! filesink).
//
// Frames reach the program as QImage through the appsink, so the preview works without a
// display (offscreen) and stills are the frame the user sees.
namespace velmora::media {

// Initialises GStreamer once; false when it cannot be used (then no device is listed and
// nothing starts).
bool ensureInit();

// Tests: a "Velmora Test Video" device (a pattern generator) and a "Velmora Test Audio" device
// (a tone generator) come first in videoDevices() / audioDevices().
void registerTestDevices();
// Tests: a further pattern (tone) generator listed under `name`, after the test devices; so a
// test can choose between two devices.
void addTestVideoDevice(const QString& name);
void addTestAudioDevice(const QString& name);
// The test video device's pattern, as GStreamer names it ("black", "smpte", ...).
void setTestVideoPattern(const QString& gstPattern);
// Tests: makes the device lists hold only the test devices (or nothing when none are
// registered), whatever the machine has; so a test sees the same lists everywhere.
void hideSystemDevices(bool hide);
// Tests: back to the machine's own lists (no test devices, nothing hidden, pattern "smpte").
void clearTestDevices();
// Tests: empty encoder lists, as on a machine without encoders (recording still uses JPEG).
void hideEncoders(bool hide);
// Tests: the sound a grabber plays while recording (Grabber::setAudioRendering) and the sound of
// the player go to a counter instead of the sound output; testSoundPlayed() is how many
// milliseconds of sound it has taken since it was switched on.
void setTestSoundOutput(bool on);
qint64 testSoundPlayed();

extern const char* const kTestVideoDevice; // "Velmora Test Video"
extern const char* const kTestAudioDevice; // "Velmora Test Audio"
// The audio encoder list's first item: the sound kept as it is captured (PCM).
extern const char* const kPcmAudio; // "PCM"

QStringList videoDevices(); // display names of the video sources (+ test device first)
QStringList audioDevices(); // audio sources
// The encoders installed whose output an AVI file holds, by element name: JPEG first, then the
// others ("pngenc", "vp8enc", "x264enc" where its plugin is installed ...).
QStringList videoEncoders();
// kPcmAudio first, then the installed audio encoders an AVI file holds ("lamemp3enc" ...).
QStringList audioEncoders();

struct DeviceCaps
{
    QStringList norms;      // analog standards (v4l2 "norm"), empty when the device has none
    QStringList inputs;     // video inputs of the device, empty when it has none to choose
    QStringList formats;    // raw formats offered ("YUY2 640x480" ...)
    double frameRate = 0;   // the device's own (first offered) frame rate
    QSize size;             // the device's own (first offered) frame size
    bool fixedRate = false; // the device offers a single frame rate: nothing to choose
    bool hasNorms = false;
    bool hasInputs = false;
};
DeviceCaps videoCaps(const QString& device);
QStringList audioFormats(const QString& device);
QStringList audioInputs(const QString& device);

// Paints the last frame given, scaled by the zoom (percent of the frame's size; 0 = fit the
// widget), centred on black.
class VideoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoWidget(QWidget* parent = nullptr);
    void setFrame(const QImage& frame);
    QImage currentFrame() const { return m_frame; }
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    int m_zoom = 100;
};

class Grabber : public QObject
{
    Q_OBJECT
public:
    explicit Grabber(QObject* parent = nullptr);
    ~Grabber() override;

    bool setVideoDevice(const QString& name); // false when unknown; a running preview restarts
    QString videoDevice() const;
    bool setAudioDevice(const QString& name); // false when unknown ("" = none)
    QString audioDevice() const;
    void setAudioCapture(bool on); // records the audio device's sound with the clip
    bool audioCapture() const;
    void setVideoNorm(const QString& norm); // applied when the device has norms
    QString videoNorm() const;
    void setVideoInput(const QString& input); // applied when the device has inputs
    QString videoInput() const;
    void setVideoEncoder(const QString& encoder); // unknown/empty = jpegenc
    QString videoEncoder() const;
    void setAudioEncoder(const QString& encoder); // unknown/empty/kPcmAudio = PCM in the AVI
    QString audioEncoder() const;

    // How a clip is compressed: not at all (uncompressed frames, PCM sound), with the chosen
    // encoders while it is recorded, or recorded uncompressed and encoded once the recording has
    // stopped (the clip is there only once the encoding has finished). Taken when a recording
    // starts.
    enum class Compression { None, WhileCapturing, AfterCapturing };
    void setCompression(Compression mode);
    Compression compression() const;
    // Which streams the chosen encoders compress; the other one is kept uncompressed.
    enum class CompressedStreams { Video, Audio, AudioAndVideo };
    void setCompressedStreams(CompressedStreams streams);
    CompressedStreams compressedStreams() const;
    // Which stream a still is taken from: what is recorded while recording and the preview
    // otherwise, only the preview, only what is recorded (no still while not recording), or
    // none at all.
    enum class StillSource { Both, Preview, Capture, None };
    void setStillSource(StillSource source);
    StillSource stillSource() const;
    // Plays the sound being recorded through the sound output while recording.
    void setAudioRendering(bool on);
    bool audioRendering() const;
    // The colour depth asked of the device, 8, 16 or 24 bits a pixel (palette, RGB 5-6-5, RGB);
    // what the device cannot give is converted to it. Any other value leaves the device's own
    // format. An idle preview restarts with it.
    void setColorDepth(int bits);
    int colorDepth() const;
    // The format the device gives the running preview, as videoCaps() lists formats
    // ("RGB16 320x240"); empty before the first frame.
    QString deviceFormat() const;
    void setAudioFormat(const QString& format); // one of audioFormats(device)
    QString audioFormat() const;
    void setAudioInput(const QString& input); // kept only: the sound server picks the input
    QString audioInput() const;
    // Input level and volume in hundredths of a decibel, -10000 (silence) to 0 (unchanged).
    void setAudioLevel(int level);
    int audioLevel() const;
    void setVolume(int volume);
    int volume() const;

    // One of videoCaps(device).formats: what the source is asked to give ("" = its own choice).
    void setVideoFormat(const QString& format);
    QString videoFormat() const;
    // Colour balance of the picture, -100 to 100 each (0 leaves it as the source gives it);
    // applied at once to the preview and what is recorded.
    enum class Balance { Brightness, Contrast, Hue, Saturation };
    void setColorBalance(Balance which, int value);
    int colorBalance(Balance which) const;

    void setCaptureSize(QSize s); // QSize() = source's own size
    QSize captureSize() const;
    void setFrameRate(double fps); // 0 = source's own rate
    double frameRate() const;
    void setDateStamp(bool on); // date and time on every frame (clockoverlay)
    bool dateStamp() const;
    void setStoragePath(const QString& folder); // recordings "vg0001.avi"..., stills there
    QString storagePath() const;

    bool startPreview(); // false without a device or when it cannot be opened
    void stopPreview();
    bool previewing() const;

    bool startRecording(); // new file in the storage path (next free "vg" name)
    bool canPause() const;
    void pauseRecording();
    void resumeRecording();
    bool paused() const;
    // Returns once the file is finished (index and header written); compressing after
    // capturing, once the uncompressed recording is finished and its encoding has started.
    void stopRecording();
    bool recording() const;
    // An encoding after capturing is under way; its clip is not there yet.
    bool compressing() const;
    // The last clip made whole (after its encoding, compressing after capturing).
    QString lastRecordingFile() const;

    QImage lastFrame() const; // the last preview frame
    // The frame of the still source as JPEG q100, "vg0001.jpg"... in the storage path; "" when
    // there is none (no frame yet, not recording for StillSource::Capture, StillSource::None) or
    // it cannot be written.
    QString captureStill();
    bool captureStillTo(const QString& path);

    void setZoom(int percent);
    int zoom() const;

Q_SIGNALS:
    void frame(const QImage& image); // every preview frame (GUI thread, queued)
    // The first frame of a preview: its size, that size at the zoom, the frame rate.
    void previewStarted(QSize video, QSize display, double fps);
    void captureStarted(QSize size, double fps);
    void deviceLost(); // the source failed or ended; preview and recording are stopped
    void diskFull();   // the file could not be written for want of space: the recording ended,
                       // the preview goes on
    // GStreamer's errors and warnings ("ERROR", "AVISO") and the layer's own, as text.
    void errorLog(const QString& severity, const QString& message);
    // The clip is whole: also after a failed write (the partial file), and, compressing after
    // capturing, once the encoding has ended (the uncompressed recording when it failed).
    void recordingStopped(const QString& file);
    // Compressing after capturing: 0 when the encoding starts, then how much of it is done.
    void compressionProgress(int percent);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Plays a media file; the video comes as frames (frame()), sound through the default output
// when there is one.
class Player : public QObject
{
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    // Opens `file` paused on its first frame (given by frame()); false, with fileNotFound(file),
    // when it is missing, or with errorLog when it cannot be played.
    bool open(const QString& file);
    QString file() const;
    void play(); // forward at normal speed from where it stands
    void pause();
    void stop();          // paused back at the start
    void playBackwards(); // backwards at normal speed, from where it stands (or from the end)
    void rewind();        // to the start
    void fastForward();   // to the end
    bool playing() const;
    bool isOpen() const;
    qint64 position() const; // milliseconds
    qint64 length() const;   // milliseconds, 0 while unknown
    void seek(qint64 ms);

Q_SIGNALS:
    void frame(const QImage& image);
    void fileNotFound(const QString& file);
    void endOfStream();
    void errorLog(const QString& severity, const QString& message);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace velmora::media
