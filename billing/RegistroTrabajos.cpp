/*
 * Registers the windows for consultation work, its observations, budget validation and cash
 * payment. Each is filed under its class name with a function that creates it on the given parent,
 * so a new window here needs both its header and its own entry below.
 */
#include "billing/ConCobroEfectivo.h"
#include "billing/ConObservacionesTrabajos.h"
#include "billing/ConTrabajosConsulta.h"
#include "billing/ConValidarPresupuesto.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasTrabajos()
{
    registrarVentana(QStringLiteral("TTrabajosConsulta"),
                     [](QWidget* parent) -> ui::FormBase* { return new TTrabajosConsulta(parent); });
    registrarVentana(QStringLiteral("TObservacionesTrabajos"),
                     [](QWidget* parent) -> ui::FormBase* { return new TObservacionesTrabajos(parent); });
    registrarVentana(QStringLiteral("TValidarPresupuesto"),
                     [](QWidget* parent) -> ui::FormBase* { return new TValidarPresupuesto(parent); });
    registrarVentana(QStringLiteral("TCobroEfectivo"),
                     [](QWidget* parent) -> ui::FormBase* { return new TCobroEfectivo(parent); });
}

} // namespace velmora
