#include "store/ConPedidoMaterial.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "store/Almacen.h"

namespace velmora {

TPedidoMaterial::TPedidoMaterial(QWidget* parent) : TVentanaDocumento(almacen::pedidoMaterial(), parent)
{
    TextosDocumento t = TextosDocumento::pedidos();
    t.buscar =
        QStringLiteral("Botón que permite la búsqueda de Pedidos por varios campos: fecha, nº, proveedor, "
                       "... La tecla de función asignada es F2");
    t.f10 =
        QStringLiteral("Botón utilizado para aceptar el pedido. Condición imprescindible para poder ser "
                       "validado en la entrada de material fungible. La tecla de función asignada es F10");
    t.imprimir = QStringLiteral("Botón que imprime el pedido activo en pantalla. Hay dos tipos de impresión: "
                                "valorada o no valorada. La tecla de función asignada es F12");
    t.numero = QStringLiteral("Campo que indica el nº del Pedido de material fungible. NO es modificable");
    t.fecha = QStringLiteral("Fecha del Pedido de proveedor.");
    t.codigoProveedor = QStringLiteral("Código de proveedor del Pedido. Seleccione uno de los existentes. ");
    t.nombreProveedor = QStringLiteral("Nombre del proveedor del Pedido. Seleccione uno de los existentes. ");
    t.total = QStringLiteral("Campo que indica el total del pedido con I.V.A. incluído.");

    DescripcionDocumento d;
    d.tipo = &almacen::pedidoMaterial();
    d.clase = QStringLiteral("TPedidoMaterial");
    d.titulo = QStringLiteral(" Pedidos de Material Fungible");
    d.grupo = QStringLiteral(" Pedido ");
    d.rotuloNumero = QStringLiteral("Nº Pedido");
    d.nuevo = QStringLiteral("Nuevo");
    d.f10 = QStringLiteral("Aceptar");
    d.nombreF10 = QStringLiteral("BotonAceptar");
    d.impresiones = {{QStringLiteral("Sin Valorar"), QStringLiteral("Impreso Pedido Material")},
                     {QStringLiteral("Valorado"), QStringLiteral("Impreso Pedido MaterialV")},
                     {QStringLiteral("Formato e-mail"), QStringLiteral("Impreso Pedido MaterialE")}};
    d.busqueda = QStringLiteral("TBuscarPedido");
    d.campoBusqueda = &TDatos::BusquedasBUSCAR_PEDIDO;
    d.ponerPreguntaBorrar = [] { MensajePregunta->PonerMensaje(35); };
    d.columnas = TVentanaDocumento::columnasValoradas();
    d.camposCabecera.push_back({.control = &CampoAceptado,
                                .nombre = "CampoAceptado",
                                .rotulo = {QStringLiteral("Aceptado")},
                                .dato = QStringLiteral("ACEPTADO"),
                                .celda = {0, 4},
                                .descripcion = QStringLiteral(
                                    "Campo que indica si el pedido está preparado para ser validado en una "
                                    "entrada.")});
    d.textos = t;
    construirDocumento(std::move(d));
    CampoAceptado->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CampoAceptado->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("SI")) + 24);
}

TPedidoMaterial::~TPedidoMaterial() = default;

bool TPedidoMaterial::aceptado() const
{
    db::Table& pedidos = cabecera();
    return pedidos.Active() && !pedidos.IsEmpty() &&
           Datos->PedidoArticuloACEPTADO->AsString() == QLatin1String("SI");
}

void TPedidoMaterial::documentoMostrado()
{
    // An accepted order keeps its date and its supplier.
    if (!CampoAceptado)
        return;
    const bool fijo = aceptado();
    CampoFecha->setReadOnly(fijo);
    CampoCodigoProveedor->setReadOnly(fijo);
    CampoProveedor->setReadOnly(fijo);
}

bool TPedidoMaterial::puedeBorrar()
{
    return pedidoAbierto();
}

bool TPedidoMaterial::pedidoAbierto()
{
    if (!almacen::pedidoAceptado(*Datos))
        return true;
    avisarAceptado(almacen::Efecto::PedidoAceptado);
    return false;
}

void TPedidoMaterial::avisarAceptado(almacen::Efecto efecto)
{
    if (efecto != almacen::Efecto::PedidoAceptado)
        return;
    // The order shows what is stored: another workstation may have accepted it.
    if (cabecera().State() == db::DataSetState::Browse && !cabecera().IsEmpty())
        cabecera().Refresh();
    documentoMostrado();
    MensajeInformacion->PonerMensaje(136);
    MensajeInformacion->ShowModal();
}

void TPedidoMaterial::BotonIntroducirClick()
{
    if (!pedidoAbierto())
        return;
    ejecutarVentana(QStringLiteral("TIntroArticulos"), this);
    documentoMostrado();
    activarLineas(true);
}

void TPedidoMaterial::BotonModificarClick()
{
    if (!pedidoAbierto() || !almacen::tieneLineas(*Datos, almacen::pedidoMaterial()))
        return;
    ejecutarVentana(QStringLiteral("TModificarArticulos"), this);
    documentoMostrado();
}

void TPedidoMaterial::BotonEliminarClick()
{
    if (!pedidoAbierto() || !almacen::tieneLineas(*Datos, almacen::pedidoMaterial()))
        return;
    MensajePregunta->PonerMensaje(45);
    if (!preguntar())
        return;
    avisarAceptado(almacen::borrarLineaPedido(*Datos));
    lineasTrasCambio();
}

void TPedidoMaterial::BotonF10Click()
{
    if (!pedidoAbierto())
        return;
    MensajePregunta2->PonerMensaje(2);
    MensajePregunta2->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    MensajePregunta2->PonerMensaje(3);
    MensajePregunta2->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    avisarAceptado(almacen::aceptarPedido(*Datos));
    documentoMostrado();
}

void TPedidoMaterial::imprimir(const EleccionImpresion& eleccion)
{
    // The order sent by e-mail has a window of its own, not in this version.
    if (eleccion.plantilla.endsWith(QLatin1Char('E'))) {
        avisoNoDisponible(eleccion.titulo);
        return;
    }
    TVentanaDocumento::imprimir(eleccion);
}

} // namespace velmora
