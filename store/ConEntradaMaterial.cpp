/*
 * Sets up the window of goods entries by filling in a description and handing it to the common
 * document frame. The description carries the texts, the print choices, the search, the line
 * dialogs and the callbacks for asking and deleting; the class adds no behaviour of its own beyond
 * it.
 */
#include "store/ConEntradaMaterial.h"

#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "store/Almacen.h"
#include "store/LineasAlmacen.h"

namespace velmora {

TEntradaMaterial::TEntradaMaterial(QWidget* parent) : TVentanaDocumento(almacen::entradaMaterial(), parent)
{
    // Starts from the texts common to entries; only the fields assigned below differ, and the rest
    // keep their common wording.
    TextosDocumento t = TextosDocumento::entradas();
    t.buscar =
        QStringLiteral("Botón que permite la búsqueda de entradas por varios campos: fecha, nº, proveedor, "
                       "... La tecla de función asignada es F2");
    t.imprimir =
        QStringLiteral("Botón que imprime la entrada activa en pantalla. Hay dos tipos de impresión: "
                       "valorada o no valorada. La tecla de función asignada es F12");
    t.numero = QStringLiteral("Campo que indica el nº de entrada de material fungible. NO es modificable");
    t.fecha = QStringLiteral("Fecha de la entrada de proveedor.");
    t.codigoProveedor =
        QStringLiteral("Código del proveedor de la entrada. Seleccione uno de los existentes. ");
    t.nombreProveedor =
        QStringLiteral("Nombre del proveedor de la entrada. Seleccione uno de los existentes. ");
    t.total = QStringLiteral("Campo que indica el total de la entrada con I.V.A. incluído.");

    DescripcionDocumento d;
    d.tipo = &almacen::entradaMaterial();
    d.clase = QStringLiteral("TEntradaMaterial");
    d.titulo = QStringLiteral(" Entradas de Material Fungible");
    d.grupo = QStringLiteral(" Entrada ");
    d.rotuloNumero = QStringLiteral("Nº Entrada");
    d.nuevo = QStringLiteral("Nueva");
    d.f10 = QStringLiteral("Validar");
    d.nombreF10 = QStringLiteral("BotonValidar");
    // Each pair joins the wording of a print choice with the name of its printed form.
    d.impresiones = {{QStringLiteral("Sin Valorar"), QStringLiteral("Impreso Entrada Material")},
                     {QStringLiteral("Valorado"), QStringLiteral("Impreso Entrada MaterialV")}};
    d.busqueda = QStringLiteral("TBuscarEntrada");
    // A pointer to member: it names the field of TDatos without reading Datos here.
    d.campoBusqueda = &TDatos::BusquedasBUSCAR_ENTRADA;
    // The question is set when the callback runs, not while the window is built, because
    // MensajePregunta is shared and another window may change its text meanwhile.
    d.ponerPreguntaBorrar = [] { MensajePregunta->PonerMensaje(36); };
    d.columnas = TVentanaDocumento::columnasValoradas();
    d.dialogoIntroducir = QStringLiteral("TIntroArticulos2");
    d.dialogoModificar = QStringLiteral("TModificarArticulos2");
    d.dialogoF10 = QStringLiteral("TValidarPedidoProveedor");
    d.ponerPreguntaEliminar = [] { MensajePregunta->PonerMensaje(46); };
    d.borrarLinea = [](const almacen::ClaveLinea& linea) {
        return almacen::borrarLineaEntrada(*Datos, linea);
    };
    d.textos = t;
    // The description is moved into the frame, so this must stay the last use of `d`.
    construirDocumento(std::move(d));
}

TEntradaMaterial::~TEntradaMaterial() = default;

} // namespace velmora
