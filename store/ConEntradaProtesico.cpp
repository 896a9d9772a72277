/*
 * Sets up the window of prosthesis entries on the common document frame and then tightens its
 * layout. The constructor describes texts, columns, dialogs and callbacks, lets the frame build
 * its controls from them, and only then adjusts the grid. Two overrides replace the frame's steps
 * for leaving and for deleting the document shown, both working through the shared Datos.
 */
#include "store/ConEntradaProtesico.h"

#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "platform/ui/DBGrid.h"
#include "store/Almacen.h"
#include "store/LineasProtesis.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>

namespace velmora {

TEntradaProtesico::TEntradaProtesico(QWidget* parent) : TVentanaDocumento(almacen::entradaProtesis(), parent)
{
    // The common entry texts are the base; those assigned below speak of the laboratory and of
    // prostheses instead.
    TextosDocumento t = TextosDocumento::entradas();
    t.buscar =
        QStringLiteral("Botón que permite la búsqueda de entradas por varios campos: fecha, nº, laboratorio, "
                       "... La tecla de función asignada es F2");
    t.imprimir = QStringLiteral(
        "Botón que imprime la entrada activa en pantalla. La tecla de función asignada es F12");
    t.introducir = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de introducción de líneas (prótesis, pieza, etc.).");
    t.numero = QStringLiteral("Campo que indica el nº de entrada de prótesis. NO es modificable");
    t.fecha = QStringLiteral("Fecha de la entrada del laboratorio.");
    t.codigoProveedor =
        QStringLiteral("Código del laboratorio de la entrada. Seleccione uno de los existentes. ");
    t.nombreProveedor =
        QStringLiteral("Nombre del laboratorio de la entrada. Seleccione uno de los existentes. ");
    t.total = QStringLiteral("Campo que indica el total de la entrada.");

    DescripcionDocumento d;
    d.tipo = &almacen::entradaProtesis();
    d.clase = QStringLiteral("TEntradaProtesico");
    d.titulo = QStringLiteral(" Entradas de Prótesis");
    d.grupo = QStringLiteral(" Entrada ");
    d.rotuloNumero = QStringLiteral("Nº Entrada");
    d.rotuloProveedor = QStringLiteral("Laboratorio");
    d.nuevo = QStringLiteral("Nueva");
    d.f10 = QStringLiteral("Validar");
    d.nombreF10 = QStringLiteral("BotonValidar");
    d.impresiones = {{QStringLiteral("Imprimir"), QStringLiteral("Impreso Entrada Protesico")}};
    d.busqueda = QStringLiteral("TBuscarEntradaProtesis");
    // The same search field as the material entries use, although the search window named above is
    // a different one.
    d.campoBusqueda = &TDatos::BusquedasBUSCAR_ENTRADA;
    d.ponerPreguntaBorrar = [] { MensajePregunta->PonerMensaje(36); };
    // The widths add up to 516, so a wider column or a tenth one has to be weighed against the
    // narrow screen the layout below is made for.
    d.columnas = {{.fieldName = "USUARIO", .title = "DOCTOR", .width = 56},
                  {.fieldName = "CODIGO_ARTICULO", .title = "CODIGO", .width = 46},
                  {.fieldName = "DESCRIPCION", .title = "DESCRIPCION", .width = 110},
                  {.fieldName = "CANTIDAD", .title = "CANT.", .width = 36},
                  {.fieldName = "PRECIO", .title = "PRECIO", .width = 50},
                  {.fieldName = "IMPORTE", .title = "IMPORTE", .width = 60},
                  {.fieldName = "PIEZA", .title = "PIEZA", .width = 40},
                  {.fieldName = "ALBARAN", .title = "ALBARAN", .width = 56},
                  {.fieldName = "PACIENTE", .title = "PACIENTE", .width = 62}};
    d.dialogoIntroducir = QStringLiteral("TIntroProtesis2");
    d.dialogoModificar = QStringLiteral("TModificarProtesis2");
    d.dialogoF10 = QStringLiteral("TValidarPedidoProveedor2");
    d.ponerPreguntaEliminar = [] { MensajePregunta->PonerMensaje(46); };
    d.borrarLinea = [](const almacen::ClaveLinea& linea) {
        return almacen::borrarLineaEntradaProtesis(*Datos, linea);
    };
    d.textos = t;
    // Rejilla and GrupoLineas are used from here on, so the frame must have been built first; `d`
    // is moved from and must not be read afterwards.
    construirDocumento(std::move(d));
    // Nine columns with their titles whole in the lines' box of an 800x600 screen: the grid
    // without its row indicator, its type a point smaller (its titles two), and the boxes'
    // margins narrower.
    Rejilla->setIndicator(false);
    QFont letra = Rejilla->font();
    letra.setPointSizeF(letra.pointSizeF() - 1);
    Rejilla->setFont(letra);
    // Taken from the size already reduced: a grid that starts at 9 points gets rows of 8 and
    // titles of 7.
    letra.setPointSizeF(letra.pointSizeF() - 1);
    Rejilla->horizontalHeader()->setFont(letra);
    // The margins run left, top, right, bottom: 4, 8, 4, 4 for the window itself and 4 all round
    // for the box of lines.
    for (QWidget* caja : {static_cast<QWidget*>(this), static_cast<QWidget*>(GrupoLineas)})
        caja->layout()->setContentsMargins(4, caja == this ? 8 : 4, 4, 4);
}

TEntradaProtesico::~TEntradaProtesico() = default;

void TEntradaProtesico::alSalir()
{
    // No key is passed: the call works on the delivery that Datos holds at that moment, so it must
    // run before another one is shown.
    almacen::avisarEntradaProtesis(*Datos);
}

bool TEntradaProtesico::borrarMostrado()
{
    // An exception thrown here goes straight to the caller, so true is returned only after the
    // deletion call has come back.
    almacen::borrarEntradaProtesis(*Datos);
    return true;
}

} // namespace velmora
