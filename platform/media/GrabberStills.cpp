/*
 * Saves still pictures of the video as JPEG files. captureStill() picks the next free name in the
 * storage folder and hands it to captureStillTo(), which chooses between the last preview frame
 * and the last recorded one by the still source, encodes the frame and writes it. The recorded
 * sample is shared with the streaming thread and is read under recordMutex.
 */
#include "platform/media/GrabberPrivate.h"
#include "platform/media/GstSupport.h"

#include "platform/image/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace velmora::media {

using namespace detail;

QImage Grabber::lastFrame() const
{
    return d->last;
}

QString Grabber::captureStill()
{
    if (d->storage.isEmpty() || !QDir().mkpath(d->storage))
        return {};
    const QString file = nextSequentialName(d->storage, QStringLiteral("vg"), QStringLiteral("jpg"));
    return captureStillTo(file) ? file : QString();
}

namespace {

// The frame a still is taken from, by the still source; null when there is none.
QImage stillFrame(Grabber::StillSource source, const QImage& preview, const QImage& recorded)
{
    switch (source) {
    // Both prefers the recorded frame; clearLastRecorded() leaves none once a recording has ended,
    // so the preview frame is used then.
    case Grabber::StillSource::Both:
        return recorded.isNull() ? preview : recorded;
    case Grabber::StillSource::Preview:
        return preview;
    case Grabber::StillSource::Capture:
        return recorded;
    case Grabber::StillSource::None:
        break;
    }
    return {};
}

} // namespace

bool Grabber::captureStillTo(const QString& path)
{
    QImage recorded;
    {
        // imageOfSample() makes an image with its own pixels, so the lock can be released before
        // the slow JPEG encoding.
        QMutexLocker lock(&d->recordMutex);
        if (d->lastRecorded)
            recorded = imageOfSample(d->lastRecorded);
    }
    const QImage frame = stillFrame(d->stillSource, d->last, recorded);
    if (frame.isNull()) {
        if (d->stillSource == StillSource::None)
            Q_EMIT errorLog(QStringLiteral("AVISO"),
                            QStringLiteral("La captura de imágenes está desactivada"));
        else if (d->stillSource == StillSource::Capture)
            Q_EMIT errorLog(QStringLiteral("AVISO"),
                            QStringLiteral("Las imágenes sólo se capturan mientras se graba"));
        return false;
    }
    const QByteArray jpeg = image::writeJpeg(frame, 100);
    if (jpeg.isEmpty())
        return false;
    QFile out(path);
    // A short write or failed flush counts as a failure, and the partial file is removed.
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size() || !out.flush()) {
        Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("No se puede escribir ") + path);
        out.close();
        out.remove();
        return false;
    }
    return true;
}

void Grabber::setStillSource(StillSource source)
{
    d->stillSource = source;
}

Grabber::StillSource Grabber::stillSource() const
{
    return d->stillSource;
}

} // namespace velmora::media
