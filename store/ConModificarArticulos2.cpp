/*
 * Ties the line dialog to material entries: the line is shown on construction, and guardar returns
 * the outcome of modificarLineaEntrada to the base without further notice.
 */
#include "store/ConModificarArticulos2.h"

#include "core/Datos.h"

namespace velmora {

TModificarArticulos2::TModificarArticulos2(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TModificarArticulos2"), QStringLiteral(" Modificar línea de la entrada"),
                     QStringLiteral(" Material Entrada "), false, true, &almacen::entradaMaterial()},
                    parent)
{
    mostrarLinea();
}

almacen::Efecto TModificarArticulos2::guardar()
{
    return almacen::modificarLineaEntrada(*Datos, linea(), valores());
}

} // namespace velmora
