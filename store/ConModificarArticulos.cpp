#include "store/ConModificarArticulos.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "platform/db/Table.h"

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

TModificarArticulos::TModificarArticulos(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TModificarArticulos"), QStringLiteral("Modificar línea del pedido"),
                     QStringLiteral(" Material Pedido "), false, true},
                    parent)
{
    // The figures of the current line.
    db::Table& filas = *Datos->PedidoArticulosLineas;
    if (filas.Active() && !filas.IsEmpty())
        ponerValores({almacen::numeroEntero(filas.FieldByName(QStringLiteral("CANTIDAD"))->AsFloat()),
                      filas.FieldByName(QStringLiteral("PRECIO"))->AsFloat(),
                      almacen::numeroEntero(filas.FieldByName(QStringLiteral("DESCUENTO"))->AsFloat()),
                      almacen::numeroEntero(filas.FieldByName(QStringLiteral("IVA"))->AsFloat())});
}

void TModificarArticulos::guardar()
{
    avisar(almacen::modificarLineaPedido(*Datos, valores()));
}

} // namespace velmora
