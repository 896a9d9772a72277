#pragma once

#include "store/DialogoLinea.h"

namespace velmora {

// The add-line dialog of the material orders: the chosen material with its quantity, price,
// discount and VAT becomes a line of the order shown, whose total grows by its amount.
class TIntroArticulos : public TDialogoLinea
{
    Q_OBJECT

public:
    explicit TIntroArticulos(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar() override;
};

} // namespace velmora
