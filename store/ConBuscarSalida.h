#pragma once

#include "store/BuscarDocumento.h"

namespace velmora {

// The search of material outputs (" Búsqueda de Salidas") by number, date or total quantity;
// the output chosen goes to Busquedas.BUSCAR_SALIDA.
class TBuscarSalida : public TBuscarDocumento
{
    Q_OBJECT

public:
    explicit TBuscarSalida(QWidget* parent = nullptr);
};

} // namespace velmora
