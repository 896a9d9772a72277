#include "platform/media/Media.h"

#include <QPainter>

// First version: the interface with nothing behind it yet (no device, nothing starts).

namespace velmora::media {

const char* const kTestVideoDevice = "Velmora Test Video";
const char* const kTestAudioDevice = "Velmora Test Audio";

bool ensureInit()
{
    return false;
}
void registerTestDevices() {}
void setTestVideoPattern(const QString&) {}
void hideSystemDevices(bool) {}
QStringList videoDevices()
{
    return {};
}
QStringList audioDevices()
{
    return {};
}
QStringList videoEncoders()
{
    return {};
}
QStringList audioEncoders()
{
    return {};
}
DeviceCaps videoCaps(const QString&)
{
    return {};
}
QStringList audioFormats(const QString&)
{
    return {};
}
QStringList audioInputs(const QString&)
{
    return {};
}

VideoWidget::VideoWidget(QWidget* parent) : QWidget(parent) {}
void VideoWidget::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}
void VideoWidget::setZoom(int percent)
{
    m_zoom = percent;
    update();
}
void VideoWidget::clear()
{
    m_frame = {};
    update();
}
void VideoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

struct Grabber::Private
{
    QString video, audio, norm, input, venc, aenc, aformat, ainput, storage;
    bool audioCapture = false, stamp = false;
    QSize size;
    double fps = 0;
    int level = 0, volume = 0, zoom = 100;
};

Grabber::Grabber(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
Grabber::~Grabber() = default;
bool Grabber::setVideoDevice(const QString&)
{
    return false;
}
QString Grabber::videoDevice() const
{
    return d->video;
}
bool Grabber::setAudioDevice(const QString&)
{
    return false;
}
QString Grabber::audioDevice() const
{
    return d->audio;
}
void Grabber::setAudioCapture(bool on)
{
    d->audioCapture = on;
}
bool Grabber::audioCapture() const
{
    return d->audioCapture;
}
void Grabber::setVideoNorm(const QString& v)
{
    d->norm = v;
}
QString Grabber::videoNorm() const
{
    return d->norm;
}
void Grabber::setVideoInput(const QString& v)
{
    d->input = v;
}
QString Grabber::videoInput() const
{
    return d->input;
}
void Grabber::setVideoEncoder(const QString& v)
{
    d->venc = v;
}
QString Grabber::videoEncoder() const
{
    return d->venc;
}
void Grabber::setAudioEncoder(const QString& v)
{
    d->aenc = v;
}
QString Grabber::audioEncoder() const
{
    return d->aenc;
}
void Grabber::setAudioFormat(const QString& v)
{
    d->aformat = v;
}
QString Grabber::audioFormat() const
{
    return d->aformat;
}
void Grabber::setAudioInput(const QString& v)
{
    d->ainput = v;
}
QString Grabber::audioInput() const
{
    return d->ainput;
}
void Grabber::setAudioLevel(int v)
{
    d->level = v;
}
int Grabber::audioLevel() const
{
    return d->level;
}
void Grabber::setVolume(int v)
{
    d->volume = v;
}
int Grabber::volume() const
{
    return d->volume;
}
void Grabber::setCaptureSize(QSize s)
{
    d->size = s;
}
QSize Grabber::captureSize() const
{
    return d->size;
}
void Grabber::setFrameRate(double fps)
{
    d->fps = fps;
}
double Grabber::frameRate() const
{
    return d->fps;
}
void Grabber::setDateStamp(bool on)
{
    d->stamp = on;
}
bool Grabber::dateStamp() const
{
    return d->stamp;
}
void Grabber::setStoragePath(const QString& folder)
{
    d->storage = folder;
}
QString Grabber::storagePath() const
{
    return d->storage;
}
bool Grabber::startPreview()
{
    return false;
}
void Grabber::stopPreview() {}
bool Grabber::previewing() const
{
    return false;
}
bool Grabber::startRecording()
{
    return false;
}
bool Grabber::canPause() const
{
    return false;
}
void Grabber::pauseRecording() {}
void Grabber::resumeRecording() {}
bool Grabber::paused() const
{
    return false;
}
void Grabber::stopRecording() {}
bool Grabber::recording() const
{
    return false;
}
QString Grabber::lastRecordingFile() const
{
    return {};
}
QImage Grabber::lastFrame() const
{
    return {};
}
QString Grabber::captureStill()
{
    return {};
}
bool Grabber::captureStillTo(const QString&)
{
    return false;
}
void Grabber::setZoom(int percent)
{
    d->zoom = percent;
}
int Grabber::zoom() const
{
    return d->zoom;
}

struct Player::Private
{
    QString file;
};
Player::Player(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}
Player::~Player() = default;
bool Player::open(const QString& file)
{
    d->file = file;
    Q_EMIT fileNotFound(file);
    return false;
}
QString Player::file() const
{
    return d->file;
}
void Player::play() {}
void Player::pause() {}
void Player::stop() {}
void Player::playBackwards() {}
void Player::rewind() {}
void Player::fastForward() {}
bool Player::playing() const
{
    return false;
}
bool Player::isOpen() const
{
    return false;
}
qint64 Player::position() const
{
    return 0;
}
qint64 Player::length() const
{
    return 0;
}
void Player::seek(qint64) {}

} // namespace velmora::media
