#include "store/ConModificarArticulos3.h"

#include "core/Datos.h"
#include "platform/db/Table.h"

namespace velmora {

TModificarArticulos3::TModificarArticulos3(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TModificarArticulos3"), QStringLiteral("Modificar línea de la salida"),
                     QStringLiteral(" Material Salida "), false, false},
                    parent)
{
    db::Table& filas = *Datos->SalidasArticulosLineas;
    if (filas.Active() && !filas.IsEmpty()) {
        CampoCantidad->ponerNumero(Datos->SalidasArticulosLineasCANTIDAD->AsFloat());
        ponerDoctor(Datos->SalidasArticulosLineasDOCTOR->AsString());
    }
}

void TModificarArticulos3::guardar()
{
    almacen::modificarLineaSalida(*Datos, cantidad(), doctor());
}

} // namespace velmora
