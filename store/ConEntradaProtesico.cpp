#include "store/ConEntradaProtesico.h"

#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "store/Almacen.h"
#include "store/LineasProtesis.h"

namespace velmora {

TEntradaProtesico::TEntradaProtesico(QWidget* parent) : TVentanaDocumento(almacen::entradaProtesis(), parent)
{
    TextosDocumento t = TextosDocumento::comunes(QStringLiteral("entradas"));
    t.nuevo = QStringLiteral("Botón para realizar una nueva entrada. La tecla de función asignada es F4");
    t.borrar =
        QStringLiteral("Botón que borra la Entrada COMPLETA. Antes de anularla pide confirmación. La tecla "
                       "de función asignada es F9");
    t.buscar =
        QStringLiteral("Botón que permite la búsqueda de entradas por varios campos: fecha, nº, laboratorio, "
                       "... La tecla de función asignada es F2");
    t.f10 = QStringLiteral(
        "Botón utilizado para validar los pedidos pendientes. La tecla de función asignada es F10");
    t.imprimir = QStringLiteral(
        "Botón que imprime la entrada activa en pantalla. La tecla de función asignada es F12");
    t.introducir = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de introducción de líneas (prótesis, pieza, etc.).");
    t.eliminar = QStringLiteral(
        "Botón que borra la línea seleccionada de la entrada. Antes de anularla pide confirmación.");
    t.numero = QStringLiteral("Campo que indica el nº de entrada de prótesis. NO es modificable");
    t.fecha = QStringLiteral("Fecha de la entrada del laboratorio.");
    t.codigoProveedor =
        QStringLiteral("Código del laboratorio de la entrada. Seleccione uno de los existentes. ");
    t.nombreProveedor =
        QStringLiteral("Nombre del laboratorio de la entrada. Seleccione uno de los existentes. ");
    t.rejilla =
        QStringLiteral("Rejilla que visualiza los campos de las líneas de la entrada. Puede moverse entre "
                       "los distintos campos con las teclas de cursor. Para borrar una línea haga click en "
                       "el botón eliminar");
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
    d.campoBusqueda = &TDatos::BusquedasBUSCAR_ENTRADA;
    d.ponerPreguntaBorrar = [] { MensajePregunta->PonerMensaje(36); };
    d.columnas = {{.fieldName = "USUARIO", .title = "DOCTOR", .width = 90},
                  {.fieldName = "CODIGO_ARTICULO", .title = "CODIGO", .width = 55},
                  {.fieldName = "DESCRIPCION", .title = "DESCRIPCION", .width = 140},
                  {.fieldName = "CANTIDAD", .title = "CANT.", .width = 40},
                  {.fieldName = "PRECIO", .title = "PRECIO", .width = 70},
                  {.fieldName = "IMPORTE", .title = "IMPORTE", .width = 75},
                  {.fieldName = "PIEZA", .title = "PIEZA", .width = 50},
                  {.fieldName = "ALBARAN", .title = "ALBARAN", .width = 65},
                  {.fieldName = "PACIENTE", .title = "PACIENTE", .width = 140}};
    d.textos = t;
    construirDocumento(std::move(d));
}

TEntradaProtesico::~TEntradaProtesico() = default;

void TEntradaProtesico::BotonIntroducirClick()
{
    ejecutarVentana(QStringLiteral("TIntroProtesis2"), this);
    lineasTrasCambio();
}

void TEntradaProtesico::BotonModificarClick()
{
    if (!almacen::tieneLineas(*Datos, almacen::entradaProtesis()))
        return;
    ejecutarVentana(QStringLiteral("TModificarProtesis2"), this);
}

void TEntradaProtesico::BotonEliminarClick()
{
    if (!almacen::tieneLineas(*Datos, almacen::entradaProtesis()))
        return;
    MensajePregunta->PonerMensaje(46);
    if (!preguntar())
        return;
    almacen::borrarLineaEntradaProtesis(*Datos);
    lineasTrasCambio();
}

void TEntradaProtesico::BotonF10Click()
{
    ejecutarVentana(QStringLiteral("TValidarPedidoProveedor2"), this);
    lineasTrasCambio();
}

void TEntradaProtesico::alSalir()
{
    almacen::avisarEntradaProtesis(*Datos);
}

void TEntradaProtesico::borrarMostrado()
{
    almacen::borrarEntradaProtesis(*Datos);
}

} // namespace velmora
