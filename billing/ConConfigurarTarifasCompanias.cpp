/*
 * Shows the tariff of one company at a time and starts the actions on it: creating or changing
 * prices, copying them from another company, assigning commissions and deleting. The chosen
 * company lives in the BUSCAR_COMPANIA field of Busquedas; the list writes it, and limitarTarifa
 * turns it into a range on the shared TarifasCompanias cursor, which the grid and the actions then
 * work on. Any change of company must therefore store the field first, then set the range, then
 * refresh the commission button. The window also lifts the filter on Doctores, and FormClose puts
 * the shared cursors back.
 */
#include "billing/ConConfigurarTarifasCompanias.h"

#include "billing/ConAsignacionComision.h"
#include "billing/ConNuevaTarifa.h"
#include "billing/Tarifas.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace velmora {

// Company a tariff is copied from, noted when one of the copy marks is ticked. It outlives the
// window, but the marks start unticked in each new window, so an old value is not used before a
// new tick replaces it.
int CompaniaOrigenCopia = 0;

namespace {

const QString kFormulario = QStringLiteral("ConfigurarTarifasCompanias");

} // namespace

TConfigurarTarifasCompanias::TConfigurarTarifasCompanias(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("TConfigurarTarifasCompanias"));
    setWindowTitle(QStringLiteral("+"));
    setModal(true);
    // Errors from this window go to ErrorAplicacion, which words some of them specially before
    // falling back to the default display.
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });

    claimTable(*Datos->Companias);
    claimTable(*Datos->Pruebas);
    claimTable(*Datos->TarifasCompanias);
    claimTable(*Datos->ComisionesDoctores);
    claimTable(*Datos->Doctores);
    claimTable(*Datos->Busquedas);

    construir();
    // Comes after construir because it overwrites captions, a width and descriptions set there.
    aplicarModoCertificados();

    BotonComision->setEnabled(false);
    db::Table& companias = *Datos->Companias;
    if (companias.IsEmpty()) {
        // No company, no tariff to show: rows left by a company deleted elsewhere stay hidden.
        Datos->TarifasCompanias->SetRange({QVariant()}, {QVariant()});
    } else {
        // The first company is written to Busquedas and posted, so the list, the Companias cursor
        // and the range all start on the same company.
        companias.First();
        Datos->Busquedas->Edit();
        Datos->BusquedasBUSCAR_COMPANIA->setValue(Datos->CompaniasCOMPANIA->Value());
        Datos->Busquedas->Post();
        limitarTarifa();
        activarBotonComision();
    }

    // The commission rows are made for every user, not only the logged-in one. Done last: a
    // window that fails to open leaves the login's filter in force.
    db::Table& doctores = *Datos->Doctores;
    // Kept so that FormClose can put the same filter text back.
    m_filtroDoctores = doctores.Filter();
    doctores.setFiltered(false);
    doctores.setFilter(QString());
}

TConfigurarTarifasCompanias::~TConfigurarTarifasCompanias() = default;

