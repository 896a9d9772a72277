#include "clinical/ConConsultaDiaria.h"

#include "clinical/CertificadosConsulta.h"
#include "clinical/CobroConsultaDiaria.h"
#include "clinical/PacientesConsulta.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/HistorialModificaciones.h"
#include "core/ImpresionCertificados.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "patients_agenda/Pacientes.h"
#include "platform/db/CursorState.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace velmora {

int ModoListaPacientes = 1;

namespace {

const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

// The history of modifications: kept closed while the hub is the active window.
constexpr int kAccionModificaciones = 22;

// The "Causa Baja" statuses, as stored in Consulta.NUMERO_AUDIOMETRIA in the agenda-notes
// edition, with the colour of the indicator.
struct Causa
{
    const char* valor;
    QColor color;
};
const Causa kCausas[] = {
    {"1", QColor(255, 0, 0)},     // "Causa Baja": red
    {"2", QColor(255, 255, 255)}, // "NO Causa Baja": white
    {"3", QColor(0, 255, 0)},     // "Causa Alta": lime
};

ui::FunctionKeyButton* botonFuncion(const QString& texto, const QKeySequence& tecla, const QString& nombre,
                                    QWidget* padre)
{
    auto* b = new ui::FunctionKeyButton(texto, tecla, padre);
    b->setObjectName(nombre);
    return b;
}

// A patient list whose highlighted line is the patient in hand.
ui::DBLookupList* listaPacientes(db::Table& tabla, const QString& nombre, QWidget* padre)
{
    auto* lista = new ui::DBLookupList(padre);
    lista->setObjectName(nombre);
    lista->setListTable(tabla, QStringLiteral("CODIGO_PACIENTE"));
    lista->setColumns({{QStringLiteral("APELLIDOS"), QStringLiteral("Apellidos")},
                       {QStringLiteral("NOMBRE"), QStringLiteral("Nombre")}});
    lista->setColumnsFitWidth(true);
    return lista;
}

// A navy "Espere unos instantes" panel with a blinking line under it.
QFrame* panelEspera(const QString& nombre, const QString& cargando, QWidget* padre)
{
    auto* panel = new QFrame(padre);
    panel->setObjectName(nombre);
    panel->setFrameShape(QFrame::Panel);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: navy; } QLabel { color: white; }").arg(nombre));
    auto* capa = new QVBoxLayout(panel);
    auto* espere = new QLabel(QStringLiteral("Espere unos instantes"), panel);
    espere->setAlignment(Qt::AlignCenter);
    auto* linea = new QLabel(cargando, panel);
    linea->setObjectName(QStringLiteral("Parpadeo"));
    linea->setAlignment(Qt::AlignCenter);
    capa->addWidget(espere);
    capa->addWidget(linea);
    panel->setFixedSize(320, 90);
    panel->hide();
    return panel;
}

// Runs `accion` when the scope ends, however it ends.
template <class F> struct AlSalir
{
    F accion;
    ~AlSalir()
    {
        try {
            accion();
        } catch (...) {
        }
    }
};
template <class F> AlSalir(F) -> AlSalir<F>;

} // namespace

