/*
 * Registers the cash journal window under its class name, with the function that creates it.
 */
#include "billing/ConDiarioDeCaja.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasCaja()
{
    registrarVentana(QStringLiteral("TDiarioDeCaja"),
                     [](QWidget* parent) { return new TDiarioDeCaja(parent); });
}

} // namespace velmora
