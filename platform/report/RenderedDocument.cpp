/*
 * Keeps the laid-out pages of a report as records in a temporary file and paints them on demand
 * through a QPainter. Adding a page or a resource appends one record and keeps only its offset and
 * size in memory; the place in that list is the page index or the resource id. Page items name
 * fonts and resources by id, so an id has to be obtained before the page that uses it is added.
 * Painting decodes the page's record into buffers shared with the drill-down lookup, and loads
 * pictures and rich texts through small caches as items need them.
 */
#include "platform/report/RenderedDocument.h"

#include "platform/image/Jpeg.h"
#include "platform/image/Picture.h"
#include "platform/os/AtomicFile.h"
#include "platform/report/ReportError.h"
#include "platform/report/Typesetter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTextDocument>

namespace velmora::report {

namespace {

// Both caches drop the entry loaded first, and a hit does not move an entry back: the ninth
// different picture pushes out the first, even if that one was just used.
constexpr size_t kCachedImages = 8;
constexpr size_t kCachedDocuments = 4;

// First byte of every resource record; it tells image() which decoder the bytes after it need.
enum class ResourceKind : quint8 { StoredPicture, Png, RichText };

void writeRect(QDataStream& out, const QRectF& r)
{
    out << float(r.x()) << float(r.y()) << float(r.width()) << float(r.height());
}

QRectF readRect(QDataStream& in)
{
    float x, y, w, h;
    in >> x >> y >> w >> h;
    return QRectF(x, y, w, h);
}

// Shared by serialise() and deserialise(), so both sides pick the same field list for a kind.
bool isText(PageItem::Kind kind)
{
    return kind == PageItem::Kind::Text || kind == PageItem::Kind::PageText;
}

bool isShape(PageItem::Kind kind)
{
    return kind == PageItem::Kind::Line || kind == PageItem::Kind::Rectangle ||
           kind == PageItem::Kind::RoundRect || kind == PageItem::Kind::Ellipse;
}

// Record layout: item count, then for each item its kind, its rectangle and only the fields that
// kind uses. Nothing marks where an item ends, so deserialise() must read the same fields in the
// same order and width; a mismatch in one item garbles all that follow.
QByteArray serialise(const std::vector<PageItem>& items)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Floating-point values take four bytes each; the reader has to set the same precision before
    // its first read.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << quint32(items.size());
    for (const PageItem& item : items) {
        out << quint8(item.kind);
        writeRect(out, item.rect);
        if (isText(item.kind)) {
            out << qint32(item.font) << quint32(item.color) << item.flags << item.text;
        } else if (isShape(item.kind)) {
            out << quint32(item.color) << quint32(item.fill) << item.penWidth << item.penStyle << item.radius;
        } else if (item.kind == PageItem::Kind::Image) {
            out << qint32(item.resource);
        } else if (item.kind == PageItem::Kind::RichText) {
            out << qint32(item.resource) << item.docTop;
        } else if (item.kind == PageItem::Kind::CheckBox) {
            out << quint32(item.color) << item.flags << item.penWidth;
        } else if (item.kind == PageItem::Kind::DrillDown) {
            out << qint32(item.resource) << qint32(item.occurrence);
        }
    }
    return bytes;
}

// Reads a page's commands into `items`, reusing its storage.
void deserialise(const QByteArray& bytes, std::vector<PageItem>& items)
{
    QDataStream in(bytes);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint32 count = 0;
    in >> count;
    // Items left from the page read before keep their old values in fields their new kind does not
    // read, such as the text of an item that is now a rectangle. Check the kind before using a
    // field.
    items.resize(count);
    for (PageItem& item : items) {
        quint8 kind;
        in >> kind;
        item.kind = PageItem::Kind(kind);
        item.rect = readRect(in);
        // Starting from zero clears the colours of kinds that store none, instead of leaving those
        // of an earlier page.
        quint32 color = 0, fill = 0;
        qint32 number = 0;
        if (isText(item.kind)) {
            in >> number >> color >> item.flags >> item.text;
            item.font = number;
        } else if (isShape(item.kind)) {
            in >> color >> fill >> item.penWidth >> item.penStyle >> item.radius;
        } else if (item.kind == PageItem::Kind::Image) {
            in >> number;
            item.resource = number;
        } else if (item.kind == PageItem::Kind::RichText) {
            in >> number >> item.docTop;
            item.resource = number;
        } else if (item.kind == PageItem::Kind::CheckBox) {
            in >> color >> item.flags >> item.penWidth;
        } else if (item.kind == PageItem::Kind::DrillDown) {
            qint32 occurrence = 0;
            in >> number >> occurrence;
            item.resource = number;
            item.occurrence = occurrence;
        }
        item.color = color;
        item.fill = fill;
    }
}

} // namespace

