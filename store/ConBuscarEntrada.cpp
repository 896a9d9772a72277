#include "store/ConBuscarEntrada.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "store/Almacen.h"

namespace velmora {

using almacen::ArgumentoDocumento;

TBuscarEntrada::TBuscarEntrada(QWidget* parent)
    : TBuscarDocumento(
          {.tipo = &almacen::entradaMaterial(),
           .formulario = QStringLiteral("BuscarEntrada"),
           .clase = QStringLiteral("TBuscarEntrada"),
           .titulo = QStringLiteral(" Búsqueda de Entradas"),
           .opciones = {{ArgumentoDocumento::Numero, QStringLiteral("&Número de Entrada")},
                        {ArgumentoDocumento::Fecha, QStringLiteral("&Fecha")},
                        {ArgumentoDocumento::Total, QStringLiteral("&Importe Total")},
                        {ArgumentoDocumento::CodigoProveedor, QStringLiteral("&Código Proveedor")},
                        {ArgumentoDocumento::NombreProveedor, QStringLiteral("Nombre &Proveedor")}},
           .consulta = &TConsultas::CEntradaArticulo,
           .elegido = &TDatos::BusquedasBUSCAR_ENTRADA,
           .columnas = {QStringLiteral("NUMERO_ENTRADA"), QStringLiteral("NOMBRE_PROVEEDOR"),
                        QStringLiteral("FECHA_ENTRADA")},
           .anchos = {80, 260, 90},
           .ponerSinResultado = [] { MensajeInformacion->PonerMensaje(140); },
           .importeTresDecimales = true},
          parent)
{
}

} // namespace velmora
