/*
 * Proposes the date of the current patient's next visit and stores it. An interval chosen in the
 * list goes through AplicarEntrada, which counts it from today, and BuscarDiaConsulta, which moves
 * the result on to a day with consultation hours; the month arrows change the calendar without
 * that search. BotonAceptarClick stores whatever day the calendar shows at that moment.
 * m_entradaAplicada remembers the last entry applied, so that leaving the list does not undo a day
 * chosen by hand. ProximaVisitaAsignada carries the outcome out of the dialog: 1 after a
 * successful store, otherwise 0.
 */
#include "billing/ConProximaConsulta.h"

#include "billing/ProximaConsulta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/TColorCalendar.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ProximaConsulta");
// The list has two columns of this height, which gives room for 22 entries. Its scroll bars are
// off, so a longer list needs a larger value here.
constexpr int kFilasPorColumna = 11;

} // namespace

// An empty hoy is replaced by the system date, so m_hoy can be called without a check. The
// controls are built first, because the rest of the constructor fills them.
TProximaConsulta::TProximaConsulta(QWidget* parent, std::function<QDate()> hoy)
    : ui::FormBase(kFormulario, parent), m_hoy(hoy ? std::move(hoy) : [] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("TProximaConsulta"));
    setWindowTitle(QStringLiteral(" Asignación de Próxima Consulta"));
    setModal(true);
    construir();
    describirControles();

    Caja2->setText(Datos->PacientesAPELLIDOS->AsString() + QStringLiteral(", ") +
                   Datos->PacientesNOMBRE->AsString());
    // Without a patient m_paciente stays empty, and BotonAceptarClick then refuses to store a
    // date.
    if (Datos->Pacientes->Active() && !Datos->Pacientes->IsEmpty())
        m_paciente = Datos->PacientesCODIGO_PACIENTE->AsString();
    // Today is read once, so the calendar and the reference of the search agree even if the dialog
    // opens around midnight.
    const QDate hoyMismo = m_hoy();
    Calendario->setCalendarDate(hoyMismo);
    m_referencia = hoyMismo;
    renovarEtiquetaMes();
    // The flag outlives the dialog. Clearing it here keeps a 1 from an earlier visit from being
    // taken for the result of this one.
    ProximaVisitaAsignada = 0;
    claimTable(*Datos->ConfiguracionAgenda);
}

TProximaConsulta::~TProximaConsulta() = default;

// ---- construction ----------------------------------------------------------------------------

