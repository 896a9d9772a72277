#pragma once

#include "platform/report/Template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>
#include <array>

namespace velmora::report {

// Layout coordinates are hundredths of a millimetre, measured on a device of this resolution,
// so a page lays out the same way whatever it is painted on later.
constexpr double kUnitsPerMm = 100.0;
constexpr double kLayoutDpi = 2540.0;

inline double toUnits(double mm)
{
    return mm * kUnitsPerMm;
}

// The measures of one layout font that the layout asks for line after line.
class FontMeasure
{
public:
    explicit FontMeasure(const QFont& layoutFont);

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }
    double lineHeight() const { return m_lineHeight; }
    // The longest start of `text` that fits `width` (one line; no wrapping).
    QString fitLine(const QString& text, double width) const;

private:
    // The width of `text` from its characters' advances, without shaping it; negative when a
    // character is outside the table kept.
    double roughWidth(const QString& text) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    double m_lineHeight = 0;
    // Advances of the Latin characters, measured as they are first met (negative: not yet).
    mutable std::array<float, 0x250> m_advances;
};

// Fonts and text measurement for layout, and the fonts that paint the same text on a device.
class Typesetter
{
public:
    // The device layout measures on (kLayoutDpi).
    static QPaintDevice* device();
    // The font text is measured with.
    static QFont layoutFont(const FontSpec& spec);
    // The font that paints `spec` on any device (the painter resolves its point size at the
    // device's resolution).
    static QFont paintFont(const FontSpec& spec);

    // The measures of the layout font of `spec`, made once per font and thread and kept for the
    // thread's life.
    static const FontMeasure& measure(const FontSpec& spec);
    // Measures of a layout font (cached per font and thread).
    static const QFontMetricsF& metrics(const QFont& font);
    static double lineHeight(const QFont& font) { return metrics(font).lineSpacing(); }
    static double textWidth(const QFont& font, const QString& text);
    // `text` broken into lines no wider than `width`: at its line breaks, then between words
    // (inside a word that is too long on its own).
    static QStringList wrap(const QFont& font, const QString& text, double width);
};

} // namespace velmora::report
