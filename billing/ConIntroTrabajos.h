#pragma once

#include "billing/DialogosLinea.h"

namespace velmora {

// The add dialog of a patient budget's lines, with the teeth.
class TIntroTrabajos : public TDialogoAltaLinea
{
    Q_OBJECT

public:
    explicit TIntroTrabajos(QWidget* parent = nullptr);
};

} // namespace velmora
