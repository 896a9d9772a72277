/*
 * Measures and breaks report text on a one-pixel in-memory image set to the layout resolution, so
 * widths come out in layout units and depend on no screen or printer. A font description becomes a
 * font through makeFont; layoutFont binds it to that image for measuring, while paintFont leaves
 * it unbound. measure and metrics keep their results per thread, and textWidth and wrap work on a
 * font already resolved.
 */
#include "platform/report/Typesetter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <map>
#include <memory>

namespace velmora::report {

namespace {

QFont makeFont(const FontSpec& spec, double pointSize)
{
    QFont font(spec.family);
    font.setPointSizeF(pointSize);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    // Unhinted outlines scale linearly, so widths measured for layout hold on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

// The style flags are packed into one number: bold and underlined gives 1 | 4 = 5, so a 10-point
// font of family Serif has the key "Serif|10|5". Anything added to FontSpec that changes the font
// must enter the key, or different fonts would share a cache entry.
QString fontKey(const FontSpec& spec)
{
    return spec.family + QLatin1Char('|') + QString::number(spec.size) + QLatin1Char('|') +
           QString::number(int(spec.bold) | int(spec.italic) << 1 | int(spec.underline) << 2 |
                           int(spec.strikeOut) << 3);
}

} // namespace

// Fonts, measures and the layout device are kept per thread: Qt ties a font's engine to the
// thread that uses it, and a report may be laid out on any thread.

QPaintDevice* Typesetter::device()
{
    static thread_local QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 2540 / 0.0254 = 100000 dots per metre, or 100 per millimetre, which makes one pixel
        // equal one layout unit.
        const int dotsPerMeter = qRound(kLayoutDpi / 0.0254);
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return &image;
}

QFont Typesetter::layoutFont(const FontSpec& spec)
{
    static thread_local QHash<QString, QFont> cache;
    const QString key = fontKey(spec);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QFont(makeFont(spec, spec.size), device()));
    return *it;
}

QFont Typesetter::paintFont(const FontSpec& spec)
{
    return makeFont(spec, spec.size);
}

const FontMeasure& Typesetter::measure(const FontSpec& spec)
{
    // Each measure lives on the heap, so returned references hold while the map grows. They must
    // stay on this thread, which owns the cache.
    static thread_local std::map<QString, std::unique_ptr<FontMeasure>> cache;
    std::unique_ptr<FontMeasure>& measure = cache[fontKey(spec)];
    if (!measure)
        measure = std::make_unique<FontMeasure>(layoutFont(spec));
    return *measure;
}

// The reference points into a hash that may move its entries on insertion, so use it before asking
// for another font, as textWidth does.
const QFontMetricsF& Typesetter::metrics(const QFont& font)
{
    static thread_local QHash<QString, QFontMetricsF> cache;
    const QString key = font.key();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QFontMetricsF(font, device()));
    return *it;
}

double Typesetter::textWidth(const QFont& font, const QString& text)
{
    return metrics(font).horizontalAdvance(text);
}

FontMeasure::FontMeasure(const QFont& layoutFont)
    : m_font(layoutFont), m_metrics(layoutFont, Typesetter::device()), m_lineHeight(m_metrics.lineSpacing())
{
    m_advances.fill(-1.0f);
}

double FontMeasure::roughWidth(const QString& text) const
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // One character outside the table voids the whole estimate, and fitLine then measures the
        // shaped text.
        if (code >= m_advances.size())
            return -1;
        float& advance = m_advances[code];
        if (advance < 0)
            advance = float(m_metrics.horizontalAdvance(c));
        width += double(advance);
    }
    return width;
}

QString FontMeasure::fitLine(const QString& text, double width) const
{
    // Most texts are far narrower than their box. Their characters' advances tell so without
    // shaping the text (the costly part of measuring it); kerning moves a line's width by far
    // less than the margin kept.
    const double rough = roughWidth(text);
    // For a width of 1000, an estimate of 952 passes (999.6) and 953 (1000.65) goes on to exact
    // measuring.
    if (rough >= 0 && rough * 1.05 <= width)
        return text;
    const QFontMetricsF& metrics = m_metrics;
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Rounded up so the search ends: with low 3 and high 4, rounding down would try 3 forever.
        // If not even one character fits, low stays 0 and the result is empty.
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low);
}

QStringList Typesetter::wrap(const QFont& font, const QString& text, double width)
{
    QStringList lines;
    QString plain = text;
    // Pairs go first; otherwise "\r\n" would turn into two breaks and add an empty line.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, device());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how many characters the line takes, so it must be set before
            // textLength is read.
            line.setLineWidth(width);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace velmora::report