TConsultaDiaria::TConsultaDiaria(QWidget* parent)
    : ui::FormBase(QStringLiteral("ConsultaDiaria"), parent), m_registros(*Datos)
{
    setObjectName(QStringLiteral("TConsultaDiaria"));
    const bool certificados = activo(ModoCertificados);
    if (certificados)
        setWindowTitle(QStringLiteral("Gestión de Permisos"));
    else if (activo(EdicionCutora))
        setWindowTitle(QStringLiteral("Consulta Diaria (Historias)"));
    else
        setWindowTitle(QStringLiteral(" Consulta Diaria"));
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });

    // Layout: patient sources and list on the left, consultations and sections on the right,
    // the command buttons along the bottom.
    ListaBotones2 = new QListWidget(this);
    ListaBotones2->setObjectName(QStringLiteral("ListaBotones2"));
    Caja2 = new QLabel(QStringLiteral(" Pacientes "), this);
    Caja2->setObjectName(QStringLiteral("Caja2"));
    ListaPacientes = listaPacientes(*Datos->Pacientes, QStringLiteral("ListaPacientes"), this);
    ListaPacientesHoy = listaPacientes(*Datos->AuxPacientes, QStringLiteral("ListaPacientesHoy"), this);
    ListaPacientesHoy2 = listaPacientes(*Datos->AuxPacientes2, QStringLiteral("ListaPacientesHoy2"), this);
    ListaPacientesHoy->hide();
    ListaPacientesHoy2->hide();

    ListaConsultas = new QTreeWidget(this);
    ListaConsultas->setObjectName(QStringLiteral("ListaConsultas"));
    ListaConsultas->setRootIsDecorated(false);
    ListaConsultas->setColumnCount(3);
    ListaConsultas->setHeaderLabels(
        {QStringLiteral("Fecha"), QStringLiteral("Doctor"),
         certificados ? QStringLiteral("Permiso") : QStringLiteral("Motivo de la Consulta")});
    ui::fitColumnsToWidth(ListaConsultas, ListaConsultas->header(), {80, 210, 259});
    ListaBotones = new QListWidget(this);
    ListaBotones->setObjectName(QStringLiteral("ListaBotones"));
    ListaBotonesConductores = new QListWidget(this);
    ListaBotonesConductores->setObjectName(QStringLiteral("ListaBotonesConductores"));
    ListaBotonesConductores->setVisible(certificados);

    Shape1 = new QLabel(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFixedSize(20, 20);
    Shape1->hide();
    PanelEspera =
        panelEspera(QStringLiteral("PanelEspera"), QStringLiteral("Cargando Lista de Diagnósticos"), this);
    PanelEspera2 = panelEspera(QStringLiteral("PanelEspera2"),
                               QStringLiteral("Cargando Lista de Pruebas Médicas"), this);
    m_parpadeo = new QTimer(this);
    m_parpadeo->setInterval(500);
    connect(m_parpadeo, &QTimer::timeout, this, [this] {
        bool alguno = false;
        for (QFrame* panel : {PanelEspera, PanelEspera2}) {
            if (!panel->isVisible())
                continue;
            alguno = true;
            if (auto* linea = panel->findChild<QLabel*>(QStringLiteral("Parpadeo")))
                linea->setVisible(!linea->isVisible());
        }
        if (!alguno)
            m_parpadeo->stop();
    });

    BotonNuevaConsulta = botonFuncion(certificados ? QStringLiteral("Nuevo") : QStringLiteral("Nueva"),
                                      QKeySequence(Qt::Key_F4), QStringLiteral("BotonNuevaConsulta"), this);
    BotonImprimir = botonFuncion(QStringLiteral("Imprimir"), QKeySequence(Qt::Key_F8),
                                 QStringLiteral("BotonImprimir"), this);
    BotonBuscar =
        botonFuncion(QStringLiteral("Buscar"), QKeySequence(Qt::Key_F2), QStringLiteral("BotonBuscar"), this);
    BotonBorrarConsulta = botonFuncion(QStringLiteral("Borrar"), QKeySequence(Qt::Key_F9),
                                       QStringLiteral("BotonBorrarConsulta"), this);
    BotonFinConsulta = botonFuncion(QStringLiteral("Cobro"), QKeySequence(Qt::CTRL | Qt::Key_F10),
                                    QStringLiteral("BotonFinConsulta"), this);
    BotonCierre = botonFuncion(QStringLiteral("Cierre"), QKeySequence(Qt::Key_F10),
                               QStringLiteral("BotonCierre"), this);
    BotonSalir = botonFuncion(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape),
                              QStringLiteral("BotonSalir"), this);
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
    BotonAyuda->setFixedWidth(34);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CausaBaja1 = PopupMenu1->addAction(QStringLiteral("Causa Baja"));
    NOCausaBaja1 = PopupMenu1->addAction(QStringLiteral("NO Causa Baja"));
    CausaAlta1 = PopupMenu1->addAction(QStringLiteral("Causa Alta"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    CuestionariosConductores1 = PopupMenu2->addAction(QStringLiteral("Cuestionarios Conductores"));
    PermisoConductores1 = PopupMenu2->addAction(QStringLiteral("Permiso Conductores"));
    PermisoConductoresInterrumpido1 =
        PopupMenu2->addAction(QStringLiteral("Permiso Conductores Interrumpido"));
    CuestionariosArmas1 = PopupMenu2->addAction(QStringLiteral("Cuestionarios Armas"));
    PermisoArmas1 = PopupMenu2->addAction(QStringLiteral("Permiso Armas"));
    PermisoArmasInterrumpido1 = PopupMenu2->addAction(QStringLiteral("Permiso Armas Interrumpido"));
    SeguridadPrivada1 = PopupMenu2->addAction(QStringLiteral("Seguridad Privada"));

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(ListaBotones2);
    izquierda->addWidget(Caja2);
    izquierda->addWidget(ListaPacientes, 1);
    izquierda->addWidget(ListaPacientesHoy, 1);
    izquierda->addWidget(ListaPacientesHoy2, 1);
    auto* cabecera = new QHBoxLayout;
    cabecera->addStretch();
    cabecera->addWidget(Shape1);
    auto* derecha = new QVBoxLayout;
    derecha->addLayout(cabecera);
    derecha->addWidget(ListaConsultas, 1);
    derecha->addWidget(ListaBotones);
    derecha->addWidget(ListaBotonesConductores);
    auto* arriba = new QHBoxLayout;
    arriba->addLayout(izquierda, 2);
    arriba->addLayout(derecha, 3);
    // The commands are placed once the edition has hidden its own (see colocarBotones).
    m_botones = new QGridLayout;
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(arriba, 1);
    capa->addLayout(m_botones);

    connect(BotonNuevaConsulta, &QPushButton::clicked, this,
            ui::guarded([this] { BotonNuevaConsultaClick(); }));
    connect(BotonImprimir, &QPushButton::clicked, this, ui::guarded([this] { BotonImprimirClick(); }));
    connect(BotonBuscar, &QPushButton::clicked, this, ui::guarded([this] { BotonBuscarClick(); }));
    connect(BotonBorrarConsulta, &QPushButton::clicked, this,
            ui::guarded([this] { BotonBorrarConsultaClick(); }));
    connect(BotonFinConsulta, &QPushButton::clicked, this, ui::guarded([this] { BotonFinConsultaClick(); }));
    connect(BotonCierre, &QPushButton::clicked, this, ui::guarded([this] { BotonCierreClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, [this] { BotonSalirClick(); });
    connect(ListaConsultas, &QTreeWidget::itemClicked, this, ui::guarded([this] { ListaConsultasClick(); }));
    connect(ListaConsultas, &QTreeWidget::itemDoubleClicked, this,
            ui::guarded([this] { ListaConsultasDblClick(); }));
    connect(ListaBotones2, &QListWidget::itemActivated, this,
            ui::guarded([this] { ListaBotones2Elegir(ListaBotones2->currentRow()); }));
    connect(ListaBotones, &QListWidget::itemActivated, this,
            ui::guarded([this] { ListaBotonesElegir(ListaBotones->currentRow()); }));
    connect(ListaBotonesConductores, &QListWidget::itemActivated, this,
            ui::guarded([this] { ListaBotonesConductoresDblClick(); }));
    // Choosing a patient in a list, with the mouse or the keys, makes him the patient in hand; a
    // click on a list hides the status indicator.
    for (ui::DBLookupList* lista : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2}) {
        connect(lista, &ui::DBLookupList::picked, this, [this](const QVariant& codigo) {
            ui::guard([this, codigo] { elegirPaciente(codigo.toString()); });
        });
        connect(lista, &QAbstractItemView::clicked, Shape1, &QWidget::hide);
    }
    connect(CausaBaja1, &QAction::triggered, this, ui::guarded([this] { CausaBaja1Click(); }));
    connect(NOCausaBaja1, &QAction::triggered, this, ui::guarded([this] { NOCausaBaja1Click(); }));
    connect(CausaAlta1, &QAction::triggered, this, ui::guarded([this] { CausaAlta1Click(); }));
    const std::pair<QAction*, void (TConsultaDiaria::*)()> impresiones[] = {
        {CuestionariosConductores1, &TConsultaDiaria::CuestionariosConductores1Click},
        {PermisoConductores1, &TConsultaDiaria::PermisoConductores1Click},
        {PermisoConductoresInterrumpido1, &TConsultaDiaria::PermisoConductoresInterrumpido1Click},
        {CuestionariosArmas1, &TConsultaDiaria::CuestionariosArmas1Click},
        {PermisoArmas1, &TConsultaDiaria::PermisoArmas1Click},
        {PermisoArmasInterrumpido1, &TConsultaDiaria::PermisoArmasInterrumpido1Click},
        {SeguridadPrivada1, &TConsultaDiaria::SeguridadPrivada1Click},
    };
    for (const auto& [accion, orden] : impresiones)
        connect(accion, &QAction::triggered, this, ui::guarded([this, orden] { (this->*orden)(); }));
    // In the certificate-centre edition choosing a consultation also picks its questionnaires.
    connect(ListaConsultas, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual) {
        if (actual && activo(ModoCertificados) && !ListaConsultas->signalsBlocked())
            ui::guard([this] { seleccionCertificados(); });
    });

    // Outside the certificate-centre edition there is nothing to print; in it the permit
    // questionnaires take the place of the sections.
    if (!certificados)
        BotonImprimir->hide();
    // The status menu of the consultations exists only in the agenda-notes edition.
    if (activo(ModoNotasAgenda)) {
        ListaConsultas->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(ListaConsultas, &QWidget::customContextMenuRequested, this, [this](const QPoint& punto) {
            PopupMenu1->popup(ListaConsultas->viewport()->mapToGlobal(punto));
        });
    }
    ConsultaDiariaAbierto = 1;

    for (db::Table* t :
         {Datos->AuxAgendaConsulta, Datos->Consulta, Datos->Pacientes, Datos->AuxPacientes, Datos->Doctores,
          Datos->Diagnosticos, Datos->AgendaConsulta, Datos->SistemaCalendario, Datos->AuxAgendaDoctor,
          Datos->SistemaAgenda, Datos->AuxPacientes2}) {
        claimTable(*t);
        if (!t->Active())
            t->Open();
    }
    aplicarFiltroPropios();
    Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    Datos->Pacientes->First();

    // The patient in hand: the one the agenda handed over, or the first of the list.
    if (ConsultaDesdeAgenda) {
        ponerPacienteActual(*Datos, PacienteCita);
    } else {
        ponerPacienteActual(
            *Datos, Datos->Pacientes->IsEmpty() ? QString() : Datos->PacientesCODIGO_PACIENTE->AsString());
    }
    CargarConsultas();
    CargarOpcionesPacientes(1);
    ModoListaPacientes = 1;
    if (activo(FicheroLog))
        Datos->AnotarFicheroF(QStringLiteral("ConsultaDiaria"), QStringLiteral("Abrir"));

    if (activo(ModoDental))
        BotonFinConsulta->hide();
    if (EdicionReducida)
        BotonFinConsulta->hide();
    CargarSecciones();
    if (certificados) {
        ListaBotones->setEnabled(false);
        ListaBotones->hide();
    }
    describirControles();
    for (QWidget* w : std::initializer_list<QWidget*>{ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2,
                                                      ListaConsultas, ListaBotones2, ListaBotones})
        w->installEventFilter(this);
    // A button the edition hides leaves no gap; the rows fit the program's 800-pixel display.
    ui::arrangeButtonRows(m_botones,
                          {BotonNuevaConsulta, BotonImprimir, BotonBuscar, BotonBorrarConsulta,
                           BotonFinConsulta, BotonCierre, BotonSalir, BotonAyuda},
                          7);
    // As large as the program's display lets the window be: the lists show their columns whole.
    resize(800, 560);

    // Whatever window changes the patient in hand, the hub shows him and his consultations.
    seguirPacienteActual();
    connect(&AvisoPacienteActual::instancia(), &AvisoPacienteActual::cambiado, this,
            [this] { ui::guard([this] { seguirPacienteActual(); }); });
}

TConsultaDiaria::~TConsultaDiaria() = default;

void TConsultaDiaria::describirControles()
{
    using ui::InformationMode;
    const auto d = [](QWidget* control, const char* texto) {
        InformationMode::setDescription(control, QString::fromUtf8(texto));
    };
    d(BotonNuevaConsulta, "Botón utilizado para crear una nueva consulta manual o automática al paciente "
                          "seleccionado en la lista. La tecla de función asignada es F4");
    d(BotonBuscar,
      "Botón utilizado para realizar una búsqueda de pacientes. La tecla de función asignada es F2");
    d(BotonBorrarConsulta,
      "Botón utilizado para borrar la consulta seleccionada. La tecla de función asignada es F9");
    d(BotonFinConsulta,
      "Botón utilizado para finalizar la consulta seleccionada. La tecla de función asignada es F10");
    d(BotonCierre,
      "Botón utilizado para cerrar la consulta seleccionada, protegiendo de este modo los datos de "
      "la misma. La tecla de función asignada es F10");
    d(BotonSalir, "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC");
    for (QWidget* lista : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2})
        d(lista, "Lista de todos los pacientes o relativos a la consulta del día actual.");
    d(ListaConsultas, "Lista de las consultas realizadas al paciente actualmente seleccionado.");
    d(ListaBotones2,
      "Lista de opciones: ver sólo pacientes en sala de espera, ver sólo pacientes citados hoy, "
      "ver todos los pacientes y búsqueda de consultas que coinciden.");
    if (activo(ModoDental))
        d(ListaBotones,
          "Lista de opciones para obtener información sobre el paciente: historial (tecla de "
          "función F5), historia actual (tecla F6), trabajos realizados (tecla F7), "
          "exploraciones realizadas (tecla F8), tratamientos (tecla F11), informes (tecla F12).");
    else
        d(ListaBotones,
          "Lista de opciones para obtener información sobre el paciente: historial (tecla de "
          "función F5), historia actual (tecla F6), exploraciones complementarias (tecla F7), "
          "exploraciones realizadas (tecla F8), tratamientos (tecla F11), informes (tecla F12).");
}

