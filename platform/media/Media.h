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
// generator as devices of their own (registerTestDevices). A grabber runs one pipeline:
//
//   source ! videoconvert ! videoscale/videorate ! (clockoverlay when stamping) ! tee
//     tee ! queue ! appsink                                   preview frames -> frame()
//     tee ! queue ! valve ! jpegenc ! avimux ! filesink       recording, paused by the valve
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
// Tests: empty encoder lists, as on a machine without encoders (recording still uses JPEG).
void hideEncoders(bool hide);

extern const char* const kTestVideoDevice; // "Velmora Test Video"
extern const char* const kTestAudioDevice; // "Velmora Test Audio"

QStringList videoDevices();  // display names of the video sources (+ test device first)
QStringList audioDevices();  // audio sources
QStringList videoEncoders(); // video encoders the recording can use (element names)
QStringList audioEncoders(); // audio encoders (element names)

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

    bool setVideoDevice(const QString& name); // false when unknown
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
    void setAudioEncoder(const QString& encoder); // unknown/empty = raw PCM in the AVI
    QString audioEncoder() const;
    void setAudioFormat(const QString& format); // one of audioFormats(device)
    QString audioFormat() const;
    void setAudioInput(const QString& input); // one of audioInputs(device)
    QString audioInput() const;
    // Input level and volume in hundredths of a decibel, -10000 (silence) to 0 (unchanged).
    void setAudioLevel(int level);
    int audioLevel() const;
    void setVolume(int volume);
    int volume() const;

    void setCaptureSize(QSize s); // QSize() = source's own size
    QSize captureSize() const;
    void setFrameRate(double fps); // 0 = source's own rate
    double frameRate() const;
    void setDateStamp(bool on); // date and time on every frame (clockoverlay)
    bool dateStamp() const;
    void setStoragePath(const QString& folder); // recordings "vg0001.avi"..., stills there
    QString storagePath() const;

    bool startPreview();
    void stopPreview();
    bool previewing() const;

    bool startRecording(); // new file in the storage path (next free "vg" name)
    bool canPause() const;
    void pauseRecording();
    void resumeRecording();
    bool paused() const;
    void stopRecording();
    bool recording() const;
    QString lastRecordingFile() const;

    QImage lastFrame() const;
    QString captureStill(); // JPEG q100 of lastFrame into the storage path; "" on failure
    bool captureStillTo(const QString& path);

    void setZoom(int percent);
    int zoom() const;

Q_SIGNALS:
    void frame(const QImage& image); // every preview frame (GUI thread, queued)
    void previewStarted(QSize video, QSize display, double fps);
    void captureStarted(QSize size, double fps);
    void deviceLost();
    void diskFull(); // recording branch ended, preview goes on
    void errorLog(const QString& severity, const QString& message);
    void recordingStopped(const QString& file);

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

    bool open(const QString& file); // false + fileNotFound(file) when missing
    QString file() const;
    void play();
    void pause();
    void stop();
    void playBackwards();
    void rewind();
    void fastForward();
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
