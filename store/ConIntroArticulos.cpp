/*
 * Adds a line to a material order: the base dialog gathers the material and figures, and guardar
 * stores them, then passes the outcome to avisarAceptado and the caller.
 */
#include "store/ConIntroArticulos.h"

#include "core/Datos.h"

namespace velmora {

TIntroArticulos::TIntroArticulos(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TIntroArticulos"), QStringLiteral(" Introducir línea en el pedido"),
                     QStringLiteral(" Material Pedido "), true, true},
                    parent)
{
}

almacen::Efecto TIntroArticulos::guardar()
{
    const almacen::Efecto efecto = almacen::anadirLineaPedido(*Datos, materialElegido(), valores());
    avisarAceptado(efecto);
    return efecto;
}

} // namespace velmora
