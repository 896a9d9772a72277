/*
 * Ties the line dialog to material orders: the line is shown on construction, and guardar stores
 * the figures, passing the outcome to avisarAceptado before returning it to the base.
 */
#include "store/ConModificarArticulos.h"

#include "core/Datos.h"

namespace velmora {

TModificarArticulos::TModificarArticulos(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TModificarArticulos"), QStringLiteral("Modificar línea del pedido"),
                     QStringLiteral(" Material Pedido "), false, true, &almacen::pedidoMaterial()},
                    parent)
{
    mostrarLinea();
}

almacen::Efecto TModificarArticulos::guardar()
{
    const almacen::Efecto efecto = almacen::modificarLineaPedido(*Datos, linea(), valores());
    avisarAceptado(efecto);
    return efecto;
}

} // namespace velmora
