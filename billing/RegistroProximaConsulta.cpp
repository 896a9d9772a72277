/*
 * Registers the next-visit window under its class name, with the function that creates it on
 * demand.
 */
#include "billing/ConProximaConsulta.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasProximaConsulta()
{
    registrarVentana(QStringLiteral("TProximaConsulta"),
                     [](QWidget* parent) -> ui::FormBase* { return new TProximaConsulta(parent); });
}

} // namespace velmora
