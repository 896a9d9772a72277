/*
 * Runs a window that shows one store document at a time: a header box above a grid of its lines,
 * with a row of function-key commands. A kind's constructor hands its description to
 * construirDocumento, which claims the shared tables, builds the controls and stands on the last
 * document. From then on header signals, commands and activations lead to seguirDocumento, which
 * compares the header's number with m_numeroMostrado and refreshes the line commands when it
 * differs. Filters and the lines' limit live on tables other windows also use, so ponerCondiciones
 * puts them back before work and FormClose removes them.
 */
#include "store/VentanaDocumento.h"

#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/MarcoBusqueda.h"
#include "core/ReclamoTabla.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "store/Almacen.h"
#include "store/DialogoLinea.h"
#include "store/ImpresosAlmacen.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

namespace {

const QString kCodigoProveedor = QStringLiteral("CODIGO_PROVEEDOR");

// Reads a field of the row the table stands on. A closed or empty table gives an invalid QVariant,
// which counts as null, so "no document" can be compared like any other number.
QVariant valorMostrado(db::Table& tabla, const QString& campo)
{
    if (!tabla.Active() || tabla.IsEmpty())
        return {};
    return tabla.FieldByName(campo)->Value();
}

// Equality that settles nulls before comparing values: two nulls are the same, and a null never
// equals a stored value. Null against 0 gives false, so going from an empty table to a document
// always counts as a change.
bool mismoValor(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

// Fills only the texts all kinds share. The remaining ones, such as buscar, imprimir, numero or
// total, stay empty here for the caller to set.
TextosDocumento TextosDocumento::comunes(const QString& documentos)
{
    // The three texts go into one arg call, which replaces %1, %2 and %3 in a single pass:
    // "Pedidos", "primer registro" and "F5" give the text of the first-record button. The record
    // name is read as UTF-8 because "último" has an accent; the key name is plain ASCII.
    auto movimiento = [&documentos](const char* registro, const char* tecla) {
        return QStringLiteral(
                   "Botón que sitúa la base de datos de %1 en el %2. La tecla de función asignada es %3")
            .arg(documentos, QString::fromUtf8(registro), QString::fromLatin1(tecla));
    };
    TextosDocumento t;
    t.inicio = movimiento("primer registro", "F5");
    t.anterior = movimiento("anterior registro", "F6");
    t.siguiente = movimiento("siguiente registro", "F7");
    t.final = movimiento("último registro", "F8");
    t.salir = QStringLiteral(
        "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC");
    t.introducir = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de introducción de líneas (material, cantidad, etc.).");
    t.modificar = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de modificación de líneas (cantidad, precio, etc.).");
    return t;
}

// Starts from the common texts and adds the order wording. It sets no f10 text, unlike entradas,
// so an order kind with an F10 button has to supply its own.
TextosDocumento TextosDocumento::pedidos()
{
    TextosDocumento t = comunes(QStringLiteral("Pedidos"));
    t.nuevo = QStringLiteral("Botón para realizar un nuevo Pedido. La tecla de función asignada es F4");
    t.borrar =
        QStringLiteral("Botón que borra el Pedido COMPLETO. Antes de anularlo pide confirmación. La tecla "
                       "de función asignada es F9");
    t.eliminar = QStringLiteral(
        "Botón que borra la línea del pedido seleccionada. Antes de anularla pide confirmación.");
    t.rejilla =
        QStringLiteral("Rejilla que visualiza los campos de las líneas del Pedido. Puede moverse entre los "
                       "distintos campos con las teclas de cursor. Para borrar una línea haga click en el "
                       "botón eliminar");
    return t;
}

TextosDocumento TextosDocumento::entradas()
{
    TextosDocumento t = comunes(QStringLiteral("entradas"));
    t.nuevo = QStringLiteral("Botón para realizar una nueva entrada. La tecla de función asignada es F4");
    t.borrar =
        QStringLiteral("Botón que borra la Entrada COMPLETA. Antes de anularla pide confirmación. La tecla "
                       "de función asignada es F9");
    t.f10 = QStringLiteral(
        "Botón utilizado para validar los pedidos pendientes. La tecla de función asignada es F10");
    t.eliminar = QStringLiteral(
        "Botón que borra la línea seleccionada de la entrada. Antes de anularla pide confirmación.");
    t.rejilla =
        QStringLiteral("Rejilla que visualiza los campos de las líneas de la entrada. Puede moverse entre "
                       "los distintos campos con las teclas de cursor. Para borrar una línea haga click en "
                       "el botón eliminar");
    return t;
}

// The field names must exist in the lines table of the kind that uses these columns; a kind
// without prices or amounts needs a list of its own.
QList<ui::GridColumn> TVentanaDocumento::columnasValoradas()
{
    return {{.fieldName = "CODIGO_ARTICULO", .title = "CODIGO", .width = 70},
            {.fieldName = "DESCRIPCION", .title = "DESCRIPCION", .width = 230},
            {.fieldName = "CANTIDAD", .title = "CANTIDAD", .width = 70},
            {.fieldName = "PRECIO", .title = "PRECIO", .width = 80},
            {.fieldName = "DESCUENTO", .title = "DTO", .width = 40},
            {.fieldName = "IVA", .title = "IVA", .width = 40},
            {.fieldName = "IMPORTE", .title = "IMPORTE", .width = 90}};
}

// Only the kind is stored here, by reference, so the TipoDocumento must outlive the window.
// Building waits for construirDocumento, called from the derived constructor: virtual calls made
// from this constructor would not reach the kind's overrides.
TVentanaDocumento::TVentanaDocumento(const almacen::TipoDocumento& tipo, QWidget* parent)
    : TVentanaFicha(tipo.formulario, tipo.cabecera, parent), m_tipo(tipo)
{
}

TVentanaDocumento::~TVentanaDocumento() = default;

db::Table& TVentanaDocumento::cabecera() const
{
    return almacen::cabecera(*Datos, m_tipo);
}

db::Table& TVentanaDocumento::lineas() const
{
    return almacen::lineas(*Datos, m_tipo);
}

// Runs once, from the kind's constructor body. Its last step calls the virtual documentoMostrado,
// so whatever the kind's override uses must be ready before this call.
void TVentanaDocumento::construirDocumento(DescripcionDocumento descripcion)
{
    // The parameter is moved from here, so everything below reads m_descripcion. The builders and
    // the later clicks depend on it too, which is why it is stored first.
    m_descripcion = std::move(descripcion);
    setObjectName(m_descripcion.clase);
    setWindowTitle(m_descripcion.titulo);

    // The tables are claimed before the controls are built, because the builders bind those
    // controls to the tables' data sources.
    claimTable(*Datos->Materiales);
    claimTable(cabecera());
    claimTable(lineas());
    claimTable(*Datos->Proveedores);
    claimTable(*Datos->Busquedas);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);
    construirCabecera();
    raiz->addWidget(GrupoCabecera);
    construirLineas();
    raiz->addWidget(GrupoLineas, 1);
    construirOrdenes(raiz);

    // The window opens on the last document by number.
    db::Table& documentos = cabecera();
    if (!documentos.IndexName().isEmpty())
        documentos.setIndexName(QString());
    if (!documentos.IsEmpty())
        documentos.Last();
    // Comes after the move to the last document, since the lines' limit follows the document the
    // header stands on.
    almacen::ponerCondiciones(*Datos, m_tipo);
    // An empty header table disables the commands that need a document. Modificar and Eliminar
    // start disabled and are settled by the forced seguirDocumento at the end. The signals are
    // connected only after the initial positioning, so that move does not run the document-change
    // handling on a half-prepared window.
    ActivarBotones(!documentos.IsEmpty());
    activarLineas(false);
    connect(datosFuente(), &db::DataSource::recordChanged, this, ui::guarded([this] { seguirDocumento(); }));
    connect(datosFuente(), &db::DataSource::stateChanged, this, ui::guarded([this] { seguirDocumento(); }));
    // Forced because m_numeroMostrado starts null: with an empty table the number is null as well,
    // the two would count as equal and DocumentoMostrado would not run.
    seguirDocumento(true);
}

// The kind holds a pointer to a member of TDatos, so the same code reaches the header source of
// whichever kind this window shows.
db::DataSource* TVentanaDocumento::datosFuente() const
{
    return Datos->*m_tipo.fuenteCabecera;
}

void TVentanaDocumento::construirCabecera()
{
    const TextosDocumento& t = m_descripcion.textos;
    GrupoCabecera = new QGroupBox(m_descripcion.grupo, this);
    GrupoCabecera->setObjectName(QStringLiteral("GrupoCabecera"));
    std::vector<Campo> campos;
    campos.push_back({.control = &CampoNumero,
                      .nombre = "CampoNumero",
                      .rotulo = {m_descripcion.rotuloNumero},
                      .dato = m_tipo.numero,
                      .celda = {0, 0},
                      .descripcion = t.numero});
    campos.push_back(
        {.control = &CampoFecha,
         .nombre = "CampoFecha",
         .rotulo = {QStringLiteral("Fecha")},
         .dato = m_tipo.fecha,
         .celda = {0, 2},
         .descripcion = t.fecha,
         .vecinos = {.abajo = m_tipo.proveedor ? QStringLiteral("CampoCodigoProveedor") : QString()}});
    // Both combos edit the same header field, CODIGO_PROVEEDOR, from the same supplier list; one
    // displays the code and the other the description. A kind without suppliers builds neither,
    // and both pointers stay null for the rest of the window's life.
    if (m_tipo.proveedor) {
        campos.push_back({.control = &CampoCodigoProveedor,
                          .nombre = "CampoCodigoProveedor",
                          .rotulo = {m_descripcion.rotuloProveedor, "EtiquetaProveedor", &EtiquetaProveedor},
                          .dato = kCodigoProveedor,
                          .celda = {1, 0},
                          .descripcion = t.codigoProveedor,
                          .vecinos = {.derecha = "CampoProveedor", .arriba = "CampoFecha"},
                          .lista = {Datos->ProveedoresSource, "CODIGO_PROVEEDORES", "CODIGO_PROVEEDORES"}});
        campos.push_back({.control = &CampoProveedor,
                          .nombre = "CampoProveedor",
                          .dato = kCodigoProveedor,
                          .celda = {1, 2, 4},
                          .descripcion = t.nombreProveedor,
                          .vecinos = {.izquierda = "CampoCodigoProveedor", .arriba = "CampoFecha"},
                          .lista = {Datos->ProveedoresSource, "CODIGO_PROVEEDORES", "DESCRIPCION"}});
    }
    for (const Campo& campo : m_descripcion.camposCabecera)
        campos.push_back(campo);
    // The kind's extra fields are already in the vector, so they are created and bound to the
    // header source in the same way as the fixed ones.
    QGridLayout* rejilla = crearCampos(GrupoCabecera, datosFuente(), Disposicion::RotuloDelante, campos);
    rejilla->setColumnStretch(1, 1);
    rejilla->setColumnStretch(3, 1);
    rejilla->setColumnStretch(5, 2);
    CampoNumero->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CampoNumero->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 8);
    // Null entries are kinds without suppliers. The signal used is activated, which Qt emits for a
    // person's choice and not for a change made by code, so moving to another document stores
    // nothing.
    for (ui::DBLookupComboBox* lista : {CampoCodigoProveedor, CampoProveedor}) {
        if (!lista)
            continue;
        lista->setMaxVisibleItems(8);
        // A pick (mouse or keys) has written the code into the header: it is stored with its name
        // at once, whatever the person does next.
        connect(lista, &QComboBox::activated, this, ui::guarded([this] { proveedorElegido(); }));
    }
}