// Throws when the temporary file cannot be opened, so a constructed document always starts with an
// open file.
RenderedDocument::RenderedDocument(const PageSetup& page, QString documentName)
    : m_page(page), m_documentName(std::move(documentName)),
      m_file(QDir::temp().filePath(QStringLiteral("velmora-report-XXXXXX.pages")))
{
    if (!m_file.open())
        throw ReportError(
            QStringLiteral("No se puede crear el fichero temporal de las páginas del informe: %1")
                .arg(m_file.errorString()));
}

RenderedDocument::~RenderedDocument() = default;

RenderedDocument::Span RenderedDocument::write(const QByteArray& bytes)
{
    Span span;
    // Records go at the end of the file, whatever the current position, because reading a page or
    // resource in between moves it.
    span.offset = m_file.size();
    span.size = bytes.size();
    if (!m_file.seek(span.offset) || m_file.write(bytes) != bytes.size())
        throw ReportError(QStringLiteral("No se pueden guardar las páginas del informe en %1: %2")
                              .arg(m_file.fileName(), m_file.errorString()));
    return span;
}

QByteArray RenderedDocument::read(const Span& span) const
{
    QByteArray bytes;
    readInto(span, bytes);
    return bytes;
}

void RenderedDocument::readInto(const Span& span, QByteArray& bytes) const
{
    // Records still in the write buffer have to reach the file before they are read back, as pages
    // can be painted while others are being added.
    m_file.flush();
    bytes.resize(span.size);
    if (!m_file.seek(span.offset) || m_file.read(bytes.data(), span.size) != span.size)
        throw ReportError(
            QStringLiteral("No se pueden leer las páginas del informe: %1").arg(m_file.errorString()));
}

// Equal fonts share one id. The key joins family, size and a bit set of styles: bold and underline
// give 1 | 4 = 5, bold and italic 1 | 2 = 3.
int RenderedDocument::fontId(const FontSpec& font)
{
    const QString key = font.family + QLatin1Char('|') + QString::number(font.size) + QLatin1Char('|') +
                        QString::number(int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2 |
                                        int(font.strikeOut) << 3);
    auto it = m_fontIds.find(key);
    if (it != m_fontIds.end())
        return *it;
    m_fonts.push_back(font);
    const int id = int(m_fonts.size()) - 1;
    m_fontIds.insert(key, id);
    return id;
}

// The key alone decides whether a picture is already stored: for a known key the earlier id is
// returned and the new image and bytes are ignored. Stored bytes are kept as they are; only
// without them is the image encoded, as PNG, which loses nothing.
int RenderedDocument::addImage(const QImage& image, const QByteArray& storedBytes, const QString& key)
{
    auto it = m_imageIds.find(key);
    if (it != m_imageIds.end())
        return *it;
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    if (!storedBytes.isEmpty()) {
        out << quint8(ResourceKind::StoredPicture) << storedBytes;
    } else {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        out << quint8(ResourceKind::Png) << png;
    }
    m_resources.push_back(write(record));
    const int id = int(m_resources.size()) - 1;
    m_imageIds.insert(key, id);
    return id;
}

// Each call stores a new record, even for the same text. This stream and the one in richText()
// both keep the default double precision, so the width comes back exactly.
int RenderedDocument::addRichText(const QString& html, double width)
{
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    out << quint8(ResourceKind::RichText) << width << html;
    m_resources.push_back(write(record));
    return int(m_resources.size()) - 1;
}

void RenderedDocument::addPage(const std::vector<PageItem>& items)
{
    m_pages.push_back(write(serialise(items)));
}

void RenderedDocument::finish()
{
    m_file.flush();
}

// The id must be that of a picture: any kind other than PNG is decoded as a stored picture. A
// picture that fails to decode is cached as well, and paintPage() skips a null one.
QImage RenderedDocument::image(int resource) const
{
    for (const auto& [id, cached] : m_imageCache)
        if (id == resource)
            return cached;
    QDataStream in(read(m_resources.at(size_t(resource))));
    quint8 kind;
    QByteArray bytes;
    in >> kind >> bytes;
    const QImage decoded =
        ResourceKind(kind) == ResourceKind::Png ? QImage::fromData(bytes, "PNG") : image::readPicture(bytes);
    if (m_imageCache.size() >= kCachedImages)
        m_imageCache.erase(m_imageCache.begin());
    // The same QImage (same cache key) for every page lets PDF output embed a picture once.
    m_imageCache.emplace_back(resource, decoded);
    return decoded;
}

