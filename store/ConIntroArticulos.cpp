#include "store/ConIntroArticulos.h"

#include "core/Datos.h"

namespace velmora {

TIntroArticulos::TIntroArticulos(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TIntroArticulos"), QStringLiteral(" Introducir línea en el pedido"),
                     QStringLiteral(" Material Pedido "), true, true},
                    parent)
{
}

void TIntroArticulos::guardar()
{
    avisarAceptado(almacen::anadirLineaPedido(*Datos, materialElegido(), valores()));
}

} // namespace velmora
