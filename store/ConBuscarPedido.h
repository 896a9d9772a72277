#pragma once

#include "store/BuscarDocumento.h"

namespace velmora {

// The search of material orders (" Búsqueda de Pedidos") by number, date, total, supplier code or
// supplier name; the order chosen goes to Busquedas.BUSCAR_PEDIDO.
class TBuscarPedido : public TBuscarDocumento
{
    Q_OBJECT

public:
    explicit TBuscarPedido(QWidget* parent = nullptr);
};

} // namespace velmora