void TVentanaDocumento::construirLineas()
{
    const TextosDocumento& t = m_descripcion.textos;
    GrupoLineas = new QGroupBox(QStringLiteral(" Líneas "), this);
    GrupoLineas->setObjectName(QStringLiteral("GrupoLineas"));
    std::vector<Campo> campos;
    if (m_descripcion.total)
        campos.push_back({.control = &CampoTotal,
                          .nombre = "CampoTotal",
                          .rotulo = {QStringLiteral("TOTAL")},
                          .dato = QStringLiteral("TOTAL"),
                          .celda = {0, 1},
                          .descripcion = t.total});
    campos.push_back({.control = {&Rejilla, [](QWidget* padre) { return new ui::DBGrid(padre); }},
                      .nombre = "Rejilla",
                      .celda = {1, 0, 3},
                      .descripcion = t.rejilla});
    // The box is bound to the header source because TOTAL is a header field; the grid gets the
    // lines' source of its own further down. Row 0 holds the total, row 1 the grid, which takes
    // the spare height, and row 2 the line buttons.
    QGridLayout* rejilla = crearCampos(GrupoLineas, datosFuente(), Disposicion::RotuloDelante, campos);
    rejilla->setColumnStretch(0, 1);
    rejilla->setRowStretch(1, 1);
    // Null when the description says the kind has no total.
    if (CampoTotal) {
        CampoTotal->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        CampoTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        CampoTotal->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("999,999,999.000")) + 12);
    }

    // The grid only displays: editing is off and whole rows are selected, so lines change through
    // the dialogs and the deletion, which act on the current row.
    Rejilla->setDataSource(Datos->*m_tipo.fuenteLineas);
    Rejilla->setColumns(m_descripcion.columnas);
    Rejilla->setEditing(false);
    Rejilla->setRowSelect(true);
    Rejilla->setColumnsFitWidth(true);

    QGridLayout* botones = crearOrdenes(
        {{&BotonIntroducir,
          "BotonIntroducir",
          "&Introducir",
          {},
          t.introducir,
          [this] { BotonIntroducirClick(); }},
         {&BotonModificar,
          "BotonModificar",
          "&Modificar",
          {},
          t.modificar,
          [this] { BotonModificarClick(); }},
         {&BotonEliminar, "BotonEliminar", "&Eliminar", {}, t.eliminar, [this] { BotonEliminarClick(); }}},
        false);
    for (QPushButton* boton : {BotonIntroducir, BotonModificar, BotonEliminar})
        boton->setAutoDefault(false);
    rejilla->addLayout(botones, 2, 0, 1, 3);
}