bool TConsultaDiaria::eventFilter(QObject* watched, QEvent* event)
{
    // In the information mode a list describes itself when it takes the focus.
    if (event->type() == QEvent::FocusIn && ui::InformationMode::isOn()) {
        if (auto* control = qobject_cast<QWidget*>(watched);
            control && !ui::InformationMode::description(control).isEmpty())
            ui::InformationMode::intercept(control);
    }
    return ui::FormBase::eventFilter(watched, event);
}

bool TConsultaDiaria::event(QEvent* event)
{
    // As a child of the main window the hub follows the activation of its frame: another child
    // window taking over deactivates it.
    const bool activaYa = m_activacion.follow(*this, *event, [this](bool activa) {
        if (activa)
            ui::guard([this] { FormActivate(); });
        else
            ui::guard([this] { FormDeactivate(); });
    });
    if (activaYa)
        ui::guard([this] { FormActivate(); });
    return ui::FormBase::event(event);
}

void TConsultaDiaria::mousePressEvent(QMouseEvent* event)
{
    ui::FormBase::mousePressEvent(event);
    ui::guard([this] { FormClick(); });
}

void TConsultaDiaria::FormActivate()
{
    Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    aplicarFiltroPropios();
    // Back in the hub, before any command: the lists as stored now, and the patient in hand.
    refrescarListas();
    seguirPacienteActual();
    if (Main) {
        QAction* accion = Main->Action(kAccionModificaciones);
        QAction* entrada = Main->entrada(kAccionModificaciones);
        if (accion && accion->isEnabled() && (!entrada || entrada->isVisible())) {
            accion->setEnabled(false);
            m_accion22Desactivada = true;
        }
    }
}

