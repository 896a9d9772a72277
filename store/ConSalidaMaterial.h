#pragma once

#include "store/VentanaDocumento.h"

namespace velmora {

// The material outputs (" Salidas de Material Fungible"), on the store's document frame: no
// supplier, no F10, one "Imprimir"; the total is the sum of the lines' quantities.
class TSalidaMaterial : public TVentanaDocumento
{
    Q_OBJECT

public:
    explicit TSalidaMaterial(QWidget* parent = nullptr);
    ~TSalidaMaterial() override;
};

} // namespace velmora