// Assembles the command row in display order and then wraps each action. F10 is added only when
// the description gives it a caption; otherwise BotonF10 stays null, and ActivarBotones allows for
// that.
void TVentanaDocumento::construirOrdenes(QVBoxLayout* raiz)
{
    const TextosDocumento& t = m_descripcion.textos;
    std::vector<Orden> ordenes{
        {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2, t.buscar, [this] { BotonBuscarClick(); }},
        {&BotonNuevo, "BotonNuevo", m_descripcion.nuevo, Qt::Key_F4, t.nuevo, [this] { BotonNuevoClick(); }},
        navegacion(Paso::Inicio, t.inicio),
        navegacion(Paso::Anterior, t.anterior),
        navegacion(Paso::Siguiente, t.siguiente),
        navegacion(Paso::Final, t.final),
        {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9, t.borrar, [this] { BotonBorrarClick(); }}};
    if (!m_descripcion.f10.isEmpty())
        ordenes.push_back({&BotonF10, m_descripcion.nombreF10, m_descripcion.f10, Qt::Key_F10, t.f10,
                           [this] { BotonF10Click(); }});
    // With several choices the button drops down their menu, in the information mode too.
    const bool menu = m_descripcion.impresiones.size() > 1;
    // The last value is false when there is a menu; in that case BotonImprimirClick calls the
    // information mode's intercept itself before opening the menu.
    ordenes.push_back({&BotonImprimir,
                       "BotonImprimir",
                       "Imprimir",
                       Qt::Key_F12,
                       t.imprimir,
                       [this] { BotonImprimirClick(); },
                       {},
                       !menu});
    ordenes.push_back(navegacion(Paso::Salir, t.salir));
    // Replaces the action of the entry just added, so it must directly follow that push_back.
    // alSalir runs before the close, while the window and its document are still there.
    ordenes.back().accion = [this] {
        alSalir();
        BotonSalirClick();
    };
    // Every command first puts back what other windows may have changed and stores pending typing.
    for (Orden& orden : ordenes)
        orden.accion = [this, accion = std::move(orden.accion)] {
            // The capture takes the old action out before the new one is assigned to the same
            // entry. As the exit action was replaced earlier, leaving runs prepararOrden, then
            // alSalir, then BotonSalirClick.
            prepararOrden();
            accion();
        };
    raiz->addLayout(crearOrdenes(ordenes));

    if (menu) {
        MenuImprimir = new QMenu(this);
        MenuImprimir->setObjectName(QStringLiteral("MenuImprimir"));
        for (const EleccionImpresion& eleccion : m_descripcion.impresiones) {
            QAction* accion = MenuImprimir->addAction(eleccion.titulo);
            // Prepares again although the button already did: the menu opens without blocking, and
            // the choice arrives later as a separate event. The choice is captured by value, so
            // the handler has its own copy.
            connect(accion, &QAction::triggered, this, ui::guarded([this, eleccion] {
                        prepararOrden();
                        imprimir(eleccion);
                    }));
        }
    }
}

