#pragma once

#include "store/VentanaResumenAlmacen.h"

namespace velmora {

// The summary of goods entries: each entry of the dates and suppliers chosen, with its lines of
// the consumables chosen.
class TResumenEntradasMateriales : public TVentanaResumenAlmacen
{
    Q_OBJECT

public:
    explicit TResumenEntradasMateriales(QWidget* parent = nullptr)
        : TVentanaResumenAlmacen(almacen::kResumenEntradasMateriales, parent)
    {
    }
};

} // namespace velmora
