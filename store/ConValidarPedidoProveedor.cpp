/*
 * Lists pending order lines and validates the ones the user selects. What differs between kinds of
 * validation (tables, captions, how to read, validate and describe a line) sits in a Descripcion,
 * so a derived dialog only supplies another one. The public constructor delegates to the protected
 * one, which claims the order tables, builds the window and fills the list. Each validation run
 * ends by reading the list again, also after an error.
 */
#include "store/ConValidarPedidoProveedor.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

TValidarPedidoProveedor::TValidarPedidoProveedor(QWidget* parent)
    : TValidarPedidoProveedor(
          {.clase = QStringLiteral("TValidarPedidoProveedor"),
           .formulario = QStringLiteral("ValidarPedidoProveedor"),
           .pedidos = &TDatos::PedidoArticulo,
           .lineasPedido = &TDatos::PedidoArticulosLineas,
           .columnaDescripcion = QStringLiteral("Descripción"),
           .pendientes = almacen::lineasPendientes,
           .validar = almacen::validarLinea,
           .descripcion = [](const almacen::LineaPendiente& linea) -> QString { return linea.descripcion; }},
          parent)
{
}

// The base is initialised before the members, so it reads formulario while the description is
// still whole; only then is it moved into m_descripcion.
TValidarPedidoProveedor::TValidarPedidoProveedor(Descripcion descripcion, QWidget* parent)
    : ui::FormBase(descripcion.formulario, parent), m_descripcion(std::move(descripcion))
{
    setObjectName(m_descripcion.clase);
    setWindowTitle(QStringLiteral(" Validar Pedidos"));
    setModal(true);
    // The description holds pointers to members of TDatos, so the tables are picked from the data
    // module here, at run time.
    claimTable(*(Datos->*m_descripcion.pedidos));
    claimTable(*(Datos->*m_descripcion.lineasPedido));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    Lista = new QTreeWidget(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setHeaderLabels(
        {QStringLiteral("Pedido"), QStringLiteral("Artículo"), m_descripcion.columnaDescripcion});
    Lista->setRootIsDecorated(false);
    // In this mode each click toggles one row and leaves the others alone; selectAll also needs a
    // mode that allows several rows.
    Lista->setSelectionMode(QAbstractItemView::MultiSelection);
    Lista->setColumnWidth(0, 110);
    Lista->setColumnWidth(1, 110);
    Lista->header()->setStretchLastSection(true);
    Lista->setMinimumSize(520, 260);
    raiz->addWidget(Lista, 1);

    auto* fila = new QHBoxLayout;
    BotonValidar = ui::addFunctionKeyButton(this, fila, QStringLiteral("BotonValidar"),
                                            QStringLiteral("Validar Línea/s"), QKeySequence(Qt::Key_F9));
    BotonSeleccionar =
        ui::addFunctionKeyButton(this, fila, QStringLiteral("BotonSeleccionar"),
                                 QStringLiteral("Seleccionar Todas"), QKeySequence(Qt::Key_F12));
    fila->addStretch();
    BotonSalir = ui::addFunctionKeyButton(this, fila, QStringLiteral("BotonSalir"), QStringLiteral("Salir"),
                                          QKeySequence(Qt::Key_Escape));
    raiz->addLayout(fila);
    connect(BotonValidar, &QPushButton::clicked, this, ui::guarded([this] { BotonValidarClick(); }));
    connect(BotonSeleccionar, &QPushButton::clicked, this, ui::guarded([this] { BotonSeleccionarClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, ui::guarded([this] { BotonSalirClick(); }));

    // Needs both Lista and m_descripcion, so it comes last.
    llenarLista();
}

TValidarPedidoProveedor::~TValidarPedidoProveedor() = default;

// Rows and m_pendientes are filled together and in the same order: row i shows m_pendientes[i].
// BotonValidarClick relies on this, so the list must not be sorted or filtered on its own.
void TValidarPedidoProveedor::llenarLista()
{
    Lista->clear();
    m_pendientes = m_descripcion.pendientes(*Datos);
    for (const almacen::LineaPendiente& linea : m_pendientes)
        Lista->addTopLevelItem(
            new QTreeWidgetItem({linea.pedido, linea.articulo, m_descripcion.descripcion(linea)}));
}

void TValidarPedidoProveedor::BotonValidarClick()
{
    // Holds copies, since llenarLista replaces m_pendientes.
    std::vector<almacen::LineaPendiente> elegidas;
    // With three rows and the first and third selected, i = 0 and i = 2 pass, and elegidas holds
    // m_pendientes[0] and m_pendientes[2] in that order.
    for (int i = 0; i < Lista->topLevelItemCount() && i < int(m_pendientes.size()); ++i)
        if (Lista->topLevelItem(i)->isSelected())
            elegidas.push_back(m_pendientes[size_t(i)]);
    if (elegidas.empty()) {
        MensajeInformacion->PonerMensaje(m_pendientes.empty() ? 139 : 138);
        MensajeInformacion->ShowModal();
        return;
    }
    // What was validated before an error stays validated; the list shows what is still pending.
    try {
        for (const almacen::LineaPendiente& linea : elegidas)
            m_descripcion.validar(*Datos, linea);
    } catch (...) {
        llenarLista();
        // The same exception goes on to the caller once the list is up to date.
        throw;
    }
    llenarLista();
}

void TValidarPedidoProveedor::BotonSeleccionarClick()
{
    Lista->selectAll();
}

void TValidarPedidoProveedor::BotonSalirClick()
{
    close();
}

} // namespace velmora