void TConsultaDiaria::FormDeactivate()
{
    if (Datos->Consulta->Active())
        Datos->Consulta->CancelRange();
}

void TConsultaDiaria::FormClick()
{
    releerPacientes();
    refrescarListas();
    CargarConsultas();
}

void TConsultaDiaria::refrescarListas()
{
    for (ui::DBLookupList* lista : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2})
        lista->refresh();
}

void TConsultaDiaria::seguirPacienteActual()
{
    const QString codigo = paciente();
    for (ui::DBLookupList* lista : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2})
        lista->setKeyValue(codigo);
    if (codigo == m_pacienteListado)
        return;
    // The status indicator belongs to a consultation of the patient who was in hand.
    Shape1->hide();
    CargarConsultas();
}

void TConsultaDiaria::releerPacientes()
{
    // Released and claimed again: a hub that holds Pacientes alone reads it anew.
    db::Table& pacientes = *Datos->Pacientes;
    releaseTable(pacientes);
    claimTable(pacientes);
    if (!pacientes.Active())
        pacientes.Open();
    // A row another window is editing is left to that window.
    if (pacientes.State() == db::DataSetState::Browse)
        pacientes.Refresh();
    aplicarFiltroPropios();
    pacientes.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
}

void TConsultaDiaria::ErrorAplicacion(const std::exception& error, QWidget* ventana)
{
    // A row another workstation holds: numbered message 53; anything else: the default box.
    const auto* motor = dynamic_cast<const db::EDBEngineError*>(&error);
    if (motor && motor->code() == db::EDBEngineError::Code::RecordLocked) {
        MensajeInformacion->PonerMensaje(53);
        MensajeInformacion->ShowModal();
        return;
    }
    Q_UNUSED(ventana);
    ui::ApplicationErrors::showDefault(error);
}

QString TConsultaDiaria::paciente() const
{
    return PacienteActual(*Datos);
}

QDate TConsultaDiaria::fechaSeleccionada() const
{
    const QTreeWidgetItem* item = ListaConsultas->currentItem();
    if (!item)
        return {};
    return QDate::fromString(fechaDeLinea(item->data(0, Qt::UserRole).toString()), kFormatoFecha);
}

void TConsultaDiaria::tomarFechaActiva()
{
    if (const QTreeWidgetItem* item = ListaConsultas->currentItem())
        FechaConsultaActiva = fechaDeLinea(item->data(0, Qt::UserRole).toString());
}

bool TConsultaDiaria::situarSeleccionada()
{
    if (!ListaConsultas->currentItem())
        return false;
    tomarFechaActiva();
    return m_registros.situar(paciente(), QDate::fromString(FechaConsultaActiva, kFormatoFecha));
}

QStringList TConsultaDiaria::lineasConsultas() const
{
    QStringList lineas;
    for (int i = 0; i < ListaConsultas->topLevelItemCount(); ++i)
        lineas << ListaConsultas->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return lineas;
}

void TConsultaDiaria::seleccionarConsulta(int fila)
{
    ListaConsultas->setCurrentItem(ListaConsultas->topLevelItem(fila));
    ListaConsultasClick();
}

ui::DBLookupList* TConsultaDiaria::listaVisible() const
{
    if (ModoListaPacientes == 2)
        return ListaPacientesHoy;
    if (ModoListaPacientes == 3)
        return ListaPacientesHoy2;
    return ListaPacientes;
}

void TConsultaDiaria::CargarConsultas()
{
    const QSignalBlocker bloqueo(ListaConsultas);
    ListaConsultas->clear();
    m_pacienteListado = paciente();
    const QList<FilaConsulta> filas = m_registros.consultas(m_pacienteListado);
    if (filas.isEmpty()) {
        ListaBotonesConductores->clear();
        ActivarBotones(false);
        return;
    }
    for (const FilaConsulta& fila : filas) {
        auto* item = new QTreeWidgetItem(
            ListaConsultas, {fila.fecha.toString(kFormatoFecha), fila.usuario, fila.diagnostico});
        item->setData(0, Qt::UserRole, lineaConsulta(fila));
    }
    ListaConsultas->setCurrentItem(ListaConsultas->topLevelItem(ListaConsultas->topLevelItemCount() - 1));
    tomarFechaActiva();
    if (activo(ModoCertificados))
        CargarCuestionarios(tipoCuestionarios(filas.last().diagnostico));
    ActivarBotones(true);
}

void TConsultaDiaria::ActivarBotones(bool activar)
{
    const bool certificados = activo(ModoCertificados);
    ListaBotones->setEnabled(activar && !certificados);
    ListaBotonesConductores->setEnabled(activar && certificados);
    BotonImprimir->setEnabled(activar);
    BotonBorrarConsulta->setEnabled(activar);
    BotonFinConsulta->setEnabled(activar);
    BotonCierre->setEnabled(activar);
}

void TConsultaDiaria::elegirPaciente(const QString& codigo)
{
    // The hub hears of the change like every window and shows the patient.
    ponerPacienteActual(*Datos, codigo);
    seguirPacienteActual();
}

void TConsultaDiaria::situarPaciente()
{
    const QString codigo = paciente();
    if (!codigo.isEmpty() && !Datos->Pacientes->IsEmpty())
        Datos->Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {codigo});
}

void TConsultaDiaria::aplicarFiltroPropios()
{
    m_filtroPropios.aplicar(*Datos, UsuarioActual);
}

void TConsultaDiaria::quitarFiltroPropios()
{
    m_filtroPropios.quitar(*Datos);
}

// ---- patient sources ---------------------------------------------------------------------

void TConsultaDiaria::CargarOpcionesPacientes(int tipo)
{
    ListaBotones2->clear();
    switch (tipo) {
    case 2:
        ListaBotones2->addItems({QStringLiteral("Citados hoy"), QStringLiteral("Todos los pacientes"),
                                 QStringLiteral("Antecedentes")});
        break;
    case 3:
        ListaBotones2->addItems({QStringLiteral("Sala de espera"), QStringLiteral("Todos los pacientes"),
                                 QStringLiteral("Antecedentes")});
        break;
    default:
        ListaBotones2->addItems({QStringLiteral("Sala de espera"), QStringLiteral("Citados hoy"),
                                 QStringLiteral("Antecedentes")});
        break;
    }
    if (!activo(ModoCertificados) && !EdicionReducida)
        ListaBotones2->addItems(
            {QStringLiteral("Buscar consultas Similares"), QStringLiteral("Citas Consulta")});
}