void TProximaConsulta::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    raiz->setSpacing(8);

    Caja2 = new QLineEdit(this);
    Caja2->setObjectName(QStringLiteral("Caja2"));
    Caja2->setReadOnly(true);
    Caja2->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(Caja2);

    auto* cuerpo = new QHBoxLayout;
    raiz->addLayout(cuerpo, 1);

    // The intervals, in two columns.
    ListaDias = new QListWidget(this);
    ListaDias->setObjectName(QStringLiteral("ListaDias"));
    ListaDias->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaDias->setFlow(QListView::TopToBottom);
    // With the flow from top to bottom, wrapping starts the second column once the first one is
    // full.
    ListaDias->setWrapping(true);
    ListaDias->setUniformItemSizes(true);
    ListaDias->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListaDias->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListaDias->addItems(entradasProximaConsulta());
    const QFontMetrics medidas(ListaDias->font());
    // The cell is measured from the text "Fecha concreta" in the list's own font, so the columns
    // grow with the font; an entry wider than this text plus its margin would not fit.
    const QSize celda(medidas.horizontalAdvance(QStringLiteral("Fecha concreta")) + 24, medidas.height() + 6);
    ListaDias->setGridSize(celda);
    const int marco = 2 * ListaDias->frameWidth() + 4;
    // With cells of 100 by 20 pixels and a frame of 1, marco is 2 * 1 + 4 = 6 and the list
    // measures 206 by 226. The extra pixels leave some slack around the two columns of cells.
    ListaDias->setFixedSize(2 * celda.width() + marco, kFilasPorColumna * celda.height() + marco);
    // No entry is preselected. An untouched list therefore yields -1, the initial value of
    // m_entradaAplicada, and leaving it applies nothing.
    ListaDias->setCurrentRow(-1);
    ListaDias->clearSelection();
    cuerpo->addWidget(ListaDias, 0, Qt::AlignTop);

    // The month shown and its calendar.
    auto* mes = new QVBoxLayout;
    cuerpo->addLayout(mes, 1);
    auto* cabecera = new QHBoxLayout;
    BotonAnteriorMes = new QToolButton(this);
    BotonAnteriorMes->setObjectName(QStringLiteral("BotonAnteriorMes"));
    BotonAnteriorMes->setArrowType(Qt::LeftArrow);
    BotonAnteriorMes->setFocusPolicy(Qt::NoFocus);
    EtiquetaMes = new QLabel(this);
    EtiquetaMes->setObjectName(QStringLiteral("EtiquetaMes"));
    EtiquetaMes->setAlignment(Qt::AlignCenter);
    QFont grande = EtiquetaMes->font();
    grande.setBold(true);
    EtiquetaMes->setFont(grande);
    BotonSiguienteMes = new QToolButton(this);
    BotonSiguienteMes->setObjectName(QStringLiteral("BotonSiguienteMes"));
    BotonSiguienteMes->setArrowType(Qt::RightArrow);
    BotonSiguienteMes->setFocusPolicy(Qt::NoFocus);
    cabecera->addWidget(BotonAnteriorMes);
    cabecera->addWidget(EtiquetaMes, 1);
    cabecera->addWidget(BotonSiguienteMes);
    mes->addLayout(cabecera);
    Calendario = new ui::TColorCalendar(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setStartOfWeek(Qt::Monday);
    Calendario->setMinimumSize(280, 200);
    mes->addWidget(Calendario, 1);

    // The commands.
    auto* botones = new QHBoxLayout;
    raiz->addLayout(botones);
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
    botones->addWidget(BotonAyuda);
    botones->addStretch(1);
    BotonAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    // Enter in the list has to apply the selected interval, not press this button and store the
    // date.
    BotonAceptar->setAutoDefault(false);
    BotonCancelar = new ui::FunctionKeyButton(QStringLiteral("&Cancelar"), QKeySequence(Qt::Key_Escape), this,
                                              QStringLiteral("Esc"));
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    BotonCancelar->setAutoDefault(false);
    botones->addWidget(BotonAceptar);
    botones->addWidget(BotonCancelar);

    connect(ListaDias, &QListWidget::itemDoubleClicked, this, ui::guarded([this] {
                // In the information mode the click has shown the list's description.
                if (!ui::InformationMode::isOn())
                    AplicarEntrada();
            }));
    connect(BotonAnteriorMes, &QToolButton::clicked, this, ui::guarded([this] { BotonAnteriorMesClick(); }));
    connect(BotonSiguienteMes, &QToolButton::clicked, this,
            ui::guarded([this] { BotonSiguienteMesClick(); }));
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));
    // Two filters are needed because Qt delivers focus events to the list itself but mouse events
    // to its viewport; eventFilter tells them apart by the watched object.
    ListaDias->installEventFilter(this);
    ListaDias->viewport()->installEventFilter(this);

    // The list has the focus when the dialog opens.
    setTabOrder(ListaDias, Calendario);
    setTabOrder(Calendario, BotonAceptar);
    setTabOrder(BotonAceptar, BotonCancelar);
    setTabOrder(BotonCancelar, BotonAyuda);
}

// Attaches the help texts shown in the information mode. The controls must exist by now, so this
// follows construir.
void TProximaConsulta::describirControles()
{
    using ui::InformationMode;
    InformationMode::setDescription(
        ListaDias,
        QStringLiteral(
            "Muestra varias opciones para crear la próxima cita: la primera indica que seleccionará "
            "manualmente la fecha en el calendario, si elige otra opción el programa calcula la "
            "fecha teniendo en cuenta los días que no están configurados."));
    InformationMode::setDescription(
        BotonAceptar, QStringLiteral("Pulsando este botón el programa abre la pantalla de \"citas "
                                     "consulta\" cuando se termina de cobrar al cliente."));
    InformationMode::setDescription(
        BotonCancelar,
        QStringLiteral("Pulsando este botón el programa no tiene en cuenta la fecha seleccionada "
                       "para una próxima cita."));
    InformationMode::setDescription(
        BotonAnteriorMes, QStringLiteral("Botón utilizado para mover el calendario al mes anterior."));
    InformationMode::setDescription(
        BotonSiguienteMes, QStringLiteral("Botón utilizado para mover el calendario al mes siguiente."));
}

