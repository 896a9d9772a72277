/*
 * Runs the budget window: a header with its lines, the commands on both and the free-of-charge
 * menu of the grid. A derived window hands construir a description with its texts, extra fields,
 * commands and dialogs, and the controls are built from it. The header and line cursors are shared
 * with other budget windows, so m_numeroMostrado remembers which budget this one shows.
 * prepararOrden brings the cursors back to it before a command acts, and seguirPresupuesto adapts
 * the lines and buttons when the budget changes. Changes to an accepted budget are refused, once
 * before asking and again when the operation reports failure.
 */
#include "billing/VentanaPresupuesto.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/TDrawDBGrid.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <tuple>

#include <utility>

namespace velmora {

namespace {

const QString kNumero = QStringLiteral("NUMERO_PRESUPUESTO");

// Looked up at each call instead of kept in a constant, because Datos is a global pointer that can
// be null at times, as the test in alActivarse shows.
db::Table& cabecera()
{
    return *Datos->PresupuestosCabecera;
}

// A closed or empty table gives a null value, which the callers read as "no budget shown".
QVariant valorMostrado(db::Table& tabla, const QString& campo)
{
    if (!tabla.Active() || tabla.IsEmpty())
        return {};
    return tabla.FieldByName(campo)->Value();
}

// Two nulls are the same (still no budget), while a null against a number is a change, so going
// from an empty table to a first budget is noticed, and the reverse too.
bool mismoValor(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

// `registro` goes through UTF-8 because it can carry accents ("último registro"); the key names
// are plain ASCII.
QString movimiento(const char* registro, const char* tecla)
{
    return QStringLiteral("Botón que sitúa la base de datos de presupuestos en el %1. La tecla de función "
                          "asignada es %2")
        .arg(QString::fromUtf8(registro), QString::fromLatin1(tecla));
}

// The light red of the "DOCTOR" cell of a line that has become a work.
const QColor kRealizado(255, 172, 172);

} // namespace

// The menu belongs to `ventana`, and the action to the menu, so the caller must not delete what it
// gets back. `alAbrir` runs just before the menu appears, in time to set the text and state of the
// action; `alElegir` runs on a click or on the shortcut.
std::pair<QMenu*, QAction*> crearMenuCargo(QWidget* ventana, QAbstractItemView* rejilla,
                                           std::function<void()> alAbrir, std::function<void()> alElegir)
{
    auto* menu = new QMenu(ventana);
    menu->setObjectName(QStringLiteral("MenuRejilla"));
    QAction* cargo = menu->addAction(QStringLiteral("Sin Cargo"));
    cargo->setObjectName(QStringLiteral("Cargo1"));
    cargo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    cargo->setShortcutContext(Qt::WidgetShortcut);
    // With the widget context, the shortcut works only while the grid has the focus, and only
    // because the action is added to it. Ctrl+C in a text field keeps its usual meaning.
    rejilla->addAction(cargo);
    QObject::connect(cargo, &QAction::triggered, ventana, ui::guarded(std::move(alElegir)));
    QObject::connect(menu, &QMenu::aboutToShow, ventana, ui::guarded(std::move(alAbrir)));
    rejilla->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt gives the position relative to the viewport; mapping it from the
    // grid itself would shift the menu by the header and frame.
    QObject::connect(
        rejilla, &QWidget::customContextMenuRequested, ventana,
        [menu, rejilla](const QPoint& donde) { menu->popup(rejilla->viewport()->mapToGlobal(donde)); });
    return {menu, cargo};
}

// Creates no controls: they stay unset until construir is called with the description.
TVentanaPresupuesto::TVentanaPresupuesto(const QString& formulario, QWidget* parent)
    : TVentanaFicha(formulario, &TDatos::PresupuestosCabecera, parent)
{
}

TVentanaPresupuesto::~TVentanaPresupuesto() = default;

// The order matters: the description is stored first since the builders read it, the controls
// exist before their state is set, and the cursor is placed before the signals are connected, so
// these first moves do not come back through seguirPresupuesto.
void TVentanaPresupuesto::construir(DescripcionPresupuesto descripcion)
{
    m_descripcion = std::move(descripcion);
    setObjectName(m_descripcion.objeto);
    for (db::Table* tabla :
         {Datos->Busquedas, Datos->Pruebas, Datos->PresupuestosCabecera, Datos->Presupuestos})
        claimTable(*tabla);
    // Other budget windows may be open: each shows its own budget and line.
    keepOwnView(*Datos->PresupuestosCabecera);
    keepOwnView(*Datos->Presupuestos);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);
    construirCabecera();
    raiz->addWidget(GrupoCabecera);
    construirLineas();
    raiz->addWidget(GrupoLineas, 1);
    construirOrdenes(raiz);

