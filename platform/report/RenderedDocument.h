#pragma once

#include "platform/report/Template.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryFile>
#include <memory>
#include <vector>

class QTextDocument;

namespace velmora::report {

// One drawing command of a laid-out page, in layout units (hundredths of a millimetre) from
// the page's top left corner.
struct PageItem
{
    enum class Kind : quint8 {
        Text,      // one line of text in `rect`, aligned by `flags`
        PageText,  // like Text, with "{N}" and "{M}" replaced by the page number and count
        Line,      // from rect.topLeft() to rect.bottomRight()
        Rectangle, // shapes: pen `color`/`penWidth`/`penStyle`, fill `fill` (alpha 0: none)
        RoundRect, // `radius` for the corners
        Ellipse,
        Image,     // resource `resource` drawn into `rect`
        RichText,  // the slice [docTop, docTop + rect.height()) of rich-text resource `resource`
        CheckBox,  // a box, ticked when `flags` has kChecked; kCross draws a cross
        DrillDown, // not drawn: the row of collapsed drill-down `resource`, master row `occurrence`
    };
    static constexpr quint16 kChecked = 0x1;
    static constexpr quint16 kCross = 0x2;

    Kind kind = Kind::Text;
    QRectF rect;
    qint32 font = -1;
    QRgb color = 0xff000000;
    QRgb fill = 0;
    float penWidth = 0;
    quint8 penStyle = Qt::SolidLine;
    quint16 flags = 0;
    qint32 resource = -1;
    float radius = 0;
    float docTop = 0;
    qint32 occurrence = -1;
    QString text;
};

// Where a click opens a collapsed drill-down sub-report: the master row's area on a page (layout
// units), the drill-down (its place among the template's drill-downs) and which of the rows that
// drill-down printed under (0 for the first master row, counted through the whole run).
struct DrillDownSpot
{
    QRectF rect;
    int drillDown = -1;
    int occurrence = -1;
};

// The pages of one run, kept in a temporary file so memory does not grow with the page count:
// each page's drawing commands are written once when the page is complete and read back when
// it is painted. Pictures and rich texts are stored once and referred to. Page numbers and the
// page count are filled in when a page is painted, so the layout runs a single pass.
class RenderedDocument
{
public:
    RenderedDocument(const PageSetup& page, QString documentName);
    ~RenderedDocument();
    RenderedDocument(const RenderedDocument&) = delete;
    RenderedDocument& operator=(const RenderedDocument&) = delete;

    int pageCount() const { return int(m_pages.size()); }
    // Whether the last page has been added (finish()). A page painted before that shows "…" for
    // the page count it prints, which is not known yet.
    bool finished() const { return m_finished; }
    const PageSetup& page() const { return m_page; }
    QSizeF pageSizeMm() const { return {m_page.width, m_page.height}; }
    const QString& documentName() const { return m_documentName; }

    // Paints page `index` (0-based) with its top left corner at the painter's origin, at the
    // resolution of the painter's device.
    void paintPage(QPainter& painter, int index) const;
    // Page `index` as a picture of `dpi` dots per inch on white.
    QImage pageImage(int index, double dpi) const;
    // The same picture drawn into `image`, whose memory is reused when it has the page's size.
    void paintPageImage(QImage& image, int index, double dpi) const;
    // Graphic export of a page as a JPEG file, written whole or not at all; throws ReportError
    // for a page that does not exist, os::EWriteError when the file cannot be written.
    void savePageAsJpeg(int index, const QString& fileName, double dpi = 150, int quality = 90) const;
    // The collapsed drill-downs page `index` shows, in the order they were laid out.
    std::vector<DrillDownSpot> drillDowns(int index) const;

    // Building, used by the layout pass.
    int fontId(const FontSpec& font);
    int addImage(const QImage& image, const QByteArray& storedBytes, const QString& key);
    int addRichText(const QString& html, double width);
    void addPage(const std::vector<PageItem>& items);
    void finish(); // no more pages

private:
    struct Span
    {
        qint64 offset = 0;
        qint64 size = 0;
    };
    // A page's record: where its packed commands lie and how long they are unpacked.
    struct PageSpan
    {
        Span packed;
        qint64 size = 0;
    };
    class Packer;
    Span write(const QByteArray& bytes);
    QByteArray read(const Span& span) const;
    void readInto(const Span& span, QByteArray& bytes) const;
    // Page `index`'s commands into m_pageItems.
    void loadPage(int index) const;
    QImage image(int resource) const;
    QTextDocument* richText(int resource) const;

    PageSetup m_page;
    QString m_documentName;
    bool m_finished = false;
    mutable QTemporaryFile m_file;
    std::vector<PageSpan> m_pages;
    std::vector<Span> m_resources;
    std::vector<FontSpec> m_fonts;
    QHash<QString, int> m_fontIds;
    QHash<QString, int> m_imageIds;

    // Pages are packed (zlib, fastest level) before they are written: a listing's commands
    // shrink several times, so a long report writes and reads back far fewer bytes.
    std::unique_ptr<Packer> m_packer;
    QByteArray m_writeBytes; // the last page added, reused for the next
    QByteArray m_packedWrite;
    mutable QByteArray m_packedRead;
    mutable QByteArray m_pageBytes;
    mutable std::vector<PageItem> m_pageItems;
    // The few resources painted last, decoded.
    mutable std::vector<std::pair<int, QImage>> m_imageCache;
    mutable std::vector<std::pair<int, std::shared_ptr<QTextDocument>>> m_docCache;
};

} // namespace velmora::report
