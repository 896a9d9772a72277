#include "store/ConModificarArticulos2.h"

#include "core/Datos.h"

namespace velmora {

TModificarArticulos2::TModificarArticulos2(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TModificarArticulos2"), QStringLiteral(" Modificar línea de la entrada"),
                     QStringLiteral(" Material Entrada "), false, true},
                    parent)
{
    mostrarLinea(*Datos->EntradaArticulosLineas);
}

void TModificarArticulos2::guardar()
{
    almacen::modificarLineaEntrada(*Datos, valores());
}

} // namespace velmora