    db::Table& cab = cabecera();
    if (!cab.IndexName().isEmpty())
        cab.setIndexName(QString());
    filtrarCabeceras();
    if (!cab.IsEmpty())
        cab.First();
    ActivarBotones(!cab.IsEmpty());
    connect(Datos->PresupuestosCabeceraSource, &db::DataSource::recordChanged, this,
            ui::guarded([this] { seguirPresupuesto(); }));
    // State changes are followed as well because seguirPresupuesto ignores a cursor that is not
    // browsing: a budget reached during an insert is picked up once the record is posted or
    // cancelled.
    connect(Datos->PresupuestosCabeceraSource, &db::DataSource::stateChanged, this,
            ui::guarded([this] { seguirPresupuesto(); }));
    // Forced, because with no budgets the number is null, the same as the initial
    // m_numeroMostrado; an ordinary call would return early and leave the lines unlimited and
    // their buttons enabled.
    seguirPresupuesto(true);
}

void TVentanaPresupuesto::construirCabecera()
{
    GrupoCabecera = new QGroupBox(this);
    GrupoCabecera->setObjectName(QStringLiteral("GrupoCabecera"));
    std::vector<Campo> campos;
    campos.push_back({.control = &CampoPedido,
                      .nombre = "CampoPedido",
                      .rotulo = {QStringLiteral("Número")},
                      .dato = kNumero,
                      .celda = {0, 0},
                      .descripcion = "Campo que indica el nº del presupuesto. NO es modificable"});
    // The two dates name each other as neighbours by object name, so renaming one means changing
    // the `vecinos` of the other.
    campos.push_back({.control = &CampoFecha,
                      .nombre = "CampoFecha",
                      .rotulo = {QStringLiteral("Fecha Presupuesto")},
                      .dato = "FECHA_PRESUPUESTO",
                      .celda = {0, 2},
                      .descripcion = "Fecha del Presupuesto del Paciente.",
                      .vecinos = {.derecha = "CampoFecha2"}});
    campos.push_back({.control = &CampoFecha2,
                      .nombre = "CampoFecha2",
                      .rotulo = {QStringLiteral("Fecha Validez")},
                      .dato = "FECHA_VALIDEZ",
                      .celda = {0, 4},
                      .descripcion =
                          "Fecha de validez del Presupuesto, por defecto el presupuesto tiene una validez de "
                          "90 días. La fecha de validez es modificable.",
                      .vecinos = {.izquierda = "CampoFecha"}});
    // The window's own fields share this grid, where row 0 is already taken up to column 5 by
    // three labels and their boxes.
    for (const Campo& campo : m_descripcion.camposCabecera)
        campos.push_back(campo);
    // crearCampos creates the controls and fills the member pointers given in `campos`;
    // CampoPedido cannot be used before this call.
    QGridLayout* rejilla =
        crearCampos(GrupoCabecera, Datos->PresupuestosCabeceraSource, Disposicion::RotuloDelante, campos);
    rejilla->setColumnStretch(5, 1);
    CampoPedido->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CampoPedido->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 8);
}

