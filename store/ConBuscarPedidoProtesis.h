#pragma once

#include "store/BuscarDocumento.h"

namespace velmora {

// The search of prosthesis orders (" Búsqueda de Pedidos") by date, number, laboratory code or laboratory
// name; the document chosen goes to Busquedas.BUSCAR_PEDIDO.
class TBuscarPedidoProtesis : public TBuscarDocumento
{
    Q_OBJECT

public:
    explicit TBuscarPedidoProtesis(QWidget* parent = nullptr);
};

} // namespace velmora
