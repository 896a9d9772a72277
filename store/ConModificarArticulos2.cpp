#include "store/ConModificarArticulos2.h"

#include "core/Datos.h"
#include "platform/db/Table.h"

namespace velmora {

TModificarArticulos2::TModificarArticulos2(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TModificarArticulos2"), QStringLiteral(" Modificar línea de la entrada"),
                     QStringLiteral(" Material Entrada "), false, true},
                    parent)
{
    // The figures of the current line.
    db::Table& filas = *Datos->EntradaArticulosLineas;
    if (filas.Active() && !filas.IsEmpty())
        ponerValores({almacen::numeroEntero(filas.FieldByName(QStringLiteral("CANTIDAD"))->AsFloat()),
                      filas.FieldByName(QStringLiteral("PRECIO"))->AsFloat(),
                      almacen::numeroEntero(filas.FieldByName(QStringLiteral("DESCUENTO"))->AsFloat()),
                      almacen::numeroEntero(filas.FieldByName(QStringLiteral("IVA"))->AsFloat())});
}

void TModificarArticulos2::guardar()
{
    almacen::modificarLineaEntrada(*Datos, valores());
}

} // namespace velmora
