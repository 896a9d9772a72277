/*
 * Registers the two charge windows under their class names; each is created only when its function
 * is called with a parent.
 */
#include "billing/ConFinConsulta.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasCobro()
{
    registrarVentana(QStringLiteral("TFinConsulta"),
                     [](QWidget* parent) -> ui::FormBase* { return new TFinConsulta(parent); });
    registrarVentana(QStringLiteral("TFinConsulta2"),
                     [](QWidget* parent) -> ui::FormBase* { return new TFinConsulta2(parent); });
}

} // namespace velmora
