/*
 * Runs the agenda window, where a calendar, the hour lines of one day and the patient list drive
 * booking, cancelling, moving, printing and waiting-room commands. A typical command combines the
 * calendar date, the selected line and the patient in hand, and passes them with DoctorAgenda to
 * helpers such as Citas or SalaEspera, which do the database work. After a change the day is read
 * again through recargar, so the list follows the stored data. Code that moves to another date
 * goes through irAFecha, which also repaints the month when it changes. Shared globals carry the
 * clipboard, next-visit and other-doctor hand-offs between windows.
 */
#include "patients_agenda/ConCitasAgenda.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/Reloj.h"
#include "patients_agenda/AvisosPacientes.h"
#include "patients_agenda/Citas.h"
#include "patients_agenda/ConAvisoPacientes.h"
#include "patients_agenda/ConCitaAsignada.h"
#include "patients_agenda/ConInsertarHoraManualmente.h"
#include "patients_agenda/ConObservacionesAgenda.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "patients_agenda/ListadoAgenda.h"
#include "patients_agenda/SalaEspera.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/TColorCalendar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <array>

namespace velmora {

// Code of the patient taken by Copiar or Cortar and waiting for Pegar. Empty means there is
// nothing to paste; it is cleared when an agenda opens or closes and after a successful paste.
QString PortapapelesCita;

namespace {

// Message 5: whether a booked hour is to be booked again.
bool confirmarSobrescribir()
{
    MensajePregunta->PonerMensaje(5);
    MensajePregunta->ShowModal();
    // The modal question leaves its answer in the shared RespuestaMensaje. Only 1 counts as
    // consent; whatever else it holds is passed on as a refusal.
    return RespuestaMensaje == 1;
}

} // namespace

// The steps depend on their order: setupUi creates the controls, the tables are claimed, the
// signals are connected, the first day is loaded, and only then do the pending hand-offs move the
// agenda to another date.
TCitasAgenda::TCitasAgenda(QWidget* parent) : ui::FormBase(QStringLiteral("CitasAgenda"), parent)
{
    setObjectName(QStringLiteral("TCitasAgenda"));
    setWindowTitle(QStringLiteral(" Citas Consulta"));
    m_tituloAgenda = windowTitle();
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });
    // Neither a copied patient nor a forced manual booking left from an earlier agenda may act in
    // this one.
    PortapapelesCita.clear();
    AgendaManualForzada = 0;

    setupUi(this, *Datos);
    connect(PopupMenu4, &QMenu::aboutToShow, this, [this] { PopupMenu4Popup(); });
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { PopupMenu2Popup(); });

    // ---- tables
    for (db::Table* t : {Datos->ConfiguracionAgenda, Datos->AuxAgendaDoctor, Datos->Doctores,
                         Datos->Companias, Datos->SistemaCalendario})
        claimTable(*t);
    // Opening the agenda switches this stored option on again. The check for an empty table
    // matters because Edit needs a record to work on.
    if (!Datos->SistemaCalendario->IsEmpty()) {
        Datos->SistemaCalendario->Edit();
        Datos->SistemaCalendarioDIA_CERCANO->setAsBoolean(true);
        Datos->SistemaCalendario->Post();
    }
    for (db::Table* t :
         {Datos->SistemaAgenda, Datos->AgendaConsulta, Datos->Consulta, Datos->AuxAgendaConsulta,
          Datos->AuxAgendaAutomatica, Datos->Pacientes, Datos->Empresas})
        claimTable(*t);
    // The notices table is claimed under the same condition that BCDiariaClick tests before
    // reading it.
    if (activo(ModoDental))
        claimTable(*Datos->AuxAvisos);
    Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    // The patient list highlights the patient in hand, the one "Nueva" books.
    ListaPacientes->setListTable(*Datos->Pacientes, QStringLiteral("CODIGO_PACIENTE"));
    ListaPacientes->setColumns({ui::GridColumn{QStringLiteral("APELLIDOS"), QStringLiteral("Apellidos")},
                                ui::GridColumn{QStringLiteral("NOMBRE"), QStringLiteral("Nombre")}});
    ListaPacientes->setColumnsFitWidth(true);
    ListaPacientes->setKeyValue(PacienteActual(*Datos));

    // ---- events
    connect(Calendario, &ui::TColorCalendar::Change, this, ui::guarded([this] { recargar(); }));
    connect(BotonSiguienteMes, &QPushButton::clicked, this,
            ui::guarded([this] { BotonSiguienteMesClick(); }));
    connect(BotonAnteriorMes, &QPushButton::clicked, this, ui::guarded([this] { BotonAnteriorMesClick(); }));
    connect(BotonNuevaCita, &QPushButton::clicked, this, ui::guarded([this] { BotonNuevaCitaClick(); }));
    connect(BotonAnularCita, &QPushButton::clicked, this, ui::guarded([this] { BotonAnularCitaClick(); }));
    connect(BotonObservaciones, &QPushButton::clicked, this,
            ui::guarded([this] { BotonObservacionesClick(); }));
    connect(BotonDoctor, &QPushButton::clicked, this, ui::guarded([this] { BotonDoctorClick(); }));
    connect(BotonBuscar, &QPushButton::clicked, this, ui::guarded([this] { BotonBuscarClick(); }));
    connect(BotonPacienteNuevo, &QPushButton::clicked, this,
            ui::guarded([this] { BotonPacienteNuevoClick(); }));
    connect(BotonEstado, &QPushButton::clicked, this, ui::guarded([this] { BotonEstadoClick(); }));
    connect(BotonImprimirCitas, &QPushButton::clicked, this,
            ui::guarded([this] { BotonImprimirCitasClick(); }));
    connect(BCDiaria, &QPushButton::clicked, this, ui::guarded([this] { BCDiariaClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, [this] { BotonSalirClick(); });
    // The waiting-room commands; the printing belongs to a window of its own.
    connect(PopupMenu1, &QMenu::aboutToShow, this, ui::guarded([this] { PopupMenu1Popup(); }));
    connect(Saladeespera1, &QAction::triggered, this, ui::guarded([this] { Saladeespera1Click(); }));
    connect(PacienteenConsulta1, &QAction::triggered, this,
            ui::guarded([this] { PacienteenConsulta1Click(); }));
    connect(FindeConsultadelpaciente1, &QAction::triggered, this,
            ui::guarded([this] { FindeConsultadelpaciente1Click(); }));
    connect(ListaPacientes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu3->popup(ListaPacientes->viewport()->mapToGlobal(p)); });
    connect(BusquedadeCitasdelPaciente1, &QAction::triggered, this,
            ui::guarded([this] { BusquedadeCitasdelPaciente1Click(); }));
    connect(BotonAceptar, &QPushButton::clicked, this, [this] { BotonAceptarClick(); });
    connect(ListaCitas, &QTreeWidget::itemDoubleClicked, this, ui::guarded([this] { ListaCitasDblClick(); }));
    connect(ImprimirDia, &QAction::triggered, this, ui::guarded([this] { ImprimirDiaClick(); }));
    connect(ImprimirDadeTodoslosDoctores1, &QAction::triggered, this,
            ui::guarded([this] { ImprimirDadeTodoslosDoctores1Click(); }));
    connect(FichasdePacientesCitados1, &QAction::triggered, this,
            ui::guarded([this] { FichasdePacientesCitados1Click(); }));
    connect(FichasdeTodas1, &QAction::triggered, this, ui::guarded([this] { FichasdeTodas1Click(); }));
    // The three report pointers are taken from this object, so it has to be created before them.
    m_impresos = std::make_unique<ImpresosAgenda>(*Datos, this);
    ppReport1 = m_impresos->listaSinEmpresa;
    ppReport2 = m_impresos->listaConEmpresa;
    ppReport3 = m_impresos->ficha;
    connect(MostrarUsuariodelaCita1, &QAction::triggered, this,
            ui::guarded([this] { MostrarUsuariodelaCita1Click(); }));
    connect(VolveralafechaActual1, &QAction::triggered, this, ui::guarded([this] { VolverFechaActual(); }));
    connect(AgendaManual1, &QAction::triggered, this, ui::guarded([this] { AgendaManual1Click(); }));
    connect(AgendaAutomtica1, &QAction::triggered, this, ui::guarded([this] { AgendaAutomtica1Click(); }));
    connect(Calendario, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Calendario->mapToGlobal(p)); });
    connect(InsertarHora, &QAction::triggered, this, ui::guarded([this] { InsertarHoraManual(); }));
    connect(InsertarHoraAutomtica1, &QAction::triggered, this,
            ui::guarded([this] { InsertarHoraActual(ahora().time()); }));
    connect(ListaCitas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu4->popup(ListaCitas->viewport()->mapToGlobal(p)); });
    // Choosing a row of the patient list makes it the patient in hand; whatever window changes
    // the patient in hand, the list highlights him.
    connect(ListaPacientes, &ui::DBLookupList::picked, this, [](const QVariant& codigo) {
        ui::guard([codigo] { ponerPacienteActual(*Datos, codigo.toString()); });
    });
    connect(&AvisoPacienteActual::instancia(), &AvisoPacienteActual::cambiado, ListaPacientes,
            [this](const QString& codigo) {
                ui::guard([this, codigo] { ListaPacientes->setKeyValue(codigo); });
            });

    describirControles();
    // Entering a list shows its text while the information mode is on.
    ListaPacientes->installEventFilter(this);

    // A next visit was just fixed for the patient in hand; the hand-off holds his code, as the
    // patient in hand may change before the booking writes the date back.
    const QDate proxima =
        ProximaVisitaAsignada ? m_proximaVisita.empezar(*Datos, PacienteActual(*Datos)) : QDate();

    Calendario->setCalendarDate(hoy());
    ponerEtiquetaMes();
    const bool citasConsulta = Datos->DoctoresCITAS_CONSULTA->AsBoolean();
    if (!citasConsulta)
        BotonDoctor->setEnabled(false);
    // ColorearMes goes before recargar for two reasons: it sets m_nuevaAutomatica, which CargarDia
    // reads on a day without consultation, and the button states of the day must replace those it
    // sets for the month.
    ColorearMes(Calendario->Month(), Calendario->Year());
    recargar();

    // Back from the login of a booking for another doctor: the patient and the day it was
    // meant for.
    if (activo(ModoNotasAgenda) && CitaOtroDoctor) {
        // CitaOtroDoctor stays on here. The press of BotonNuevaCita in this agenda finds it set,
        // switches it off and goes on to book.
        ponerPacienteActual(*Datos, CitaOtroDoctorPaciente);
        // Zero in a part means that no day was handed over; the validity check then drops
        // impossible dates such as 31 February.
        if (CitaOtroDoctorDia != 0 && CitaOtroDoctorMes != 0 && CitaOtroDoctorAnio != 0) {
            const QDate destino(CitaOtroDoctorAnio, CitaOtroDoctorMes, CitaOtroDoctorDia);
            if (destino.isValid())
                irAFecha(destino);
        }
    }
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("CitasAgenda"), QStringLiteral("Abrir"));
    // Remembers whether a booking was possible on the day the agenda opened with, before a next
    // visit moves it. BotonNuevaCitaClick uses this to decide if the automatic search goes back to
    // today.
    m_nuevaCitaHabilitada = BotonNuevaCita->isEnabled();

    // The next-visit hand-off: the agenda opens on that date and the booking is manual.
    if (ProximaVisitaAsignada) {
        if (proxima.isValid())
            irAFecha(proxima);
        // With this flag BotonNuevaCitaClick takes the manual path even if the stored option says
        // automatic. It has to be set after the reset at the start of the constructor.
        AgendaManualForzada = 1;
    }
    resize(800, 560);
}

