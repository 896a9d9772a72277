#include "platform/image/Jpeg.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <new>

namespace velmora::image {

namespace {

QSize fittedSize(const QSize& size, const QSize& box);

// No picture the program keeps comes near this (the largest camera pictures are about 60
// megapixels); a header that claims more is refused before anything is allocated for it.
constexpr quint64 kMaxPixels = 100'000'000;
// libjpeg's own working memory: a progressive picture keeps all its coefficients, two bytes a
// sample, so this covers four full-size components at the largest size above.
constexpr long kMaxDecoderMemory = 800L * 1024 * 1024;

const QString kUnknownFormat =
    QStringLiteral("Formato de imagen no reconocido (se admiten JPEG, BMP y GIF).");

QString tooBig(const char* kind, quint64 width, quint64 height)
{
    return QStringLiteral("Imagen %1 demasiado grande: %2 x %3 píxeles (se admiten hasta %4 megapíxeles).")
        .arg(QLatin1String(kind))
        .arg(width)
        .arg(height)
        .arg(kMaxPixels / 1'000'000);
}

QString noMemory(const char* kind, quint64 width, quint64 height)
{
    return QStringLiteral("Imagen %1 demasiado grande: no hay memoria para sus %2 x %3 píxeles.")
        .arg(QLatin1String(kind))
        .arg(width)
        .arg(height);
}

// Null when the pixels cannot be allocated.
QImage allocateImage(int width, int height, QImage::Format format)
{
    try {
        return QImage(width, height, format);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// libjpeg reports fatal errors through error_exit, which by default ends the process: jump
// back to the caller instead and keep the message.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr)
{
    // Warnings (corrupt but readable data) are not shown on a console nobody reads.
}

// Everything the decoding changes lives here, outside the function that calls setjmp, so none
// of it is left indeterminate when libjpeg jumps back.
struct Decoder
{
    Decoder()
    {
        info.err = jpeg_std_error(&manager.base);
        manager.base.error_exit = onError;
        manager.base.output_message = onMessage;
    }
    ~Decoder() { jpeg_destroy_decompress(&info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    jpeg_decompress_struct info{};
    ErrorManager manager{};
    QImage image;
    QString refusal; // our own reason to stop, when it is not libjpeg's
};

// `fitInto` valid: the smallest DCT reduction (1/2, 1/4 or 1/8) whose output still covers the
// picture fitted into that box; libjpeg then skips most of the work of the full size.
bool decode(Decoder& d, const QByteArray& data, const QSize& fitInto, bool headerOnly = false)
{
    if (setjmp(d.manager.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    if (headerOnly)
        return true;
    // Dimensions are at most 65500 each: the product cannot overflow 64 bits.
    if (quint64(d.info.image_width) * d.info.image_height > kMaxPixels) {
        d.refusal = tooBig("JPEG", d.info.image_width, d.info.image_height);
        return false;
    }
    d.info.out_color_space = JCS_RGB; // grey and CMYK pictures come out as RGB too
    if (fitInto.isValid()) {
        const QSize wanted = fittedSize(QSize(int(d.info.image_width), int(d.info.image_height)), fitInto);
        for (unsigned denominator : {8u, 4u, 2u}) {
            if ((d.info.image_width + denominator - 1) / denominator >= unsigned(wanted.width()) &&
                (d.info.image_height + denominator - 1) / denominator >= unsigned(wanted.height())) {
                d.info.scale_num = 1;
                d.info.scale_denom = denominator;
                break;
            }
        }
    }
    jpeg_start_decompress(&d.info);
    d.image = allocateImage(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB888);
    if (d.image.isNull()) {
        d.refusal = noMemory("JPEG", d.info.output_width, d.info.output_height);
        return false;
    }
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.image.scanLine(int(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

quint32 le32(const QByteArray& data, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& data, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// Checks a BMP's headers against its length before any pixel is decoded: empty when the
// picture may be decoded, else the reason it may not.
QString checkBmp(const QByteArray& data)
{
    const auto damaged = [](const QString& reason) {
        return QStringLiteral("Imagen BMP dañada: %1.").arg(reason);
    };
    constexpr int kFileHeader = 14;
    if (data.size() < kFileHeader + 4)
        return damaged(QStringLiteral("la cabecera está incompleta"));
    const quint32 pixelOffset = le32(data, 10);
    const quint32 headerSize = le32(data, 14);
    const bool core = headerSize == 12; // the oldest header: 16-bit dimensions, no compression
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124)
        return damaged(QStringLiteral("cabecera de tipo desconocido"));
    if (data.size() < kFileHeader + qsizetype(headerSize))
        return damaged(QStringLiteral("la cabecera está incompleta"));
    const qint64 width = core ? le16(data, 18) : qint32(le32(data, 18));
    const qint64 signedHeight = core ? le16(data, 20) : qint32(le32(data, 22));
    const qint64 height = signedHeight < 0 ? -signedHeight : signedHeight; // negative: rows top-down
    const quint16 planes = core ? le16(data, 22) : le16(data, 26);
    const quint16 bits = core ? le16(data, 24) : le16(data, 28);
    const quint32 compression = core ? 0 : le32(data, 30);
    const quint32 coloursUsed = core ? 0 : le32(data, 46);
    if (width <= 0 || height <= 0 || planes != 1)
        return damaged(QStringLiteral("dimensiones no válidas (%1 x %2)").arg(width).arg(signedHeight));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return damaged(QStringLiteral("profundidad de color no válida (%1 bits)").arg(bits));
    const bool rle = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (compression != 0 && !rle && !(compression == 3 && (bits == 16 || bits == 32)))
        return damaged(QStringLiteral("compresión no admitida"));
    if (quint64(width) * quint64(height) > kMaxPixels)
        return tooBig("BMP", quint64(width), quint64(height));
    if (bits <= 8 && coloursUsed > (1u << bits))
        return damaged(QStringLiteral("paleta no válida"));
    if (pixelOffset < kFileHeader + headerSize || pixelOffset >= quint64(data.size()))
        return damaged(QStringLiteral("los píxeles empiezan fuera del fichero"));
    if (!rle) {
        const quint64 rowBytes = (quint64(width) * bits + 31) / 32 * 4;
        if (rowBytes * quint64(height) > quint64(data.size()) - pixelOffset)
            return damaged(QStringLiteral("faltan datos de los píxeles"));
    }
    return {};
}

QString failure(const Decoder& d, const char* kind)
{
    return !d.refusal.isEmpty() ? d.refusal
                                : QStringLiteral("Imagen %1 dañada: %2")
                                      .arg(QLatin1String(kind), QString::fromLocal8Bit(d.manager.message));
}

QImage readJpegFitted(const QByteArray& data, QString* error, const QSize& fitInto)
{
    if (!isJpeg(data)) {
        if (error)
            *error = QStringLiteral("No es una imagen JPEG.");
        return {};
    }
    Decoder d;
    if (decode(d, data, fitInto))
        return std::move(d.image);
    if (error)
        *error = failure(d, "JPEG");
    return {};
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
QImage readGif(const QByteArray& data, QString* error)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    const QSize size = reader.size();
    QString reason;
    if (!size.isValid() || size.isEmpty()) {
        reason = QStringLiteral("Imagen GIF dañada: la cabecera está incompleta.");
    } else if (quint64(size.width()) * quint64(size.height()) > kMaxPixels) {
        reason = tooBig("GIF", quint64(size.width()), quint64(size.height()));
    } else {
        try {
            QImage image = reader.read();
            if (!image.isNull())
                return image;
            reason = QStringLiteral("Imagen GIF dañada: %1.").arg(reader.errorString());
        } catch (const std::bad_alloc&) {
            reason = noMemory("GIF", quint64(size.width()), quint64(size.height()));
        }
    }
    if (error)
        *error = reason;
    return {};
}

QSize fittedSize(const QSize& size, const QSize& box)
{
    const double scale = fitScale(size, box);
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

} // namespace

bool isJpeg(const QByteArray& data)
{
    return data.size() > 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

bool isBmp(const QByteArray& data)
{
    return data.size() > 14 && data.startsWith("BM");
}

QImage readJpeg(const QByteArray& data, QString* error)
{
    return readJpegFitted(data, error, {});
}

QByteArray writeJpeg(const QImage& source, int quality)
{
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onError;
    manager.base.output_message = onMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, qBound(1, quality, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

double fitScale(const QSize& size, const QSize& box)
{
    if (size.isEmpty() || box.isEmpty())
        return 1.0;
    return std::min({1.0, double(box.width()) / size.width(), double(box.height()) / size.height()});
}

QSize pictureSize(const QByteArray& data, QString* error)
{
    if (isJpeg(data)) {
        Decoder d;
        if (decode(d, data, {}, true))
            return QSize(int(d.info.image_width), int(d.info.image_height));
        if (error)
            *error = failure(d, "JPEG");
        return {};
    }
    if (isBmp(data)) {
        const QString reason = checkBmp(data);
        if (reason.isEmpty())
            return declaredSize(data, "bmp");
        if (error)
            *error = reason;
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
    if (error)
        *error = kUnknownFormat;
    return {};
}

QImage readPicture(const QByteArray& data, QString* error, const QSize& fitInto)
{
    QImage image;
    if (isJpeg(data)) {
        image = readJpegFitted(data, error, fitInto);
    } else if (isBmp(data)) {
        QString reason = checkBmp(data);
        if (reason.isEmpty()) {
            try {
                if (!image.loadFromData(data, "BMP"))
                    reason = QStringLiteral("Imagen BMP dañada.");
            } catch (const std::bad_alloc&) {
                reason = QStringLiteral("Imagen BMP demasiado grande: no hay memoria para sus píxeles.");
            }
        }
        if (!reason.isEmpty() && error)
            *error = reason;
    } else if (isGif(data)) {
        image = readGif(data, error);
    } else if (error) {
        *error = kUnknownFormat;
    }
    if (image.isNull() || !fitInto.isValid())
        return image;
    const QSize wanted = fittedSize(image.size(), fitInto);
    return wanted == image.size() ? image
                                  : image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace velmora::image
