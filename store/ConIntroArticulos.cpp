#include "store/ConIntroArticulos.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"

namespace velmora {

namespace {

// An order accepted at another workstation since the dialog opened keeps its lines.
void avisar(almacen::Efecto efecto)
{
    if (efecto != almacen::Efecto::PedidoAceptado)
        return;
    MensajeInformacion->PonerMensaje(136);
    MensajeInformacion->ShowModal();
}

} // namespace

TIntroArticulos::TIntroArticulos(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TIntroArticulos"), QStringLiteral(" Introducir línea en el pedido"),
                     QStringLiteral(" Material Pedido "), true, true},
                    parent)
{
}

void TIntroArticulos::guardar()
{
    avisar(almacen::anadirLineaPedido(*Datos, materialElegido(), valores()));
}

} // namespace velmora
