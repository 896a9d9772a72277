#pragma once

#include "store/DialogoLinea.h"

namespace velmora {

// The add-line dialog of the material outputs: the chosen material, its quantity and the user who
// takes it become a line of the output shown, lowering the stock.
class TIntroArticulos3 : public TDialogoLinea
{
    Q_OBJECT

public:
    explicit TIntroArticulos3(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar() override;
};

} // namespace velmora
