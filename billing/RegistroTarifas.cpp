/*
 * Registers the window that configures company tariffs under its class name, with the function
 * that creates it.
 */
#include "billing/ConConfigurarTarifasCompanias.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasTarifas()
{
    registrarVentana(QStringLiteral("TConfigurarTarifasCompanias"), [](QWidget* parent) -> ui::FormBase* {
        return new TConfigurarTarifasCompanias(parent);
    });
}

} // namespace velmora
