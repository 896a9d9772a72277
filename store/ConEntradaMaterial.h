#pragma once

#include "store/VentanaDocumento.h"

namespace velmora {

// The goods entries from a supplier (" Entradas de Material Fungible"), on the store's document
// frame. F10 is "Validar"; the print button offers "Sin Valorar" and "Valorado".
class TEntradaMaterial : public TVentanaDocumento
{
    Q_OBJECT

public:
    explicit TEntradaMaterial(QWidget* parent = nullptr);
    ~TEntradaMaterial() override;
};

} // namespace velmora