// BotonNuevo and the exit button are left out on purpose of the list: with no documents at all,
// creating one and leaving must still work. Null entries are controls this kind does not have.
void TVentanaDocumento::ActivarBotones(bool activar)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{BotonBorrar, BotonBuscar, BotonInicio, BotonAnterior, BotonSiguiente,
                                         BotonFinal, BotonImprimir, BotonF10, BotonIntroducir})
        if (control)
            control->setEnabled(activar);
    // Without a document there is nothing to type into.
    for (QWidget* control : std::initializer_list<QWidget*>{CampoFecha, CampoCodigoProveedor, CampoProveedor})
        if (control)
            control->setEnabled(activar);
}

// Kept apart from ActivarBotones because these two need a line, not just a document: a new
// document can have Introducir enabled and both of these disabled.
void TVentanaDocumento::activarLineas(bool activar)
{
    BotonModificar->setEnabled(activar);
    BotonEliminar->setEnabled(activar);
}

// The order matters. Pending typing is stored first, since seguirDocumento does nothing while the
// header is being edited; the conditions come next, so that the check for lines works on the
// limited table.
void TVentanaDocumento::prepararOrden()
{
    guardarPendiente();
    almacen::ponerCondiciones(*Datos, m_tipo);
    seguirDocumento();
}