void TConsultaDiaria::ListaBotones2Elegir(int item)
{
    const bool ampliada = !activo(ModoCertificados) && !EdicionReducida;
    switch (item) {
    case 0:
        ModoListaPacientes == 2 ? MostrarCitadosHoy() : MostrarSalaEspera();
        break;
    case 1:
        ModoListaPacientes == 1 ? MostrarCitadosHoy() : MostrarTodosPacientes();
        break;
    case 2:
        VerAntecedentes();
        break;
    case 3:
        if (ampliada)
            BuscarConsultasSimilares();
        break;
    case 4:
        if (ampliada && Main)
            Main->ejecutar(1);
        break;
    default:
        break;
    }
}

void TConsultaDiaria::mostrarLista(ui::DBLookupList* lista, int modo, int tipo, const QString& caja)
{
    for (ui::DBLookupList* l : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2})
        l->setVisible(l == lista);
    lista->refresh();
    CargarOpcionesPacientes(tipo);
    ModoListaPacientes = modo;
    Caja2->setText(caja);
}

void TConsultaDiaria::MostrarSalaEspera()
{
    db::Table& cola = *Datos->AuxPacientes;
    cola.First();
    if (cola.IsEmpty()) {
        MensajeInformacion->PonerMensaje(60);
        MensajeInformacion->ShowModal();
        return;
    }
    mostrarLista(ListaPacientesHoy, 2, 2, QStringLiteral(" Pacientes citados hoy en sala de espera "));
    elegirPaciente(Datos->AuxPacientesCODIGO_PACIENTE->AsString());
    Datos->Pacientes->setIndexName({});
    situarPaciente();
    Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
}

void TConsultaDiaria::MostrarCitadosHoy()
{
    const int citados = llenarCitadosHoy(*Datos, m_registros.usuarioActual(), QDate::currentDate());
    Datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    if (citados == 0) {
        MensajeInformacion->PonerMensaje(65);
        MensajeInformacion->ShowModal();
        return;
    }
    mostrarLista(ListaPacientesHoy2, 3, 3, QStringLiteral(" Pacientes citados hoy "));
    Datos->AuxPacientes2->First();
    elegirPaciente(Datos->AuxPacientes2CODIGO_PACIENTE->AsString());
    situarPaciente();
}

void TConsultaDiaria::MostrarTodosPacientes()
{
    mostrarLista(ListaPacientes, 1, 1, QStringLiteral(" Pacientes "));
    CargarConsultas();
}

void TConsultaDiaria::VerAntecedentes()
{
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.IsEmpty())
        return;
    // The antecedents window reads the current row of Pacientes: the patient in hand.
    situarPaciente();
    TAntecedentesPaciente antecedentes(this);
    antecedentes.SoloLectura(true);
    ui::DialogRunner::exec(antecedentes);
}

void TConsultaDiaria::BuscarConsultasSimilares()
{
    MostrarTodosPacientes();
    {
        ReclamoTabla busquedas(*Datos->Busquedas, formName());
        ejecutarVentana(QStringLiteral("TBusquedaCoincidentes"), this,
                        QStringLiteral("Buscar consultas Similares"));
    }
    // The search hands the chosen consultation's patient over as the patient in hand, exactly as
    // his code reads, and only when a line was chosen; the hub hears of the change as every window
    // does, and the list of all patients shows him.
    situarPaciente();
    listaVisible()->setFocus();
}

void TConsultaDiaria::buscarPaciente(bool enfocar)
{
    ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this);
    // The search hands its patient over as the patient in hand; the list of all patients shows
    // him.
    Shape1->hide();
    if (ModoListaPacientes == 1)
        situarPaciente();
    CargarConsultas();
    if (enfocar)
        listaVisible()->setFocus();
}

void TConsultaDiaria::BotonBuscarClick()
{
    if (ui::InformationMode::intercept(BotonBuscar))
        return;
    buscarPaciente(true);
}

// ---- sections ----------------------------------------------------------------------------

void TConsultaDiaria::CargarSecciones()
{
    ListaBotones->clear();
    if (EdicionReducida)
        ListaBotones->addItems(
            {QStringLiteral("Historial"), QStringLiteral("Historia Actual"), QStringLiteral("Informe")});
    else if (activo(ModoDental))
        ListaBotones->addItems({QStringLiteral("Historial (F5)"), QStringLiteral("Historia Actual (F6)"),
                                QStringLiteral("Trabajos (F7)"), QStringLiteral("Exploración (F8)"),
                                QStringLiteral("Diagnóstico/Tratamiento (F11)"),
                                QStringLiteral("Informe (F12)")});
    else
        ListaBotones->addItems(
            {QStringLiteral("Historial              "), QStringLiteral("Historia actual        "),
             QStringLiteral("Expl. Complementarias  "), QStringLiteral("Exploración            "),
             QStringLiteral("Diagnóstico/Tratamiento"), QStringLiteral("Informe                ")});
}

void TConsultaDiaria::ListaBotonesElegir(int item)
{
    if (!ListaBotones->isEnabled() || item < 0 || item >= ListaBotones->count())
        return;
    if (EdicionReducida) {
        const std::function<void()> reducida[] = {
            [this] { AbrirHistorial(); }, [this] { AbrirHistoriaActual(); }, [this] { AbrirInformes(); }};
        reducida[item]();
        return;
    }
    switch (item) {
    case 0:
        AbrirHistorial();
        break;
    case 1:
        AbrirHistoriaActual();
        break;
    case 2:
        activo(ModoDental) ? AbrirTrabajos() : AbrirPruebasConsulta();
        break;
    case 3:
        AbrirExploracion();
        break;
    case 4:
        AbrirDiagnosticoTratamiento();
        break;
    case 5:
        AbrirInformes();
        break;
    default:
        break;
    }
}

static QString textoSeccion(QListWidget* lista, int item)
{
    const QListWidgetItem* i = lista->item(item);
    return i ? i->text().trimmed() : QString();
}

bool TConsultaDiaria::consultaPresente(const QDate& fecha)
{
    if (m_registros.situar(paciente(), fecha))
        return true;
    CargarConsultas();
    avisarConsultaCambiada(db::EDBEngineError::recordDeleted(Datos->Consulta->TableName()));
    return false;
}

void TConsultaDiaria::escribirConsulta(const std::function<bool()>& escribir)
{
    bool hecha = false;
    try {
        hecha = escribir();
    } catch (const std::exception& error) {
        CargarConsultas();
        if (!avisarConsultaCambiada(error))
            throw;
        return;
    }
    CargarConsultas();
    if (!hecha)
        avisarConsultaCambiada(db::EDBEngineError::recordDeleted(Datos->Consulta->TableName()));
}

