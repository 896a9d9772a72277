/*
 * Turns the validation dialog into the one for prosthesis orders by giving the base another
 * description: the prosthesis tables, their functions for pending lines and validation, and a
 * third column that also names the patient.
 */
#include "store/ConValidarPedidoProveedor2.h"

#include "core/Datos.h"
#include "store/LineasProtesis.h"

namespace velmora {

TValidarPedidoProveedor2::TValidarPedidoProveedor2(QWidget* parent)
    : TValidarPedidoProveedor({.clase = QStringLiteral("TValidarPedidoProveedor2"),
                               .formulario = QStringLiteral("ValidarPedidoProveedor2"),
                               .pedidos = &TDatos::PedidoProtesis,
                               .lineasPedido = &TDatos::PedidoProtesisLineas,
                               .columnaDescripcion = QStringLiteral("Descripción / Paciente"),
                               .pendientes = almacen::protesisPendientes,
                               .validar = almacen::validarLineaProtesis,
                               .descripcion = [](const almacen::LineaPendiente& linea) -> QString {
                                   // A line described as "Corona" for patient "X" reads "Corona /
                                   // Paciente: X", matching the caption above.
                                   return linea.descripcion + QStringLiteral(" / Paciente: ") +
                                          linea.paciente;
                               }},
                              parent)
{
}

} // namespace velmora
