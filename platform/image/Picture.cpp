/*
 * Recognises a picture by its first bytes, hands it to the matching decoder and shrinks the result
 * to the box asked for. BMP and GIF go through Qt's readers here, once their declared sizes have
 * been checked; the other kinds go to functions in detail. Each outcome travels as a Picture, and
 * refused() and its wrappers build the ones that carry a fault. pictureSize tests the kinds in the
 * same order as decodePicture but returns only a size. decodeDib puts a file header before a bare
 * bitmap so that it takes the same checked path as a BMP file.
 */
#include "platform/image/Picture.h"

#include "platform/image/Decoders.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <new>

namespace velmora::image {

namespace {

const QString kUnknownFormat =
    QStringLiteral("Formato de imagen no reconocido (se admiten JPEG, BMP, GIF, EMF y WMF).");

// Reads byte by byte, so the position needs no alignment and the host's byte order does not
// matter. Each byte is widened before its shift because p[3] << 24 could overflow a signed int.
quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

// Checks a BMP's headers against its length before any pixel is decoded: sound when the picture
// may be decoded, else why it may not.
Picture checkBmp(const QByteArray& data)
{
    const auto broken = [](const QString& reason) {
        return detail::damaged("BMP", reason + QLatin1Char('.'));
    };
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    constexpr int kFileHeader = 14;
    if (data.size() < kFileHeader + 4)
        return broken(QStringLiteral("la cabecera está incompleta"));
    const quint32 pixelOffset = le32(bytes + 10);
    const quint32 headerSize = le32(bytes + 14);
    const bool core = headerSize == 12; // the oldest header: 16-bit dimensions, no compression
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124)
        return broken(QStringLiteral("cabecera de tipo desconocido"));
    // From here on every header read is in range: the core form reads up to byte 26 and the others
    // up to byte 50, both within 14 plus the header size.
    if (data.size() < kFileHeader + qsizetype(headerSize))
        return broken(QStringLiteral("la cabecera está incompleta"));
    // The 64-bit variables let a height of -2147483648 be negated without overflow. The core
    // form's dimensions are unsigned, so only the longer headers can give a negative height.
    const qint64 width = core ? le16(bytes + 18) : qint32(le32(bytes + 18));
    const qint64 signedHeight = core ? le16(bytes + 20) : qint32(le32(bytes + 22));
    const qint64 height = signedHeight < 0 ? -signedHeight : signedHeight; // negative: rows top-down
    const quint16 planes = core ? le16(bytes + 22) : le16(bytes + 26);
    const quint16 bits = core ? le16(bytes + 24) : le16(bytes + 28);
    const quint32 compression = core ? 0 : le32(bytes + 30);
    const quint32 coloursUsed = core ? 0 : le32(bytes + 46);
    if (width <= 0 || height <= 0 || planes != 1)
        return broken(QStringLiteral("dimensiones no válidas (%1 x %2)").arg(width).arg(signedHeight));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return broken(QStringLiteral("profundidad de color no válida (%1 bits)").arg(bits));
    const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (compression != 0 && !rle && !(compression == 3 && (bits == 16 || bits == 32)))
        return broken(QStringLiteral("compresión no admitida"));
    if (quint64(width) * quint64(height) > detail::kMaxPixels)
        return detail::tooBig("BMP", quint64(width), quint64(height));
    if (bits <= 8 && coloursUsed > (1u << bits))
        return broken(QStringLiteral("paleta no válida"));
    // Also protects the subtraction below, which would wrap if the pixels began beyond the data.
    if (pixelOffset < kFileHeader + headerSize || pixelOffset >= quint64(data.size()))
        return broken(QStringLiteral("los píxeles empiezan fuera del fichero"));
    if (!rle) {
        // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
        // = 4 words, 16 bytes. Run-length rows have no fixed length, so this test does not apply
        // to them.
        const quint64 rowBytes = (quint64(width) * bits + 31) / 32 * 4;
        if (rowBytes * quint64(height) > quint64(data.size()) - pixelOffset)
            return broken(QStringLiteral("faltan datos de los píxeles"));
    }
    return {};
}

Picture decodeBmp(const QByteArray& data)
{
    Picture picture = checkBmp(data);
    if (!picture.sound())
        return picture;
    try {
        if (!picture.image.loadFromData(data, "BMP"))
            return detail::damaged("BMP", QString());
    } catch (const std::bad_alloc&) {
        return detail::refused(
            PictureFault::TooLarge,
            QStringLiteral("Imagen BMP demasiado grande: no hay memoria para sus píxeles."));
    }
    return picture;
}

bool isGif(const QByteArray& data)
{
    return data.startsWith("GIF87a") || data.startsWith("GIF89a");
}

// The size Qt's reader finds in a picture's header.
QSize declaredSize(const QByteArray& data, const char* format)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, format).size();
}