EstadoConsulta TConsultaDiaria::abrirSeccion(const QString& clase, const QString& entrada)
{
    // The flags follow the edit-rights rule from the user who closed the consultation; the
    // look-up leaves Consulta restricted to it, as the section reads it.
    tomarFechaActiva();
    const QDate fecha = QDate::fromString(FechaConsultaActiva, kFormatoFecha);
    if (!consultaPresente(fecha))
        return EstadoConsulta::SoloLectura;
    const EstadoConsulta estado = m_registros.estado(paciente(), fecha);
    BloqueoConsulta bloqueo(estado);
    ejecutarVentana(clase, this, entrada);
    return estado;
}

void TConsultaDiaria::AbrirHistorial()
{
    // The history of all consultations only guards against another user's closed one, and reads
    // every consultation of the patient.
    const QString codigo = paciente();
    EstadoConsulta estado = m_registros.estado(codigo, fechaSeleccionada());
    if (estado == EstadoConsulta::CerradaPropia)
        estado = EstadoConsulta::Abierta;
    m_registros.consultas(codigo);
    {
        BloqueoConsulta bloqueo(estado);
        ejecutarVentana(QStringLiteral("THistorial"), this, textoSeccion(ListaBotones, 0));
    }
    m_registros.consultas(codigo);
}

void TConsultaDiaria::AbrirHistoriaActual()
{
    if (activo(ModoNotasAgenda)) {
        const QVariant antecedentes = Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"),
                                                               {paciente()}, QStringLiteral("ANTECEDENTES"));
        if (!antecedentes.toString().trimmed().isEmpty())
            VerAntecedentes();
    }
    // A change to a consultation the user closed is copied to the history as it is stored.
    HistoriaModificada = 0;
    abrirSeccion(QStringLiteral("THistoriaActual"), textoSeccion(ListaBotones, 1));
    HistoriaModificada = 0;
}

void TConsultaDiaria::mostrarEspera(QFrame* panel)
{
    panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2);
    panel->raise();
    panel->show();
    panel->repaint();
    m_parpadeo->start();
}

void TConsultaDiaria::AbrirPruebasConsulta()
{
    // The complementary explorations window hides the panel once its list is built; a window
    // that never came (or failed) must not leave it on the hub.
    mostrarEspera(PanelEspera2);
    AlSalir ocultar{[this] { PanelEspera2->hide(); }};
    abrirSeccion(QStringLiteral("TPruebasConsulta"), textoSeccion(ListaBotones, 2));
}

void TConsultaDiaria::AbrirTrabajos()
{
    // The works window is a child of the main window (its open flag keeps the change of user
    // away) that reads the patient in hand and outlives the hub.
    situarPaciente();
    const QString trabajos = QStringLiteral("TTrabajosConsulta");
    if (Main)
        Main->abrirVentana(0, trabajos);
    else
        mostrarVentana(trabajos, this, textoSeccion(ListaBotones, 2));
}

void TConsultaDiaria::AbrirExploracion()
{
    // Image markers are never copied to the history: only another user's closing counts.
    tomarFechaActiva();
    const QDate fecha = QDate::fromString(FechaConsultaActiva, kFormatoFecha);
    if (!consultaPresente(fecha))
        return;
    EstadoConsulta estado = m_registros.estado(paciente(), fecha);
    if (estado == EstadoConsulta::CerradaPropia)
        estado = EstadoConsulta::Abierta;
    BloqueoConsulta bloqueo(estado);
    ejecutarVentana(QStringLiteral("TExploracion"), this, textoSeccion(ListaBotones, 3));
}

void TConsultaDiaria::AbrirDiagnosticoTratamiento()
{
    mostrarEspera(PanelEspera);
    AlSalir ocultar{[this] { PanelEspera->hide(); }};
    DiagnosticosModificados = 0;
    TratamientosModificados = 0;
    AlSalir limpiar{[] {
        DiagnosticosModificados = 0;
        TratamientosModificados = 0;
    }};
    abrirSeccion(QStringLiteral("TTratamientoConsulta"), textoSeccion(ListaBotones, 4));
}

void TConsultaDiaria::AbrirInformes()
{
    tomarFechaActiva();
    const QDate fecha = QDate::fromString(FechaConsultaActiva, kFormatoFecha);
    const QString codigo = paciente();
    // The reports of the consultation hang on it by the six-character key of its date.
    ReclamoTabla informes(*Datos->Informes, formName());
    ReclamoTabla informesPacientes(*Datos->InformesPacientes, formName());
    informesPacientes->setIndexName({});
    informesPacientes->SetRange({codigo, claveInforme(fecha)}, {codigo, claveInforme(fecha)});
    AlSalir sinRango{[this] { Datos->InformesPacientes->CancelRange(); }};
    InformesModificados = 0;
    AlSalir limpiar{[] { InformesModificados = 0; }};
    abrirSeccion(QStringLiteral("TInformesPacientes"), textoSeccion(ListaBotones, ListaBotones->count() - 1));
}

// ---- certificate-centre edition ----------------------------------------------------------

int TConsultaDiaria::tipoCuestionarios(const QString& permiso)
{
    return velmora::tipoCuestionarios(permiso);
}

void TConsultaDiaria::CargarCuestionarios(int tipo)
{
    ListaBotonesConductores->clear();
    for (const CuestionarioPermiso& c : cuestionariosDeTipo(tipo))
        ListaBotonesConductores->addItem(QString::fromUtf8(c.texto));
}

void TConsultaDiaria::seleccionCertificados()
{
    if (situarSeleccionada())
        CargarCuestionarios(tipoCuestionarios(Datos->ConsultaDIAGNOSTICO->AsString()));
}

void TConsultaDiaria::ListaBotonesConductoresDblClick()
{
    const int item = ListaBotonesConductores->currentRow();
    if (!ListaBotonesConductores->isEnabled() || item < 0 || !ListaConsultas->currentItem())
        return;
    tomarFechaActiva();
    if (!consultaPresente(QDate::fromString(FechaConsultaActiva, kFormatoFecha)))
        return;
    situarPaciente();
    const std::vector<CuestionarioPermiso> lista =
        cuestionariosDeTipo(tipoCuestionarios(Datos->ConsultaDIAGNOSTICO->AsString()));
    if (item >= int(lista.size()))
        return;
    BloqueoConsulta bloqueo(estadoConsulta(Datos->ConsultaUSUARIO->AsString(), m_registros.usuarioActual()));
    ejecutarVentana(QString::fromLatin1(lista[size_t(item)].clase), this,
                    ListaBotonesConductores->item(item)->text());
}