// The cache owns the returned document, and loading others can evict it, so use the pointer at
// once and do not keep it.
QTextDocument* RenderedDocument::richText(int resource) const
{
    for (const auto& [id, doc] : m_docCache)
        if (id == resource)
            return doc.get();
    QDataStream in(read(m_resources.at(size_t(resource))));
    quint8 kind;
    double width;
    QString html;
    in >> kind >> width >> html;
    auto doc = std::make_shared<QTextDocument>();
    // The device is set before the text, so that line breaks and heights are computed with the
    // typesetter's metrics and not the screen's.
    doc->documentLayout()->setPaintDevice(Typesetter::device());
    // QTextDocument has a margin by default, which would narrow and shift the text.
    doc->setDocumentMargin(0);
    doc->setHtml(html);
    doc->setTextWidth(width);
    if (m_docCache.size() >= kCachedDocuments)
        m_docCache.erase(m_docCache.begin());
    m_docCache.emplace_back(resource, doc);
    return doc.get();
}

void RenderedDocument::paintPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    // The page's bytes and commands reuse the buffers of the page painted before: painting
    // thousands of pages allocates nothing per page.
    readInto(m_pages.at(size_t(index)), m_pageBytes);
    deserialise(m_pageBytes, m_pageItems);
    // These are the shared buffers, so nothing called from the loop below may paint another page
    // or call drillDowns(). Loading resources is fine: read() uses a buffer of its own.
    const std::vector<PageItem>& items = m_pageItems;
    // Drawn in the device's own coordinates (layout units scaled here) rather than through a
    // scaling transform: fonts then resolve at the device's resolution and PDF output needs no
    // matrix per item.
    const double scale = painter.device()->logicalDpiY() / kLayoutDpi;
    auto map = [scale](const QRectF& r) {
        return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
    };
    auto makePen = [scale](const PageItem& item) {
        QPen pen(QColor::fromRgba(item.color));
        pen.setWidthF(item.penWidth * scale);
        pen.setStyle(Qt::PenStyle(item.penStyle));
        return pen;
    };
    // Filled as items ask for fonts, so a page resolves only those it uses, each once.
    std::vector<std::optional<QFont>> fonts(m_fonts.size());
    const QString pageNumber = QString::number(index + 1);
    // The count at the moment of painting; it is the final total only once all pages have been
    // added.
    const QString pageTotal = QString::number(pageCount());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Font and pen last set for text, to skip repeated changes. Code that sets another pen must
    // clear penSet, or the next text of the same colour would be drawn with the shape's pen.
    int currentFont = -1;
    QRgb currentColor = 0;
    bool penSet = false;
    auto textPen = [&](QRgb color) {
        if (!penSet || color != currentColor) {
            painter.setPen(QColor::fromRgba(color));
            currentColor = color;
            penSet = true;
        }
    };
    for (const PageItem& item : items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
        case PageItem::Kind::PageText: {
            // An id outside the font list leaves the painter's current font in place.
            if (item.font != currentFont && item.font >= 0 && size_t(item.font) < fonts.size()) {
                auto& font = fonts[size_t(item.font)];
                if (!font)
                    font = Typesetter::paintFont(m_fonts[size_t(item.font)]);
                painter.setFont(*font);
                currentFont = item.font;
            }
            textPen(item.color);
            QString text = item.text;
            if (item.kind == PageItem::Kind::PageText) {
                text.replace(QLatin1String("{N}"), pageNumber);
                text.replace(QLatin1String("{M}"), pageTotal);
            }
            painter.drawText(map(item.rect), int(item.flags) | Qt::TextDontClip | Qt::TextSingleLine, text);
            break;
        }
        case PageItem::Kind::Line:
            painter.setPen(makePen(item));
            penSet = false;
            // The rectangle holds the two end points: at scale 1, (10, 20) with width 30 and
            // height 0 is a horizontal line from (10, 20) to (40, 20).
            painter.drawLine(map(item.rect).topLeft(), map(item.rect).bottomRight());
            break;
        case PageItem::Kind::Rectangle:
        case PageItem::Kind::RoundRect:
        case PageItem::Kind::Ellipse:
            // Qt draws a pen of width 0 as a one-pixel line, so a shape without a border needs
            // NoPen.
            painter.setPen(item.penWidth > 0 ? makePen(item) : QPen(Qt::NoPen));
            penSet = false;
            painter.setBrush(qAlpha(item.fill) ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
            if (item.kind == PageItem::Kind::Rectangle)
                painter.drawRect(map(item.rect));
            else if (item.kind == PageItem::Kind::RoundRect)
                painter.drawRoundedRect(map(item.rect), item.radius * scale, item.radius * scale);
            else
                painter.drawEllipse(map(item.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case PageItem::Kind::Image: {
            const QImage picture = image(item.resource);
            if (!picture.isNull())
                painter.drawImage(map(item.rect), picture);
            break;
        }
        case PageItem::Kind::RichText: {
            // Rich text keeps the layout it was measured with: drawn through a scaling
            // transform, as documents laid out for one device print on another.
            QTextDocument* doc = richText(item.resource);
            painter.save();
            painter.scale(scale, scale);
            // Moves document position docTop to the top of the item: with docTop 300 and an item
            // at y = 50 the shift is -250, so the text at 300 lands at 50. The translation follows
            // the scaling and is therefore in layout units.
            painter.translate(item.rect.x(), item.rect.y() - item.docTop);
            const QRectF clip(0, item.docTop, item.rect.width(), item.rect.height());
            painter.setClipRect(clip, Qt::IntersectClip);
            QAbstractTextDocumentLayout::PaintContext context;
            // Slightly inside the slice, so the lines that only touch its edges (drawn on the
            // neighbouring pages) are not drawn here, not even clipped away.
            context.clip = clip.adjusted(0, 1, 0, -1);
            // Text without a colour of its own prints black, whatever the desktop palette.
            context.palette.setColor(QPalette::Text, Qt::black);
            doc->documentLayout()->draw(&painter, context);
            painter.restore();
            // Makes the next text item set its font and pen again.
            currentFont = -1;
            penSet = false;
            break;
        }
        case PageItem::Kind::CheckBox: {
            const QRectF area = map(item.rect);
            const double side = std::min(area.width(), area.height());
            // The largest square that fits, at the left and centred vertically: an area of 10 x 30
            // gives a side of 10 placed 10 below the top.
            const QRectF box(area.x(), area.y() + (area.height() - side) / 2, side, side);
            QPen pen(QColor::fromRgba(item.color));
            pen.setWidthF(item.penWidth * scale);
            painter.setPen(pen);
            penSet = false;
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            if (item.flags & PageItem::kChecked) {
                const QRectF in = box.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
                if (item.flags & PageItem::kCross) {
                    painter.drawLine(in.topLeft(), in.bottomRight());
                    painter.drawLine(in.bottomLeft(), in.topRight());
                } else {
                    pen.setWidthF(item.penWidth * scale * 2);
                    painter.setPen(pen);
                    // For a box of side 10 at the origin the inner square runs from 2 to 8, and
                    // the tick goes from (2, 5.3) down to (4.4, 8) and up to (8, 2).
                    const QPointF a(in.left(), in.top() + in.height() * 0.55);
                    const QPointF b(in.left() + in.width() * 0.4, in.bottom());
                    const QPointF c(in.right(), in.top());
                    painter.drawPolyline(QPolygonF({a, b, c}));
                }
            }
            break;
        }
        // Marks a clickable area only; drillDowns() reports it.
        case PageItem::Kind::DrillDown:
            break;
        }
    }
    painter.restore();
}

// Reads the page into the same buffers as paintPage() and returns copies in layout units, which
// stay valid after the next page is read. An index out of range gives an empty list.
std::vector<DrillDownSpot> RenderedDocument::drillDowns(int index) const
{
    std::vector<DrillDownSpot> spots;
    if (index < 0 || index >= pageCount())
        return spots;
    readInto(m_pages.at(size_t(index)), m_pageBytes);
    deserialise(m_pageBytes, m_pageItems);
    for (const PageItem& item : m_pageItems)
        if (item.kind == PageItem::Kind::DrillDown)
            spots.push_back({item.rect, item.resource, item.occurrence});
    return spots;
}

QImage RenderedDocument::pageImage(int index, double dpi) const
{
    // Page sizes are in millimetres: 210 x 297 at 96 dpi gives 794 x 1123 pixels.
    const QSize size(qRound(m_page.width / 25.4 * dpi), qRound(m_page.height / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    // paintPage() takes its scale from the image's resolution, so this must be set before
    // painting. 96 dpi becomes 3780 dots per metre, which Qt reads back as 96.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels. For an index out of range paintPage() draws nothing and
    // the result is a blank white page.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, index);
    return image;
}

void RenderedDocument::savePageAsJpeg(int index, const QString& fileName, double dpi, int quality) const
{
    // Checked here because pageImage() would otherwise hand over a blank page without an error.
    if (index < 0 || index >= pageCount())
        throw ReportError(QStringLiteral("El informe no tiene la página %1.").arg(index + 1));
    // Encoding comes before any writing, so a failed conversion throws with the target file
    // untouched.
    const QByteArray jpeg = image::writeJpeg(pageImage(index, dpi), quality);
    if (jpeg.isEmpty())
        throw ReportError(
            QStringLiteral("No se puede convertir la página %1 en imagen JPEG.").arg(index + 1));
    os::writeFileAtomically(fileName, jpeg);
}

} // namespace velmora::report