// ---- keys and events ---------------------------------------------------------------------------

bool TProximaConsulta::FormKeyDown(QKeyEvent* event)
{
    const bool intro = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter acts as a double click while the list has the focus. In the other controls the method
    // returns false and leaves the key to them.
    if (intro && event->modifiers() == Qt::NoModifier && ListaDias->hasFocus()) {
        ui::guard([this] { AplicarEntrada(); });
        return true;
    }
    return false;
}

bool TProximaConsulta::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here: it still goes on to the base class and the list, so the
    // selection works as usual.
    if (watched == ListaDias->viewport() && event->type() == QEvent::MouseButtonRelease) {
        ui::guard([this] { ListaDiasClick(); });
    } else if (watched == ListaDias && event->type() == QEvent::FocusOut) {
        // The focus that goes to another window (a message) comes back: the list is not left.
        const auto razon = static_cast<QFocusEvent*>(event)->reason();
        // While the dialog is closing the focus also leaves the list, and applying an entry then
        // would start a day search for a dialog that is going away.
        if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason && !isClosing())
            ui::guard([this] { ListaDiasExit(); });
    }
    return ui::FormBase::eventFilter(watched, event);
}

// ---- the proposed date -------------------------------------------------------------------------

void TProximaConsulta::renovarEtiquetaMes()
{
    // The locale is fixed, so the month appears in Spanish whatever the system language is: 5
    // March 2024 gives "MARZO 2024".
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    EtiquetaMes->setText(espanol.toString(Calendario->CalendarDate(), QStringLiteral("MMMM yyyy")).toUpper());
}

