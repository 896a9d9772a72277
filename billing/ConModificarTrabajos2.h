#pragma once

#include "billing/DialogosLinea.h"

namespace velmora {

// The modify dialog of the selected work: its total, all of it pending.
class TModificarTrabajos2 : public TDialogoCambioLinea
{
    Q_OBJECT

public:
    explicit TModificarTrabajos2(QWidget* parent = nullptr);
};

} // namespace velmora
