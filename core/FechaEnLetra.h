#pragma once

#include <QDate>
#include <QString>

namespace velmora {

// Spanish month names, for dates printed in words and for names of files made on a date.
// 1 is "enero", 12 "diciembre"; any other number gives an empty text.
QString nombreMes(int mes);

// How the day of a date in words is written: "05" or "5".
enum class DiaEnLetra { DosCifras, SinCero };

// A date in words: "05 de marzo de 2026" (DosCifras) or "5 de marzo de 1980" (SinCero). An
// invalid or null date gives an empty text.
QString fechaEnLetra(const QDate& fecha, DiaEnLetra dia);

} // namespace velmora
