/*
 * Keeps the capture settings and decides when a change to each one takes effect. Settings the
 * preview pipeline is built from restart a preview that is not recording, while colour balance and
 * date stamp are applied directly to the running elements. The others are only stored, for the
 * code that reads them later. Changing the video device is the exception that also interrupts a
 * recording, since it stops the preview whatever its state. Destruction first ends the recording,
 * then the pipeline, and then settles the encodings still waiting.
 */
#include "platform/media/GrabberPrivate.h"
#include "platform/media/Transcoder.h"

#include <QFile>

#include <algorithm>

namespace velmora::media {

Grabber::Grabber(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    ensureInit();
}

Grabber::~Grabber()
{
    stopRecording();
    d->finishRecording(false);
    d->stopPipeline();
    // Encodings after capturing still under way or waiting are given up: their recordings are
    // kept as the clips, uncompressed.
    if (d->transcoder) {
        // The running job joins the waiting ones so that the loop below handles it too. It has to
        // be read before the reset destroys the transcoder that holds it.
        d->pendingEncodings.push_front(d->transcoder->job());
        d->transcoder.reset();
    }
    for (const detail::TranscodeJob& job : d->pendingEncodings)
        QFile::rename(job.input, job.output);
    d->clearLastRecorded();
}

namespace {

// A preview that is not recording is rebuilt so that a changed setting takes effect; a recording
// keeps the settings it started with.
void restartIdlePreview(Grabber& grabber)
{
    // Stopping and starting is what applies the setting, because startPreview() does nothing while
    // a pipeline exists.
    if (grabber.previewing() && !grabber.recording()) {
        grabber.stopPreview();
        grabber.startPreview();
    }
}

// Stores a setting the pipeline is built from, restarting an idle preview when it changes.
template <typename T> void setPipelineSetting(Grabber& grabber, T& setting, const T& value)
{
    // An unchanged value must not restart the preview, which would interrupt the picture for
    // nothing.
    if (setting == value)
        return;
    // Stored before the restart, because buildPipeline() reads the new value from this same field.
    setting = value;
    restartIdlePreview(grabber);
}

} // namespace

namespace {

bool deviceKnown(const QStringList& list, const QString& name)
{
    return list.contains(name);
}

} // namespace

// False means the name is not in the current list, and nothing changes. True means the name was
// accepted, not that the new device opened; previewing() tells that.
bool Grabber::setVideoDevice(const QString& name)
{
    if (!deviceKnown(videoDevices(), name))
        return false;
    if (d->video == name)
        return true;
    const bool wasPreviewing = previewing();
    // Stopping the preview also ends a recording in progress, so a clip never mixes two devices.
    if (wasPreviewing)
        stopPreview();
    d->video = name;
    if (wasPreviewing)
        startPreview();
    return true;
}

QString Grabber::videoDevice() const
{
    return d->video;
}

// An empty name is accepted without a lookup and clears the choice.
bool Grabber::setAudioDevice(const QString& name)
{
    if (!name.isEmpty() && !deviceKnown(audioDevices(), name))
        return false;
    d->audio = name;
    return true;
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
    setPipelineSetting(*this, d->norm, v);
}

QString Grabber::videoNorm() const
{
    return d->norm;
}

void Grabber::setVideoInput(const QString& v)
{
    setPipelineSetting(*this, d->input, v);
}

QString Grabber::videoInput() const
{
    return d->input;
}
// No restart is needed, as buildPipeline() does not use the encoder.
void Grabber::setVideoEncoder(const QString& v)
{
    d->venc = v;
}
QString Grabber::videoEncoder() const
{
    return d->venc;
}
void Grabber::setCompression(Compression mode)
{
    d->compression = mode;
}

Grabber::Compression Grabber::compression() const
{
    return d->compression;
}

void Grabber::setCompressedStreams(CompressedStreams streams)
{
    d->streams = streams;
}

Grabber::CompressedStreams Grabber::compressedStreams() const
{
    return d->streams;
}

void Grabber::setAudioRendering(bool on)
{
    d->audioRendering = on;
}

bool Grabber::audioRendering() const
{
    return d->audioRendering;
}

void Grabber::setColorDepth(int bits)
{
    // An unsupported depth such as 12 is stored as 0, for which depthCaps() gives no caps and the
    // device's own format is kept.
    setPipelineSetting(*this, d->depth, bits == 8 || bits == 16 || bits == 24 ? bits : 0);
}

int Grabber::colorDepth() const
{
    return d->depth;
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
    // Values outside -10000 to 0 are clamped: 50 is stored as 0.
    d->level = std::clamp(v, -10000, 0);
}
int Grabber::audioLevel() const
{
    return d->level;
}
void Grabber::setVolume(int v)
{
    d->volume = std::clamp(v, -10000, 0);
}
int Grabber::volume() const
{
    return d->volume;
}

void Grabber::setVideoFormat(const QString& format)
{
    setPipelineSetting(*this, d->videoFormat, format);
}

QString Grabber::videoFormat() const
{
    return d->videoFormat;
}

void Grabber::setColorBalance(Balance which, int value)
{
    // The number of the balance is the index into the array, and applyBalance() reads it in the
    // order brightness, contrast, hue, saturation.
    d->balances[int(which)] = std::clamp(value, -100, 100);
    d->applyBalance();
}

int Grabber::colorBalance(Balance which) const
{
    return d->balances[int(which)];
}

void Grabber::setCaptureSize(QSize s)
{
    // An invalid or empty size puts no size in the caps, so the source's own is kept.
    setPipelineSetting(*this, d->size, s);
}

QSize Grabber::captureSize() const
{
    return d->size;
}

void Grabber::setFrameRate(double fps)
{
    if (d->fps == fps)
        return;
    // Zero stands for no fixed rate: buildPipeline() then leaves the frame rate out of its caps.
    d->fps = std::max(0.0, fps);
    restartIdlePreview(*this);
}

double Grabber::frameRate() const
{
    return d->fps;
}

void Grabber::setDateStamp(bool on)
{
    d->stamp = on;
    // Takes effect at once and in a running recording too, because the overlay sits ahead of the
    // point where preview and recording part.
    d->applyStamp();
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
void Grabber::setZoom(int percent)
{
    // Read by deliverFrame() at the first frame of a preview, so a change shows in the next
    // previewStarted(). Zero means the image's own size.
    d->zoom = std::max(0, percent);
}
int Grabber::zoom() const
{
    return d->zoom;
}
} // namespace velmora::media