// Defined here because deleting m_impresos needs the complete ImpresosAgenda type, which this
// source file includes.
TCitasAgenda::~TCitasAgenda() = default;

QString TCitasAgenda::usuario() const
{
    return UsuarioActual;
}

QString TCitasAgenda::DoctorAgenda() const
{
    // The doctor is worked out again on each call and not kept in the window, so a command in
    // progress that needs the same doctor throughout should hold its own copy, as the patient
    // search does.
    return doctorAgenda(*Datos, usuario());
}

QDate TCitasAgenda::fecha() const
{
    return Calendario->CalendarDate();
}

QStringList TCitasAgenda::lineas() const
{
    // Returns the raw lines kept under UserRole, not the column texts, which have lost their
    // separators.
    QStringList resultado;
    for (int i = 0; i < ListaCitas->topLevelItemCount(); ++i)
        resultado << ListaCitas->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return resultado;
}

int TCitasAgenda::ocupacion() const
{
    return ProgresoDia->value();
}

bool TCitasAgenda::lineaSeleccionada() const
{
    return !ListaCitas->selectedItems().isEmpty();
}

QString TCitasAgenda::horaSeleccionada() const
{
    const QList<QTreeWidgetItem*> elegidas = ListaCitas->selectedItems();
    // Without a selected line the hour is an empty string. Callers that skip lineaSeleccionada
    // pass that empty hour on to their helper.
    return elegidas.isEmpty() ? QString() : horaDeLinea(elegidas.first()->data(0, Qt::UserRole).toString());
}

