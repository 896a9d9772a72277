/*
 * Registers the budget windows by class name, so that they can be created from a text instead of
 * from their type. Each name goes with a small function that builds the window on the parent it
 * receives, and no window exists until that function is called. The registrations do not depend on
 * one another, so their order carries no meaning here.
 */
#include "billing/ConBuscarPresupuesto.h"
#include "billing/ConIntroTrabajos.h"
#include "billing/ConIntroTrabajos2.h"
#include "billing/ConIntroTrabajosEstandar.h"
#include "billing/ConModificarTrabajos.h"
#include "billing/ConModificarTrabajos2.h"
#include "billing/ConModificarTrabajosEstandar.h"
#include "billing/ConObservacionesPresupuestos.h"
#include "billing/ConPresupuesto.h"
#include "billing/ConPresupuestoEstandar.h"
#include "billing/ConResumenPresupuestos.h"
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

void registrarVentanasPresupuestos()
{
    // The lambda states its return type because the new object has the type of its own class,
    // while the register is given functions that return the common base.
    registrarVentana(QStringLiteral("TPresupuestoEstandar"),
                     [](QWidget* parent) -> ui::FormBase* { return new TPresupuestoEstandar(parent); });
    registrarVentana(QStringLiteral("TPresupuesto"),
                     [](QWidget* parent) -> ui::FormBase* { return new TPresupuesto(parent); });
    registrarVentana(QStringLiteral("TBuscarPresupuesto"),
                     [](QWidget* parent) -> ui::FormBase* { return new TBuscarPresupuesto(parent); });
    registrarVentana(QStringLiteral("TObservacionesPresupuestos"),
                     [](QWidget* parent) -> ui::FormBase* { return new TObservacionesPresupuestos(parent); });
    // The work entry and modification windows come in three variants, "Estandar", unnumbered and
    // "2". Each is a separate class with its own name, so a caller must ask for the exact variant.
    registrarVentana(QStringLiteral("TIntroTrabajosEstandar"),
                     [](QWidget* parent) -> ui::FormBase* { return new TIntroTrabajosEstandar(parent); });
    registrarVentana(QStringLiteral("TModificarTrabajosEstandar"),
                     [](QWidget* parent) -> ui::FormBase* { return new TModificarTrabajosEstandar(parent); });
    registrarVentana(QStringLiteral("TIntroTrabajos"),
                     [](QWidget* parent) -> ui::FormBase* { return new TIntroTrabajos(parent); });
    registrarVentana(QStringLiteral("TModificarTrabajos"),
                     [](QWidget* parent) -> ui::FormBase* { return new TModificarTrabajos(parent); });
    registrarVentana(QStringLiteral("TIntroTrabajos2"),
                     [](QWidget* parent) -> ui::FormBase* { return new TIntroTrabajos2(parent); });
    registrarVentana(QStringLiteral("TModificarTrabajos2"),
                     [](QWidget* parent) -> ui::FormBase* { return new TModificarTrabajos2(parent); });
    registrarVentana(QStringLiteral("TResumenPresupuestos"),
                     [](QWidget* parent) -> ui::FormBase* { return new TResumenPresupuestos(parent); });
}

} // namespace velmora
