/*
 * Registers the windows that search for tests and modify a consultation's cost, each under its
 * class name with a function that creates it on demand.
 */
#include "billing/ConBusquedaPruebas.h"
#include "billing/ConModificarCosteConsulta.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasLineasCobro()
{
    registrarVentana(QStringLiteral("TBusquedaPruebas"),
                     [](QWidget* parent) -> ui::FormBase* { return new TBusquedaPruebas(parent); });
    registrarVentana(QStringLiteral("TModificarCosteConsulta"),
                     [](QWidget* parent) -> ui::FormBase* { return new TModificarCosteConsulta(parent); });
}

} // namespace velmora