// From top to bottom the group holds the grid in row 0, the line buttons in row 1 and the accepted
// mark and total in row 2.
void TVentanaPresupuesto::construirLineas()
{
    GrupoLineas = new QGroupBox(QStringLiteral(" Líneas "), this);
    GrupoLineas->setObjectName(QStringLiteral("GrupoLineas"));
    std::vector<Campo> campos{
        {.control = {&Rejilla, [](QWidget* padre) { return new ui::TDrawDBGrid(padre); }},
         .nombre = "Rejilla",
         .celda = {0, 0, 4},
         .descripcion =
             "Rejilla que visualiza los campos de las líneas del presupuesto. Para borrar una línea haga "
             "click en el botón eliminar. Para indicar si la línea del presupuesto lleva cargo o no, haga "
             "click con el botón derecho del ratón."},
        {.control = &CampoAceptado,
         .nombre = "CampoAceptado",
         .rotulo = {QStringLiteral("Aceptado")},
         .dato = "ACEPTADO",
         .celda = {2, 0},
         .descripcion = m_descripcion.textoAceptado},
        {.control = &CampoTotal,
         .nombre = "CampoTotal",
         .rotulo = {QStringLiteral("TOTAL")},
         .dato = "TOTAL",
         .celda = {2, 2},
         .descripcion = "Campo que indica el total del presupuesto."}};
    // The accepted mark and the total are header fields, hence the header's source here. The grid
    // has no `dato` and is bound to the lines' source further down.
    QGridLayout* rejilla =
        crearCampos(GrupoLineas, Datos->PresupuestosCabeceraSource, Disposicion::RotuloDelante, campos);
    rejilla->setRowStretch(0, 1);
    rejilla->setColumnStretch(1, 1);
    for (ui::DBText* dato : {CampoAceptado, CampoTotal})
        dato->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CampoTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for nine integer digits with separators and three decimals, plus 12 pixels for
    // the frame.
    CampoTotal->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("999,999,999.000")) + 12);

    QList<ui::GridColumn> columnas{{.fieldName = "USUARIO", .title = "DOCTOR", .width = 100},
                                   {.fieldName = "NOMBRE_PRUEBA", .title = "DESCRIPCION", .width = 250},
                                   {.fieldName = "CANTIDAD", .title = "CANT.", .width = 50},
                                   {.fieldName = "PRECIO", .title = "PRECIO", .width = 80},
                                   {.fieldName = "DESCUENTO", .title = "DTO", .width = 40},
                                   {.fieldName = "TOTAL", .title = "TOTAL", .width = 90}};
    columnas << m_descripcion.columnasExtra;
    Rejilla->setDataSource(Datos->PresupuestosSource);
    Rejilla->setColumns(columnas);
    Rejilla->setEditing(false);
    Rejilla->setRowSelect(true);
    Rejilla->setColumnsFitWidth(true);
    // Runs for each cell drawn. REALIZADO is read from the table, not from `campo`, so it tells
    // about the right line only while the table stands on the row being drawn. Only the USUARIO
    // cell turns red; the others, and a cell without a field, are set to white. The trim lets a
    // padded "SI " count as "SI".
    Rejilla->OnDrawFieldCellEvent = [](ui::TDrawDBGrid*, db::Field* campo, QColor& color, ui::CellFont&) {
        const bool realizado = campo && campo->FieldName() == QLatin1String("USUARIO") &&
                               Datos->PresupuestosREALIZADO->AsString().trimmed() == QLatin1String("SI");
        color = realizado ? kRealizado : QColor(Qt::white);
    };

    std::tie(MenuRejilla, Cargo1) = crearMenuCargo(
        this, Rejilla, [this] { MenuRejillaPopup(); }, [this] { Cargo1Click(); });

    // These three buttons do not pass through the wrapper in construirOrdenes, so each action
    // calls prepararOrden itself. A button added here has to do the same, or it could act on the
    // budget of another window.
    QGridLayout* botones = crearOrdenes(
        {{&BotonIntroducir,
          "BotonIntroducir",
          "&Introducir",
          {},
          m_descripcion.textoIntroducir,
          [this] {
              prepararOrden();
              BotonIntroducirClick();
          }},
         {&BotonModificar,
          "BotonModificar",
          "&Modificar",
          {},
          m_descripcion.textoModificar,
          [this] {
              prepararOrden();
              BotonModificarClick();
          }},
         {&BotonEliminar,
          "BotonEliminar",
          "&Eliminar",
          {},
          "Botón que borra la línea del presupuesto seleccionada. Antes de anularla pide confirmación.",
          [this] {
              prepararOrden();
              BotonEliminarClick();
          }}},
        false);
    // In a dialog, Enter typed in a field would otherwise press an automatic default button, and
    // one of these deletes.
    for (QPushButton* boton : {BotonIntroducir, BotonModificar, BotonEliminar})
        boton->setAutoDefault(false);
    rejilla->addLayout(botones, 1, 0, 1, 4);
}

