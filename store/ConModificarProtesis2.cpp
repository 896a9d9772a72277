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

void TModificarProtesis2::guardar()
{
    almacen::modificarLineaEntradaProtesis(*Datos, cantidad(), CampoPrecio->value(), CampoPieza->text(),
                                           CampoAlbaran->text());
}

} // namespace velmora
