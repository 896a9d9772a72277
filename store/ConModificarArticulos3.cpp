/*
 * Ties the line dialog to material outputs, where only quantity and doctor are changed. The
 * constructor fills both from the current record, and guardar stores them under the line's key.
 */
#include "store/ConModificarArticulos3.h"

#include "core/Datos.h"
#include "platform/db/Table.h"

namespace velmora {

TModificarArticulos3::TModificarArticulos3(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TModificarArticulos3"), QStringLiteral("Modificar línea de la salida"),
                     QStringLiteral(" Material Salida "), false, false, &almacen::salidaMaterial()},
                    parent)
{
    // The lines stand on the line just keyed.
    if (!linea().isEmpty()) {
        // With an empty key there is no record to read, so both fields are left as the base made
        // them.
        CampoCantidad->ponerNumero(Datos->SalidasArticulosLineasCANTIDAD->AsFloat());
        ponerDoctor(Datos->SalidasArticulosLineasDOCTOR->AsString());
    }
}

almacen::Efecto TModificarArticulos3::guardar()
{
    return almacen::modificarLineaSalida(*Datos, linea(), cantidad(), doctor());
}

} // namespace velmora
