#include "clinical/ConConsultaDiaria.h"

#include "clinical/CertificadosConsulta.h"
#include "clinical/CobroConsultaDiaria.h"
#include "clinical/ControlesConsultaDiaria.h"
#include "clinical/PacientesConsulta.h"
#include "clinical/SeccionesConsulta.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/HistorialModificaciones.h"
#include "core/ImpresionCertificados.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <vector>

namespace velmora {

int ModoListaPacientes = 1;

namespace {

const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

// The history of modifications: kept closed while the hub is the active window.
constexpr int kAccionModificaciones = 22;

// Whether the patient sources offer the searches: neither in the certificate-centre nor in the
// reduced edition.
bool conBusquedas()
{
    return !activo(ModoCertificados) && !EdicionReducida;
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
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });

    setupUi(this, *Datos, certificados);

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
    // The patient in hand: the one the agenda handed over, or the first of the list.
    ponerPacienteActual(
        *Datos, pacienteInicialConsulta(*Datos, m_filtroPropios, UsuarioActual,
                                        ConsultaDesdeAgenda ? std::optional(PacienteCita) : std::nullopt));
    CargarConsultas();
    CargarOpcionesPacientes(ListaTodos);
    ModoListaPacientes = ListaTodos;
    if (activo(FicheroLog))
        Datos->AnotarFicheroF(QStringLiteral("ConsultaDiaria"), QStringLiteral("Abrir"));

    CargarSecciones();
    mostrarEdicion(certificados, activo(ModoDental) || EdicionReducida);
    describirControles();
    for (QWidget* w : std::initializer_list<QWidget*>{ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2,
                                                      ListaConsultas, ListaBotones2, ListaBotones})
        w->installEventFilter(this);
    colocarBotones(this);

    // Whatever window changes the patient in hand, the hub shows him and his consultations.
    seguirPacienteActual();
    connect(&AvisoPacienteActual::instancia(), &AvisoPacienteActual::cambiado, this,
            [this] { ui::guard([this] { seguirPacienteActual(); }); });
}

TConsultaDiaria::~TConsultaDiaria() = default;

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
    releerPacientesConsulta(*Datos, m_filtroPropios, UsuarioActual);
}

