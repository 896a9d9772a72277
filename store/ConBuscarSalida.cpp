/*
 * Describes the search of material outputs directly, without busquedaConProveedor, because its
 * options and columns involve no supplier.
 */
#include "store/ConBuscarSalida.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "store/Almacen.h"

namespace velmora {

using almacen::ArgumentoDocumento;

// The initialisers must follow the declaration order of DescripcionBusqueda. importeTresDecimales
// is left out and stays false, so the total is typed with two decimals even when TresDecimales is
// active. NUMERO_SALIDA comes first in the columns because the base takes the first one as the
// list's key.
TBuscarSalida::TBuscarSalida(QWidget* parent)
    : TBuscarDocumento({.tipo = &almacen::salidaMaterial(),
                        .formulario = QStringLiteral("BuscarSalida"),
                        .clase = QStringLiteral("TBuscarSalida"),
                        .titulo = QStringLiteral(" Búsqueda de Salidas"),
                        .opciones = {{ArgumentoDocumento::Numero, QStringLiteral("&Número de Salida")},
                                     {ArgumentoDocumento::Fecha, QStringLiteral("&Fecha")},
                                     {ArgumentoDocumento::Total, QStringLiteral("&Cantidad Total")}},
                        .consulta = &TConsultas::CSalidasArticulos,
                        .elegido = &TDatos::BusquedasBUSCAR_SALIDA,
                        .columnas = {QStringLiteral("NUMERO_SALIDA"), QStringLiteral("FECHA_SALIDA"),
                                     QStringLiteral("TOTAL")},
                        .anchos = {90, 120, 120},
                        .ponerSinResultado = [] { MensajeInformacion->PonerMensaje(154); }},
                       parent)
{
}

} // namespace velmora
