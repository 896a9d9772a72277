#pragma once

#include "billing/DialogosLinea.h"

namespace velmora {

// The modify dialog of a patient budget's selected line, with the teeth.
class TModificarTrabajos : public TDialogoCambioLinea
{
    Q_OBJECT

public:
    explicit TModificarTrabajos(QWidget* parent = nullptr);
};

} // namespace velmora