// The commands are gathered in one list before any button is created, because the position decides
// the order on screen and the wrapper has to reach them all, the derived window's `ordenesPrevias`
// included.
void TVentanaPresupuesto::construirOrdenes(QVBoxLayout* raiz)
{
    std::vector<Orden> ordenes = m_descripcion.ordenesPrevias;
    std::vector<Orden> propias{
        {&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
         "Botón para realizar un nuevo presupuesto. La tecla de función asignada es F4",
         [this] { BotonNuevoClick(); }},
        navegacion(Paso::Inicio, movimiento("primer registro", "F5")),
        navegacion(Paso::Anterior, movimiento("anterior registro", "F6")),
        navegacion(Paso::Siguiente, movimiento("siguiente registro", "F7")),
        navegacion(Paso::Final, movimiento("último registro", "F8")),
        {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
         "Botón que borra el Presupuesto COMPLETO. Antes de anularlo pide confirmación. La tecla de función "
         "asignada "
         "es F9",
         [this] { BotonBorrarClick(); }},
        {&BotonAceptar, "BotonAceptar", "Aceptar", Qt::Key_F10, m_descripcion.textoAceptar,
         [this] { BotonAceptarClick(); }},
        {&BotonImprimir, "BotonImprimir", "Imprimir", Qt::Key_F12,
         "Botón que imprime el presupuesto activo en pantalla. La tecla de función asignada es F12",
         [this] { BotonImprimirClick(); }},
        navegacion(Paso::Salir,
                   "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")};
    // Kept apart because its place depends on its key. `propias` ends with Imprimir and Salir, so
    // inserting at end() - 2 puts the notes between Aceptar and Imprimir.
    const Orden observ{
        &BotonObserv, "BotonObserv", "Observ.", m_descripcion.teclaObserv, m_descripcion.textoObserv, [this] {
            BotonObservClick();
        }};
    // The notes come first where they take F2, after the budget commands where they take F3.
    if (m_descripcion.teclaObserv == QKeySequence(Qt::Key_F2))
        ordenes.insert(ordenes.begin(), observ);
    else
        propias.insert(propias.end() - 2, observ);
    ordenes.insert(ordenes.end(), propias.begin(), propias.end());
    // Every command first puts back what other windows may have changed and stores pending typing.
    for (Orden& orden : ordenes)
        orden.accion = [this, accion = std::move(orden.accion)] {
            // If storing the pending typing throws, the command itself does not run. The original
            // action was moved into the lambda; calling `orden.accion` here would call the wrapper
            // again.
            prepararOrden();
            accion();
        };
    raiz->addLayout(crearOrdenes(ordenes));
}

// Sets no filter: it switches off one left on the shared cursor and clears its text, and does
// nothing when none is active.
void TVentanaPresupuesto::filtrarCabeceras()
{
    db::Table& cab = cabecera();
    if (cab.Filtered()) {
        cab.setFiltered(false);
        cab.setFilter(QString());
    }
}

// BotonNuevo and the exit command are left out on purpose of this list, so an empty table still
// allows creating a budget or leaving. Modificar and Eliminar depend on the lines and belong to
// activarLineas. A control that was not created is skipped.
void TVentanaPresupuesto::ActivarBotones(bool activar)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             BotonBorrar, BotonObserv, BotonInicio, BotonAnterior, BotonSiguiente, BotonFinal, BotonImprimir,
             BotonAceptar, BotonIntroducir, CampoFecha, CampoFecha2})
        if (control)
            control->setEnabled(activar);
}

void TVentanaPresupuesto::activarLineas()
{
    const bool hay = presupuestos::tieneLineas(*Datos);
    BotonModificar->setEnabled(hay);
    BotonEliminar->setEnabled(hay);
}

// Makes the shared cursors this window's again, and must run before anything reads or changes the
// current budget. Pending typing is stored first, while the cursor is still on its record.
void TVentanaPresupuesto::prepararOrden()
{
    guardarPendiente();
    db::Table& cab = cabecera();
    // A header still being edited stays where it is: changing index, filter or record would
    // interfere with that edit.
    if (editando(cab))
        return;
    takeOwnView();
    if (!cab.IndexName().isEmpty())
        cab.setIndexName(QString());
    filtrarCabeceras();
    // Another budget window may have moved the shared cursor.
    if (!m_numeroMostrado.isNull() && !mismoValor(valorMostrado(cab, kNumero), m_numeroMostrado))
        cab.FindKey({m_numeroMostrado});
    // Repeated even when the number has not changed: another window may have limited the shared
    // lines to its own budget while the header stayed the same, and seguirPresupuesto would then
    // return without touching them.
    presupuestos::limitarLineas(*Datos);
    seguirPresupuesto();
}

