#pragma once

#include "store/VentanaResumenAlmacen.h"

namespace velmora {

// The summary of prosthesis deliveries: each delivery of the dates and laboratories chosen,
// with its lines of the prostheses chosen.
class TResumenEntradasProtesicos : public TVentanaResumenAlmacen
{
    Q_OBJECT

public:
    explicit TResumenEntradasProtesicos(QWidget* parent = nullptr)
        : TVentanaResumenAlmacen(almacen::kResumenEntradasProtesicos, parent)
    {
    }
};

} // namespace velmora
