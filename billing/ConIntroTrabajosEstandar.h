#pragma once

#include "billing/DialogosLinea.h"

namespace velmora {

// The add dialog of a standard budget's lines: the price proposed is the patient's tariff.
class TIntroTrabajosEstandar : public TDialogoAltaLinea
{
    Q_OBJECT

public:
    explicit TIntroTrabajosEstandar(QWidget* parent = nullptr);
};

} // namespace velmora
