#pragma once

#include "store/DialogoLinea.h"

namespace velmora {

// The change dialog of an order line: its quantity, price, discount and VAT; closing it stores
// them, the amount computed again and the order's total moved by the difference.
class TModificarArticulos : public TDialogoLinea
{
    Q_OBJECT

public:
    explicit TModificarArticulos(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar() override;
};

} // namespace velmora