// Compares the budget under the cursor with the one last shown and does its work only on a change,
// so the many signals of a single record cost little. `siempre` skips that comparison, but not the
// checks on the cursor.
void TVentanaPresupuesto::seguirPresupuesto(bool siempre)
{
    db::Table& cab = cabecera();
    // The cursor shows another budget window's budget until this one takes it back.
    if (!cab.Active() || cab.State() != db::DataSetState::Browse || !holdsOwnView(cab))
        return;
    const QVariant numero = valorMostrado(cab, kNumero);
    if (!siempre && mismoValor(numero, m_numeroMostrado))
        return;
    // Noted before the lines are limited, so a signal that leads back here meanwhile finds the
    // same number and stops.
    m_numeroMostrado = numero;
    presupuestos::limitarLineas(*Datos);
    activarLineas();
    // Comes last, when the lines and their buttons already match the new budget.
    presupuestoMostrado();
}

// Returns true when the budget is accepted, after telling the user, so callers leave at once. On
// false nothing has been shown. The message is 141 for a patient's budget and 156 for the other
// class.
bool TVentanaPresupuesto::rechazarAceptado()
{
    if (!presupuestos::aceptado(*Datos))
        return false;
    MensajeInformacion->PonerMensaje(m_descripcion.clase == presupuestos::Clase::Paciente ? 141 : 156);
    MensajeInformacion->ShowModal();
    return true;
}

void TVentanaPresupuesto::BotonNuevoClick()
{
    presupuestos::nuevoPresupuesto(*Datos, m_descripcion.clase, formName(), pacienteNuevo());
    // Needed when this is the first budget, since the controls were disabled for an empty table.
    // It must come before setFocus, because a disabled field cannot take the focus.
    ActivarBotones(true);
    seguirPresupuesto();
    CampoFecha->setFocus();
}

void TVentanaPresupuesto::BotonBorrarClick()
{
    if (cabecera().IsEmpty() || rechazarAceptado())
        return;
    MensajePregunta->PonerMensaje(37);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    // The budget may have been accepted on another workstation while the question was open. On
    // failure the accepted state is tested again, which shows the message if that was the reason.
    if (!presupuestos::borrarPresupuesto(*Datos))
        rechazarAceptado();
    ActivarBotones(!cabecera().IsEmpty());
    // Forced so that deleting the last budget also clears the lines and disables their buttons.
    seguirPresupuesto(true);
}

// Two questions are asked in turn and both need the answer 1. RespuestaMensaje is shared by the
// message windows, so it is read right after each one, before the next overwrites it.
void TVentanaPresupuesto::BotonAceptarClick()
{
    if (cabecera().IsEmpty() || rechazarAceptado())
        return;
    MensajePregunta2->PonerMensaje(4);
    MensajePregunta2->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    MensajePregunta2->PonerMensaje(3);
    MensajePregunta2->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    if (!presupuestos::aceptarPresupuesto(*Datos))
        rechazarAceptado();
}

void TVentanaPresupuesto::BotonObservClick()
{
    // The notes belong to a line: without one there is nothing to write them on.
    if (cabecera().IsEmpty() || !presupuestos::tieneLineas(*Datos))
        return;
    ejecutarVentana(QStringLiteral("TObservacionesPresupuestos"), this, BotonObserv->text());
}

void TVentanaPresupuesto::BotonImprimirClick()
{
    if (cabecera().IsEmpty())
        return;
    // Both claims last until the method returns. Being declared before `informe`, they are
    // released after the report is destroyed, so the report never outlives the tables it was
    // prepared with.
    ReclamoTabla empresas(*Datos->Empresas, formName());
    ReclamoTabla provincias(*Datos->Provincias, formName());
    report::Report informe;
    presupuestos::prepararImpreso(informe, *Datos, m_descripcion.clase, *empresas, activo(TresDecimales));
    informe.setDeviceType(QStringLiteral("Screen"));
    // The report walks the lines; the grid follows them only once, afterwards.
    db::Table& lineas = *Datos->Presupuestos;
    lineas.DisableControls();
    // The guard turns the controls on again even if printing throws; otherwise the grid would stay
    // frozen. The inner ui::guard keeps an error from leaving the guard's destructor, which would
    // end the program.
    const auto avisar = qScopeGuard([&] { ui::guard([&] { lineas.EnableControls(); }); });
    informe.print(this);
}

