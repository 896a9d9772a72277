#include "patients_agenda/ConCitasAgenda.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/Usuarios.h"
#include "patients_agenda/Citas.h"
#include "patients_agenda/ConInsertarHoraManualmente.h"
#include "patients_agenda/ConObservacionesAgenda.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/TColorCalendar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

QString PortapapelesCita;
quint8 AgendaManualForzada = 0;

namespace {

ui::FunctionKeyButton* boton(QWidget* padre, const char* nombre, const QString& texto,
                             const QKeySequence& tecla)
{
    auto* b = new ui::FunctionKeyButton(texto, tecla, padre);
    b->setObjectName(QLatin1String(nombre));
    return b;
}

} // namespace

TCitasAgenda::TCitasAgenda(QWidget* parent) : ui::FormBase(QStringLiteral("CitasAgenda"), parent)
{
    setObjectName(QStringLiteral("TCitasAgenda"));
    setWindowTitle(QStringLiteral(" Citas Consulta"));
    m_tituloAgenda = windowTitle();
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });
    PortapapelesCita.clear();
    AgendaManualForzada = 0;

    // ---- controls
    Calendario = new ui::TColorCalendar(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setStartOfWeek(Qt::Monday);
    EtiquetaMes = new QLabel(this);
    EtiquetaMes->setObjectName(QStringLiteral("EtiquetaMes"));
    EtiquetaMes->setAlignment(Qt::AlignCenter);
    QFont negrita = EtiquetaMes->font();
    negrita.setBold(true);
    EtiquetaMes->setFont(negrita);
    BotonAnteriorMes = new QPushButton(QStringLiteral("<"), this);
    BotonAnteriorMes->setObjectName(QStringLiteral("BotonAnteriorMes"));
    BotonSiguienteMes = new QPushButton(QStringLiteral(">"), this);
    BotonSiguienteMes->setObjectName(QStringLiteral("BotonSiguienteMes"));

    ListaCitas = new QTreeWidget(this);
    ListaCitas->setObjectName(QStringLiteral("ListaCitas"));
    ListaCitas->setRootIsDecorated(false);
    ListaCitas->setUniformRowHeights(true);
    ListaCitas->setColumnCount(5);
    ListaCitas->setHeaderLabels(cabecerasAgenda(opcionesLineasActuales()));
    const int anchos[] = {50, 300, 190, 90, 85};
    for (int i = 0; i < 5; ++i)
        ListaCitas->setColumnWidth(i, anchos[i]);
    ListaCitas->installEventFilter(this);
    ListaCitas->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu4 = new QMenu(this);
    InsertarHora = PopupMenu4->addAction(QStringLiteral("Insertar Hora Manual"));
    InsertarHora->setShortcut(QKeySequence(Qt::Key_Insert));
    InsertarHora->setShortcutContext(Qt::WidgetShortcut);
    InsertarHoraAutomtica1 = PopupMenu4->addAction(QStringLiteral("Insertar Hora Automática"));

    ListaPacientes = new ui::DBGrid(this);
    ListaPacientes->setObjectName(QStringLiteral("ListaPacientes"));
    ListaPacientes->setFixedHeight(116);

    auto* Panel1 = new QWidget(this);
    ProgresoDia = new QProgressBar(Panel1);
    ProgresoDia->setObjectName(QStringLiteral("ProgresoDia"));
    ProgresoDia->setToolTip(QStringLiteral("Barra de progreso de ocupación"));
    ProgresoDia->setRange(0, 100);
    auto* capaPanel = new QVBoxLayout(Panel1);
    capaPanel->addWidget(new QLabel(QStringLiteral("Ocupación Día"), Panel1));
    capaPanel->addWidget(ProgresoDia);

    BotonPacienteNuevo = boton(this, "BotonPacienteNuevo", QStringLiteral("Crear Paciente"), Qt::Key_F4);
    BotonBuscar = boton(this, "BotonBuscar", QStringLiteral("Buscar"), Qt::Key_F2);
    BotonNuevaCita = boton(this, "BotonNuevaCita", QStringLiteral("Nueva"), Qt::Key_F5);
    BotonAnularCita = boton(this, "BotonAnularCita", QStringLiteral("Anular"), Qt::Key_F9);
    BotonObservaciones = boton(this, "BotonObservaciones", QStringLiteral("Notas"), Qt::Key_F12);
    BotonDoctor = boton(this, "BotonDoctor", QStringLiteral("Doctor"), Qt::Key_F7);
    BotonEstado = boton(this, "BotonEstado", QStringLiteral("Estado"), Qt::Key_F8);
    BotonImprimirCitas = boton(this, "BotonImprimirCitas", QStringLiteral("Imprimir"), Qt::Key_F3);
    BotonSalir = boton(this, "BotonSalir", QStringLiteral("Salir"), Qt::Key_Escape);

    // ---- layout: calendar, month and patients on the left; the day list and the commands
    auto* mes = new QHBoxLayout;
    mes->addWidget(BotonAnteriorMes);
    mes->addWidget(EtiquetaMes, 1);
    mes->addWidget(BotonSiguienteMes);
    auto* izquierda = new QVBoxLayout;
    izquierda->addLayout(mes);
    izquierda->addWidget(Calendario);
    izquierda->addWidget(Panel1);
    izquierda->addWidget(ListaPacientes);
    izquierda->addStretch(1);
    auto* botones = new QHBoxLayout;
    for (QPushButton* b :
         {static_cast<QPushButton*>(BotonPacienteNuevo), static_cast<QPushButton*>(BotonBuscar),
          static_cast<QPushButton*>(BotonNuevaCita), static_cast<QPushButton*>(BotonAnularCita),
          static_cast<QPushButton*>(BotonObservaciones), static_cast<QPushButton*>(BotonDoctor),
          static_cast<QPushButton*>(BotonEstado), static_cast<QPushButton*>(BotonImprimirCitas),
          static_cast<QPushButton*>(BotonSalir)})
        botones->addWidget(b);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(ListaCitas, 1);
    derecha->addLayout(botones);
    auto* capa = new QHBoxLayout(this);
    capa->addLayout(izquierda);
    capa->addLayout(derecha, 1);

    // ---- tables
    for (db::Table* t : {Datos->ConfiguracionAgenda, Datos->AuxAgendaDoctor, Datos->Doctores,
                         Datos->Companias, Datos->SistemaCalendario})
        claimTable(*t);
    if (!Datos->SistemaCalendario->IsEmpty()) {
        Datos->SistemaCalendario->Edit();
        Datos->SistemaCalendarioDIA_CERCANO->setAsBoolean(true);
        Datos->SistemaCalendario->Post();
    }
    for (db::Table* t :
         {Datos->SistemaAgenda, Datos->AgendaConsulta, Datos->Consulta, Datos->AuxAgendaConsulta,
          Datos->AuxAgendaAutomatica, Datos->Pacientes, Datos->Empresas})
        claimTable(*t);
    Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    ListaPacientes->setDataSource(Datos->PacientesSource);
    ListaPacientes->setColumns({ui::GridColumn{QStringLiteral("APELLIDOS"), QStringLiteral("Apellidos")},
                                ui::GridColumn{QStringLiteral("NOMBRE"), QStringLiteral("Nombre")}});
    ListaPacientes->setRowSelect(true);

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
    connect(BotonEstado, &QPushButton::clicked, this, ui::guarded([this] {
                ejecutarVentana(QStringLiteral("TSalaEspera"), this, QStringLiteral("Estado"));
            }));
    connect(BotonImprimirCitas, &QPushButton::clicked, this, ui::guarded([this] {
                ejecutarVentana(QStringLiteral("TImprimirAgenda"), this, QStringLiteral("Imprimir"));
            }));
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });
    connect(InsertarHora, &QAction::triggered, this, ui::guarded([this] { InsertarHoraManual(); }));
    connect(InsertarHoraAutomtica1, &QAction::triggered, this,
            ui::guarded([this] { InsertarHoraActual(QTime::currentTime()); }));
    connect(ListaCitas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu4->popup(ListaCitas->viewport()->mapToGlobal(p)); });
    // Choosing a row of the patient list makes it the patient in hand.
    connect(Datos->PacientesSource, &db::DataSource::recordChanged, this, ui::guarded([this] {
                if (ListaPacientes->hasFocus() && !Datos->Pacientes->IsEmpty())
                    ponerPacienteActual(*Datos, Datos->PacientesCODIGO_PACIENTE->AsString());
            }));

    Calendario->setCalendarDate(QDate::currentDate());
    ponerEtiquetaMes();
    if (!Datos->DoctoresCITAS_CONSULTA->AsBoolean())
        BotonDoctor->setEnabled(false);
    ColorearMes(Calendario->Month(), Calendario->Year());
    recargar();
    resize(800, 560);
}

