/*
 * Registers the windows for companies, tariff types and medical tests by class name. Registering
 * creates no window: each name is stored with a function that builds the window when it is called
 * with a parent.
 */
#include "billing/ConConfigurarCompanias.h"
#include "billing/ConConfigurarTiposTarifa.h"
#include "billing/ConPruebasMedicas.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasCompanias()
{
    registrarVentana(QStringLiteral("TConfigurarCompanias"),
                     [](QWidget* padre) -> ui::FormBase* { return new TConfigurarCompanias(padre); });
    registrarVentana(QStringLiteral("TConfigurarTiposTarifa"),
                     [](QWidget* padre) -> ui::FormBase* { return new TConfigurarTiposTarifa(padre); });
    registrarVentana(QStringLiteral("TPruebasMedicas"),
                     [](QWidget* padre) -> ui::FormBase* { return new TPruebasMedicas(padre); });
}

} // namespace velmora