void TConfigurarTarifasCompanias::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    GroupBox1 = new QGroupBox(QStringLiteral(" Compañías "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grupo = new QHBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("Compañía"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    grupo->addWidget(Label1);
    DBLookupComboBox1 = new ui::DBLookupComboBox(GroupBox1);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    // Two sources meet here: the key picked goes to Busquedas, while the names offered come from
    // Companias. DBLookupComboBox1Change places the Companias cursor on the pick itself.
    DBLookupComboBox1->setDataSource(Datos->BusquedasSource);
    DBLookupComboBox1->setDataField(QStringLiteral("BUSCAR_COMPANIA"));
    DBLookupComboBox1->setListSource(Datos->CompaniasSource);
    DBLookupComboBox1->setLookupField(QStringLiteral("COMPANIA"));
    DBLookupComboBox1->setLookupDisplay(QStringLiteral("NOMBRE"));
    DBLookupComboBox1->setMinimumWidth(300);
    grupo->addWidget(DBLookupComboBox1, 1);
    raiz->addWidget(GroupBox1);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Without the three-decimal setting the column gets an empty format, that is, none of its own.
    const QString formatoPrecio =
        activo(TresDecimales) ? QString::fromLatin1(kThreeDecimalFormat) : QString();
    DBGrid1->setColumns(
        {ui::GridColumn{QStringLiteral("NOMBRE_PRUEBA"), QStringLiteral("Concepto de Facturación"), QString(),
                        380, true},
         ui::GridColumn{QStringLiteral("PRECIO"), QStringLiteral("Euros"), formatoPrecio, 110, true}});
    DBGrid1->setDataSource(Datos->TarifasCompaniasSource);
    // Prices are not typed into the grid; they change through the dialog BotonNuevo opens.
    // Selecting whole rows shows which tariff a deletion or a commission will apply to.
    DBGrid1->setEditing(false);
    DBGrid1->setRowSelect(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(DBGrid1, 1);

    auto* botones = new QHBoxLayout;
    BotonNuevo =
        new ui::FunctionKeyButton(QStringLiteral("Nueva/Modificar Tarifa"), QKeySequence(Qt::Key_F4), this);
    BotonNuevo->setObjectName(QStringLiteral("BotonNuevo"));
    BotonComision =
        new ui::FunctionKeyButton(QStringLiteral("Asignar Comisión"), QKeySequence(Qt::Key_F2), this);
    BotonComision->setObjectName(QStringLiteral("BotonComision"));
    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
    // Wide enough for the caption and the key label beside it.
    BotonNuevo->setMinimumWidth(190);
    BotonComision->setMinimumWidth(160);
    botones->addWidget(BotonNuevo);
    botones->addWidget(BotonComision);
    botones->addStretch();
    botones->addWidget(BotonAyuda);
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CopiarTarifa1 = PopupMenu1->addAction(QStringLiteral("Copiar Tarifa sin Comisiones"));
    CopiarTarifa1->setObjectName(QStringLiteral("CopiarTarifa1"));
    // Ticking an entry copies nothing: it only marks the source and the kind of copy, and
    // BotonNuevo carries it out later.
    CopiarTarifa1->setCheckable(true);
    CopiarTarifacon1 = PopupMenu1->addAction(QStringLiteral("Copiar Tarifa con Comisiones"));
    CopiarTarifacon1->setObjectName(QStringLiteral("CopiarTarifacon1"));
    CopiarTarifacon1->setCheckable(true);

    // Each handler is wrapped in ui::guarded because Qt does not support exceptions leaving a slot
    // through its signal delivery.
    const auto al = [this](QAbstractButton* b, void (TConfigurarTarifasCompanias::*accion)()) {
        connect(b, &QAbstractButton::clicked, this, ui::guarded([this, accion] { (this->*accion)(); }));
    };
    al(BotonNuevo, &TConfigurarTarifasCompanias::BotonNuevoClick);
    al(BotonComision, &TConfigurarTarifasCompanias::BotonComisionClick);
    al(BotonSalir, &TConfigurarTarifasCompanias::BotonSalirClick);
    connect(CopiarTarifa1, &QAction::triggered, this, ui::guarded([this] { CopiarTarifa1Click(); }));
    connect(CopiarTarifacon1, &QAction::triggered, this, ui::guarded([this] { CopiarTarifacon1Click(); }));
    // A pick by the person (the list has written the key by then); the start-up's own setting of
    // the key ranges the grid itself.
    connect(DBLookupComboBox1, &QComboBox::activated, this,
            ui::guarded([this] { DBLookupComboBox1Change(); }));

    using ui::InformationMode;
    InformationMode::setDescription(
        BotonNuevo, QStringLiteral("Botón utilizado para crear o modificar una tarifa de la compañía "
                                   "seleccionada. La tecla de función asignada es F4"));
    InformationMode::setDescription(
        BotonComision,
        QStringLiteral("Botón utilizado para asignar comisiones a los doctores, dependiendo de la "
                       "exploración complementaria y de la compañía con la que se trabaje. La tecla "
                       "de función asignada es F2"));
    InformationMode::setDescription(BotonSalir,
                                    QStringLiteral("Botón utilizado para salir de la pantalla actual. "
                                                   "La tecla de función asignada es ESC"));
    InformationMode::setDescription(
        DBLookupComboBox1, QStringLiteral("Lista en la que se selecciona la compañía a configurar."));
    InformationMode::setDescription(
        DBGrid1, QStringLiteral("Visualiza los distintos conceptos de facturación y sus precios."));
    // The list and the grid describe themselves when they are entered, and still work.
    DBLookupComboBox1->installEventFilter(this);
    DBGrid1->installEventFilter(this);

    resize(600, 440);
}

// Changes only wording and one width; the tables and handlers are the same in both modes, apart
// from the message BotonNuevoClick picks when there are no companies.
void TConfigurarTarifasCompanias::aplicarModoCertificados()
{
    if (!activo(ModoCertificados))
        return;
    using ui::InformationMode;
    setWindowTitle(QStringLiteral(" Asignación de Tarifas"));
    GroupBox1->setTitle(QStringLiteral(" Tipo de Tarifa "));
    Label1->setText(QStringLiteral("Tarifa"));
    BotonNuevo->setText(QStringLiteral("Nueva/Modificar asignación"));
    // A fixed width sets both limits, so it replaces the minimum of 190 given in construir.
    BotonNuevo->setFixedWidth(209);
    InformationMode::setDescription(
        BotonNuevo, QStringLiteral("Botón utilizado para crear o modificar una asignación a la tarifa "
                                   "seleccionada. La tecla de función asignada es F4"));
    InformationMode::setDescription(
        DBLookupComboBox1, QStringLiteral("Lista en la que se selecciona el tipo de tarifa, a partir de éste "
                                          "se harán las asignaciones."));
}

// Both ends of the range are the same company, so choosing company 4 leaves just the rows of 4.
// The value is read from the field, so a new choice must be in BUSCAR_COMPANIA before this is
// called.
void TConfigurarTarifasCompanias::limitarTarifa()
{
    const QVariant compania = Datos->BusquedasBUSCAR_COMPANIA->Value();
    Datos->TarifasCompanias->SetRange({compania}, {compania});
}

// Looks at the rows inside the current range, so it belongs after limitarTarifa and after anything
// that adds or deletes tariffs.
void TConfigurarTarifasCompanias::activarBotonComision()
{
    BotonComision->setEnabled(!Datos->TarifasCompanias->IsEmpty());
}

void TConfigurarTarifasCompanias::DBLookupComboBox1Change()
{
    // Stores the pick before the company is read and used for the cursor and the range.
    guardarBusquedas(*Datos);
    const QVariant compania = Datos->BusquedasBUSCAR_COMPANIA->Value();
    // The company table stands on the company of the grid, which the dialogs show.
    if (!compania.isNull())
        Datos->Companias->Locate(QStringLiteral("COMPANIA"), {compania});
    limitarTarifa();
    activarBotonComision();
}

// Does one of two jobs: with a copy mark ticked it copies a whole tariff into the chosen company,
// otherwise it opens the dialog for a single one. Both need at least one company and one concept,
// so those are checked first and each gap has its own message.
void TConfigurarTarifasCompanias::BotonNuevoClick()
{
    if (ui::InformationMode::intercept(BotonNuevo))
        return;
    if (Datos->Companias->IsEmpty()) {
        if (activo(ModoCertificados))
            MensajeInformacion->PonerMensaje(148);
        else
            MensajeInformacion->PonerMensaje(91);
        MensajeInformacion->ShowModal();
        return;
    }
    if (Datos->Pruebas->IsEmpty()) {
        MensajeInformacion->PonerMensaje(147);
        MensajeInformacion->ShowModal();
        return;
    }
    // The mark stays ticked after the copy, so the user can pick another company and press again
    // to copy from the same source.
    if (CopiarTarifa1->isChecked() || CopiarTarifacon1->isChecked()) {
        copiarTarifaMarcada();
        activarBotonComision();
        return;
    }
    {
        // The inner block destroys the dialog before the button is refreshed, so the row check
        // sees the table as the dialog finally leaves it.
        TNuevaTarifa nueva(this);
        ui::DialogRunner::exec(nueva);
    }
    activarBotonComision();
}

// The source is the company that was chosen when the mark was ticked, the destination the one
// chosen now. Ticking "Copiar Tarifa sin Comisiones" on company 2, then picking 5 and pressing F4,
// calls copiarTarifa with 2, 5 and false. Without a destination nothing is copied.
void TConfigurarTarifasCompanias::copiarTarifaMarcada()
{
    guardarBusquedas(*Datos);
    const QVariant destino = Datos->BusquedasBUSCAR_COMPANIA->Value();
    if (destino.isNull())
        return;
    copiarTarifa(*Datos, CompaniaOrigenCopia, destino.toInt(), CopiarTarifacon1->isChecked());
    // Set again so that the grid shows the destination's rows whatever the copy did to the shared
    // cursor.
    limitarTarifa();
}

void TConfigurarTarifasCompanias::BotonComisionClick()
{
    if (ui::InformationMode::intercept(BotonComision))
        return;
    db::Table& tarifas = *Datos->TarifasCompanias;
    if (tarifas.IsEmpty())
        return;
    // The keys are read out before the commission rows are prepared, so they name the selected
    // tariff even if a cursor moves during that work.
    const int compania = int(Datos->TarifasCompaniasCOMPANIA->AsInteger());
    const int concepto = int(Datos->TarifasCompaniasCODIGO_PRUEBA->AsInteger());
    // Must run before the dialog opens, so that it finds the rows to edit. It also counts on the
    // filter on Doctores being off, as the constructor left it.
    prepararComisiones(*Datos, compania, concepto);
    TAsignacionComision asignacion(this);
    ui::DialogRunner::exec(asignacion);
}

void TConfigurarTarifasCompanias::BotonSalirClick()
{
    if (ui::InformationMode::intercept(BotonSalir))
        return;
    close();
}

// The two marks exclude each other by hand, which lets both be off, the state in which BotonNuevo
// opens its dialog. Unticking leaves CompaniaOrigenCopia alone, since it is read only while a mark
// is on.
void TConfigurarTarifasCompanias::CopiarTarifa1Click()
{
    // The action has toggled its own mark already.
    if (!CopiarTarifa1->isChecked())
        return;
    // setChecked does not emit triggered, so clearing the other mark does not run its handler.
    CopiarTarifacon1->setChecked(false);
    guardarBusquedas(*Datos);
    CompaniaOrigenCopia = int(Datos->BusquedasBUSCAR_COMPANIA->AsInteger());
}

// The counterpart of CopiarTarifa1Click; this mark is the one copiarTarifaMarcada passes on as the
// request to copy commissions too.
void TConfigurarTarifasCompanias::CopiarTarifacon1Click()
{
    if (!CopiarTarifacon1->isChecked())
        return;
    CopiarTarifa1->setChecked(false);
    guardarBusquedas(*Datos);
    CompaniaOrigenCopia = int(Datos->BusquedasBUSCAR_COMPANIA->AsInteger());
}

// Works on the tariff the cursor stands on. Deleting the last one empties the range, so the
// commission button is refreshed afterwards.
void TConfigurarTarifasCompanias::BorrarTarifaSeleccionada()
{
    if (Datos->TarifasCompanias->IsEmpty())
        return;
    borrarTarifa(*Datos);
    activarBotonComision();
}

bool TConfigurarTarifasCompanias::FormKeyDown(QKeyEvent* event)
{
    // The focus may be on the grid itself or on a widget inside it; both count.
    const bool enRejilla = DBGrid1 && (QApplication::focusWidget() == DBGrid1 ||
                                       DBGrid1->isAncestorOf(QApplication::focusWidget()));
    // The keypad flag is masked out, so Ctrl with the Delete key of the numeric pad works too.
    // Delete alone, or with Shift added to Ctrl, does not match.
    if (enRejilla && event->key() == Qt::Key_Delete &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        ui::guard([this] { BorrarTarifaSeleccionada(); });
        return true;
    }
    return false;
}

// Gives back the shared cursors: ranges lifted, unfinished edits dropped, the chosen company
// stored and the filter on Doctores restored. Any new range or filter this window sets on a shared
// table needs its undoing here.
void TConfigurarTarifasCompanias::FormClose()
{
    db::Table& comisiones = *Datos->ComisionesDoctores;
    if (comisiones.Active()) {
        // The pending edit is cancelled before the range is lifted, so the half-typed row is
        // dropped and not carried into that change.
        if (editando(comisiones))
            comisiones.Cancel();
        comisiones.CancelRange();
    }
    // A range left on the shared cursor would outlive the window (a closed cursor keeps it) and
    // hide the other companies' prices from the next window that opens the table.
    db::Table& tarifas = *Datos->TarifasCompanias;
    if (tarifas.Active() && tarifas.rangeActive()) {
        if (editando(tarifas))
            tarifas.Cancel();
        tarifas.CancelRange();
    }
    guardarBusquedas(*Datos);
    db::Table& doctores = *Datos->Doctores;
    // The text goes back before filtering is switched on, so the filter never runs with the empty
    // text set by the constructor.
    doctores.setFilter(m_filtroDoctores);
    doctores.setFiltered(true);
}

void TConfigurarTarifasCompanias::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once, unlike exec; the choice arrives later through the triggered signal of
    // each action.
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

bool TConfigurarTarifasCompanias::eventFilter(QObject* watched, QEvent* event)
{
    // The result of intercept is ignored on purpose: the focus event goes on as usual, which is
    // why the list and the grid keep working while they are described.
    if (event->type() == QEvent::FocusIn && (watched == DBLookupComboBox1 || watched == DBGrid1))
        ui::InformationMode::intercept(static_cast<QWidget*>(watched));
    return ui::FormBase::eventFilter(watched, event);
}

// Tries the most specific explanation first: a locked record, then a badly typed number, then the
// default display. Each case that shows its own message returns, so one error gives one message.
void TConfigurarTarifasCompanias::ErrorAplicacion(const std::exception& error)
{
    const QString mensaje = ui::errorMessage(error);
    const QString clase = ui::errorClassName(error);
    if (avisarRegistroBloqueado(error))
        return;
    if (clase == QLatin1String("EConvertError")) {
        // A conversion error gets the friendlier text only when the typed value can be extracted
        // from its message; otherwise it falls through to the default display.
        if (const std::optional<QString> tecleado = textoDeNumeroErroneo(mensaje)) {
            ui::DialogRunner::message(QMessageBox::Warning, QApplication::activeWindow(),
                                      QApplication::applicationDisplayName(), textoNumeroErroneo(*tecleado));
            return;
        }
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