void TConsultaDiaria::BotonImprimirClick()
{
    PopupMenu2Popup();
    PopupMenu2->popup(BotonImprimir->mapToGlobal(QPoint(0, BotonImprimir->height())));
}

std::array<QAction*, kCertificados> TConsultaDiaria::accionesCertificados() const
{
    return {CuestionariosConductores1, PermisoConductores1, PermisoConductoresInterrumpido1,
            CuestionariosArmas1,       PermisoArmas1,       PermisoArmasInterrumpido1,
            SeguridadPrivada1};
}

void TConsultaDiaria::PopupMenu2Popup()
{
    for (QAction* a : PopupMenu2->actions())
        a->setEnabled(false);
    if (!situarSeleccionada())
        return;
    // Each item by key look-ups on the rows it prints, every time the menu drops down.
    const auto disponibles = certificadosDisponibles(*Datos, Datos->ConsultaCODIGO_PACIENTE->Value(),
                                                     Datos->ConsultaFECHA->Value(), formName());
    const auto acciones = accionesCertificados();
    for (size_t i = 0; i < kCertificados; ++i)
        acciones[i]->setEnabled(disponibles[i]);
}

void TConsultaDiaria::imprimirCertificado(int item)
{
    ImpresionCertificados* impresion = ImpresionCertificados::modulo();
    if (!impresion) {
        ui::DialogRunner::message(QMessageBox::Information, this, QApplication::applicationDisplayName(),
                                  textoNoDisponible(accionesCertificados()[size_t(item)]->text()));
        return;
    }
    const auto sinDatos = [] {
        MensajeInformacion->PonerMensaje(94);
        MensajeInformacion->ShowModal();
    };
    // The consultation or its applicant may have gone since the menu dropped down.
    if (!situarSeleccionada())
        return sinDatos();
    situarPaciente();
    if (Datos->PacientesCODIGO_PACIENTE->AsString() != paciente())
        return sinDatos();
    if (!imprimirCertificadoConsulta(
            *Datos, size_t(item), Datos->ConsultaCODIGO_PACIENTE->Value(), Datos->ConsultaFECHA->Value(),
            formName(), [this, impresion](EntradaCertificados e) { impresion->imprimir(e, this); }))
        sinDatos();
}

void TConsultaDiaria::CuestionariosConductores1Click()
{
    imprimirCertificado(0);
}
void TConsultaDiaria::PermisoConductores1Click()
{
    imprimirCertificado(1);
}
void TConsultaDiaria::PermisoConductoresInterrumpido1Click()
{
    imprimirCertificado(2);
}
void TConsultaDiaria::CuestionariosArmas1Click()
{
    imprimirCertificado(3);
}
void TConsultaDiaria::PermisoArmas1Click()
{
    imprimirCertificado(4);
}
void TConsultaDiaria::PermisoArmasInterrumpido1Click()
{
    imprimirCertificado(5);
}
void TConsultaDiaria::SeguridadPrivada1Click()
{
    imprimirCertificado(6);
}

// ---- consultation commands ---------------------------------------------------------------

void TConsultaDiaria::ListaConsultasClick()
{
    tomarFechaActiva();
    if (activo(ModoCertificados))
        seleccionCertificados();
    if (activo(ModoNotasAgenda) && situarSeleccionada())
        mostrarCausa(Datos->ConsultaNUMERO_AUDIOMETRIA->AsString());
}

void TConsultaDiaria::BotonNuevaConsultaClick()
{
    if (ui::InformationMode::intercept(BotonNuevaConsulta))
        return;
    const QString codigo = paciente();
    if (codigo.isEmpty())
        return;
    NuevaConsultaCancelada = 0;
    MotivoNuevaConsulta.clear();
    ModoNuevaConsulta = 1;
    FechaNuevaConsulta = QDate::currentDate().toString(kFormatoFecha);

    const QVariant antecedentes =
        Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"), {codigo}, QStringLiteral("ANTECEDENTES"));
    if (!antecedentes.toString().trimmed().isEmpty())
        VerAntecedentes();

    const int resultado = ejecutarVentana(activo(ModoCertificados) ? QStringLiteral("TMotivoConsulta2")
                                                                   : QStringLiteral("TMotivoConsulta"),
                                          this);
    if (resultado < 0 || NuevaConsultaCancelada)
        return;
    const QDate fecha = QDate::fromString(FechaNuevaConsulta, kFormatoFecha);
    if (!fecha.isValid())
        return;
    if (m_registros.crear(codigo, fecha, MotivoNuevaConsulta) == RegistrosConsulta::Creacion::Existente) {
        MensajeInformacion->PonerMensaje(16, fecha.toString(kFormatoFecha));
        MensajeInformacion->ShowModal();
    }
    CargarConsultas();
}

void TConsultaDiaria::ListaConsultasDblClick()
{
    if (activo(ModoCertificados) || ListaConsultas->topLevelItemCount() == 0)
        return;
    const QString codigo = paciente();
    const QDate fecha = fechaSeleccionada();
    if (!consultaPresente(fecha))
        return;
    escribirConsulta([&] {
        BloqueoConsulta bloqueo(m_registros.estado(codigo, fecha));
        if (!consultaModificable(bloqueo.estado()))
            return true;
        if (!m_registros.situar(codigo, fecha))
            return false;
        ModoNuevaConsulta = 0;
        NuevaConsultaCancelada = 0;
        const int resultado = ejecutarVentana(QStringLiteral("TMotivoConsulta"), this);
        // The reason is stored under the consultation's lock, as it is then.
        return resultado < 0 || NuevaConsultaCancelada ||
               m_registros.cambiarMotivo(codigo, fecha, MotivoNuevaConsulta);
    });
}

void TConsultaDiaria::BotonBorrarConsultaClick()
{
    if (ui::InformationMode::intercept(BotonBorrarConsulta))
        return;
    const QString codigo = paciente();
    const QDate fecha = fechaSeleccionada();
    if (!fecha.isValid() || !consultaPresente(fecha))
        return;
    BloqueoConsulta bloqueo(m_registros.estado(codigo, fecha));
    // A consultation another user closed is not deleted, without a word.
    if (!consultaModificable(bloqueo.estado()))
        return;
    MensajePregunta->PonerMensaje(8);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    // The deletion reads the consultation again under its lock: the answer may have come after
    // another workstation deleted or closed it.
    escribirConsulta([&] { return m_registros.borrar(codigo, fecha); });
}

