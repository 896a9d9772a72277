#include "store/ConModificarArticulos.h"

#include "core/Datos.h"

namespace velmora {

TModificarArticulos::TModificarArticulos(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TModificarArticulos"), QStringLiteral("Modificar línea del pedido"),
                     QStringLiteral(" Material Pedido "), false, true},
                    parent)
{
    mostrarLinea(*Datos->PedidoArticulosLineas);
}

void TModificarArticulos::guardar()
{
    avisarAceptado(almacen::modificarLineaPedido(*Datos, valores()));
}

} // namespace velmora
