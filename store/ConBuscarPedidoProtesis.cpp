/*
 * Supplies TBuscarDocumento with the supplier search description built for pedidoProtesis, without
 * a total.
 */
#include "store/ConBuscarPedidoProtesis.h"

#include "store/Almacen.h"

namespace velmora {

TBuscarPedidoProtesis::TBuscarPedidoProtesis(QWidget* parent)
    : TBuscarDocumento(busquedaConProveedor(almacen::pedidoProtesis()), parent)
{
}

} // namespace velmora
