/*
 * Registers the two history windows, each name paired with a lambda that creates a new window on
 * every call.
 */
#include "clinical/ConHistoriaActual.h"
#include "clinical/ConHistorial.h"
#include "core/ConMain.h"

namespace velmora {

void registrarVentanasHistoria()
{
    registrarVentana(QStringLiteral("THistoriaActual"),
                     [](QWidget* parent) { return new THistoriaActual(parent); });
    registrarVentana(QStringLiteral("THistorial"), [](QWidget* parent) { return new THistorial(parent); });
}

} // namespace velmora
