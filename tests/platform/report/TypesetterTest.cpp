// Fitting a text to its box: the quick test by the characters' advances never lets through a text
// that its exact measure would cut.
#include "platform/report/Typesetter.h"

#include <gtest/gtest.h>

using namespace velmora::report;

namespace {

// The longest start of `text` whose shaped width fits `width`.
QString exactFit(const QFontMetricsF& metrics, const QString& text, double width)
{
    qsizetype n = text.size();
    while (n > 0 && metrics.horizontalAdvance(text.left(n)) > width)
        --n;
    return text.left(n);
}

TEST(TypesetterTest, AFittedLineIsTheLongestStartThatFitsItsBox)
{
    FontSpec plain;
    FontSpec bold;
    bold.bold = true;
    bold.size = 14;
    const QStringList texts = {
        QStringLiteral("Concepto del movimiento 12345"),
        QStringLiteral("AVATAR WAVE TOYOTA Yo Te Va"), // kerning pairs
        QStringLiteral("PEÑA MUÑOZ, ÁNGELA"),
        QStringLiteral("Ωμέγα и кириллица"), // outside the table of advances
        QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
        QString(),
    };
    for (const FontSpec& spec : {plain, bold}) {
        const FontMeasure& measure = Typesetter::measure(spec);
        for (const QString& text : texts) {
            const double full = measure.metrics().horizontalAdvance(text);
            // Boxes far wider, a little wider, exactly as wide, a little narrower, half as wide.
            for (const double width : {full * 3 + 10, full * 1.02, full, full * 0.98, full / 2}) {
                EXPECT_EQ(measure.fitLine(text, width), exactFit(measure.metrics(), text, width))
                    << text.toStdString() << " in " << width;
            }
        }
    }
}

TEST(TypesetterTest, TheMeasuresOfAFontAreMadeOnce)
{
    FontSpec spec;
    spec.size = 9;
    EXPECT_EQ(&Typesetter::measure(spec), &Typesetter::measure(spec));
    FontSpec italic = spec;
    italic.italic = true;
    EXPECT_NE(&Typesetter::measure(spec), &Typesetter::measure(italic));
    EXPECT_GT(Typesetter::measure(spec).lineHeight(), 0);
}

} // namespace
