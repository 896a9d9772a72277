#pragma once

#include "store/DialogoLinea.h"

namespace velmora {

// The add-line dialog of the goods entries: the chosen material with its quantity, price, discount
// and VAT becomes a line of the entry shown, raising the stock and repricing the material.
class TIntroArticulos2 : public TDialogoLinea
{
    Q_OBJECT

public:
    explicit TIntroArticulos2(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar() override;
};

} // namespace velmora
