#pragma once

#include <QString>

class QFontMetrics;
class QLineEdit;

namespace velmora::ui {

// The widest of the ten digits in a font: the digit a field's widest value is written with.
QChar widestDigit(const QFontMetrics& metrics);

// The width a single-line edit needs to show `text` whole: the text, the two pixels the edit
// keeps each side of it, its text margins, the buttons inside it as the edit lays them out (each
// an icon of 16 or 32 pixels plus 6, after a margin of a quarter of the icon) and its frame.
int lineEditWidthFor(const QLineEdit& edit, const QString& text);

} // namespace velmora::ui