void TCitasAgenda::seleccionarLinea(int indice)
{
    // topLevelItem gives null for an index outside the list, so such an index leaves the selection
    // as it was.
    if (QTreeWidgetItem* item = ListaCitas->topLevelItem(indice)) {
        ListaCitas->setCurrentItem(item);
        item->setSelected(true);
    }
}

void TCitasAgenda::ponerEtiquetaMes()
{
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    EtiquetaMes->setText(espanol.standaloneMonthName(Calendario->Month(), QLocale::LongFormat).toUpper() +
                         QLatin1Char(' ') + QString::number(Calendario->Year()));
}

// Cancelling, notes and printing go together because they work on the shown day. The
// new-appointment button has its own switch, since the automatic booking looks for an hour itself
// and can start from a day without consultation.
void TCitasAgenda::ActivarBotones(bool citadas, bool nueva)
{
    BotonNuevaCita->setEnabled(nueva);
    BotonAnularCita->setEnabled(citadas);
    BotonObservaciones->setEnabled(citadas);
    BotonImprimirCitas->setEnabled(citadas);
}

// Paints each day of the month by whether the doctor has hours on it, and sets the buttons for the
// month as a whole. recargar must follow to adjust them to the shown day.
void TCitasAgenda::ColorearMes(int mes, int anio)
{
    Calendario->BorrarColores();
    const std::vector<int> dias = diasConHorario(*Datos, DoctorAgenda(), mes, anio);
    // Kept for CargarDia, which needs it on days without consultation. It is refreshed only here,
    // so it holds the option as it stood when the month was last painted.
    m_nuevaAutomatica = agendaAutomatica();
    // A month with no hours at all stays uncoloured, and only the automatic booking can still be
    // started from it.
    if (dias.empty()) {
        ActivarBotones(false, m_nuevaAutomatica);
        return;
    }
    // One mark for each possible day, stored from zero: day 15 sets marcas[14] and day 31 sets
    // marcas[30].
    std::array<bool, 31> marcas{};
    for (int dia : dias)
        marcas[size_t(dia - 1)] = true;
    const QColor conCita = ObtenerColor(int(Datos->SistemaCalendarioCOLOR_CITA->AsInteger()));
    const QColor descanso = ObtenerColor(int(Datos->SistemaCalendarioCOLOR_DESCANSO->AsInteger()));
    // The loop ends at the real length of the month, so in April it stops at day 30 and marcas[30]
    // is not looked at.
    for (int dia = 1; dia <= DiasDelMes(mes, anio); ++dia)
        Calendario->PonerColorDia(QDate(anio, mes, dia), marcas[size_t(dia - 1)] ? conCita : descanso);
    Calendario->update();
    ActivarBotones(true, true);
}

void TCitasAgenda::CargarDia(int anio, int mes, int dia)
{
    // m_dia keeps the day as it was read for the screen. BotonAnularCitaClick later takes from it
    // the patient the person was looking at.
    m_dia = cargarDiaAgenda(*Datos, DoctorAgenda(), QDate(anio, mes, dia), opcionesLineasActuales());
    ListaCitas->clear();
    // A day without consultation holds only a notice: the list is disabled so that it cannot be
    // chosen as an hour, and the larger letter makes it stand out.
    ListaCitas->setEnabled(m_dia.conConsulta);
    QFont letra = ListaCitas->font();
    letra.setPointSize(m_dia.conConsulta ? 10 : 16);
    ListaCitas->setFont(letra);
    QList<QTreeWidgetItem*> items;
    for (const QString& linea : m_dia.lineas) {
        // A day without consultation says so centred across the list, whatever its width.
        auto* item = new QTreeWidgetItem(m_dia.conConsulta ? linea.split(QLatin1Char(';'))
                                                           : QStringList{linea.trimmed()});
        // The whole line is kept beside the split columns, because horaSeleccionada and
        // PopupMenu1Popup read it by its original layout.
        item->setData(0, Qt::UserRole, linea);
        if (!m_dia.conConsulta) {
            item->setFirstColumnSpanned(true);
            item->setTextAlignment(0, Qt::AlignCenter);
        }
        items << item;
    }
    ListaCitas->addTopLevelItems(items);
    // Qt stores the spanning of a row in the view, so it is applied once the items belong to the
    // list.
    for (QTreeWidgetItem* item : items)
        item->setFirstColumnSpanned(!m_dia.conConsulta);
    ProgresoDia->setValue(m_dia.ocupacion);
    if (m_dia.conConsulta) {
        ActivarBotones(true, true);
        // A negative index means that the day has no booked line; nothing is then selected and
        // commands on a line ask for one first.
        if (m_dia.primeraCitada >= 0)
            seleccionarLinea(m_dia.primeraCitada);
    } else {
        // Nothing on such a day can be cancelled, annotated or printed, and a new appointment is
        // possible only through the automatic search.
        ActivarBotones(false, m_nuevaAutomatica);
    }
}

void TCitasAgenda::recargar()
{
    CargarDia(Calendario->Year(), Calendario->Month(), Calendario->Day());
}

void TCitasAgenda::irAFecha(const QDate& nueva)
{
    // Compared before the calendar moves, because fecha() reads the calendar and would afterwards
    // equal the new date. The year counts too: March of one year to March of the next is another
    // month.
    const bool otroMes = nueva.month() != fecha().month() || nueva.year() != fecha().year();
    Calendario->setCalendarDate(nueva);
    if (otroMes) {
        ponerEtiquetaMes();
        ColorearMes(nueva.month(), nueva.year());
    }
    // Comes last so that the button states of the day replace those ColorearMes has set for the
    // month.
    recargar();
}

void TCitasAgenda::BotonSiguienteMesClick()
{
    // In the information mode the press asks for the button's text, so a true result must end the
    // handler before the command does anything. The same test opens the other toolbar handlers.
    if (ui::InformationMode::intercept(BotonSiguienteMes))
        return;
    // Counting from day 1 keeps the result independent of month lengths: from 31 January the
    // agenda goes to 1 February, not to a day cut down to fit.
    const QDate primero(Calendario->Year(), Calendario->Month(), 1);
    irAFecha(primero.addMonths(1));
    Calendario->setFocus();
}

