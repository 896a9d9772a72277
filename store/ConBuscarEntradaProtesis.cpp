/*
 * Supplies TBuscarDocumento with the supplier search description built for entradaProtesis, date
 * first.
 */
#include "store/ConBuscarEntradaProtesis.h"

#include "store/Almacen.h"

namespace velmora {

TBuscarEntradaProtesis::TBuscarEntradaProtesis(QWidget* parent)
    : TBuscarDocumento(busquedaConProveedor(almacen::entradaProtesis()), parent)
{
}

} // namespace velmora
