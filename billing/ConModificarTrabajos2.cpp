/*
 * Sets up the shared line-change dialog for a work, passing the base its target and titles.
 */
#include "billing/ConModificarTrabajos2.h"

namespace velmora {

TModificarTrabajos2::TModificarTrabajos2(QWidget* parent)
    : TDialogoCambioLinea(DestinoLinea::Trabajo, QStringLiteral("TModificarTrabajos2"),
                          QStringLiteral(" Modificar trabajo"), QStringLiteral(" Trabajo "), parent)
{
}

} // namespace velmora
