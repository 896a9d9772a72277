/*
 * Serves the change of a delivery's prosthesis line: the constructor asks the base dialog for its
 * delivery form, and guardar passes the fields on.
 */
#include "store/ConModificarProtesis2.h"

#include "core/Datos.h"
#include "store/DialogoLinea.h"
#include "store/LineasProtesis.h"

#include <QLineEdit>

namespace velmora {

TModificarProtesis2::TModificarProtesis2(QWidget* parent)
    : TModificarLineaProtesis(QStringLiteral("TModificarProtesis2"),
                              QStringLiteral(" Modificar línea de la entrada"), true, parent)
{
}

almacen::Efecto TModificarProtesis2::guardar()
{
    // The key kept at opening picks the line, wherever the table stands now.
    return almacen::modificarLineaEntradaProtesis(*Datos, linea(), cantidad(), CampoPrecio->value(),
                                                  CampoPieza->text(), CampoAlbaran->text());
}

} // namespace velmora
