#include "platform/media/GrabberPrivate.h"
#include "platform/media/GstSupport.h"

#include "platform/image/Jpeg.h"

#include <QDir>
#include <QFile>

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

bool Grabber::captureStillTo(const QString& path)
{
    if (d->last.isNull())
        return false;
    const QByteArray jpeg = image::writeJpeg(d->last, 100);
    if (jpeg.isEmpty())
        return false;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size() || !out.flush()) {
        Q_EMIT errorLog(QStringLiteral("ERROR"), QStringLiteral("No se puede escribir ") + path);
        out.close();
        out.remove();
        return false;
    }
    return true;
}

} // namespace velmora::media
