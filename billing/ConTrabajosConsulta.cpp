/*
 * Runs the window of one patient's works over the shared Trabajos table. The patient is noted once
 * at construction, and the commands begin with prepararOrden, which brings the table back to him
 * before anything is read or changed. The trabajos functions then work on the current view or row,
 * which is why that call has to come first. Entering, modifying, validating and collecting are
 * done in windows opened by name with this one as parent, and pacienteDeTrabajos lets them find
 * the patient through that chain. Activation repeats the preparation, and closing lifts the filter
 * and range from the table.
 */
#include "billing/ConTrabajosConsulta.h"

#include "billing/Trabajos.h"
#include "billing/VentanaPresupuesto.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("TrabajosConsulta");

// Looks the table up through Datos at each call, so Datos must still exist; alActivarse tests that
// before calling it.
db::Table& trabajosTabla()
{
    return *Datos->Trabajos;
}

} // namespace

TTrabajosConsulta::TTrabajosConsulta(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::Trabajos, parent)
{
    setObjectName(QStringLiteral("TTrabajosConsulta"));
    setWindowTitle(QStringLiteral(" Trabajos realizados"));
    for (db::Table* t : {Datos->Pruebas, Datos->Trabajos, Datos->Busquedas, Datos->Pacientes})
        claimTable(*t);
    // Another works window may be open on another patient: each shows its own works.
    keepOwnView(*Datos->Trabajos);
    // Kept for the life of the window: later steps use this code and do not ask for the patient in
    // hand again.
    m_paciente = PacienteActual(*Datos);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    GrupoPaciente = new QGroupBox(this);
    GrupoPaciente->setObjectName(QStringLiteral("GrupoPaciente"));
    // The header shows the window's own patient, read from his stored row: the shared patients
    // cursor follows whichever patient another window takes up.
    const auto texto = [](QWidget* padre) { return new QLabel(padre); };
    QGridLayout* cabecera = crearCampos(
        GrupoPaciente, Datos->PacientesSource, Disposicion::RotuloDelante,
        {{.control = {&CampoCodigo, texto},
          .nombre = "CampoCodigo",
          .rotulo = {QStringLiteral("Código")},
          .celda = {0, 0},
          .descripcion = "Campo que indica el código del paciente al que se le han realizado o se le van a "
                         "realizar los trabajos. NO es modificable"},
         {.control = {&Label1, texto},
          .nombre = "Label1",
          .rotulo = {QStringLiteral("Paciente")},
          .celda = {0, 2},
          .descripcion = "Campo que indica el nombre del paciente al que se le han realizado o se le van a "
                         "realizar los trabajos. NO es modificable"},
         {.control = {&CampoTelefono, texto},
          .nombre = "CampoTelefono",
          .rotulo = {QStringLiteral("Teléfono")},
          .celda = {0, 4},
          .descripcion = "Campo que indica el teléfono del paciente al que se le han realizado o se le van a "
                         "realizar los trabajos. NO es modificable"}});
    cabecera->setColumnStretch(3, 1);
    for (QLabel* dato : {CampoCodigo, Label1, CampoTelefono})
        dato->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The width is measured on ten zeros in the window's font, plus 8 pixels, so it follows the
    // font size.
    CampoCodigo->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 8);
    CampoTelefono->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000 000 000 000")) + 8);
    raiz->addWidget(GrupoPaciente);

    GrupoTrabajos = new QGroupBox(QStringLiteral(" Trabajos "), this);
    GrupoTrabajos->setObjectName(QStringLiteral("GrupoTrabajos"));
    QGridLayout* lineas = crearCampos(
        GrupoTrabajos, Datos->TrabajosSource, Disposicion::RotuloDelante,
        {{.control = {&Rejilla, [](QWidget* padre) { return new ui::DBGrid(padre); }},
          .nombre = "Rejilla",
          .celda = {0, 0, 2},
          .descripcion =
              "Rejilla que visualiza los trabajos realizados al paciente. Para quitar un trabajo "
              "realizado haga click en el botón eliminar. Para indicar si el trabajo lleva cargo o "
              "no, haga click con el botón derecho del ratón."}});
    lineas->setRowStretch(0, 1);
    lineas->setColumnStretch(1, 1);
    Rejilla->setDataSource(Datos->TrabajosSource);
    Rejilla->setColumns({{.fieldName = "USUARIO", .title = "DOCTOR", .width = 62},
                         {.fieldName = "FECHA", .title = "FECHA", .width = 80},
                         {.fieldName = "NOMBRE_PRUEBA", .title = "DESCRIPCION", .width = 100},
                         {.fieldName = "PIEZA", .title = "PIEZA", .width = 45},
                         {.fieldName = "CANTIDAD", .title = "CANT.", .width = 47},
                         {.fieldName = "PRECIO", .title = "PRECIO", .width = 60},
                         {.fieldName = "DESCUENTO", .title = "DTO", .width = 38},
                         {.fieldName = "TOTAL", .title = "TOTAL", .width = 60},
                         {.fieldName = "COBRADO", .title = "COBRADO", .width = 73},
                         {.fieldName = "PENDIENTE", .title = "PENDIENTE", .width = 80}});
    Rejilla->setEditing(false);
    // The commands act on the table's current row, so the grid selects whole rows and allows no
    // typing in cells.
    Rejilla->setRowSelect(true);
    Rejilla->setColumnsFitWidth(true);
    // Ten columns under their titles: the grid needs most of the display's width.
    Rejilla->setMinimumWidth(680);
    Rejilla->installEventFilter(this);

    std::tie(MenuRejilla, Cargo1) = crearMenuCargo(
        this, Rejilla, [this] { MenuRejillaPopup(); }, [this] { Cargo1Click(); });

    QGridLayout* botones = crearOrdenes(
        {{&BotonIntroducir,
          "BotonIntroducir",
          "&Introducir",
          {},
          "Botón utilizado para acceder a la pantalla de introducción de líneas (trabajo, precio, etc.).",
          [this] { BotonIntroducirClick(); }},
         {&BotonModificar,
          "BotonModificar",
          "&Modificar",
          {},
          "Botón utilizado para acceder a la pantalla de modificación de líneas (precio, pieza, etc.).",
          [this] { BotonModificarClick(); }},
         {&BotonEliminar,
          "BotonEliminar",
          "&Eliminar",
          {},
          "Botón que borra el trabajo seleccionado. Antes de anularlo pide confirmación.",
          [this] { BotonEliminarClick(); }}},
        false);
    for (QPushButton* boton : {BotonIntroducir, BotonModificar, BotonEliminar})
        boton->setAutoDefault(false);
    lineas->addLayout(botones, 1, 0, 1, 2);
    raiz->addWidget(GrupoTrabajos, 1);

    raiz->addLayout(crearOrdenes(
        {{&BotonObserv, "BotonObserv", "Observ.", Qt::Key_F2,
          "Botón utilizado para acceder a la pantalla de observaciones del trabajo donde el usuario podrá "
          "introducir información complementaria. La tecla de función asignada es F2",
          [this] { BotonObservClick(); }},
         {&BotonNota, "BotonNota", "Nota", Qt::Key_F5,
          "Botón utilizado para imprimir una nota de la consulta. La tecla de función asignada es F5",
          [this] { BotonNotaClick(); }},
         {&BotonEntrega, "BotonEntrega", "Entrega", Qt::Key_F8,
          "Botón utilizado para introducir las entregas de los pacientes por los trabajos realizados. La "
          "tecla de función asignada es F8",
          [this] { BotonEntregaClick(); }},
         {&BotonValidar, "BotonValidar", "Validar", Qt::Key_F10,
          "Botón utilizado para validar los presupuestos aceptados. La tecla de función asignada es F10",
          [this] { BotonValidarClick(); }},
         {&BotonImprimir, "BotonImprimir", "Imprimir", Qt::Key_F12,
          "Botón que imprime los trabajos realizados al paciente activo en pantalla. La tecla de función "
          "asignada es F12",
          [this] { BotonImprimirClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));

    // The range comes before the test below: hayTrabajos receives no patient and so can only
    // answer for the works as limited here.
    trabajos::limitarTrabajos(*Datos, m_paciente);
    trabajosTabla().First();
    mostrarPaciente();
    ActivarBotones(trabajos::hayTrabajos(*Datos));
    // Even when there are works, modifying and deleting stay off until the grid takes the focus or
    // works are entered or validated.
    activarLineas(false);
}

TTrabajosConsulta::~TTrabajosConsulta() = default;

// Switching on leaves "&Modificar" and "&Eliminar" as they are; switching off takes them along,
// since without works there is no line to act on.
void TTrabajosConsulta::ActivarBotones(bool activar)
{
    for (QWidget* boton :
         std::initializer_list<QWidget*>{BotonNota, BotonEntrega, BotonObserv, BotonImprimir})
        boton->setEnabled(activar);
    if (!activar)
        activarLineas(false);
}

void TTrabajosConsulta::activarLineas(bool activar)
{
    BotonModificar->setEnabled(activar);
    BotonEliminar->setEnabled(activar);
}

void TTrabajosConsulta::mostrarPaciente()
{
    // An empty code skips the query, and the empty list then stands for a patient without data:
    // the code, name and telephone are all shown blank.
    const QVariantList fila =
        m_paciente.isEmpty()
            ? QVariantList()
            : camposPaciente(*Datos, m_paciente, QStringLiteral("APELLIDOS, NOMBRE, TELEFONO"));
    CampoCodigo->setText(m_paciente);
    Label1->setText(fila.isEmpty() ? QString()
                                   : QStringLiteral(" ") + fila.at(0).toString() + QStringLiteral(", ") +
                                         fila.at(1).toString());
    // value(2) gives an invalid variant, and so an empty text, when the list is empty; at(2) would
    // need the element to exist.
    CampoTelefono->setText(fila.value(2).toString());
}

// Brings the shared table back to this window's patient: own view, no filter, range on his code.
// It does nothing when the table is closed or a row is being edited, as moving the range would
// disturb that edit. Callers still have to test hayTrabajos, because the patient may have no
// works.
void TTrabajosConsulta::prepararOrden()
{
    db::Table& t = trabajosTabla();
    if (!t.Active() || editando(t))
        return;
    takeOwnView();
    // The filter is shared state, set for instance by BotonEntregaClick; left on, it would hide
    // the works without charge from the other commands.
    if (t.Filtered()) {
        t.setFiltered(false);
        t.setFilter(QString());
    }
    trabajos::limitarTrabajos(*Datos, m_paciente);
}

void TTrabajosConsulta::BotonIntroducirClick()
{
    prepararOrden();
    ejecutarVentana(QStringLiteral("TIntroTrabajos2"), this, BotonIntroducir->text());
    // Tested after the entry window has closed: the first work entered turns the commands on, and
    // leaving without entering one changes nothing.
    if (trabajos::hayTrabajos(*Datos)) {
        ActivarBotones(true);
        activarLineas(true);
    }
}

void TTrabajosConsulta::BotonModificarClick()
{
    prepararOrden();
    if (!trabajos::hayTrabajos(*Datos))
        return;
    // A charged work is refused before the modification window opens, so its figures cannot be
    // changed from here.
    if (trabajos::cobrado(*Datos)) {
        MensajeInformacion->PonerMensaje(145);
        MensajeInformacion->ShowModal();
        return;
    }
    ejecutarVentana(QStringLiteral("TModificarTrabajos2"), this, BotonModificar->text());
}

void TTrabajosConsulta::BotonEliminarClick()
{
    prepararOrden();
    if (!trabajos::hayTrabajos(*Datos))
        return;
    if (trabajos::cobrado(*Datos)) {
        MensajeInformacion->PonerMensaje(146);
        MensajeInformacion->ShowModal();
        return;
    }
    MensajePregunta->PonerMensaje(38);
    MensajePregunta->ShowModal();
    // Only answer 1 goes on to delete; with another answer the work stays.
    if (RespuestaMensaje != 1)
        return;
    // The deletion reports Cobrado by itself, so the earlier test only saves the user a needless
    // question and this result is the one that decides.
    if (trabajos::borrarTrabajo(*Datos) == trabajos::Resultado::Cobrado) {
        // Charged elsewhere since it was shown.
        MensajeInformacion->PonerMensaje(146);
        MensajeInformacion->ShowModal();
    }
    // After the last work is gone, the commands that need one go off, "&Modificar" and "&Eliminar"
    // included.
    if (!trabajos::hayTrabajos(*Datos))
        ActivarBotones(false);
}

void TTrabajosConsulta::BotonValidarClick()
{
    prepararOrden();
    ejecutarVentana(QStringLiteral("TValidarPresupuesto"), this, BotonValidar->text());
    // Prepared a second time because the validation window may have left the shared table on
    // another range or filter, and the test below must see this patient's works, new ones
    // included.
    prepararOrden();
    if (trabajos::hayTrabajos(*Datos)) {
        ActivarBotones(true);
        activarLineas(true);
    }
}

void TTrabajosConsulta::BotonObservClick()
{
    prepararOrden();
    if (trabajos::hayTrabajos(*Datos))
        ejecutarVentana(QStringLiteral("TObservacionesTrabajos"), this, BotonObserv->text());
}

// Works in three steps: lays the note out, writes the payment records for the day of the selected
// work, then shows the pages. The report outlives the inner block because it is needed again to
// show them.
void TTrabajosConsulta::BotonNotaClick()
{
    prepararOrden();
    if (!trabajos::hayTrabajos(*Datos))
        return;
    // Read before rendering: the report walks the works, and afterwards the current row might be
    // one of another day.
    const QDate fecha = trabajosTabla().FieldByName(QStringLiteral("FECHA"))->AsDate();
    std::unique_ptr<report::RenderedDocument> paginas;
    report::Report informe;
    {
        // The company and province tables are claimed for the inner block only, so these claims
        // end before the payment records are written and the note is shown.
        ReclamoTabla empresas(*Datos->Empresas, formName());
        ReclamoTabla provincias(*Datos->Provincias, formName());
        const auto ficha =
            trabajos::prepararImpreso(informe, *Datos, trabajos::Impreso::Nota, *empresas, m_paciente);
        informe.setDeviceType(QStringLiteral("Screen"));
        // The report walks the works; the grid follows them only once, afterwards.
        db::Table& t = trabajosTabla();
        // The matching EnableControls sits in a scope guard, so the grid is connected again even
        // when rendering throws.
        t.DisableControls();
        const auto avisarGrid = qScopeGuard([&] { ui::guard([&] { t.EnableControls(); }); });
        paginas = informe.render();
    }
    // The note is laid out first: the payment records are written only when it could be, and the
    // note is shown once they are.
    trabajos::anotarNota(*Datos, m_paciente, fecha);
    if (paginas)
        informe.printRendered(*paginas, this);
}

void TTrabajosConsulta::BotonEntregaClick()
{
    prepararOrden();
    db::Table& t = trabajosTabla();
    // A copy, because replace changes the text in place and m_paciente must keep the real code.
    QString codigo = m_paciente;
    // Quotes in the code are doubled so that they do not end the literal: code 12'A gives
    // (CODIGO_PACIENTE='12''A')AND(SIN_CARGO<>'SI').
    t.setFilter(QStringLiteral("(CODIGO_PACIENTE='") +
                codigo.replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("')") +
                QStringLiteral("AND") + QStringLiteral("(SIN_CARGO<>'") + QStringLiteral("SI") +
                QStringLiteral("')"));
    t.setFiltered(true);
    // Runs on each way out, the early return with message 144 included, so that the grid shows the
    // free works again.
    const auto quitarFiltro = qScopeGuard([this] { ui::guard([this] { prepararOrden(); }); });
    if (t.IsEmpty()) {
        MensajeInformacion->PonerMensaje(144);
        MensajeInformacion->ShowModal();
        return;
    }
    // The payment window starts from the first work that passes the filter, not from the row
    // selected in the grid.
    t.First();
    ejecutarVentana(QStringLiteral("TCobroEfectivo"), this, BotonEntrega->text());
}

void TTrabajosConsulta::BotonImprimirClick()
{
    prepararOrden();
    if (!trabajos::hayTrabajos(*Datos))
        return;
    // Claimed before the report is declared: locals are destroyed in reverse order, so both claims
    // outlast the report and its printing.
    ReclamoTabla empresas(*Datos->Empresas, formName());
    ReclamoTabla provincias(*Datos->Provincias, formName());
    report::Report informe;
    const auto ficha =
        trabajos::prepararImpreso(informe, *Datos, trabajos::Impreso::ListaTrabajos, *empresas, m_paciente);
    informe.setDeviceType(QStringLiteral("Screen"));
    db::Table& t = trabajosTabla();
    t.DisableControls();
    const auto avisarGrid = qScopeGuard([&] { ui::guard([&] { t.EnableControls(); }); });
    informe.print(this);
}

// Prepares first, so that the caption and the state are worked out on a row of this patient. The
// entry acts only on a work that is neither noted nor charged.
void TTrabajosConsulta::MenuRejillaPopup()
{
    prepararOrden();
    // The caption names the change and not the present state: a work without charge offers "Con
    // Cargo", one with charge offers "Sin Cargo".
    Cargo1->setText(trabajos::sinCargo(*Datos) ? QStringLiteral("Con Cargo") : QStringLiteral("Sin Cargo"));
    Cargo1->setEnabled(trabajos::hayTrabajos(*Datos) && !trabajos::anotado(*Datos) &&
                       !trabajos::cobrado(*Datos));
}

void TTrabajosConsulta::Cargo1Click()
{
    prepararOrden();
    // The conditions of the pop-up are tested again, since the work may have been noted or charged
    // while the menu was open.
    if (!trabajos::hayTrabajos(*Datos) || trabajos::anotado(*Datos) || trabajos::cobrado(*Datos))
        return;
    trabajos::cambiarCargo(*Datos);
}

bool TTrabajosConsulta::event(QEvent* event)
{
    // Only observes the event; the base class still receives it.
    m_activacion.onActivated(*this, *event, [this] { alActivarse(); });
    return TVentanaFicha::event(event);
}

// Refreshes the view when the window comes to the front. The conditions are tested in order, Datos
// first, because trabajosTabla dereferences it. The patient's data are read again too, as they may
// have been changed in another window.
void TTrabajosConsulta::alActivarse()
{
    // A window already closed has given its tables back.
    if (Datos && !isClosing() && isVisible() && trabajosTabla().Active())
        ui::guard([this] {
            prepararOrden();
            mostrarPaciente();
        });
}

bool TTrabajosConsulta::eventFilter(QObject* watched, QEvent* event)
{
    // Focus on the grid is what enables "&Modificar" and "&Eliminar", provided there are works.
    // The event is passed on, so the grid still handles its focus.
    if (watched == Rejilla && event->type() == QEvent::FocusIn)
        ui::guard([this] { activarLineas(trabajos::hayTrabajos(*Datos)); });
    return TVentanaFicha::eventFilter(watched, event);
}

void TTrabajosConsulta::FormClose()
{
    TVentanaFicha::FormClose();
    // The table outlives the window, so a filter or range left here would limit whoever uses it
    // next to this patient's works. A row under edit is left alone, as lifting them would move the
    // table.
    db::Table& t = trabajosTabla();
    if (t.Active() && !editando(t)) {
        if (t.Filtered()) {
            t.setFiltered(false);
            t.setFilter(QString());
        }
        if (t.rangeActive())
            t.CancelRange();
    }
}

// Climbs from the window itself through its parents and stops at the nearest works window, so a
// dialog opened from another dialog still finds its patient. A null window skips the loop and
// gives the patient in hand.
QString pacienteDeTrabajos(const QWidget* ventana)
{
    for (const QWidget* w = ventana; w; w = w->parentWidget())
        if (const auto* trabajos = qobject_cast<const TTrabajosConsulta*>(w))
            return trabajos->paciente();
    return PacienteActual(*Datos);
}

} // namespace velmora
