/*
 * Registers the billing list windows by class name, each with a function that creates it on the
 * parent it receives.
 */
#include "billing/ConListadoComision.h"
#include "billing/ConListadoCompanias.h"
#include "billing/ConListadoConsulta.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasListadosFacturacion()
{
    registrarVentana(QStringLiteral("TListadoComision"),
                     [](QWidget* parent) -> ui::FormBase* { return new TListadoComision(parent); });
    registrarVentana(QStringLiteral("TListadoConsulta"),
                     [](QWidget* parent) -> ui::FormBase* { return new TListadoConsulta(parent); });
    registrarVentana(QStringLiteral("TListadoCompanias"),
                     [](QWidget* parent) -> ui::FormBase* { return new TListadoCompanias(parent); });
    // This class has no header of its own name among the includes above; it comes in through one
    // of the list headers.
    registrarVentana(QStringLiteral("TListadoTarifasCompanias"),
                     [](QWidget* parent) -> ui::FormBase* { return new TListadoTarifasCompanias(parent); });
}

} // namespace velmora
