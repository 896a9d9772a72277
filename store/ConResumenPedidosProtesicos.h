#pragma once

#include "store/VentanaResumenAlmacen.h"

namespace velmora {

// The summary of prosthesis orders: each order of the dates and laboratories chosen, with its
// lines of the prostheses chosen.
class TResumenPedidosProtesicos : public TVentanaResumenAlmacen
{
    Q_OBJECT

public:
    explicit TResumenPedidosProtesicos(QWidget* parent = nullptr)
        : TVentanaResumenAlmacen(almacen::kResumenPedidosProtesicos, parent)
    {
    }
};

} // namespace velmora
