/*
 * Describes the window of prosthesis orders and leaves its running to the common document frame.
 * The constructor adapts the shared order texts, then names the tables' document type, the search,
 * the columns, the line dialogs and the deletion function, and passes all of it to
 * construirDocumento. There is no acceptance here, so no command is overridden.
 */
#include "store/ConPedidoProtesico.h"

#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "store/Almacen.h"
#include "store/LineasProtesis.h"

namespace velmora {

TPedidoProtesico::TPedidoProtesico(QWidget* parent) : TVentanaDocumento(almacen::pedidoProtesis(), parent)
{
    // Starts from the order texts shared with material orders; only those that speak of
    // laboratories, prostheses or a single print form are replaced.
    TextosDocumento t = TextosDocumento::pedidos();
    t.buscar =
        QStringLiteral("Botón que permite la búsqueda de Pedidos por varios campos: fecha, nº, laboratorio, "
                       "... La tecla de función asignada es F2");
    t.imprimir =
        QStringLiteral("Botón que imprime el pedido activo en pantalla. La tecla de función asignada es F12");
    t.introducir = QStringLiteral("Botón utilizado para acceder a la pantalla de introducción de líneas "
                                  "(prótesis, pieza, color, etc.).");
    t.modificar = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de modificación de líneas (cantidad, pieza, etc.).");
    t.numero = QStringLiteral("Campo que indica el nº del Pedido de prótesis. NO es modificable");
    t.fecha = QStringLiteral("Fecha del Pedido a Laboratorio.");
    t.codigoProveedor =
        QStringLiteral("Código de laboratorio del Pedido. Seleccione uno de los existentes. ");
    t.nombreProveedor =
        QStringLiteral("Nombre del laboratorio del Pedido. Seleccione uno de los existentes. ");

    DescripcionDocumento d;
    d.tipo = &almacen::pedidoProtesis();
    d.clase = QStringLiteral("TPedidoProtesico");
    d.titulo = QStringLiteral(" Pedidos de Prótesis");
    d.grupo = QStringLiteral(" Pedido ");
    d.rotuloNumero = QStringLiteral("Nº Pedido");
    d.rotuloProveedor = QStringLiteral("Laboratorio");
    d.nuevo = QStringLiteral("Nuevo");
    // Prosthesis orders carry no prices, so there is nothing to add up.
    d.total = false;
    d.impresiones = {{QStringLiteral("Imprimir"), QStringLiteral("Impreso Pedido Protesico")}};
    d.busqueda = QStringLiteral("TBuscarPedidoProtesis");
    // The same search field as for material orders, although the search window is another one.
    d.campoBusqueda = &TDatos::BusquedasBUSCAR_PEDIDO;
    d.ponerPreguntaBorrar = [] { MensajePregunta->PonerMensaje(35); };
    d.columnas = {{.fieldName = "USUARIO", .title = "DOCTOR", .width = 90},
                  {.fieldName = "CODIGO_ARTICULO", .title = "CODIGO", .width = 55},
                  {.fieldName = "DESCRIPCION", .title = "DESCRIPCION", .width = 150},
                  {.fieldName = "CANTIDAD", .title = "CANT.", .width = 40},
                  {.fieldName = "COLOR", .title = "COLOR", .width = 80},
                  {.fieldName = "PIEZA", .title = "PIEZA", .width = 50},
                  {.fieldName = "PACIENTE", .title = "PACIENTE", .width = 155}};
    // The frame gets the line commands as data: two dialog names, a question and a deletion.
    // Material orders override the clicks instead, because they must check for acceptance first.
    d.dialogoIntroducir = QStringLiteral("TIntroProtesis");
    d.dialogoModificar = QStringLiteral("TModificarProtesis");
    d.ponerPreguntaEliminar = [] { MensajePregunta->PonerMensaje(45); };
    // The line to delete comes in as a key, so the function holds nothing of this window.
    d.borrarLinea = [](const almacen::ClaveLinea& linea) {
        return almacen::borrarLineaPedidoProtesis(*Datos, linea);
    };
    d.textos = t;
    // The description is moved from, so the texts and everything else must be set before this
    // call.
    construirDocumento(std::move(d));
}

TPedidoProtesico::~TPedidoProtesico() = default;

} // namespace velmora