TCitasAgenda::~TCitasAgenda() = default;

QString TCitasAgenda::usuario() const
{
    return UsuarioActual;
}

QString TCitasAgenda::DoctorAgenda() const
{
    if (Datos->Doctores->Active() && !Datos->Doctores->IsEmpty() &&
        Datos->DoctoresCITAS_CONSULTA->AsBoolean()) {
        const QString elegido = Datos->AuxAgendaDoctorDOCTOR->AsString();
        if (!elegido.isEmpty())
            return elegido;
    }
    return usuario();
}

QDate TCitasAgenda::fecha() const
{
    return Calendario->CalendarDate();
}

QStringList TCitasAgenda::lineas() const
{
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
    return elegidas.isEmpty() ? QString() : horaDeLinea(elegidas.first()->data(0, Qt::UserRole).toString());
}

void TCitasAgenda::seleccionarLinea(int indice)
{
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

void TCitasAgenda::ActivarBotones(bool citadas, bool nueva)
{
    BotonNuevaCita->setEnabled(nueva);
    BotonAnularCita->setEnabled(citadas);
    BotonObservaciones->setEnabled(citadas);
    BotonImprimirCitas->setEnabled(citadas);
}

void TCitasAgenda::ColorearMes(int mes, int anio)
{
    m_marcas.fill(false);
    Calendario->BorrarColores();
    const std::vector<int> dias = diasConHorario(*Datos, DoctorAgenda(), mes, anio);
    m_nuevaAutomatica = Datos->SistemaCalendario->Active() && !Datos->SistemaCalendario->IsEmpty() &&
                        Datos->SistemaCalendarioAGENDA_AUTOMATICA->AsBoolean();
    if (dias.empty()) {
        ActivarBotones(false, m_nuevaAutomatica);
        return;
    }
    for (int dia : dias)
        m_marcas[size_t(dia - 1)] = true;
    const QColor conCita = ObtenerColor(int(Datos->SistemaCalendarioCOLOR_CITA->AsInteger()));
    const QColor descanso = ObtenerColor(int(Datos->SistemaCalendarioCOLOR_DESCANSO->AsInteger()));
    for (int dia = 1; dia <= DiasDelMes(mes, anio); ++dia)
        Calendario->PonerColorDia(QDate(anio, mes, dia), m_marcas[size_t(dia - 1)] ? conCita : descanso);
    Calendario->update();
    ActivarBotones(true, true);
}

void TCitasAgenda::CargarDia(int anio, int mes, int dia)
{
    m_dia = cargarDiaAgenda(*Datos, DoctorAgenda(), QDate(anio, mes, dia), opcionesLineasActuales());
    ListaCitas->clear();
    ListaCitas->setEnabled(m_dia.conConsulta);
    QFont letra = ListaCitas->font();
    letra.setPointSize(m_dia.conConsulta ? 10 : 16);
    ListaCitas->setFont(letra);
    QList<QTreeWidgetItem*> items;
    for (const QString& linea : m_dia.lineas) {
        auto* item =
            new QTreeWidgetItem(m_dia.conConsulta ? linea.split(QLatin1Char(';')) : QStringList{linea});
        item->setData(0, Qt::UserRole, linea);
        if (!m_dia.conConsulta)
            item->setFirstColumnSpanned(true);
        items << item;
    }
    ListaCitas->addTopLevelItems(items);
    for (QTreeWidgetItem* item : items)
        item->setFirstColumnSpanned(!m_dia.conConsulta);
    ProgresoDia->setValue(m_dia.ocupacion);
    if (m_dia.conConsulta) {
        ActivarBotones(true, true);
        if (m_dia.primeraCitada >= 0)
            seleccionarLinea(m_dia.primeraCitada);
    } else {
        ActivarBotones(false, m_nuevaAutomatica);
    }
}

void TCitasAgenda::recargar()
{
    CargarDia(Calendario->Year(), Calendario->Month(), Calendario->Day());
}

void TCitasAgenda::irAFecha(const QDate& nueva)
{
    const bool otroMes = nueva.month() != fecha().month() || nueva.year() != fecha().year();
    Calendario->setCalendarDate(nueva);
    if (otroMes) {
        ponerEtiquetaMes();
        ColorearMes(nueva.month(), nueva.year());
    }
    recargar();
}

void TCitasAgenda::BotonSiguienteMesClick()
{
    const QDate primero(Calendario->Year(), Calendario->Month(), 1);
    irAFecha(primero.addMonths(1));
    Calendario->setFocus();
}

void TCitasAgenda::BotonAnteriorMesClick()
{
    const QDate primero(Calendario->Year(), Calendario->Month(), 1);
    irAFecha(primero.addMonths(-1));
    Calendario->setFocus();
}

void TCitasAgenda::VolverFechaActual()
{
    irAFecha(QDate::currentDate());
}

void TCitasAgenda::avisarOcupada(const QString& hora)
{
    ui::DialogRunner::message(
        QMessageBox::Information, this, windowTitle().trimmed(),
        QStringLiteral("La hora ") + hora +
            QStringLiteral(" acaba de ser citada desde otro puesto. Se muestra de nuevo el día "
                           "con las citas actuales."));
    recargar();
}

void TCitasAgenda::reservarHora(const QString& hora, const QString& paciente, bool replicar, bool notas)
{
    Citas citas(*Datos, usuario());
    const auto confirmar = [] {
        MensajePregunta->PonerMensaje(5);
        MensajePregunta->ShowModal();
        return RespuestaMensaje == 1;
    };
    const QStringList replica =
        replicar && activo(ModoCertificados) ? doctoresConEspecialidad() : QStringList();
    const Citas::Resultado resultado =
        citas.reservar(fecha(), hora, DoctorAgenda(), paciente, confirmar, replica);
    if (resultado == Citas::Resultado::SinCambios)
        return;
    if (resultado == Citas::Resultado::Ocupada) {
        avisarOcupada(hora);
        return;
    }
    if (notas && activo(ModoNotasAgenda) && citas.buscar(fecha(), hora, DoctorAgenda())) {
        TObservacionesAgenda dialogo(this);
        ui::DialogRunner::exec(dialogo);
    }
    recargar();
}

void TCitasAgenda::BotonNuevaCitaClick()
{
    const bool automatica = Datos->SistemaCalendario->Active() && !Datos->SistemaCalendario->IsEmpty() &&
                            Datos->SistemaCalendarioAGENDA_AUTOMATICA->AsBoolean();
    const QString paciente = PacienteActual(*Datos);
    if (automatica && !AgendaManualForzada) {
        if (paciente.isEmpty()) {
            MensajeInformacion->PonerMensaje(8);
            MensajeInformacion->ShowModal();
            return;
        }
        ejecutarVentana(QStringLiteral("TPreferenciasPaciente"), this, QStringLiteral("Nueva"));
        return;
    }
    if (!lineaSeleccionada()) {
        MensajeInformacion->PonerMensaje(7);
        MensajeInformacion->ShowModal();
        return;
    }
    if (paciente.isEmpty()) {
        MensajeInformacion->PonerMensaje(8);
        MensajeInformacion->ShowModal();
        return;
    }
    AgendaManualForzada = 0;
    reservarHora(horaSeleccionada(), paciente, true, true);
}

void TCitasAgenda::BotonAnularCitaClick()
{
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
    const QStringList replica = activo(ModoCertificados) ? doctoresConEspecialidad() : QStringList();
    if (citas.anular(fecha(), horaSeleccionada(), DoctorAgenda(), replica))
        recargar();
}

void TCitasAgenda::BotonObservacionesClick()
{
    if (!lineaSeleccionada()) {
        MensajeInformacion->PonerMensaje(7);
        MensajeInformacion->ShowModal();
        return;
    }
    Citas citas(*Datos, usuario());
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
    if (!Datos->DoctoresCITAS_CONSULTA->AsBoolean())
        return;
    db::Table& doctores = *Datos->Doctores;
    const QString filtro = doctores.Filter();
    doctores.setFiltered(false);
    ejecutarVentana(QStringLiteral("TSeleccionarDoctor"), this, QStringLiteral("Doctor"));
    const QString elegido = DoctorAgenda();
    doctores.setFilter(filtro);
    doctores.setFiltered(true);
    setWindowTitle(m_tituloAgenda + QStringLiteral(" :") + elegido);
    Datos->SistemaCalendario->setFilter(filtroUsuario(elegido));
    Datos->SistemaCalendario->setFiltered(true);
    ponerEtiquetaMes();
    ColorearMes(Calendario->Month(), Calendario->Year());
    recargar();
}

void TCitasAgenda::BotonBuscarClick()
{
    ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this, QStringLiteral("Buscar"));
}

