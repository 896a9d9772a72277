#pragma once

#include "store/DialogoLinea.h"

namespace velmora {

// The change dialog of an output line: closing it stores the quantity and user shown, moving the
// output's total and the stock by the difference.
class TModificarArticulos3 : public TDialogoLinea
{
    Q_OBJECT

public:
    explicit TModificarArticulos3(QWidget* parent = nullptr);

protected:
    void guardar() override;
};

} // namespace velmora
