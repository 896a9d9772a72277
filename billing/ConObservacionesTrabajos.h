#pragma once

#include "billing/ConObservacionesPresupuestos.h"

namespace velmora {

// " Notas sobre el trabajo ": the notes of the selected work, stored into that work when the
// dialog closes ("Salir", Esc also in the memo), as the budget line notes are.
class TObservacionesTrabajos : public TObservacionesPresupuestos
{
    Q_OBJECT

public:
    explicit TObservacionesTrabajos(QWidget* parent = nullptr);
};

} // namespace velmora