void TCitasAgenda::BotonPacienteNuevoClick()
{
    if (Datos->SistemaCalendario->Active() && !Datos->SistemaCalendario->IsEmpty() &&
        Datos->SistemaCalendarioPACIENTE_ABREVIADO->AsBoolean()) {
        ejecutarVentana(QStringLiteral("TPacientesAbreviados"), this, QStringLiteral("Crear Paciente"));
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
    if (citas.buscar(fecha(), horaSeleccionada(), DoctorAgenda()))
        ponerPacienteActual(*Datos, Datos->AgendaConsultaCODIGO_PACIENTE->AsString());
    PortapapelesCita = PacienteActual(*Datos);
}

void TCitasAgenda::Cortar()
{
    if (!lineaSeleccionada())
        return;
    PortapapelesCita.clear();
    Citas citas(*Datos, usuario());
    if (citas.buscar(fecha(), horaSeleccionada(), DoctorAgenda())) {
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
    AgendaManualForzada = 0;
    Citas citas(*Datos, usuario());
    const auto confirmar = [] {
        MensajePregunta->PonerMensaje(5);
        MensajePregunta->ShowModal();
        return RespuestaMensaje == 1;
    };
    const QString hora = horaSeleccionada();
    const Citas::Resultado resultado =
        citas.reservar(fecha(), hora, DoctorAgenda(), PortapapelesCita, confirmar);
    if (resultado == Citas::Resultado::SinCambios)
        return;
    if (resultado == Citas::Resultado::Ocupada) {
        avisarOcupada(hora);
        return;
    }
    PortapapelesCita.clear();
    recargar();
}

void TCitasAgenda::InsertarHoraManual()
{
    TInsertarHoraManualmente dialogo(this);
    if (ui::DialogRunner::exec(dialogo) != QDialog::Accepted || dialogo.hora().isEmpty())
        return;
    reservarHora(dialogo.hora(), PacienteActual(*Datos), false, false);
}

void TCitasAgenda::InsertarHoraActual(const QTime& ahora)
{
    reservarHora(ahora.toString(QStringLiteral("hh:mm")), PacienteActual(*Datos), false, false);
}

bool TCitasAgenda::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListaCitas && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        bool usada = true;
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

bool TCitasAgenda::FormKeyDown(QKeyEvent* event)
{
    if (event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_F6:
        if (ListaPacientes->hasFocus())
            Calendario->setFocus();
        else
            ListaPacientes->setFocus();
        return true;
    case Qt::Key_F11:
        ui::guard([this] { VolverFechaActual(); });
        return true;
    default:
        return false;
    }
}

void TCitasAgenda::FormClose()
{
    // The main window clears the open flag and gives the actions back through the user's
    // rights when this window is gone.
    if (activo(PacientesPropios)) {
        Datos->Pacientes->setFilter(QString());
        Datos->Pacientes->setFiltered(false);
    }
    Datos->Pacientes->setIndexName(QString());
    PortapapelesCita.clear();
}

void TCitasAgenda::ErrorAplicacion(const std::exception& error, QWidget*)
{
    const QString mensaje = ui::errorMessage(error);
    const qsizetype punto = mensaje.indexOf(QLatin1Char('.'));
    const QString hastaPunto = punto >= 0 ? mensaje.left(punto + 1) : mensaje;
    if (ui::errorClassName(error) == QLatin1String("EDBEngineError") &&
        hastaPunto == QLatin1String("Record locked by another user.")) {
        MensajeInformacion->PonerMensaje(53);
        MensajeInformacion->ShowModal();
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
