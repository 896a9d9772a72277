#include "store/ConBuscarEntradaProtesis.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "store/Almacen.h"

namespace velmora {

using almacen::ArgumentoDocumento;

TBuscarEntradaProtesis::TBuscarEntradaProtesis(QWidget* parent)
    : TBuscarDocumento(
          {.tipo = &almacen::entradaProtesis(),
           .formulario = QStringLiteral("BuscarEntradaProtesis"),
           .clase = QStringLiteral("TBuscarEntradaProtesis"),
           .titulo = QStringLiteral(" Búsqueda de Entradas"),
           .opciones = {{ArgumentoDocumento::Fecha, QStringLiteral("&Fecha")},
                        {ArgumentoDocumento::Numero, QStringLiteral("&Número de Entrada")},
                        {ArgumentoDocumento::Total, QStringLiteral("&Importe Total")},
                        {ArgumentoDocumento::CodigoProveedor, QStringLiteral("&Código Laboratorio")},
                        {ArgumentoDocumento::NombreProveedor, QStringLiteral("Nombre &Laboratorio")}},
           .consulta = &TConsultas::CEntradaProtesis,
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
