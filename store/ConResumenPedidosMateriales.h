#pragma once

#include "store/VentanaResumenAlmacen.h"

namespace velmora {

// The summary of material orders: each order of the dates and suppliers chosen, with its lines
// of the consumables chosen.
class TResumenPedidosMateriales : public TVentanaResumenAlmacen
{
    Q_OBJECT

public:
    explicit TResumenPedidosMateriales(QWidget* parent = nullptr)
        : TVentanaResumenAlmacen(almacen::kResumenPedidosMateriales, parent)
    {
    }
};

} // namespace velmora
