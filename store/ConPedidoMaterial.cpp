/*
 * Runs the window of material orders on the common document frame and sends an order by e-mail in
 * the background. The constructor fills one description of texts, columns, print choices and
 * header fields and hands it to construirDocumento. The commands that change the order first go
 * through pedidoAbierto, and what deleting a line or accepting returns goes through
 * avisarAceptado, so an acceptance stored meanwhile is still noticed. The e-mail choice leaves the
 * printing path: the message is prepared while the tables are claimed, then an EnvioEnCurso
 * carries it alone and reports the outcome.
 */
#include "store/ConPedidoMaterial.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"
#include "core/Datos.h"
#include "core/ReclamoTabla.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/mail/SendJob.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRunner.h"
#include "store/Almacen.h"
#include "store/EnvioPedido.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QMenu>

namespace velmora {

namespace {

// The hourglass for as long as the object lives.
class CursorEspera
{
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack. A copy would restore one time more than was set, so
    // copying is ruled out.
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// One order on its way: the sending, the hourglass it keeps, and the outcome it shows once.
// Owned by nobody but itself: it ends after showing the outcome, or with the program (a sending
// still running then is stopped).
class EnvioEnCurso : public QObject
{
public:
    // The hourglass comes in already showing, so it lasts unbroken from the preparation to the
    // outcome. The job is a child of this object and is destroyed with it.
    EnvioEnCurso(const almacen::EnvioPedido& envio, std::unique_ptr<CursorEspera> espera)
        : m_espera(std::move(espera)),
          m_trabajo(new mail::SendJob(envio.servidor, envio.mensaje, almacen::ajustesCorreo().tiempos, this))
    {
        connect(m_trabajo, &mail::SendJob::finished, this,
                [this](const mail::SendResult& resultado) { terminar(resultado); });
        // The object is reached through a QPointer, so one that has already ended makes the delete
        // do nothing. The delete is immediate because the main event loop is ending.
        m_alSalir = connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                            [yo = QPointer<QObject>(this)] { delete yo; });
        // Started after both connections stand, so that even an immediate finish is heard.
        m_trabajo->start();
    }
    // The quit connection has qApp at both ends, so Qt would not drop it when this object goes.
    ~EnvioEnCurso() override { disconnect(m_alSalir); }

private:
    void terminar(const mail::SendResult& resultado)
    {
        // The hourglass goes first, or it would stay over the message until the user closes it.
        m_espera.reset();
        // Asked for here so that the early return below is covered too. A nested event loop begun
        // afterwards does not carry out this deferred delete, so the object outlasts the message.
        deleteLater();
        // Every status but Sent leaves its detail in the log, a cancelled sending included; the
        // user sees only a numbered message.
        if (resultado.status != mail::SendStatus::Sent)
            qWarning().noquote() << "Pedido no enviado:" << resultado.detail;
        // A sending stopped because the program ends says nothing.
        if (resultado.status == mail::SendStatus::Cancelled || !MensajeInformacion)
            return;
        switch (resultado.status) {
        case mail::SendStatus::Sent:
            MensajeInformacion->PonerMensaje(203);
            break;
        case mail::SendStatus::ConnectionFailed:
            MensajeInformacion->PonerMensaje(202);
            break;
        case mail::SendStatus::Refused:
        case mail::SendStatus::Cancelled:
            MensajeInformacion->PonerMensaje(204);
            break;
        }
        MensajeInformacion->ShowModal();
    }

    // Empty once terminar has run; if the object is deleted earlier, its destruction restores the
    // cursor.
    std::unique_ptr<CursorEspera> m_espera;
    mail::SendJob* m_trabajo;
    QMetaObject::Connection m_alSalir;
};

} // namespace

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
    // Order and names both count here: the constructor fetches the third entry as action 2, and
    // imprimir recognises it by the final "E" of its template. Another template ending in "E"
    // would be mailed too.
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
    // Creates CampoAceptado through the address given in camposCabecera and fills the print menu,
    // so the lines below cannot move above it. The description is moved away and must be complete
    // by now.
    construirDocumento(std::move(d));
    CampoAceptado->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // An index out of range gives null here, which enviarPorCorreo allows for.
    m_accionCorreo = MenuImprimir->actions().value(2);
    CampoAceptado->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("SI")) + 24);
}

TPedidoMaterial::~TPedidoMaterial() = default;

// Reads the header record as the window holds it; a closed or empty table counts as not accepted.
// Before a change, pedidoAbierto is the check to use, since it asks the store.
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
    // The same value locks and unlocks, so moving from an accepted order to an open one frees the
    // three fields again.
    const bool fijo = aceptado();
    CampoFecha->setReadOnly(fijo);
    CampoCodigoProveedor->setReadOnly(fijo);
    CampoProveedor->setReadOnly(fijo);
}

