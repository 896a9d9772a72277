/*
 * Supplies TBuscarDocumento with the supplier search description built for entradaMaterial.
 */
#include "store/ConBuscarEntrada.h"

#include "store/Almacen.h"

namespace velmora {

TBuscarEntrada::TBuscarEntrada(QWidget* parent)
    : TBuscarDocumento(busquedaConProveedor(almacen::entradaMaterial()), parent)
{
}

} // namespace velmora