void TCitasAgenda::BotonAnteriorMesClick()
{
    if (ui::InformationMode::intercept(BotonAnteriorMes))
        return;
    // Same rule as for the next month; from any day in January it goes to 1 December of the year
    // before.
    const QDate primero(Calendario->Year(), Calendario->Month(), 1);
    irAFecha(primero.addMonths(-1));
    Calendario->setFocus();
}

void TCitasAgenda::VolverFechaActual()
{
    irAFecha(hoy());
}

void TCitasAgenda::avisarOcupada(const QString& hora)
{
    ui::DialogRunner::message(
        QMessageBox::Information, this, windowTitle().trimmed(),
        QStringLiteral("La hora ") + hora +
            QStringLiteral(" acaba de ser citada desde otro puesto. Se muestra de nuevo el día "
                           "con las citas actuales."));
    // The list and m_dia still show the hour as it was before the other workstation booked it, so
    // both are read again once the person has seen the message.
    recargar();
}

// Common path of the manual booking and the two commands that insert an hour. replicar asks for
// copies with the doctors who have the specialty, and notas for the notes dialog afterwards; each
// also depends on its application mode, so passing true alone is not enough.
void TCitasAgenda::reservarHora(const QString& hora, const QString& paciente, bool replicar, bool notas)
{
    Citas citas(*Datos, usuario());
    const QStringList replica =
        replicar && activo(ModoCertificados) ? doctoresConEspecialidad() : QStringList();
    const Citas::Resultado resultado =
        citas.reservar(fecha(), hora, DoctorAgenda(), paciente, confirmarSobrescribir, replica);
    // Nothing was changed, so list and selection stay as they are and the person can go on from
    // the same line.
    if (resultado == Citas::Resultado::SinCambios)
        return;
    if (resultado == Citas::Resultado::Ocupada) {
        avisarOcupada(hora);
        return;
    }
    // buscar is called for its position as well as its answer: it leaves AgendaConsulta on the
    // appointment found, which Copiar also relies on. The dialog is given no date or hour of its
    // own.
    if (notas && activo(ModoNotasAgenda) && citas.buscar(fecha(), hora, DoctorAgenda())) {
        TObservacionesAgenda dialogo(this);
        ui::DialogRunner::exec(dialogo);
    }
    reconstruirTrasReserva();
}

void TCitasAgenda::reconstruirTrasReserva()
{
    // The list is emptied and built again: no line stays selected, and the next command waits
    // for the person to choose an hour.
    recargar();
    // recargar may have selected the first booked line. Left selected, that line would be the
    // target of the next command, so the clearing has to come after the reload.
    ListaCitas->clearSelection();
    ListaCitas->setCurrentItem(nullptr);
}

bool TCitasAgenda::agendaAutomatica() const
{
    // The option is read only from an open table with a record. If the table is closed or empty
    // the agenda counts as manual.
    return Datos->SistemaCalendario->Active() && !Datos->SistemaCalendario->IsEmpty() &&
           Datos->SistemaCalendarioAGENDA_AUTOMATICA->AsBoolean();
}

void TCitasAgenda::BotonNuevaCitaClick()
{
    if (ui::InformationMode::intercept(BotonNuevaCita))
        return;
    // Notes variant: the first press hands the booking over to another login (the main
    // window's timer logs the user out, asks for a password and opens a new agenda); the press
    // in that new agenda switches the hand-over off and books.
    if (activo(ModoNotasAgenda)) {
        // The flag works as a switch between two agendas: 0 becomes 1 on the first press, which
        // closes this window, and 1 becomes 0 on the press in the new agenda, which falls through
        // to the booking below.
        CitaOtroDoctor = CitaOtroDoctor ? 0 : 1;
        CitaOtroDoctorPaciente.clear();
        CitaOtroDoctorDia = CitaOtroDoctorMes = CitaOtroDoctorAnio = 0;
        if (CitaOtroDoctor) {
            // Patient and day are saved before close, as the constructor of the next agenda reads
            // them to return to the same place.
            CitaOtroDoctorPaciente = PacienteActual(*Datos);
            CitaOtroDoctorDia = fecha().day();
            CitaOtroDoctorMes = fecha().month();
            CitaOtroDoctorAnio = fecha().year();
            if (Main && Main->Timer2)
                Main->Timer2->start();
            close();
            return;
        }
    }
    // Kept in a lambda so that its early returns end only the attempt; the call that finishes the
    // next-visit hand-off still runs after each of them.
    const auto reservar = [this] {
        if (agendaAutomatica() && !AgendaManualForzada) {
            // The automatic search starts from the shown date, so going back to today makes it
            // start from today. If the agenda opened on a day where no booking was possible, the
            // search starts from wherever the person is.
            if (m_nuevaCitaHabilitada)
                VolverFechaActual();
            if (PacienteActual(*Datos).isEmpty()) {
                MensajeInformacion->PonerMensaje(8);
                MensajeInformacion->ShowModal();
                return;
            }
            AsignarCitaAutomatica();
            return;
        }
        if (!lineaSeleccionada()) {
            MensajeInformacion->PonerMensaje(7);
            MensajeInformacion->ShowModal();
            return;
        }
        const QString paciente = PacienteActual(*Datos);
        if (paciente.isEmpty()) {
            MensajeInformacion->PonerMensaje(8);
            MensajeInformacion->ShowModal();
            return;
        }
        // The forced manual mode lasts for one booking. It ends here, before the result is known,
        // so the next press follows the stored option even when this hour turns out to be taken.
        AgendaManualForzada = 0;
        reservarHora(horaSeleccionada(), paciente, true, true);
    };
    reservar();
    // Any booking attempt ends a next-visit hand-off with the shown date.
    m_proximaVisita.terminar(*Datos, fecha());
}

