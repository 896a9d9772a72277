#pragma once

#include "billing/DialogosLinea.h"

namespace velmora {

// The add dialog of a work of the works window's patient, dated today, all of it pending.
class TIntroTrabajos2 : public TDialogoAltaLinea
{
    Q_OBJECT

public:
    explicit TIntroTrabajos2(QWidget* parent = nullptr);
};

} // namespace velmora