// The check itself tells the user why, so a refusal for acceptance is not silent.
bool TPedidoMaterial::puedeBorrar()
{
    return pedidoAbierto();
}

void TPedidoMaterial::documentoAceptado()
{
    avisarAceptado(almacen::Efecto::PedidoAceptado);
}

// A check with a side effect: when the order is accepted it has already refreshed the window and
// shown the message, so callers simply return on false.
bool TPedidoMaterial::pedidoAbierto()
{
    if (!almacen::pedidoAceptado(*Datos))
        return true;
    avisarAceptado(almacen::Efecto::PedidoAceptado);
    return false;
}

// Results other than PedidoAceptado pass without a word, so callers can hand in whatever the store
// returned. The header is reread only in Browse state and with a record present, which leaves an
// edit under way alone.
void TPedidoMaterial::avisarAceptado(almacen::Efecto efecto)
{
    if (efecto != almacen::Efecto::PedidoAceptado)
        return;
    // The order shows what is stored: another workstation may have accepted it.
    if (cabecera().State() == db::DataSetState::Browse && !cabecera().IsEmpty())
        cabecera().Refresh();
    // The fields are locked before the message, so the window behind it already shows the right
    // state.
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
    // Acceptance is tested first, so an accepted order is announced even when it has no lines; an
    // open order without lines ends silently.
    if (!pedidoAbierto() || !almacen::tieneLineas(*Datos, almacen::pedidoMaterial()))
        return;
    ejecutarVentana(QStringLiteral("TModificarArticulos"), this);
    documentoMostrado();
    // The line may have gone meanwhile.
    lineasTrasCambio();
}

void TPedidoMaterial::BotonEliminarClick()
{
    if (!pedidoAbierto() || !almacen::tieneLineas(*Datos, almacen::pedidoMaterial()))
        return;
    MensajePregunta->PonerMensaje(45);
    // The deletion gives its own result because the order may be accepted elsewhere after the
    // check above, while the question is open.
    avisarAceptado(borrarLineaMostrada(
        [](const almacen::ClaveLinea& linea) { return almacen::borrarLineaPedido(*Datos, linea); }));
}

void TPedidoMaterial::BotonF10Click()
{
    if (!pedidoAbierto())
        return;
    MensajePregunta2->PonerMensaje(2);
    MensajePregunta2->ShowModal();
    // RespuestaMensaje is shared by the question dialogs, so it is read right after each one
    // closes. Only 1 goes on; any other answer to either question leaves the order open.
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
    // "Impreso Pedido MaterialE" is mailed, while "Impreso Pedido MaterialV" goes on to the
    // frame's printing.
    if (eleccion.plantilla.endsWith(QLatin1Char('E'))) {
        enviarPorCorreo();
        return;
    }
    TVentanaDocumento::imprimir(eleccion);
}

void TPedidoMaterial::enviarPorCorreo()
{
    // One sending at a time (the choice waits disabled meanwhile).
    if (m_envio)
        return;
    // Made before the preparation and later moved into the sending, so one hourglass covers both.
    auto espera = std::make_unique<CursorEspera>();
    almacen::EnvioPedido envio;
    {
        // The claims and the kept row last only for this block and end in reverse order: the
        // grid's line is restored first, then the tables are released. envio is declared outside
        // because it must outlive them.
        ReclamoTabla empresas(*Datos->Empresas, almacen::pedidoMaterial().formulario);
        ReclamoTabla provincias(*Datos->Provincias, almacen::pedidoMaterial().formulario);
        // The report walks the lines; the grid stays on the line it showed.
        db::CursorState lineaMostrada(lineas(), db::CursorState::KeepRow);
        envio = almacen::prepararEnvioPedido(*Datos);
    }
    if (!envio.rechazo.isEmpty()) {
        // A refused order never reaches the sending, so the hourglass is ended by hand before the
        // modal warning.
        espera.reset();
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle().trimmed(), envio.rechazo);
        return;
    }
    auto* enCurso = new EnvioEnCurso(envio, std::move(espera));
    // The QPointer turns null when the sending deletes itself, which lets the next one begin.
    m_envio = enCurso;
    if (m_accionCorreo) {
        m_accionCorreo->setEnabled(false);
        // The action is the receiver, so if it is destroyed before the sending ends, Qt drops the
        // connection and the lambda never touches it.
        connect(enCurso, &QObject::destroyed, m_accionCorreo,
                [accion = m_accionCorreo] { accion->setEnabled(true); });
    }
}

} // namespace velmora
