#pragma once

#include "store/BuscarDocumento.h"

namespace velmora {

// The search of goods entries (" Búsqueda de Entradas") by number, date, total, supplier code or
// supplier name; the entry chosen goes to Busquedas.BUSCAR_ENTRADA.
class TBuscarEntrada : public TBuscarDocumento
{
    Q_OBJECT

public:
    explicit TBuscarEntrada(QWidget* parent = nullptr);
};

} // namespace velmora
