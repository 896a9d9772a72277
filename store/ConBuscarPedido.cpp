#include "store/ConBuscarPedido.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "store/Almacen.h"

namespace velmora {

using almacen::ArgumentoDocumento;

TBuscarPedido::TBuscarPedido(QWidget* parent)
    : TBuscarDocumento(
          {.tipo = &almacen::pedidoMaterial(),
           .formulario = QStringLiteral("BuscarPedido"),
           .clase = QStringLiteral("TBuscarPedido"),
           .titulo = QStringLiteral(" Búsqueda de Pedidos"),
           .opciones = {{ArgumentoDocumento::Numero, QStringLiteral("&Número de Pedido")},
                        {ArgumentoDocumento::Fecha, QStringLiteral("&Fecha")},
                        {ArgumentoDocumento::Total, QStringLiteral("&Importe Total")},
                        {ArgumentoDocumento::CodigoProveedor, QStringLiteral("&Código Proveedor")},
                        {ArgumentoDocumento::NombreProveedor, QStringLiteral("Nombre &Proveedor")}},
           .consulta = &TConsultas::CPedidoArticulo,
           .elegido = &TDatos::BusquedasBUSCAR_PEDIDO,
           .columnas = {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("NOMBRE_PROVEEDOR"),
                        QStringLiteral("FECHA_PEDIDO")},
           .anchos = {80, 260, 90},
           .ponerSinResultado = [] { MensajeInformacion->PonerMensaje(137); },
           .importeTresDecimales = true},
          parent)
{
}

} // namespace velmora
