// EMF drawings: libemf2svg turns the record stream into SVG, which Qt SVG draws. The picture is the
// drawing's frame, as Windows plays an enhanced metafile into a rectangle, at 96 dots an inch.
#include "platform/image/Decoders.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <emf2svg.h>
#include <memory>

namespace velmora::image::detail {

namespace {

constexpr quint32 kHeaderRecord = 1;
constexpr quint32 kSignature = 0x464D4520; // " EMF"
// Type, size, bounds, frame, signature, version, bytes, records, handles, reserved, description
// length and offset, palette entries, reference device in pixels and in millimetres.
constexpr qsizetype kHeaderSize = 88;
constexpr double kDotsPerInch = 96;

struct Header
{
    QRect bounds; // what the records draw, in pixels of the reference device (inclusive)
    QRectF frame; // the picture's frame, in hundredths of a millimetre
    double pixelsPerMm = kDotsPerInch / 25.4; // of the reference device
    QSize size;                               // the frame at 96 dots an inch
};

qint32 s32(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<qint32>(data.constData() + at);
}

// The header record, checked against the file's length.
Picture readHeader(const QByteArray& data, Header* header)
{
    if (data.size() < kHeaderSize)
        return damaged("EMF", QStringLiteral("la cabecera está incompleta."));
    const quint32 recordSize = quint32(s32(data, 4));
    if (recordSize < kHeaderSize || recordSize % 4 != 0 || recordSize > quint64(data.size()))
        return damaged("EMF", QStringLiteral("la cabecera está incompleta."));
    if (quint32(s32(data, 48)) > quint64(data.size()))
        return damaged("EMF", QStringLiteral("el fichero está incompleto (%1 de %2 bytes).")
                                  .arg(data.size())
                                  .arg(quint32(s32(data, 48))));
    header->bounds = QRect(QPoint(s32(data, 8), s32(data, 12)), QPoint(s32(data, 16), s32(data, 20)));
    header->frame = QRectF(QPointF(s32(data, 24), s32(data, 28)), QPointF(s32(data, 32), s32(data, 36)));
    const qint32 devicePixels = s32(data, 72);
    const qint32 deviceMillimetres = s32(data, 80);
    if (devicePixels > 0 && deviceMillimetres > 0)
        header->pixelsPerMm = double(devicePixels) / deviceMillimetres;
    // Without a frame (some programs leave it empty) the picture is what the records draw.
    const double width = header->frame.width() > 0 ? header->frame.width() / 2540 * kDotsPerInch
                                                   : double(header->bounds.width());
    const double height = header->frame.height() > 0 ? header->frame.height() / 2540 * kDotsPerInch
                                                     : double(header->bounds.height());
    if (!(width >= 0.5 && height >= 0.5))
        return damaged("EMF", QStringLiteral("dimensiones no válidas."));
    if (width * height > double(kMaxPixels))
        return tooBig("EMF", quint64(std::llround(width)), quint64(std::llround(height)));
    header->size = QSize(int(std::lround(width)), int(std::lround(height)));
    return {};
}

// The part of libemf2svg's SVG that is the frame: the SVG's origin is the top-left corner of the
// bounds, its unit a pixel of the reference device.
QRectF frameInSvg(const Header& header)
{
    if (header.frame.width() <= 0 || header.frame.height() <= 0)
        return QRectF(0, 0, header.bounds.width(), header.bounds.height());
    const double scale = header.pixelsPerMm / 100;
    return QRectF(header.frame.left() * scale - header.bounds.left(),
                  header.frame.top() * scale - header.bounds.top(), header.frame.width() * scale,
                  header.frame.height() * scale);
}

struct FreeSvg
{
    void operator()(char* text) const { std::free(text); }
};

} // namespace

bool isEmf(const QByteArray& data)
{
    return data.size() >= 44 && qFromLittleEndian<quint32>(data.constData()) == kHeaderRecord &&
           qFromLittleEndian<quint32>(data.constData() + 40) == kSignature;
}

QSize emfSize(const QByteArray& data, QString* error)
{
    Header header;
    const Picture check = readHeader(data, &header);
    if (check.sound())
        return header.size;
    if (error)
        *error = check.reason;
    return {};
}

Picture decodeEmf(const QByteArray& data, const QSize& fitInto)
{
    Header header;
    Picture picture = readHeader(data, &header);
    if (!picture.sound())
        return picture;

    generatorOptions options{};
    char noNamespace[] = "";
    options.nameSpace = noNamespace;
    options.svgDelimiter = true;
    QByteArray records = data; // the library takes a writable buffer
    char* text = nullptr;
    size_t length = 0;
    const int converted = emf2svg(records.data(), size_t(records.size()), &text, &length, &options);
    const std::unique_ptr<char, FreeSvg> svg(text);
    // A stream cut short or with a record that overruns it is reported as a failed conversion.
    if (!converted || !svg || length == 0)
        return damaged("EMF", QStringLiteral("sus registros no se pueden leer."));
    QSvgRenderer renderer(QByteArray::fromRawData(svg.get(), qsizetype(length)));
    if (!renderer.isValid())
        return damaged("EMF", QStringLiteral("sus registros no se pueden leer."));

    const QSize size = fitInto.isValid() ? fittedSize(header.size, fitInto) : header.size;
    picture.image = allocateImage(size.width(), size.height(), QImage::Format_RGB32);
    if (picture.image.isNull())
        return noMemory("EMF", quint64(size.width()), quint64(size.height()));
    picture.image.fill(Qt::white);
    renderer.setViewBox(frameInSvg(header));
    QPainter painter(&picture.image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return picture;
}

} // namespace velmora::image::detail