// The signals arrive for many reasons, and most need no work. With 15 shown, a move to 16 stores
// 16 and refreshes; a second signal on 16 returns early. `siempre` skips only that comparison, not
// the checks on the table's state.
void TVentanaDocumento::seguirDocumento(bool siempre)
{
    db::Table& documentos = cabecera();
    // While a record is being inserted or edited nothing is followed and m_numeroMostrado keeps
    // its value. The stateChanged connection calls again on the return to Browse, and the change
    // is noticed then.
    if (!documentos.Active() || documentos.State() != db::DataSetState::Browse)
        return;
    const QVariant numero = valorMostrado(documentos, m_tipo.numero);
    if (!siempre && mismoValor(numero, m_numeroMostrado))
        return;
    // Stored before the notification, so a signal raised by the kind's own override finds the
    // number already up to date and does not start the refresh again.
    m_numeroMostrado = numero;
    DocumentoMostrado();
}

// Differs only in its capital from documentoMostrado, the virtual hook it calls. The line commands
// are set first, so the kind's override can still change them.
void TVentanaDocumento::DocumentoMostrado()
{
    activarLineas(almacen::tieneLineas(*Datos, m_tipo));
    documentoMostrado();
}

void TVentanaDocumento::BotonNuevoClick()
{
    // Read before the creation, because afterwards the table is no longer empty. Only the first
    // document has to enable the commands, and it must do so before the focus moves: a disabled
    // date field would not take it.
    const bool vacia = cabecera().IsEmpty();
    almacen::nuevoDocumento(*Datos, m_tipo);
    if (vacia)
        ActivarBotones(true);
    seguirDocumento();
    CampoFecha->setFocus();
}

