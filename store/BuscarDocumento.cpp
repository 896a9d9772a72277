/*
 * Drives a document search window from a DescripcionBusqueda, which names the options offered, the
 * query, the result columns and the field that receives the choice. An option's position ties the
 * parts together: the radio captions, opcionElegida and m_descripcion.opciones share one order.
 * BotonBuscarClick turns the chosen position into an argument, reads the matching input into a
 * ValorBuscado and passes both to almacen::buscarDocumentos, which reopens a query of the shared
 * Consultas module. busquedaConProveedor builds the descriptions of documents that name a
 * supplier.
 */
#include "store/BuscarDocumento.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Query.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "store/Almacen.h"

#include <QLineEdit>

#include <algorithm>
#include <iterator>
#include <utility>

namespace velmora {

using almacen::ArgumentoDocumento;

namespace {

// Keeps the order of `opciones`, so that caption i belongs to opciones[i] when a button's position
// is turned back into an argument.
QStringList titulos(const DescripcionBusqueda& descripcion)
{
    QStringList lista;
    for (const OpcionBusqueda& opcion : descripcion.opciones)
        lista << opcion.titulo;
    return lista;
}

} // namespace

// Creates the amount box here and delegates, because the same pointer must reach both the base
// constructor and CurrencyEdit1.
TBuscarDocumento::TBuscarDocumento(DescripcionBusqueda descripcion, QWidget* parent)
    : TBuscarDocumento(std::move(descripcion), new ui::CurrencyEdit, parent)
{
}

// The base is initialised before the members, so it reads `descripcion` while it is still whole;
// the move into m_descripcion comes last. The body must therefore use m_descripcion, never the
// parameter.
TBuscarDocumento::TBuscarDocumento(DescripcionBusqueda descripcion, ui::CurrencyEdit* importe,
                                   QWidget* parent)
    : MarcoBusquedaArgumentos(descripcion.formulario, descripcion.clase, descripcion.titulo,
                              titulos(descripcion), importe, parent),
      CurrencyEdit1(importe), m_descripcion(std::move(descripcion))
{
    claimTable(*Datos->Busquedas);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    const bool tres = m_descripcion.importeTresDecimales && activo(TresDecimales);
    CurrencyEdit1->setDecimalPlaces(tres ? 3 : 2);
    CurrencyEdit1->setDisplayFormat(tres ? QStringLiteral(",0.000") : QStringLiteral("0.00;-0.00"));

    // The first column doubles as the model's key field, which is why a description lists the
    // document number first.
    crearLista(new ModeloResultados(m_descripcion.columnas.value(0), m_descripcion.columnas, this),
               Datos->*m_descripcion.elegido, m_descripcion.anchos);
    elegirOpcion(ArgumentoDocumento::Fecha);
}

TBuscarDocumento::~TBuscarDocumento() = default;

// An argument the description does not offer, such as Total for a prosthesis order, matches no
// option and leaves the window as it was.
void TBuscarDocumento::elegirOpcion(ArgumentoDocumento argumento)
{
    for (size_t i = 0; i < m_descripcion.opciones.size(); ++i)
        if (m_descripcion.opciones[i].argumento == argumento)
            elegirOpcionEn(int(i));
}

void TBuscarDocumento::elegirOpcionEn(int indice)
{
    const ArgumentoDocumento argumento = m_descripcion.opciones[size_t(indice)].argumento;
    mostrarOpcion(indice, argumento == ArgumentoDocumento::Fecha   ? Entrada::Fecha
                          : argumento == ArgumentoDocumento::Total ? Entrada::Importe
                                                                   : Entrada::Texto);
}

void TBuscarDocumento::BotonBuscarClick()
{
    const ArgumentoDocumento argumento = m_descripcion.opciones[size_t(opcionElegida())].argumento;
    almacen::ValorBuscado valor;
    valor.texto = Edit1->text();
    if (argumento == ArgumentoDocumento::Fecha) {
        // The date is checked before it is read, and before the previous results are cleared
        // further down.
        Calendario->checkValidDate();
        valor.fecha = Calendario->date();
    }
    if (argumento == ArgumentoDocumento::Total) {
        CurrencyEdit1->readText();
        valor.total = CurrencyEdit1->value();
        // The decimals travel with the amount because buscarDocumentos derives its tolerance from
        // them: 2 gives half a cent either way (0.005), 3 gives 0.0005.
        valor.decimales = CurrencyEdit1->decimalPlaces();
    }
    db::Query& consulta = *(Consultas->*m_descripcion.consulta);
    // The list is emptied first, since buscarDocumentos closes this same query and gives it a new
    // statement.
    vaciarResultados();
    const bool encontrados =
        almacen::buscarDocumentos(*Datos, consulta, *m_descripcion.tipo, argumento, valor);
    terminarBusqueda(consulta, encontrados, m_descripcion.ponerSinResultado);
}

void TBuscarDocumento::FormClose()
{
    // As in a new search, the list lets go of its rows before the query behind them is closed.
    vaciarResultados();
    (Consultas->*m_descripcion.consulta)->Close();
}

// The four kinds differ only in the row of `filas` they match; the rest is derived from that row's
// flags.
DescripcionBusqueda busquedaConProveedor(const almacen::TipoDocumento& tipo)
{
    struct Fila
    {
        const almacen::TipoDocumento& tipo;
        const char* clase;
        db::Query* TConsultas::*consulta;
        bool pedido;   // an order (otherwise an entry)
        bool protesis; // a laboratory's document
        bool total;    // searched by its total too, typed with three decimals under the switch
    };
    const Fila filas[] = {
        {almacen::pedidoMaterial(), "TBuscarPedido", &TConsultas::CPedidoArticulo, true, false, true},
        {almacen::entradaMaterial(), "TBuscarEntrada", &TConsultas::CEntradaArticulo, false, false, true},
        {almacen::pedidoProtesis(), "TBuscarPedidoProtesis", &TConsultas::CPedidoProtesis, true, true, false},
        {almacen::entradaProtesis(), "TBuscarEntradaProtesis", &TConsultas::CEntradaProtesis, false, true,
         true},
    };
    // Rows are matched by address, not by content, so `tipo` must be the very object an almacen
    // function returns; a copy would match no row. The description also keeps that address, so the
    // object has to outlive it.
    const auto fila =
        std::find_if(std::begin(filas), std::end(filas), [&tipo](const Fila& f) { return &f.tipo == &tipo; });
    Q_ASSERT(fila != std::end(filas));

    DescripcionBusqueda d;
    d.tipo = &tipo;
    d.clase = QString::fromLatin1(fila->clase);
    // Drops the leading "T": "TBuscarPedido" becomes "BuscarPedido".
    d.formulario = d.clase.mid(1);
    d.titulo =
        fila->pedido ? QStringLiteral(" Búsqueda de Pedidos") : QStringLiteral(" Búsqueda de Entradas");
    const OpcionBusqueda numero{ArgumentoDocumento::Numero, fila->pedido
                                                                ? QStringLiteral("&Número de Pedido")
                                                                : QStringLiteral("&Número de Entrada")};
    const OpcionBusqueda fecha{ArgumentoDocumento::Fecha, QStringLiteral("&Fecha")};
    // This order is the button order. A prosthesis entry ends up with date, number, total, code,
    // name at positions 0 to 4, while a material order has the number at 0 and the date at 1.
    d.opciones = fila->protesis ? std::vector{fecha, numero} : std::vector{numero, fecha};
    if (fila->total)
        d.opciones.push_back({ArgumentoDocumento::Total, QStringLiteral("&Importe Total")});
    d.opciones.push_back({ArgumentoDocumento::CodigoProveedor, fila->protesis
                                                                   ? QStringLiteral("&Código Laboratorio")
                                                                   : QStringLiteral("&Código Proveedor")});
    d.opciones.push_back({ArgumentoDocumento::NombreProveedor, fila->protesis
                                                                   ? QStringLiteral("Nombre &Laboratorio")
                                                                   : QStringLiteral("Nombre &Proveedor")});
    d.consulta = fila->consulta;
    d.elegido = fila->pedido ? &TDatos::BusquedasBUSCAR_PEDIDO : &TDatos::BusquedasBUSCAR_ENTRADA;
    d.columnas = {tipo.numero, QStringLiteral("NOMBRE_PROVEEDOR"), tipo.fecha};
    d.anchos = {80, 260, 90};
    if (fila->pedido)
        d.ponerSinResultado = [] { MensajeInformacion->PonerMensaje(137); };
    else
        d.ponerSinResultado = [] { MensajeInformacion->PonerMensaje(140); };
    // Without a total option the amount box is not offered, so the prosthesis order leaves this
    // false.
    d.importeTresDecimales = fila->total;
    return d;
}

} // namespace velmora
