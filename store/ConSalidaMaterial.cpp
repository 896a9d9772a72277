/*
 * Describes the window of material outputs and leaves its running to the common document frame.
 * The constructor takes the texts common to all documents, words them for outputs, and fills a
 * description with the search, the columns, the line dialogs and the deletion function.
 * construirDocumento then builds the window from it, and no command is overridden.
 */
#include "store/ConSalidaMaterial.h"

#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "store/Almacen.h"
#include "store/LineasAlmacen.h"

namespace velmora {

TSalidaMaterial::TSalidaMaterial(QWidget* parent) : TVentanaDocumento(almacen::salidaMaterial(), parent)
{
    // Outputs start from the common texts, not from those of orders, so the wording for new,
    // delete and search is given here as well.
    TextosDocumento t = TextosDocumento::comunes(QStringLiteral("salidas"));
    t.nuevo = QStringLiteral("Botón para realizar una nueva salida. La tecla de función asignada es F4");
    t.borrar =
        QStringLiteral("Botón que borra la Salida COMPLETA. Antes de anularla pide confirmación. La tecla "
                       "de función asignada es F9");
    t.buscar =
        QStringLiteral("Botón que permite la búsqueda de salidas por varios campos: fecha, nº, ... La tecla "
                       "de función asignada es F2");
    t.imprimir =
        QStringLiteral("Botón que imprime la salida activa en pantalla. La tecla de función asignada es F12");
    t.modificar = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de modificación de líneas (cantidad, doctor, etc.).");
    t.eliminar = QStringLiteral(
        "Botón que borra la línea seleccionada de la salida. Antes de anularla pide confirmación.");
    t.numero = QStringLiteral("Campo que indica el nº de salida de material fungible. NO es modificable");
    t.fecha = QStringLiteral("Fecha de la salida de fungible.");
    t.rejilla =
        QStringLiteral("Rejilla que visualiza los campos de las líneas de la salida. Puede moverse entre "
                       "los distintos campos con las teclas de cursor. Para borrar una línea haga click en "
                       "el botón eliminar");
    t.total = QStringLiteral("Campo que indica la cantidad total de la salida.");

    // No supplier caption and no F10 entry are set, since an output has neither a supplier nor an
    // acceptance. The total keeps its default, unlike in prosthesis orders, which switch it off.
    DescripcionDocumento d;
    d.tipo = &almacen::salidaMaterial();
    d.clase = QStringLiteral("TSalidaMaterial");
    d.titulo = QStringLiteral(" Salidas de Material Fungible");
    d.grupo = QStringLiteral(" Salida ");
    d.rotuloNumero = QStringLiteral("Nº Salida");
    d.nuevo = QStringLiteral("Nueva");
    d.impresiones = {{QStringLiteral("Imprimir"), QStringLiteral("Impreso Salida Material")}};
    d.busqueda = QStringLiteral("TBuscarSalida");
    // Outputs have a search field of their own, whereas the two order windows share one.
    d.campoBusqueda = &TDatos::BusquedasBUSCAR_SALIDA;
    // Question 48 is for deleting the whole output; 47, further down, is for a single line.
    // Swapping them would ask the user about the wrong deletion.
    d.ponerPreguntaBorrar = [] { MensajePregunta->PonerMensaje(48); };
    d.columnas = {{.fieldName = "CODIGO_ARTICULO", .title = "CODIGO", .width = 80},
                  {.fieldName = "DESCRIPCION", .title = "DESCRIPCION", .width = 260},
                  {.fieldName = "CANTIDAD", .title = "CANTIDAD", .width = 80},
                  {.fieldName = "DOCTOR", .title = "DOCTOR", .width = 200}};
    d.dialogoIntroducir = QStringLiteral("TIntroArticulos3");
    d.dialogoModificar = QStringLiteral("TModificarArticulos3");
    d.ponerPreguntaEliminar = [] { MensajePregunta->PonerMensaje(47); };
    // Datos is looked up when the deletion runs, not when the window is built; the line comes in
    // as a key.
    d.borrarLinea = [](const almacen::ClaveLinea& linea) {
        return almacen::borrarLineaSalida(*Datos, linea);
    };
    d.textos = t;
    // Last step, because the description is moved from and later changes to it would have no
    // effect.
    construirDocumento(std::move(d));
}

TSalidaMaterial::~TSalidaMaterial() = default;

} // namespace velmora
