#include "billing/ConObservacionesTrabajos.h"

#include "core/Datos.h"

namespace velmora {

TObservacionesTrabajos::TObservacionesTrabajos(QWidget* parent)
    : TObservacionesPresupuestos(
          QStringLiteral("ObservacionesTrabajos"), QStringLiteral("TObservacionesTrabajos"),
          QStringLiteral(" Notas sobre el trabajo "), *Datos->Trabajos, Datos->TrabajosSource, parent)
{
}

} // namespace velmora