void TVentanaPresupuesto::BotonIntroducirClick()
{
    if (cabecera().IsEmpty() || rechazarAceptado())
        return;
    ejecutarVentana(m_descripcion.dialogoAlta, this, BotonIntroducir->text());
    // The dialog may have added the first line, and then Modificar and Eliminar have to become
    // available.
    activarLineas();
}

void TVentanaPresupuesto::BotonModificarClick()
{
    if (rechazarAceptado() || !presupuestos::tieneLineas(*Datos))
        return;
    ejecutarVentana(m_descripcion.dialogoCambio, this, BotonModificar->text());
}

void TVentanaPresupuesto::BotonEliminarClick()
{
    if (rechazarAceptado() || !presupuestos::tieneLineas(*Datos))
        return;
    MensajePregunta->PonerMensaje(49);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    if (!presupuestos::borrarLinea(*Datos, m_descripcion.clase))
        rechazarAceptado();
    // Deleting the last line leaves nothing to modify or delete, so both buttons go off.
    activarLineas();
}

// The cursors are put back first, because text and state are taken from the current line. The text
// names what a click will do: a line already free of charge offers "Con Cargo".
void TVentanaPresupuesto::MenuRejillaPopup()
{
    prepararOrden();
    Cargo1->setText(presupuestos::lineaSinCargo(*Datos) ? QStringLiteral("Con Cargo")
                                                        : QStringLiteral("Sin Cargo"));
    Cargo1->setEnabled(!presupuestos::aceptado(*Datos) && presupuestos::tieneLineas(*Datos));
}

// Repeats the menu's checks because the shortcut arrives without the menu having been opened. This
// first refusal is silent; a message appears only if the budget turns out accepted when the change
// is attempted.
void TVentanaPresupuesto::Cargo1Click()
{
    prepararOrden();
    if (presupuestos::aceptado(*Datos) || !presupuestos::tieneLineas(*Datos))
        return;
    if (!presupuestos::cambiarCargo(*Datos, m_descripcion.clase))
        rechazarAceptado();
}

bool TVentanaPresupuesto::event(QEvent* event)
{
    m_activacion.onActivated(*this, *event, [this] { alActivarse(); });
    return TVentanaFicha::event(event);
}

// Returning to this window puts its own budget back on the shared cursors, since another budget
// window may have moved them. Errors are handled inside ui::guard so that they do not escape into
// Qt's event handling.
void TVentanaPresupuesto::alActivarse()
{
    // A window already closed has given its tables back.
    if (Datos && !isClosing() && isVisible() && cabecera().Active() && Datos->Presupuestos->Active())
        ui::guard([this] { prepararOrden(); });
}

bool TVentanaPresupuesto::eventFilter(QObject* watched, QEvent* event)
{
    // The buttons are refreshed when the grid gets the focus, as the lines may have changed
    // meanwhile. The event is not consumed and goes on to the base class.
    if (watched == Rejilla && event->type() == QEvent::FocusIn)
        ui::guard([this] { activarLineas(); });
    return TVentanaFicha::eventFilter(watched, event);
}

void TVentanaPresupuesto::FormClose()
{
    TVentanaFicha::FormClose();
    // The limits go with the window: a window that still holds the tables puts its own back.
    db::Table& lineas = *Datos->Presupuestos;
    // Checked for an edit in progress because the table is shared: lifting the range under a line
    // being edited would disturb it. The header filter below follows the same rule.
    if (lineas.Active() && !editando(lineas) && lineas.rangeActive())
        lineas.CancelRange();
    db::Table& cab = cabecera();
    if (cab.Active() && !editando(cab) && cab.Filtered()) {
        cab.setFiltered(false);
        cab.setFilter(QString());
    }
}

} // namespace velmora