// GIF through Qt's reader; its declared size is checked before the frame is decoded.
Picture decodeGif(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return detail::damaged("GIF", QStringLiteral("la cabecera está incompleta."));
    if (quint64(size.width()) * quint64(size.height()) > detail::kMaxPixels)
        return detail::tooBig("GIF", quint64(size.width()), quint64(size.height()));
    try {
        Picture picture;
        // Only the first frame is read; an animation becomes that still image.
        picture.image = reader.read();
        if (!picture.image.isNull())
            return picture;
        return detail::damaged("GIF", reader.errorString() + QLatin1Char('.'));
    } catch (const std::bad_alloc&) {
        return detail::noMemory("GIF", quint64(size.width()), quint64(size.height()));
    }
}

} // namespace

namespace detail {

Picture refused(PictureFault fault, const QString& reason)
{
    Picture picture;
    picture.fault = fault;
    picture.reason = reason;
    return picture;
}

// A given reason must carry its own full stop. The two-argument arg() substitutes both in one
// pass, so a %1 inside the reason stays as text.
Picture damaged(const char* kind, const QString& reason)
{
    return refused(PictureFault::Damaged,
                   reason.isEmpty()
                       ? QStringLiteral("Imagen %1 dañada.").arg(QLatin1String(kind))
                       : QStringLiteral("Imagen %1 dañada: %2").arg(QLatin1String(kind), reason));
}

Picture tooBig(const char* kind, quint64 width, quint64 height)
{
    return refused(
        PictureFault::TooLarge,
        QStringLiteral("Imagen %1 demasiado grande: %2 x %3 píxeles (se admiten hasta %4 megapíxeles).")
            .arg(QLatin1String(kind))
            .arg(width)
            .arg(height)
            .arg(kMaxPixels / 1'000'000));
}

Picture noMemory(const char* kind, quint64 width, quint64 height)
{
    return refused(PictureFault::TooLarge,
                   QStringLiteral("Imagen %1 demasiado grande: no hay memoria para sus %2 x %3 píxeles.")
                       .arg(QLatin1String(kind))
                       .arg(width)
                       .arg(height));
}

QImage allocateImage(int width, int height, QImage::Format format)
{
    try {
        return QImage(width, height, format);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// Rounds each side but keeps it at least 1: 10000 x 10 in a box of 100 x 100 scales by 0.01 to 100
// x 0.1, which would round to a height of 0.
QSize fittedSize(const QSize& size, const QSize& box)
{
    const double scale = fitScale(size, box);
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

Picture decodeDib(const uchar* data, qsizetype length)
{
    // A BMP file is its 14-byte file header followed by the bitmap; the header says where the
    // pixels start: after the bitmap's header, its colour masks and its colour table.
    if (length < 16)
        return damaged("BMP", QStringLiteral("la cabecera está incompleta."));
    const quint32 headerSize = le32(data);
    quint64 colours = 0;
    quint64 masks = 0;
    if (headerSize == 12) {
        // A core table has 3 bytes per colour, so 8 bits give 256 * 3 = 768 bytes. Above 8 bits
        // there is no table, and the test also keeps the shift in range.
        colours = le16(data + 10) <= 8 ? (1u << le16(data + 10)) * 3 : 0;
    } else if (length >= 40) {
        const quint16 bits = le16(data + 14);
        const quint32 used = le32(data + 32);
        // Other tables have 4 bytes per entry, and a count of 0 means the full table for depths up
        // to 8. Separate colour masks follow only the 40-byte header; longer ones hold them
        // inside. An 8-bit bitmap with a count of 0 thus starts its pixels at 14 + 40 + 1024 =
        // 1078.
        colours = 4 * quint64(used != 0 ? used : (bits <= 8 ? 1u << bits : 0));
        masks = headerSize == 40 && le32(data + 16) == 3 ? 12 : 0;
    }
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    const quint64 offset = 14 + quint64(headerSize) + masks + colours;
    const quint64 total = 14 + quint64(length);
    // Both fields are little-endian. The offset is capped rather than cut to 32 bits: a huge
    // colour count could otherwise wrap to a small, plausible offset, while the cap lies past the
    // end of any data under 4 GB, for checkBmp to refuse.
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = char((total >> (8 * i)) & 0xFF);
        file[10 + i] = char((std::min<quint64>(offset, 0xFFFFFFFFu) >> (8 * i)) & 0xFF);
    }
    file.append(reinterpret_cast<const char*>(data), length);
    return decodeBmp(file);
}

} // namespace detail

bool isBmp(const QByteArray& data)
{
    return data.size() > 14 && data.startsWith("BM");
}

// An empty size or box gives 1, which also avoids a division by zero. For 200 x 100 in 50 x 50 the
// candidates are 1, 0.25 and 0.5, and 0.25 wins.
double fitScale(const QSize& size, const QSize& box)
{
    if (size.isEmpty() || box.isEmpty())
        return 1.0;
    return std::min({1.0, double(box.width()) / size.width(), double(box.height()) / size.height()});
}

// A BMP passes all of checkBmp here, so one with missing pixel data has no size either. On success
// `error` is left as it was for BMP, GIF and WMF, unlike in readPicture.
QSize pictureSize(const QByteArray& data, QString* error)
{
    if (isJpeg(data))
        return detail::jpegSize(data, error);
    if (isBmp(data)) {
        const Picture check = checkBmp(data);
        if (check.sound())
            return declaredSize(data, "bmp");
        if (error)
            *error = check.reason;
        return {};
    }
    if (isGif(data)) {
        const QSize size = declaredSize(data, "gif");
        if (size.isValid())
            return size;
        if (error)
            *error = QStringLiteral("Imagen GIF dañada: la cabecera está incompleta.");
        return {};
    }
    if (detail::isEmf(data))
        return detail::emfSize(data, error);
    if (detail::isWmf(data))
        return detail::wmfSize(data, error);
    if (error)
        *error = kUnknownFormat;
    return {};
}

Picture decodePicture(const QByteArray& data, const QSize& fitInto)
{
    Picture picture;
    if (isJpeg(data))
        picture = detail::decodeJpeg(data, fitInto);
    else if (isBmp(data))
        picture = decodeBmp(data);
    else if (isGif(data))
        picture = decodeGif(data);
    else if (detail::isEmf(data))
        picture = detail::decodeEmf(data, fitInto); // drawn at the fitted size already
    else if (detail::isWmf(data))
        picture = detail::decodeWmf(data, fitInto);
    else
        return detail::refused(PictureFault::NotAPicture, kUnknownFormat);
    // Tests the image and not the fault, because a damaged JPEG may still bring an image that has
    // to be fitted.
    if (picture.image.isNull() || !fitInto.isValid())
        return picture;
    // A decoder that already drew at the fitted size gives a factor of 1 here, so nothing is
    // scaled twice. The proportions are settled in `wanted`, hence IgnoreAspectRatio.
    const QSize wanted = detail::fittedSize(picture.image.size(), fitInto);
    if (wanted != picture.image.size())
        picture.image = picture.image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// `error` is overwritten on success too, with an empty string, so an old message cannot survive.
QImage readPicture(const QByteArray& data, QString* error, const QSize& fitInto)
{
    Picture picture = decodePicture(data, fitInto);
    if (error)
        *error = picture.reason;
    return std::move(picture.image);
}

} // namespace velmora::image