void TProximaConsulta::AplicarEntrada()
{
    const QDate hoy = m_hoy();
    // Back to today first, so that applying entries one after another does not add up their
    // intervals.
    Calendario->setCalendarDate(hoy);
    const QList<QListWidgetItem*> elegidas = ListaDias->selectedItems();
    const int entrada = elegidas.isEmpty() ? -1 : ListaDias->row(elegidas.first());
    // Noted before the search runs. If the search fails, merely leaving the list does not start it
    // again; Enter or a double click still does.
    m_entradaAplicada = entrada;
    if (entrada == 0) {
        // "Fecha concreta": the day is picked on the calendar, from today.
        renovarEtiquetaMes();
        ListaDias->setEnabled(true);
        ListaDias->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The search takes both dates as input, so the reference is reset to today and the calendar is
    // set to the proposed date before BuscarDiaConsulta reads them. The label comes last, because
    // the day found may lie in a later month.
    m_referencia = hoy;
    Calendario->setCalendarDate(fechaProximaConsulta(entrada, hoy));
    BuscarDiaConsulta();
    renovarEtiquetaMes();
}

void TProximaConsulta::BuscarDiaConsulta()
{
    // The calendar gives the starting day and m_referencia the reference. The day found replaces
    // both, so a further call continues from it.
    const QDate dia = buscarDiaConsulta(*Datos->ConfiguracionAgenda, doctorProximaConsulta(*Datos),
                                        Calendario->CalendarDate(), m_referencia);
    m_referencia = dia;
    Calendario->setCalendarDate(dia);
}

void TProximaConsulta::ListaDiasExit()
{
    const QList<QListWidgetItem*> elegidas = ListaDias->selectedItems();
    const int entrada = elegidas.isEmpty() ? -1 : ListaDias->row(elegidas.first());
    // If entry 3 was applied and is still selected, 3 equals 3 and the calendar is left alone; a
    // newly selected entry 5 differs and is applied.
    if (entrada != m_entradaAplicada)
        AplicarEntrada();
}

void TProximaConsulta::ListaDiasClick()
{
    // The result is not needed: outside the information mode a single click just selects, and
    // applying waits for Enter, a double click or leaving the list.
    ui::InformationMode::intercept(ListaDias);
}

// ---- commands ----------------------------------------------------------------------------------

void TProximaConsulta::irAMes(int desplazamiento)
{
    const QDate fecha = Calendario->CalendarDate();
    // Counting from day 1 avoids the shortening of long months: 31 January goes to 1 February, not
    // to the last day of February. Day 1 is then also the date that would be stored if no other is
    // picked. No search for consultation hours follows.
    Calendario->setCalendarDate(QDate(fecha.year(), fecha.month(), 1).addMonths(desplazamiento));
    renovarEtiquetaMes();
    Calendario->setFocus(Qt::OtherFocusReason);
}

void TProximaConsulta::BotonAnteriorMesClick()
{
    if (ui::InformationMode::intercept(BotonAnteriorMes))
        return;
    irAMes(-1);
}

void TProximaConsulta::BotonSiguienteMesClick()
{
    if (ui::InformationMode::intercept(BotonSiguienteMes))
        return;
    irAMes(1);
}

void TProximaConsulta::BotonAceptarClick()
{
    if (ui::InformationMode::intercept(BotonAceptar))
        return;
    const QDate fecha = Calendario->CalendarDate();
    db::Table& pacientes = *Datos->Pacientes;
    // An edit already open on Pacientes was not started here. It blocks a move to another row,
    // which could disturb the pending changes, and it is not cancelled when something fails below.
    const bool yaEditando = pacientes.State() != db::DataSetState::Browse;
    // The date goes only to the patient the dialog was opened on, found again by his code. A
    // patient that another workstation deleted meanwhile closes the dialog with nothing written,
    // and the error tells why.
    try {
        const auto esElPaciente = [&] { return Datos->PacientesCODIGO_PACIENTE->AsString() == m_paciente; };
        // The order of the tests matters: Locate runs only if the table stands on another patient
        // and has no edit open. Opened on patient 12 with the table now on 40, it goes back to 12;
        // if 12 is gone, or 40 is being edited, the store is refused as for a deleted record.
        if (m_paciente.isEmpty() ||
            (!esElPaciente() &&
             (yaEditando || !pacientes.Locate(QStringLiteral("CODIGO_PACIENTE"), {m_paciente}))))
            throw db::EDBEngineError::recordDeleted(pacientes.TableName());
        // The edit reads the row again under its record lock.
        pacientes.Edit();
        // The row may have changed while Edit read it again, so the code is compared once more
        // before the date is written.
        if (!esElPaciente())
            throw db::EDBEngineError::recordDeleted(pacientes.TableName());
        Datos->PacientesPROXIMA_VISITA->setAsDate(fecha);
        pacientes.Post();
    } catch (const db::EDBEngineError& error) {
        // Only an edit begun by this method is undone, which leaves the table in Browse for its
        // other users.
        if (!yaEditando && pacientes.State() != db::DataSetState::Browse)
            pacientes.Cancel();
        // With the patient gone a retry is pointless, so the dialog closes. Other database errors
        // leave it open with the chosen day intact. In both cases the error goes on to the guarded
        // click handler.
        if (db::isRecordDeleted(error)) {
            ProximaVisitaAsignada = 0;
            reject();
        }
        throw;
    } catch (...) {
        // The same undo for exceptions that are not database errors; without it the table would
        // stay in edit state.
        if (!yaEditando && pacientes.State() != db::DataSetState::Browse)
            pacientes.Cancel();
        throw;
    }
    // Raised after Post has returned, so a failed store cannot be reported as an assigned visit.
    ProximaVisitaAsignada = 1;
    accept();
}

void TProximaConsulta::BotonCancelarClick()
{
    if (ui::InformationMode::intercept(BotonCancelar))
        return;
    // Cancelling leaves Pacientes untouched, since the proposed date has lived in the calendar
    // alone until now.
    ProximaVisitaAsignada = 0;
    reject();
}

} // namespace velmora