void TVentanaDocumento::BotonBorrarClick()
{
    // puedeBorrar is asked only when there is a document, so overrides can count on a current
    // record.
    if (cabecera().IsEmpty() || !puedeBorrar())
        return;
    // Called without a check, and calling an empty std::function throws, so every description has
    // to set it. It fills in the question that the shared message window shows next.
    m_descripcion.ponerPreguntaBorrar();
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    // False means the document was accepted in the meantime and nothing was deleted, so the
    // commands and the shown number stay as they are.
    if (!borrarMostrado()) {
        documentoAceptado();
        return;
    }
    // Deleting the last remaining document leaves the table empty, and the commands that need one
    // are switched off.
    ActivarBotones(!cabecera().IsEmpty());
    seguirDocumento();
}

void TVentanaDocumento::BotonBuscarClick()
{
    db::Table& documentos = cabecera();
    db::Field& elegido = *(Datos->*m_descripcion.campoBusqueda);
    const QVariant mostrado = valorMostrado(documentos, m_tipo.numero);
    // The search starts from the document shown: closing it without a choice stays on it.
    ponerBusqueda(elegido, mostrado);
    ejecutarVentana(m_descripcion.busqueda, this, QStringLiteral("Buscar"));
    // The answer comes back in the same Busquedas field that carried the starting number. With 120
    // shown, choosing 87 moves the header to 87; closing without a choice leaves 120, which equals
    // `mostrado`, and the header does not move.
    const QVariant numero = Datos->Busquedas->IsEmpty() ? QVariant() : elegido.Value();
    if (!numero.isNull() && !mismoValor(numero, mostrado)) {
        // FindKey looks the value up in the active index, so a named index is dropped first;
        // otherwise the number would be compared with another field.
        if (!documentos.IndexName().isEmpty())
            documentos.setIndexName(QString());
        documentos.FindKey({numero});
    }
    seguirDocumento();
}

void TVentanaDocumento::BotonImprimirClick()
{
    if (MenuImprimir) {
        ui::InformationMode::intercept(BotonImprimir);
        // Opens at the button's lower left corner. popup returns at once, and printing starts from
        // the chosen action's handler.
        MenuImprimir->popup(BotonImprimir->mapToGlobal(QPoint(0, BotonImprimir->height())));
        return;
    }
    if (!m_descripcion.impresiones.empty())
        imprimir(m_descripcion.impresiones.front());
}

void TVentanaDocumento::BotonIntroducirClick()
{
    if (m_descripcion.dialogoIntroducir.isEmpty()) {
        avisoNoDisponible(BotonIntroducir->text());
        return;
    }
    // The dialog may have added the first line, so the line commands are settled again when it
    // closes.
    ejecutarVentana(m_descripcion.dialogoIntroducir, this);
    lineasTrasCambio();
}

void TVentanaDocumento::BotonModificarClick()
{
    if (m_descripcion.dialogoModificar.isEmpty()) {
        avisoNoDisponible(BotonModificar->text());
        return;
    }
    // Checked at the click because the lines can have changed since the button was enabled.
    if (!almacen::tieneLineas(*Datos, m_tipo))
        return;
    ejecutarVentana(m_descripcion.dialogoModificar, this);
    // The line may have gone meanwhile.
    lineasTrasCambio();
}

void TVentanaDocumento::BotonEliminarClick()
{
    if (!m_descripcion.borrarLinea) {
        avisoNoDisponible(BotonEliminar->text());
        return;
    }
    if (!almacen::tieneLineas(*Datos, m_tipo))
        return;
    // Like the whole delete's question, this must be set whenever borrarLinea is, since it is
    // called without a check.
    m_descripcion.ponerPreguntaEliminar();
    borrarLineaMostrada(m_descripcion.borrarLinea);
}

almacen::Efecto TVentanaDocumento::borrarLineaMostrada(
    const std::function<almacen::Efecto(const almacen::ClaveLinea&)>& borrar)
{
    // The line the question names is the one deleted, whatever the lines show once it is answered.
    const almacen::ClaveLinea linea = almacen::lineaActual(*Datos, m_tipo);
    // SinDocumento covers both a missing line and a No. In either case nothing was touched, so no
    // notice is given and the buttons are not recalculated.
    if (linea.isEmpty() || !preguntar())
        return almacen::Efecto::SinDocumento;
    const almacen::Efecto efecto = borrar(linea);
    // The notice comes first and the buttons afterwards, whatever the result: a line that was
    // already gone also changes whether the document has any left.
    avisarLineaBorrada(efecto, m_tipo);
    lineasTrasCambio();
    return efecto;
}

