#include "store/ConBuscarPedidoProtesis.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "store/Almacen.h"

namespace velmora {

using almacen::ArgumentoDocumento;

TBuscarPedidoProtesis::TBuscarPedidoProtesis(QWidget* parent)
    : TBuscarDocumento(
          {.tipo = &almacen::pedidoProtesis(),
           .formulario = QStringLiteral("BuscarPedidoProtesis"),
           .clase = QStringLiteral("TBuscarPedidoProtesis"),
           .titulo = QStringLiteral(" Búsqueda de Pedidos"),
           .opciones = {{ArgumentoDocumento::Fecha, QStringLiteral("&Fecha")},
                        {ArgumentoDocumento::Numero, QStringLiteral("&Número de Pedido")},
                        {ArgumentoDocumento::CodigoProveedor, QStringLiteral("&Código Laboratorio")},
                        {ArgumentoDocumento::NombreProveedor, QStringLiteral("Nombre &Laboratorio")}},
           .consulta = &TConsultas::CPedidoProtesis,
           .elegido = &TDatos::BusquedasBUSCAR_PEDIDO,
           .columnas = {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("NOMBRE_PROVEEDOR"),
                        QStringLiteral("FECHA_PEDIDO")},
           .anchos = {80, 260, 90},
           .ponerSinResultado = [] { MensajeInformacion->PonerMensaje(137); },
           .importeTresDecimales = false},
          parent)
{
}

} // namespace velmora