void TConsultaDiaria::ErrorAplicacion(const std::exception& error, QWidget*)
{
    // A row another workstation holds: numbered message 53; anything else: the default box.
    if (!avisarRegistroBloqueado(error))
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

QDate TConsultaDiaria::tomarFechaActiva()
{
    if (const QTreeWidgetItem* item = ListaConsultas->currentItem())
        FechaConsultaActiva = fechaDeLinea(item->data(0, Qt::UserRole).toString());
    return QDate::fromString(FechaConsultaActiva, kFormatoFecha);
}

bool TConsultaDiaria::situarSeleccionada()
{
    if (!ListaConsultas->currentItem())
        return false;
    return m_registros.situar(paciente(), tomarFechaActiva());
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
    return lista(ModoListaPacientes);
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

void TConsultaDiaria::aplicarFiltroPropios()
{
    m_filtroPropios.aplicar(*Datos, UsuarioActual);
}

// ---- patient sources ---------------------------------------------------------------------

void TConsultaDiaria::CargarOpcionesPacientes(int tipo)
{
    ListaBotones2->clear();
    ListaBotones2->addItems(textosOpcionesPacientes(tipo, conBusquedas()));
}

void TConsultaDiaria::ListaBotones2Elegir(int item)
{
    const std::optional<OpcionPacientes> opcion = opcionPacientes(ModoListaPacientes, conBusquedas(), item);
    if (!opcion)
        return;
    switch (*opcion) {
    case OpcionPacientes::SalaEspera:
        return MostrarSalaEspera();
    case OpcionPacientes::CitadosHoy:
        return MostrarCitadosHoy();
    case OpcionPacientes::TodosPacientes:
        return MostrarTodosPacientes();
    case OpcionPacientes::Antecedentes:
        return VerAntecedentes();
    case OpcionPacientes::ConsultasSimilares:
        return BuscarConsultasSimilares();
    case OpcionPacientes::CitasConsulta:
        if (Main)
            Main->ejecutar(1);
        return;
    }
}

void TConsultaDiaria::mostrarLista(int modo)
{
    for (ui::DBLookupList* l : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2})
        l->setVisible(l == lista(modo));
    lista(modo)->refresh();
    CargarOpcionesPacientes(modo);
    ModoListaPacientes = modo;
    Caja2->setText(cajaListaPacientes(modo));
}

void TConsultaDiaria::MostrarSalaEspera()
{
    const std::optional<QString> primero = primeroSalaEspera(*Datos);
    if (!primero) {
        MensajeInformacion->PonerMensaje(60);
        MensajeInformacion->ShowModal();
        return;
    }
    mostrarLista(ListaSalaEspera);
    elegirPaciente(*primero);
    situarPacienteSalaEspera(*Datos, paciente());
}

void TConsultaDiaria::MostrarCitadosHoy()
{
    const std::optional<QString> primero =
        primeroCitadosHoy(*Datos, m_registros.usuarioActual(), QDate::currentDate());
    if (!primero) {
        MensajeInformacion->PonerMensaje(65);
        MensajeInformacion->ShowModal();
        return;
    }
    mostrarLista(ListaCitadosHoy);
    elegirPaciente(*primero);
    situarPaciente(*Datos, paciente());
}

void TConsultaDiaria::MostrarTodosPacientes()
{
    mostrarLista(ListaTodos);
    CargarConsultas();
}

void TConsultaDiaria::VerAntecedentes()
{
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.IsEmpty())
        return;
    // The antecedents window reads the current row of Pacientes: the patient in hand.
    situarPaciente(*Datos, paciente());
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
    situarPaciente(*Datos, paciente());
    listaVisible()->setFocus();
}

void TConsultaDiaria::buscarPaciente(bool enfocar)
{
    ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this);
    // The search hands its patient over as the patient in hand; the list of all patients shows
    // him.
    Shape1->hide();
    if (ModoListaPacientes == ListaTodos)
        situarPaciente(*Datos, paciente());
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
    ListaBotones->addItems(textosSecciones(EdicionReducida, activo(ModoDental)));
}