void TCitasAgenda::BotonAnularCitaClick()
{
    if (ui::InformationMode::intercept(BotonAnularCita))
        return;
    if (!lineaSeleccionada()) {
        MensajeInformacion->PonerMensaje(7);
        MensajeInformacion->ShowModal();
        return;
    }
    MensajePregunta->PonerMensaje(4);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    Citas citas(*Datos, usuario());
    // The same list of doctors that reservarHora uses for the copies, so that cancelling reaches
    // them as well.
    const QStringList replica = activo(ModoCertificados) ? doctoresConEspecialidad() : QStringList();
    const QString hora = horaSeleccionada();
    // The patient comes from m_dia, which holds what the screen shows, and not from the database.
    // If another workstation has changed the hour meanwhile, the difference is noticed and the
    // newer appointment is not cancelled.
    switch (citas.anularSiEs(fecha(), hora, DoctorAgenda(), pacienteCitado(m_dia, hora), replica)) {
    case Citas::Anulacion::SinCita:
        return;
    case Citas::Anulacion::Ocupada:
        avisarOcupada(hora);
        return;
    // This case only informs and then reaches the reload below. Ocupada returns instead, because
    // avisarOcupada has already reloaded the day.
    case Citas::Anulacion::Borrada:
        ui::DialogRunner::message(
            QMessageBox::Information, this, windowTitle().trimmed(),
            QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
        break;
    case Citas::Anulacion::Anulada:
        break;
    }
    recargar();
}

void TCitasAgenda::BotonObservacionesClick()
{
    if (ui::InformationMode::intercept(BotonObservaciones))
        return;
    if (!lineaSeleccionada()) {
        MensajeInformacion->PonerMensaje(7);
        MensajeInformacion->ShowModal();
        return;
    }
    Citas citas(*Datos, usuario());
    // A free hour has no appointment to annotate and ends with a message. When one is found,
    // AgendaConsulta is left on it for the dialog.
    if (!citas.buscar(fecha(), horaSeleccionada(), DoctorAgenda())) {
        MensajeInformacion->PonerMensaje(8);
        MensajeInformacion->ShowModal();
        return;
    }
    TObservacionesAgenda dialogo(this);
    ui::DialogRunner::exec(dialogo);
    recargar();
}

void TCitasAgenda::BotonDoctorClick()
{
    if (ui::InformationMode::intercept(BotonDoctor))
        return;
    // The selector goes in as a callback, so the helper decides whether it has to be opened.
    // Without a result the title and the agenda shown stay unchanged.
    if (const auto elegido = elegirDoctorAgenda(*Datos, usuario(), [this] { elegirEnSelector(); }))
        mostrarDoctor(*elegido);
}

void TCitasAgenda::elegirEnSelector()
{
    ejecutarVentana(QStringLiteral("TSeleccionarDoctor"), this, QStringLiteral("Doctor"));
}

void TCitasAgenda::mostrarDoctor(const QString& doctor)
{
    // Built from the title saved in the constructor; adding to the current title would pile up
    // doctor names with each choice.
    setWindowTitle(m_tituloAgenda + QStringLiteral(" :") + doctor);
    ponerEtiquetaMes();
    ColorearMes(Calendario->Month(), Calendario->Year());
    recargar();
}

void TCitasAgenda::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    if (m_mostrada)
        return;
    // Set before the selector can open, so that neither a later show, such as after minimising,
    // nor one during the choice asks for the doctor again.
    m_mostrada = true;
    // Users who may see other doctors' agendas choose one when the window first shows, unless
    // a next visit is being booked: that goes into the user's own calendar options.
    const bool citasConsulta = Datos->DoctoresCITAS_CONSULTA->AsBoolean();
    BotonDoctor->setEnabled(citasConsulta);
    if (!citasConsulta)
        return;
    ui::guard([this] {
        if (const auto doctor = doctorAlAbrir(*Datos, usuario(), [this] { elegirEnSelector(); }))
            mostrarDoctor(*doctor);
    });
}

bool TCitasAgenda::event(QEvent* event)
{
    // Every activation, alone or as a child of the main window, puts the own-patients filter back
    // on the patient list, which shows the patients as stored now.
    m_activacion.onActivated(*this, *event, [this] {
        // An activation can arrive while the patient table is closed, and then there is nothing to
        // filter or refresh.
        if (Datos && Datos->Pacientes->Active())
            ui::guard([this] {
                // The surname order may have been removed from the shared table since the last
                // activation, as FormClose of this window does. It is restored before the filter
                // and the refresh, so the list is drawn in that order.
                if (Datos->Pacientes->IndexName().isEmpty())
                    Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
                aplicarFiltroPacientesPropios(*Datos);
                ListaPacientes->refresh();
            });
    });
    return ui::FormBase::event(event);
}

void TCitasAgenda::BotonBuscarClick()
{
    if (ui::InformationMode::intercept(BotonBuscar))
        return;
    ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this, QStringLiteral("Buscar"));
}

void TCitasAgenda::BotonPacienteNuevoClick()
{
    if (ui::InformationMode::intercept(BotonPacienteNuevo))
        return;
    if (Datos->SistemaCalendario->Active() && !Datos->SistemaCalendario->IsEmpty() &&
        Datos->SistemaCalendarioPACIENTE_ABREVIADO->AsBoolean()) {
        ejecutarVentana(QStringLiteral("TPacientesAbreviados"), this, QStringLiteral("Crear Paciente"));
        // The patient window works on the same shared table, so the order the list needs is set
        // again when it returns.
        Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    } else if (Main) {
        Main->ejecutar(5);
    }
}

void TCitasAgenda::Copiar()
{
    if (!lineaSeleccionada())
        return;
    Citas citas(*Datos, usuario());
    // On a booked line its patient becomes the patient in hand and is the one copied. On a free
    // line the search fails and the patient already in hand is copied.
    if (citas.buscar(fecha(), horaSeleccionada(), DoctorAgenda()))
        ponerPacienteActual(*Datos, Datos->AgendaConsultaCODIGO_PACIENTE->AsString());
    PortapapelesCita = PacienteActual(*Datos);
}

void TCitasAgenda::Cortar()
{
    if (!lineaSeleccionada())
        return;
    // Emptied first so that cutting a free line leaves no earlier patient behind for the paste;
    // the empty value then ends the command.
    PortapapelesCita.clear();
    Citas citas(*Datos, usuario());
    if (citas.buscar(fecha(), horaSeleccionada(), DoctorAgenda())) {
        // The code must be saved while the appointment still exists, because cancelling it below
        // takes the record away from its hour.
        PortapapelesCita = Datos->AgendaConsultaCODIGO_PACIENTE->AsString();
        ponerPacienteActual(*Datos, PortapapelesCita);
    }
    if (PortapapelesCita.isEmpty())
        return;
    // The second half of a move: the appointment leaves its hour without a question and
    // without copies; the paste books it again.
    if (citas.anular(fecha(), horaSeleccionada(), DoctorAgenda()))
        recargar();
}

