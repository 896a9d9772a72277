#pragma once

#include "store/VentanaResumenAlmacen.h"

namespace velmora {

// The summary of material outputs: each output of the dates chosen, with its lines of the
// consumables chosen (outputs have no supplier).
class TResumenSalidasMateriales : public TVentanaResumenAlmacen
{
    Q_OBJECT

public:
    explicit TResumenSalidasMateriales(QWidget* parent = nullptr)
        : TVentanaResumenAlmacen(almacen::kResumenSalidasMateriales, parent)
    {
    }
};

} // namespace velmora