void TConsultaDiaria::ListaBotonesElegir(int item)
{
    if (!ListaBotones->isEnabled() || item >= ListaBotones->count())
        return;
    const std::optional<SeccionConsulta> seccion = seccionConsulta(EdicionReducida, activo(ModoDental), item);
    if (!seccion)
        return;
    switch (*seccion) {
    case SeccionConsulta::Historial:
        return AbrirHistorial();
    case SeccionConsulta::HistoriaActual:
        return AbrirHistoriaActual();
    case SeccionConsulta::PruebasConsulta:
        return AbrirPruebasConsulta();
    case SeccionConsulta::Trabajos:
        return AbrirTrabajos();
    case SeccionConsulta::Exploracion:
        return AbrirExploracion();
    case SeccionConsulta::DiagnosticoTratamiento:
        return AbrirDiagnosticoTratamiento();
    case SeccionConsulta::Informes:
        return AbrirInformes();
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

EstadoConsulta TConsultaDiaria::estadoSituada() const
{
    return estadoConsulta(Datos->ConsultaUSUARIO->AsString(), m_registros.usuarioActual());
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
    const QDate fecha = tomarFechaActiva();
    if (!consultaPresente(fecha))
        return EstadoConsulta::SoloLectura;
    const EstadoConsulta estado = estadoSituada();
    BloqueoConsulta bloqueo(estado);
    ejecutarVentana(clase, this, entrada);
    return estado;
}

void TConsultaDiaria::AbrirHistorial()
{
    // The history of all consultations only guards against another user's closed one, and reads
    // every consultation of the patient.
    const QString codigo = paciente();
    const EstadoConsulta estado =
        estadoSeccion(SeccionConsulta::Historial, m_registros.estado(codigo, fechaSeleccionada()));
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
        if (conAntecedentes(*Datos, paciente()))
            VerAntecedentes();
    }
    // A change to a consultation the user closed is copied to the history as it is stored.
    HistoriaModificada = 0;
    abrirSeccion(QStringLiteral("THistoriaActual"), textoSeccion(ListaBotones, 1));
    HistoriaModificada = 0;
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
    situarPaciente(*Datos, paciente());
    const QString trabajos = QStringLiteral("TTrabajosConsulta");
    if (Main)
        Main->abrirVentana(0, trabajos);
    else
        mostrarVentana(trabajos, this, textoSeccion(ListaBotones, 2));
}

void TConsultaDiaria::AbrirExploracion()
{
    // Image markers are never copied to the history: only another user's closing counts.
    const QDate fecha = tomarFechaActiva();
    if (!consultaPresente(fecha))
        return;
    BloqueoConsulta bloqueo(estadoSeccion(SeccionConsulta::Exploracion, estadoSituada()));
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
    const QDate fecha = tomarFechaActiva();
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
    if (!consultaPresente(tomarFechaActiva()))
        return;
    situarPaciente(*Datos, paciente());
    const std::vector<CuestionarioPermiso> lista =
        cuestionariosDeTipo(tipoCuestionarios(Datos->ConsultaDIAGNOSTICO->AsString()));
    if (item >= int(lista.size()))
        return;
    BloqueoConsulta bloqueo(estadoSituada());
    ejecutarVentana(QString::fromLatin1(lista[size_t(item)].clase), this,
                    ListaBotonesConductores->item(item)->text());
}

void TConsultaDiaria::BotonImprimirClick()
{
    PopupMenu2Popup();
    PopupMenu2->popup(BotonImprimir->mapToGlobal(QPoint(0, BotonImprimir->height())));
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
    situarPaciente(*Datos, paciente());
    if (Datos->PacientesCODIGO_PACIENTE->AsString() != paciente())
        return sinDatos();
    if (!imprimirCertificadoConsulta(
            *Datos, size_t(item), Datos->ConsultaCODIGO_PACIENTE->Value(), Datos->ConsultaFECHA->Value(),
            formName(), [this, impresion](EntradaCertificados e) { impresion->imprimir(e, this); }))
        sinDatos();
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

    if (conAntecedentes(*Datos, codigo))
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
        BloqueoConsulta bloqueo(estadoSituada());
        if (!consultaModificable(bloqueo.estado()))
            return true;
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
    BloqueoConsulta bloqueo(estadoSituada());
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
        if (ModoListaPacientes == ListaSalaEspera) {
            if (const std::optional<QString> primero = primeroSalaEspera(*Datos)) {
                elegirPaciente(*primero);
                ListaPacientesHoy->setFocus();
            } else {
                // The waiting room emptied: back to all patients.
                mostrarLista(ListaTodos);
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
    if (const std::optional<QColor> color = colorCausaBaja(valor)) {
        m_colorCausa = *color;
        Shape1->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border: 1px solid black; border-radius: 10px; }")
                .arg(color->name()));
        Shape1->show();
    }
}

void TConsultaDiaria::ponerCausa(const QString& valor)
{
    if (!ListaConsultas->currentItem())
        return;
    if (!consultaPresente(tomarFechaActiva()))
        return;
    ponerCausaBaja(*Datos, valor);
    mostrarCausa(valor);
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
    switch (event->key()) {
    case Qt::Key_F2:
        buscarPaciente(false);
        return true;
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F11:
    case Qt::Key_F12:
        // A section's key; in the certificate-centre edition F8 prints.
        if (const std::optional<int> linea = lineaSeccionTecla(event->key(), reducida); linea && secciones)
            ListaBotonesElegir(*linea);
        else if (linea && event->key() == Qt::Key_F8 && activo(ModoCertificados) &&
                 BotonImprimir->isEnabled())
            BotonImprimir->activateByKey();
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
    cerrarPacientesConsulta(*Datos, m_filtroPropios);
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