void TVentanaDocumento::BotonF10Click()
{
    if (m_descripcion.dialogoF10.isEmpty()) {
        avisoNoDisponible(BotonF10->text());
        return;
    }
    ejecutarVentana(m_descripcion.dialogoF10, this);
    lineasTrasCambio();
}

void TVentanaDocumento::alSalir() {}

bool TVentanaDocumento::borrarMostrado()
{
    return almacen::borrarDocumento(*Datos, m_tipo);
}

void TVentanaDocumento::imprimir(const EleccionImpresion& eleccion)
{
    // Both claims last until the function returns. Locals are destroyed in reverse order, so the
    // report goes first, then the saved line position, and the claims last.
    ReclamoTabla empresas(*Datos->Empresas, m_tipo.formulario);
    ReclamoTabla provincias(*Datos->Provincias, m_tipo.formulario);
    // The report walks the lines; the grid stays on the line it showed.
    db::CursorState lineaMostrada(lineas(), db::CursorState::KeepRow);
    report::Report impreso;
    const almacen::DatosImpreso leidos =
        almacen::prepararImpreso(impreso, *Datos, m_tipo, eleccion.plantilla);
    impreso.setDeviceType(QStringLiteral("Screen"));
    impreso.print(this);
}

bool TVentanaDocumento::lineasTrasCambio()
{
    const bool hay = almacen::tieneLineas(*Datos, m_tipo);
    activarLineas(hay);
    return hay;
}

bool TVentanaDocumento::preguntar()
{
    MensajePregunta->ShowModal();
    return RespuestaMensaje == 1;
}

void TVentanaDocumento::avisoNoDisponible(const QString& entrada)
{
    ui::DialogRunner::message(QMessageBox::Information, this, QApplication::applicationDisplayName(),
                              textoNoDisponible(entrada));
}

// The combo is not needed: both show the same header code, so clearing either one means clearing
// the document's supplier. False is the refusal for an accepted order.
void TVentanaDocumento::LimpiarCampo(ui::DBLookupComboBox*)
{
    if (!almacen::quitarProveedor(*Datos, m_tipo))
        documentoAceptado();
}

void TVentanaDocumento::proveedorElegido()
{
    if (!almacen::elegirProveedor(*Datos, m_tipo))
        documentoAceptado();
}

void TVentanaDocumento::documentoAceptado() {}

// The base class closes first. Tables that are closed or in the middle of an edit are then left
// alone, and the limit on the lines is cancelled only if one is in force.
void TVentanaDocumento::FormClose()
{
    TVentanaFicha::FormClose();
    // The filters and the limit go with the window: a table another window still holds is left
    // without them, and that window puts its own back.
    for (db::Table* tabla : {Datos->Proveedores, Datos->Materiales}) {
        if (tabla->Active() && !editando(*tabla) && tabla->Filtered()) {
            tabla->setFiltered(false);
            tabla->setFilter(QString());
        }
    }
    db::Table& filas = lineas();
    if (filas.Active() && !editando(filas) && filas.rangeActive())
        filas.CancelRange();
}

// The conditions are put back only while the data module exists and the window is not closing, so
// a late activation does not restore what FormClose removes. The event goes on to the base class
// in every case.
bool TVentanaDocumento::event(QEvent* event)
{
    // Back in front, alone or as a child of the main window: its own conditions on the shared
    // tables again.
    m_activacion.onActivated(*this, *event, [this] {
        if (Datos && !isClosing())
            ui::guard([this] {
                almacen::ponerCondiciones(*Datos, m_tipo);
                seguirDocumento();
            });
    });
    return TVentanaFicha::event(event);
}

bool TVentanaDocumento::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the grid checks the lines again, so Modificar and Eliminar match what is stored
    // even if the shown document has not changed. The event is only observed and still reaches the
    // base class.
    if (watched == Rejilla && event->type() == QEvent::FocusIn)
        ui::guard([this] { activarLineas(almacen::tieneLineas(*Datos, m_tipo)); });
    return TVentanaFicha::eventFilter(watched, event);
}

} // namespace velmora
