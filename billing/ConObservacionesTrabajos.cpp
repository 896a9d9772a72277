/*
 * Binds the inherited notes dialog to the Trabajos table under its own form name and title;
 * loading and storing the notes stay in TObservacionesPresupuestos.
 */
#include "billing/ConObservacionesTrabajos.h"

#include "core/Datos.h"

namespace velmora {

TObservacionesTrabajos::TObservacionesTrabajos(QWidget* parent)
    : TObservacionesPresupuestos(QStringLiteral("ObservacionesTrabajos"),
                                 QStringLiteral("TObservacionesTrabajos"),
                                 QStringLiteral(" Notas sobre el trabajo "), *Datos->Trabajos, parent)
{
}

} // namespace velmora