void TCitasAgenda::Pegar()
{
    if (PortapapelesCita.isEmpty())
        return;
    if (!lineaSeleccionada()) {
        MensajeInformacion->PonerMensaje(7);
        MensajeInformacion->ShowModal();
        return;
    }
    // A paste counts as a manual booking and ends the forced manual mode, as in
    // BotonNuevaCitaClick.
    AgendaManualForzada = 0;
    Citas citas(*Datos, usuario());
    const QString hora = horaSeleccionada();
    const Citas::Resultado resultado =
        citas.reservar(fecha(), hora, DoctorAgenda(), PortapapelesCita, confirmarSobrescribir);
    if (resultado == Citas::Resultado::SinCambios)
        return;
    if (resultado == Citas::Resultado::Ocupada) {
        avisarOcupada(hora);
        return;
    }
    // Cleared only after the booking succeeded. A refused overwrite or an hour taken meanwhile
    // returns earlier and keeps the patient, so a cut appointment can still be pasted elsewhere.
    PortapapelesCita.clear();
    reconstruirTrasReserva();
}

void TCitasAgenda::InsertarHoraManual()
{
    TInsertarHoraManualmente dialogo(this);
    // Accepting the dialog with no hour typed is treated like cancelling it.
    if (ui::DialogRunner::exec(dialogo) != QDialog::Accepted || dialogo.hora().isEmpty())
        return;
    // The hour need not be one of the lines shown. This way of booking makes no copies for other
    // doctors and opens no notes.
    reservarHora(dialogo.hora(), PacienteActual(*Datos), false, false);
}

void TCitasAgenda::InsertarHoraActual(const QTime& ahora)
{
    // Two digits each and no seconds, so 9:05:40 becomes 09:05.
    reservarHora(ahora.toString(QStringLiteral("hh:mm")), PacienteActual(*Datos), false, false);
}

void TCitasAgenda::BotonEstadoClick()
{
    if (ui::InformationMode::intercept(BotonEstado))
        return;
    PopupMenu1->popup(BotonEstado->mapToGlobal(QPoint(0, BotonEstado->height())));
}

void TCitasAgenda::marcarEstado(QAction* item)
{
    // Makes the three checkable items behave as a group with a single mark. setChecked does not
    // emit triggered, so changing the marks starts none of the commands.
    for (QAction* otro : {Saladeespera1, PacienteenConsulta1, FindeConsultadelpaciente1})
        otro->setChecked(otro == item);
}

void TCitasAgenda::PopupMenu1Popup()
{
    // A booked line has a patient name in its characters 7 to 46.
    const QList<QTreeWidgetItem*> elegidas = ListaCitas->selectedItems();
    const bool citada = !elegidas.isEmpty() &&
                        !elegidas.first()->data(0, Qt::UserRole).toString().mid(6, 40).trimmed().isEmpty();
    // Stays empty for a free line or when no marks are found, and every item then appears
    // unchecked. The marks are read on each opening, so the menu follows what is stored.
    std::optional<SalaEspera::Marcas> marcas;
    if (citada)
        marcas = SalaEspera(*Datos).marcas(fecha(), horaSeleccionada(), DoctorAgenda());
    for (QAction* item : {Saladeespera1, PacienteenConsulta1, FindeConsultadelpaciente1})
        item->setEnabled(citada);
    Saladeespera1->setChecked(marcas && marcas->espera);
    PacienteenConsulta1->setChecked(marcas && marcas->consulta);
    FindeConsultadelpaciente1->setChecked(marcas && marcas->fin);
}

void TCitasAgenda::Saladeespera1Click()
{
    // Read once at the start, because the dialogs opened below let events through while the
    // command is still running.
    const QString hora = horaSeleccionada();
    const SalaEspera::ResultadoEspera resultado = entrarEnEsperaDesde(
        *Datos, formName(), fecha(), hora, DoctorAgenda(), [this](const SalaEspera::Motivo& m) {
            // The callback is for the helper to use when it needs a reason for the visit; the
            // application mode decides which of the two dialogs asks for it.
            const QString clase = activo(ModoCertificados) ? QStringLiteral("TMotivoConsulta2")
                                                           : QStringLiteral("TMotivoConsulta");
            // Without the reason dialog in this version no consultation is created.
            if (ejecutarVentana(clase, this, Saladeespera1->text()) < 0)
                return SalaEspera::Motivo{m.fecha, {}, true};
            // The dialog leaves its answers in shared globals, which are valid only after it has
            // run. The last member says that the person cancelled; the branch above sets it to
            // true to the same effect.
            return SalaEspera::Motivo{FechaNuevaConsulta, MotivoNuevaConsulta, NuevaConsultaCancelada != 0};
        });
    marcarEstado(Saladeespera1);
    // The visit already had a consultation, and the message tells its date so that the person does
    // not expect a new one.
    if (resultado.consulta == SalaEspera::ConsultaVisita::Existente) {
        MensajeInformacion->PonerMensaje(16, resultado.fechaConsulta);
        MensajeInformacion->ShowModal();
    }
}

void TCitasAgenda::PacienteenConsulta1Click()
{
    SalaEspera(*Datos).entrarEnConsulta(fecha(), horaSeleccionada(), DoctorAgenda());
    marcarEstado(PacienteenConsulta1);
}

// Day and hour come as arguments instead of from the selection, because by the time this runs the
// agenda may already show another date. An empty hour clears all three marks.
void TCitasAgenda::mostrarEstadoCita(const QDate& dia, const QString& hora)
{
    std::optional<SalaEspera::Marcas> marcas;
    if (!hora.isEmpty())
        marcas = SalaEspera(*Datos).marcas(dia, hora, DoctorAgenda());
    Saladeespera1->setChecked(marcas && marcas->espera);
    PacienteenConsulta1->setChecked(marcas && marcas->consulta);
    FindeConsultadelpaciente1->setChecked(marcas && marcas->fin);
}

void TCitasAgenda::FindeConsultadelpaciente1Click()
{
    // Hour and day are copied before anything else: a next visit fixed during the charge moves the
    // calendar, and the marks must still be read for the appointment that was charged.
    const QString hora = horaSeleccionada();
    const QDate dia = fecha();
    // Triggering the checkable item flipped its mark; the marks show the appointment's stored
    // state once the command is over, whatever it did.
    const auto marcas =
        qScopeGuard([this, dia, hora] { ui::guard([this, dia, hora] { mostrarEstadoCita(dia, hora); }); });
    // Without the charge window in this version nothing is created, marked or dequeued.
    if (!ventanaRegistrada(QStringLiteral("TFinConsulta2"))) {
        ejecutarVentana(QStringLiteral("TFinConsulta2"), this, FindeConsultadelpaciente1->text());
        return;
    }
    // The callback answers true when the charge window could be run; a negative result means it
    // could not. An empty code coming back means the visit was not completed, and no next visit is
    // looked for.
    const QString paciente = cobrarCita(*Datos, dia, hora, DoctorAgenda(), [this] {
        return ejecutarVentana(QStringLiteral("TFinConsulta2"), this, FindeConsultadelpaciente1->text()) >= 0;
    });
    if (paciente.isEmpty())
        return;
    // A next visit fixed inside the charge: the agenda shows its day, and the next booking
    // writes the booked day back into this patient.
    if (ProximaVisitaAsignada) {
        // The hand-off takes the patient who was charged, who need not be the patient in hand at
        // this moment.
        const QDate proxima = m_proximaVisita.empezar(*Datos, paciente);
        if (proxima.isValid())
            irAFecha(proxima);
    }
}

