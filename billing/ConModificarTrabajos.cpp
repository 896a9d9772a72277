/*
 * Sets up the shared line-change dialog for a patient's budget line; the base class receives the
 * target, object name and titles.
 */
#include "billing/ConModificarTrabajos.h"

namespace velmora {

TModificarTrabajos::TModificarTrabajos(QWidget* parent)
    : TDialogoCambioLinea(DestinoLinea::Paciente, QStringLiteral("TModificarTrabajos"),
                          QStringLiteral(" Modificar línea del presupuesto"),
                          QStringLiteral(" Trabajo Presupuesto "), parent)
{
}

} // namespace velmora