void TConsultaDiaria::BotonCierreClick()
{
    if (ui::InformationMode::intercept(BotonCierre))
        return;
    const QString codigo = paciente();
    const QDate fecha = fechaSeleccionada();
    if (!fecha.isValid() || !consultaPresente(fecha))
        return;
    if (!Datos->ConsultaUSUARIO->AsString().trimmed().isEmpty()) {
        MensajeInformacion->PonerMensaje(124);
        MensajeInformacion->ShowModal();
        return;
    }
    MensajePregunta->PonerMensaje(29);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    escribirConsulta([&] {
        const RegistrosConsulta::Cierre cierre = m_registros.cerrar(codigo, fecha);
        if (cierre == RegistrosConsulta::Cierre::NoExiste)
            return false; // another workstation deleted it while the question was open
        if (cierre == RegistrosConsulta::Cierre::YaCerrada) {
            // Another workstation closed it while the question was open.
            MensajeInformacion->PonerMensaje(124);
            MensajeInformacion->ShowModal();
        } else {
            MensajeInformacion->PonerMensaje(123);
            MensajeInformacion->ShowModal();
        }
        return true;
    });
}

void TConsultaDiaria::BotonFinConsultaClick()
{
    if (ui::InformationMode::intercept(BotonFinConsulta))
        return;
    const QString codigo = paciente();
    const QDate fecha = fechaSeleccionada();
    if (codigo.isEmpty() || !fecha.isValid() || !consultaPresente(fecha))
        return;
    {
        // The charge sets the lock flags for its window; they are clear again after it,
        // however it ends.
        AlSalir banderas{[] { limpiarBanderasConsulta(); }};
        cobrarConsultaDiaria(this, codigo, fecha);

        // The visit is over: the lists show the patients as the charge left them.
        releerPacientes();
        refrescarListas();
        CargarConsultas();
        if (ModoListaPacientes == 2) {
            db::Table& cola = *Datos->AuxPacientes;
            cola.First();
            if (!cola.IsEmpty()) {
                elegirPaciente(Datos->AuxPacientesCODIGO_PACIENTE->AsString());
                ListaPacientesHoy->setFocus();
            } else {
                // The waiting room emptied: back to all patients.
                mostrarLista(ListaPacientes, 1, 1, QStringLiteral(" Pacientes "));
            }
        }
    }
    // A next visit accepted in the charge is booked in the agenda, opened on its date.
    if (ProximaVisitaAsignada && Main)
        Main->ejecutar(1);
}

void TConsultaDiaria::BotonSalirClick()
{
    if (ui::InformationMode::intercept(BotonSalir))
        return;
    close();
}

// ---- Causa Baja status -------------------------------------------------------------------

void TConsultaDiaria::mostrarCausa(const QString& valor)
{
    if (valor.isEmpty()) {
        Shape1->hide();
        return;
    }
    // An unknown value leaves the indicator as it was.
    for (const Causa& causa : kCausas)
        if (valor == QLatin1String(causa.valor)) {
            m_colorCausa = causa.color;
            Shape1->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid black; "
                                                 "border-radius: 10px; }")
                                      .arg(causa.color.name()));
            Shape1->show();
            return;
        }
}

void TConsultaDiaria::ponerCausa(const QString& valor)
{
    if (!ListaConsultas->currentItem())
        return;
    tomarFechaActiva();
    if (!consultaPresente(QDate::fromString(FechaConsultaActiva, kFormatoFecha)))
        return;
    db::Table& consulta = *Datos->Consulta;
    consulta.Edit();
    try {
        Datos->ConsultaNUMERO_AUDIOMETRIA->setAsString(valor);
        consulta.Post();
    } catch (...) {
        if (consulta.State() != db::DataSetState::Browse)
            consulta.Cancel();
        throw;
    }
    mostrarCausa(valor);
}

void TConsultaDiaria::CausaBaja1Click()
{
    ponerCausa(QStringLiteral("1"));
}

void TConsultaDiaria::NOCausaBaja1Click()
{
    ponerCausa(QStringLiteral("2"));
}

void TConsultaDiaria::CausaAlta1Click()
{
    ponerCausa(QStringLiteral("3"));
}

// ---- keys and close ----------------------------------------------------------------------

bool TConsultaDiaria::FormKeyDown(QKeyEvent* event)
{
    const bool secciones = ListaBotones->isEnabled();
    const bool reducida = EdicionReducida != 0;
    // A key with Ctrl never runs the command of the key without it: Ctrl+F10 is "Cobro" alone,
    // and nothing where "Cobro" is hidden.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() != Qt::Key_F10)
            return false;
        if (!reducida && BotonFinConsulta->isVisible() && BotonFinConsulta->isEnabled())
            BotonFinConsulta->activateByKey();
        return true;
    }
    auto seccion = [this](int item) { ListaBotonesElegir(item); };
    switch (event->key()) {
    case Qt::Key_F2:
        buscarPaciente(false);
        return true;
    case Qt::Key_F5:
        if (secciones)
            seccion(0);
        return true;
    case Qt::Key_F6:
        if (secciones)
            seccion(1);
        return true;
    case Qt::Key_F7:
        if (secciones && !reducida)
            seccion(2);
        return true;
    case Qt::Key_F8:
        if (!reducida) {
            if (secciones)
                seccion(3);
            else if (activo(ModoCertificados) && BotonImprimir->isEnabled())
                BotonImprimir->activateByKey();
        }
        return true;
    case Qt::Key_F11:
        if (secciones && !reducida)
            seccion(4);
        return true;
    case Qt::Key_F12:
        if (secciones)
            seccion(reducida ? 2 : 5);
        return true;
    case Qt::Key_F10:
        if (BotonCierre->isEnabled())
            BotonCierre->activateByKey();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void TConsultaDiaria::FormClose()
{
    m_parpadeo->stop();
    db::Table& consulta = *Datos->Consulta;
    if (consulta.Active())
        consulta.CancelRange();
    if (Datos->Pacientes->Active())
        Datos->Pacientes->setIndexName({});
    quitarFiltroPropios();
    if (Datos->AuxPacientes2->Active()) {
        Datos->AuxPacientes2->setFiltered(false);
        Datos->AuxPacientes2->setFilter({});
    }
    limpiarBanderasConsulta();
    ConsultaDesdeAgenda = 0;
    ConsultaDiariaAbierto = 0;
    // The history of modifications goes back; the actions the hub kept from being used are the
    // main window's to give back, under the user's rights, when the window is gone.
    if (Main && m_accion22Desactivada)
        if (QAction* accion = Main->Action(kAccionModificaciones))
            accion->setEnabled(true);
    m_accion22Desactivada = false;
    if (activo(FicheroLog))
        Datos->AnotarFicheroF(QStringLiteral("ConsultaDiaria"), QStringLiteral("Cerrar"));
}

} // namespace velmora