void TCitasAgenda::BusquedadeCitasdelPaciente1Click()
{
    // The patient chosen in the patient list, who is the patient in hand.
    db::Table* elegido = ListaPacientes->listCursor();
    // Without a highlighted row there is no patient to search for, and the names below are read
    // from the record of the list's cursor.
    if (ListaPacientes->highlightedKey().isNull() || !elegido)
        return;
    const QString paciente = ListaPacientes->highlightedKey().toString();
    const QString nombre = elegido->FieldByName(QStringLiteral("NOMBRE"))->AsString() + QLatin1Char(' ') +
                           elegido->FieldByName(QStringLiteral("APELLIDOS"))->AsString();
    // Kept in a variable so that the search and the range set after moving to the found day use
    // the same doctor.
    const QString doctor = DoctorAgenda();
    // Shared by the two ways of finding nothing: no appointments in the year, or none after the
    // shown date. It hides the search panel, which in the second case is already open.
    const auto sinCitas = [this, nombre] {
        PanelBusqueda->setVisible(false);
        MensajeInformacion->PonerMensaje(98, nombre);
        MensajeInformacion->ShowModal();
    };
    // The search covers the shown year and the doctor shown, after the shown date.
    const SiguienteCita siguiente = buscarSiguienteCita(*Datos, paciente, doctor, fecha());
    if (!siguiente.anioConCitas) {
        sinCitas();
        return;
    }
    Label2->setText(QStringLiteral("Busqueda de Citas del Paciente"));
    Progreso->setVisible(true);
    BotonAceptar->setVisible(false);
    PanelBusqueda->setVisible(true);
    if (!siguiente.fecha.isValid()) {
        sinCitas();
        return;
    }
    // Moving the agenda loads the day of the appointment found, so its line can be seen behind the
    // panel. The panel then stays open until BotonAceptarClick hides it.
    irAFecha(siguiente.fecha);
    rangoCitasDia(*Datos, siguiente.fecha, doctor);
    QFont letra = Label2->font();
    letra.setPointSize(14);
    Label2->setFont(letra);
    Label2->setText(QStringLiteral("Cita Encontrada"));
    Progreso->setVisible(false);
    BotonAceptar->setVisible(true);
    BotonAceptar->setFocus();
}

void TCitasAgenda::BotonAceptarClick()
{
    PanelBusqueda->setVisible(false);
}

void TCitasAgenda::ListaCitasDblClick()
{
    // The main window is tested last, so the consultation is prepared even without one; only
    // opening it depends on both conditions.
    if (prepararConsultaDesdeAgenda(*Datos, fecha(), horaSeleccionada(), DoctorAgenda()) && Main)
        Main->ejecutar(4);
}

void TCitasAgenda::BotonImprimirCitasClick()
{
    if (ui::InformationMode::intercept(BotonImprimirCitas))
        return;
    PopupMenu5->popup(BotonImprimirCitas->mapToGlobal(QPoint(0, BotonImprimirCitas->height())));
}

void TCitasAgenda::BCDiariaClick()
{
    if (ui::InformationMode::intercept(BCDiaria))
        return;
    // The notes variant opens the daily consultation even when the dental mode names it "A&visos".
    if (activo(ModoNotasAgenda)) {
        if (Main)
            Main->ejecutar(4);
        return;
    }
    // The mode is tested first, so outside the dental mode the notices table, which was not
    // claimed, is not read.
    if (!activo(ModoDental) || Datos->AuxAvisos->IsEmpty())
        return;
    // Whoever the user may see, the notices are those of the doctor picked last.
    mostrarAvisosDoctor(*Datos, Datos->AuxAgendaDoctorDOCTOR->AsString(), formName(), [this] {
        TAvisoPacientes avisos(this);
        ui::DialogRunner::exec(avisos);
    });
}

void TCitasAgenda::BotonSalirClick()
{
    if (ui::InformationMode::intercept(BotonSalir))
        return;
    close();
}

void TCitasAgenda::PopupMenu4Popup()
{
    // The notes variant shows who booked; the item stays visible once shown.
    if (activo(ModoNotasAgenda)) {
        N7->setVisible(true);
        MostrarUsuariodelaCita1->setVisible(true);
    }
}

void TCitasAgenda::MostrarUsuariodelaCita1Click()
{
    if (!lineaSeleccionada())
        return;
    Citas citas(*Datos, usuario());
    // The search puts AgendaConsulta on the appointment before the user field appears. The field
    // stays visible until it is clicked, which eventFilter handles.
    if (citas.buscar(fecha(), horaSeleccionada(), DoctorAgenda()))
        CampoUsuario->setVisible(true);
}

void TCitasAgenda::PopupMenu2Popup()
{
    // Both marks come from the stored option, so exactly one is set. Besides opening the menu,
    // entering the calendar and an automatic booking that ends in manual mode also call this.
    const bool automatica = agendaAutomatica();
    AgendaManual1->setChecked(!automatica);
    AgendaAutomtica1->setChecked(automatica);
}

void TCitasAgenda::AgendaManual1Click()
{
    ponerAgendaAutomatica(*Datos, false);
    AgendaManual1->setChecked(true);
    AgendaAutomtica1->setChecked(false);
}

void TCitasAgenda::AgendaAutomtica1Click()
{
    ponerAgendaAutomatica(*Datos, true);
    AgendaManual1->setChecked(false);
    AgendaAutomtica1->setChecked(true);
    // Choosing the automatic agenda also lifts a manual booking forced by a next visit; otherwise
    // the next press would still ask for an hour line.
    AgendaManualForzada = 0;
}

