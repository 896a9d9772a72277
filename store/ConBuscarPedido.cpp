/*
 * Supplies TBuscarDocumento with the supplier search description built for pedidoMaterial.
 */
#include "store/ConBuscarPedido.h"

#include "store/Almacen.h"

namespace velmora {

TBuscarPedido::TBuscarPedido(QWidget* parent)
    : TBuscarDocumento(busquedaConProveedor(almacen::pedidoMaterial()), parent)
{
}

} // namespace velmora
