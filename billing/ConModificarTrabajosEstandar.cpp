/*
 * Sets up the shared line-change dialog for a standard budget's line, differing from its siblings
 * only in target, name and titles.
 */
#include "billing/ConModificarTrabajosEstandar.h"

namespace velmora {

TModificarTrabajosEstandar::TModificarTrabajosEstandar(QWidget* parent)
    : TDialogoCambioLinea(DestinoLinea::Estandar, QStringLiteral("TModificarTrabajosEstandar"),
                          QStringLiteral(" Modificar línea del presupuesto"),
                          QStringLiteral(" Concepto Presupuesto "), parent)
{
}

} // namespace velmora