bool TCitasAgenda::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Entering the calendar or a list shows its text in the information mode; the calendar
        // also brings its menu's check marks up to date.
        if (watched == Calendario) {
            PopupMenu2Popup();
            ui::InformationMode::intercept(Calendario);
        } else if ((watched == ListaCitas || watched == ListaPacientes) && ui::InformationMode::isOn()) {
            // The cast holds because the condition has just limited watched to the two list
            // widgets.
            ui::InformationMode::intercept(static_cast<QWidget*>(watched));
        }
    } else if (watched == CampoUsuario && event->type() == QEvent::MouseButtonPress) {
        CampoUsuario->setVisible(false);
        // The click is used up by hiding the field and does not reach it as an ordinary press.
        return true;
    }
    if (watched == ListaCitas && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        // Tells whether one of the list's own keys was handled. Those stop here; the others
        // continue to the base class, so moving through the list with the arrows still works.
        bool usada = true;
        // The paste test comes before the one for Insert, and Insert must come without modifiers,
        // because Shift+Insert means paste on some platforms.
        if (tecla->matches(QKeySequence::Copy))
            ui::guard([this] { Copiar(); });
        else if (tecla->matches(QKeySequence::Cut))
            ui::guard([this] { Cortar(); });
        else if (tecla->matches(QKeySequence::Paste))
            ui::guard([this] { Pegar(); });
        else if (tecla->key() == Qt::Key_Insert && tecla->modifiers() == Qt::NoModifier)
            ui::guard([this] { InsertarHoraManual(); });
        else
            usada = false;
        if (usada)
            return true;
    }
    return ui::FormBase::eventFilter(watched, event);
}

// Only claims the keys while the day list has the focus; the work itself is done in eventFilter.
bool TCitasAgenda::FormOwnsShortcut(const QKeyEvent* event) const
{
    // Copy, cut and paste of appointments in the day list come before the main window's keys.
    return ListaCitas->hasFocus() &&
           (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
            event->matches(QKeySequence::Paste));
}

bool TCitasAgenda::FormKeyDown(QKeyEvent* event)
{
    // Combinations such as Ctrl+F3 are not taken here and remain available to whoever handles them
    // next.
    if (event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_F6:
        // Moves between the patient list and the calendar; from any other control it goes to the
        // patient list.
        if (ListaPacientes->hasFocus())
            Calendario->setFocus();
        else
            ListaPacientes->setFocus();
        return true;
    case Qt::Key_F11:
        ui::guard([this] { VolverFechaActual(); });
        return true;
    case Qt::Key_F3:
        // F3 prints the day of the doctor shown, the first item of the print menu.
        if (BotonImprimirCitas->isEnabled() && ImprimirDia->isEnabled())
            ui::guard([this] { ImprimirDia->trigger(); });
        // The key counts as used even when printing is disabled, so it does not set off something
        // else.
        return true;
    default:
        return false;
    }
}

void TCitasAgenda::FormClose()
{
    // The main window clears the open flag and gives the actions back through the user's
    // rights when this window is gone.
    quitarFiltroPacientesPropios(*Datos);
    // The patient table is shared through Datos, so the filter and the surname order set for this
    // window are taken off before other windows use it.
    Datos->Pacientes->setIndexName(QString());
    PortapapelesCita.clear();
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("CitasAgenda"), QStringLiteral("Cerrar"));
    // Ends a next visit that was never booked; otherwise the next agenda would open as if that
    // visit were still pending.
    ProximaVisitaAsignada = 0;
}

void TCitasAgenda::ErrorAplicacion(const std::exception& error, QWidget*)
{
    // A locked record has a notice of its own, and a true result means it has been given. Other
    // errors get the application's usual message.
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

// ---- automatic booking ----------------------------------------------------------------------

void TCitasAgenda::AsignarCitaAutomatica()
{
    // The preferences are asked before the search. The cancel flag is tested second because it
    // says something only after the window has run; a negative result means it could not be
    // opened.
    if (ejecutarVentana(QStringLiteral("TPreferenciasPaciente"), this, BotonNuevaCita->text()) < 0 ||
        PreferenciasCanceladas)
        return;
    // A single dialog serves the whole search. It lives until this method ends, which the callback
    // below needs because it holds a reference to it.
    TCitaAsignada propuesta(this);
    AgendaCitaAutomatica agenda;
    agenda.irAFecha = [this](const QDate& dia) { irAFecha(dia); };
    // The gauge gives way to the search's notice while it runs.
    agenda.buscando = [this](bool buscando) {
        Panel1->setVisible(!buscando);
        PanelBuscando->setVisible(buscando);
        PanelEspera->setVisible(buscando);
    };
    // The date is read at the moment of each proposal, after the search has moved the agenda
    // through irAFecha, so the labels match the day shown behind the dialog.
    agenda.proponer = [this, &propuesta] { return propuesta.proponer(fecha()); };
    const FinCitaAutomatica fin =
        asignarCitaAutomatica(*Datos, usuario(), DoctorAgenda(), PacienteActual(*Datos), fecha(), agenda);
    // The person chose to go on by hand during the search, so the marks of the calendar menu are
    // read again from the stored option.
    if (fin.agendaManual)
        PopupMenu2Popup();
    // Three outcomes need a reaction here. For the others, such as a cancelled proposal, no
    // message is shown and the agenda stays on the day it reached.
    if (fin.tipo == FinCitaAutomatica::Reservada) {
        reconstruirTrasReserva();
    } else if (fin.tipo == FinCitaAutomatica::Ocupada) {
        // HoraPropuesta still holds the last hour offered, the one found taken when it was to be
        // booked.
        avisarOcupada(HoraPropuesta);
    } else if (fin.tipo == FinCitaAutomatica::SinHoraLibre) {
        MensajeInformacion->PonerMensaje(13);
        MensajeInformacion->ShowModal();
    }
}

// ---- printing ----------------------------------------------------------------------------------

void TCitasAgenda::ImprimirDiaClick()
{
    m_impresos->imprimirDia(DoctorAgenda(), fecha(), formName(), this);
}

void TCitasAgenda::ImprimirDadeTodoslosDoctores1Click()
{
    m_impresos->imprimirDiaTodos(fecha(), formName(), this);
}

void TCitasAgenda::FichasdePacientesCitados1Click()
{
    // The record card belongs to one appointment, so without a selected line nothing is printed.
    if (lineaSeleccionada())
        m_impresos->imprimirFichaCita(DoctorAgenda(), fecha(), horaSeleccionada(), this);
}

void TCitasAgenda::FichasdeTodas1Click()
{
    m_impresos->imprimirFichasDia(DoctorAgenda(), fecha(), this);
}

} // namespace velmora
