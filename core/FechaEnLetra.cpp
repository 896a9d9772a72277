/*
 * Builds Spanish dates in words from a fixed table of month names, independently of the system's
 * locale.
 */
#include "core/FechaEnLetra.h"

#include <array>

namespace velmora {

QString nombreMes(int mes)
{
    static const std::array<const char*, 12> nombres = {"enero",      "febrero", "marzo",     "abril",
                                                        "mayo",       "junio",   "julio",     "agosto",
                                                        "septiembre", "octubre", "noviembre", "diciembre"};
    if (mes < 1 || mes > 12)
        return {};
    // Months count from 1 and the array from 0, so 3 reads index 2, "marzo"; the check above keeps
    // the index within 0 to 11.
    return QString::fromLatin1(nombres[static_cast<size_t>(mes - 1)]);
}

QString fechaEnLetra(const QDate& fecha, DiaEnLetra dia)
{
    // Leaving here keeps an invalid date from printing as bare " de " separators.
    if (!fecha.isValid())
        return {};
    const QString textoDia = dia == DiaEnLetra::DosCifras
                                 ? QString::number(fecha.day()).rightJustified(2, QLatin1Char('0'))
                                 : QString::number(fecha.day());
    return textoDia + QStringLiteral(" de ") + nombreMes(fecha.month()) + QStringLiteral(" de ") +
           QString::number(fecha.year());
}

} // namespace velmora
