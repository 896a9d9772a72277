#pragma once

#include "billing/DialogosLinea.h"

namespace velmora {

// The modify dialog of a standard budget's selected line.
class TModificarTrabajosEstandar : public TDialogoCambioLinea
{
    Q_OBJECT

public:
    explicit TModificarTrabajosEstandar(QWidget* parent = nullptr);
};

} // namespace velmora
