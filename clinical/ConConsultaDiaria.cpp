#include "clinical/ConConsultaDiaria.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "patients_agenda/Pacientes.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

int ModoListaPacientes = 1;

namespace {

const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

// The main-window actions the hub keeps from being used while it is open, besides its own and
// the change of user, which the main window handles.
constexpr int kAccionesBloqueadas[] = {2, 12, 19, 20, 21};

// The section windows by position in each edition's list.
struct Seccion
{
    const char* texto;
    const char* clase;
};

ui::FunctionKeyButton* botonFuncion(const QString& texto, const QKeySequence& tecla, const QString& nombre,
                                    QWidget* padre)
{
    auto* b = new ui::FunctionKeyButton(texto, tecla, padre);
    b->setObjectName(nombre);
    return b;
}

ui::DBGrid* listaPacientes(db::DataSource* fuente, const QString& nombre, QWidget* padre)
{
    auto* lista = new ui::DBGrid(padre);
    lista->setObjectName(nombre);
    lista->setDataSource(fuente);
    lista->setColumns({{QStringLiteral("APELLIDOS"), QStringLiteral("Apellidos")},
                       {QStringLiteral("NOMBRE"), QStringLiteral("Nombre")}});
    lista->setRowSelect(true);
    lista->setAlwaysShowSelection(true);
    lista->setIndicator(false);
    lista->setEditing(false);
    return lista;
}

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
    ListaPacientes = listaPacientes(Datos->PacientesSource, QStringLiteral("ListaPacientes"), this);
    ListaPacientesHoy = listaPacientes(Datos->AuxPacientesSource, QStringLiteral("ListaPacientesHoy"), this);
    ListaPacientesHoy2 =
        listaPacientes(Datos->AuxPacientes2Source, QStringLiteral("ListaPacientesHoy2"), this);
    ListaPacientesHoy->hide();
    ListaPacientesHoy2->hide();

    ListaConsultas = new QTreeWidget(this);
    ListaConsultas->setObjectName(QStringLiteral("ListaConsultas"));
    ListaConsultas->setRootIsDecorated(false);
    ListaConsultas->setColumnCount(3);
    ListaConsultas->setHeaderLabels(
        {QStringLiteral("Fecha"), QStringLiteral("Doctor"),
         certificados ? QStringLiteral("Permiso") : QStringLiteral("Motivo de la Consulta")});
    ListaConsultas->setColumnWidth(0, 80);
    ListaConsultas->setColumnWidth(1, 210);
    ListaConsultas->setColumnWidth(2, 259);
    ListaBotones = new QListWidget(this);
    ListaBotones->setObjectName(QStringLiteral("ListaBotones"));

    BotonNuevaConsulta = botonFuncion(certificados ? QStringLiteral("Nuevo") : QStringLiteral("Nueva"),
                                      QKeySequence(Qt::Key_F4), QStringLiteral("BotonNuevaConsulta"), this);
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

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(ListaBotones2);
    izquierda->addWidget(Caja2);
    izquierda->addWidget(ListaPacientes, 1);
    izquierda->addWidget(ListaPacientesHoy, 1);
    izquierda->addWidget(ListaPacientesHoy2, 1);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(ListaConsultas, 1);
    derecha->addWidget(ListaBotones);
    auto* arriba = new QHBoxLayout;
    arriba->addLayout(izquierda, 2);
    arriba->addLayout(derecha, 3);
    // A button an edition hides leaves no gap: the row is a plain box layout.
    auto* botones = new QHBoxLayout;
    for (QWidget* b : {static_cast<QWidget*>(BotonNuevaConsulta), static_cast<QWidget*>(BotonBuscar),
                       static_cast<QWidget*>(BotonBorrarConsulta), static_cast<QWidget*>(BotonFinConsulta),
                       static_cast<QWidget*>(BotonCierre), static_cast<QWidget*>(BotonSalir)})
        botones->addWidget(b);
    botones->addStretch();
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(arriba, 1);
    capa->addLayout(botones);

    connect(BotonNuevaConsulta, &QPushButton::clicked, this,
            ui::guarded([this] { BotonNuevaConsultaClick(); }));
    connect(BotonBuscar, &QPushButton::clicked, this, ui::guarded([this] { BotonBuscarClick(); }));
    connect(BotonBorrarConsulta, &QPushButton::clicked, this,
            ui::guarded([this] { BotonBorrarConsultaClick(); }));
    connect(BotonFinConsulta, &QPushButton::clicked, this, ui::guarded([this] { BotonFinConsultaClick(); }));
    connect(BotonCierre, &QPushButton::clicked, this, ui::guarded([this] { BotonCierreClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });
    connect(ListaConsultas, &QTreeWidget::itemClicked, this, ui::guarded([this] { ListaConsultasClick(); }));
    connect(ListaConsultas, &QTreeWidget::itemDoubleClicked, this,
            ui::guarded([this] { ListaConsultasDblClick(); }));
    connect(ListaBotones2, &QListWidget::itemActivated, this,
            ui::guarded([this] { ListaBotones2Elegir(ListaBotones2->currentRow()); }));
    connect(ListaBotones, &QListWidget::itemActivated, this,
            ui::guarded([this] { ListaBotonesElegir(ListaBotones->currentRow()); }));
    for (ui::DBGrid* lista : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2})
        connect(lista, &QAbstractItemView::clicked, this,
                ui::guarded([this, lista] { pacienteElegidoEnLista(lista); }));

    // The windows this one must not run beside are kept closed while it is open.
    if (Main) {
        for (int numero : kAccionesBloqueadas) {
            QAction* accion = Main->Action(numero);
            if (accion && accion->isEnabled()) {
                accion->setEnabled(false);
                m_accionesDesactivadas << numero;
            }
        }
    }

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
}

TConsultaDiaria::~TConsultaDiaria() = default;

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

ui::DBGrid* TConsultaDiaria::listaVisible() const
{
    if (ModoListaPacientes == 2)
        return ListaPacientesHoy;
    if (ModoListaPacientes == 3)
        return ListaPacientesHoy2;
    return ListaPacientes;
}

void TConsultaDiaria::CargarConsultas()
{
    ListaConsultas->clear();
    const QList<FilaConsulta> filas = m_registros.consultas(paciente());
    if (filas.isEmpty()) {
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
    ActivarBotones(true);
}

void TConsultaDiaria::ActivarBotones(bool activar)
{
    ListaBotones->setEnabled(activar && !activo(ModoCertificados));
    BotonBorrarConsulta->setEnabled(activar);
    BotonFinConsulta->setEnabled(activar);
    BotonCierre->setEnabled(activar);
}

void TConsultaDiaria::elegirPaciente(const QString& codigo)
{
    ponerPacienteActual(*Datos, codigo);
    CargarConsultas();
}

void TConsultaDiaria::pacienteElegidoEnLista(ui::DBGrid* lista)
{
    db::Table* tabla = qobject_cast<db::Table*>(lista->dataSource()->DataSet());
    if (!tabla || tabla->IsEmpty())
        return;
    elegirPaciente(tabla->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString());
}

void TConsultaDiaria::aplicarFiltroPropios()
{
    if (conFiltroPacientesPropios()) {
        const QString filtro = filtroPacientesPropios(UsuarioActual);
        for (db::Table* t : {Datos->Pacientes, Datos->AuxPacientes}) {
            t->setFiltered(false);
            t->setFilter(filtro);
            t->setFiltered(true);
        }
        m_filtroPropios = true;
    } else if (activo(PacientesPropios)) {
        Datos->Pacientes->setFiltered(false);
        Datos->Pacientes->setFilter({});
    }
}

void TConsultaDiaria::quitarFiltroPropios()
{
    QList<db::Table*> tablas;
    if (m_filtroPropios)
        tablas = {Datos->Pacientes, Datos->AuxPacientes};
    else if (activo(PacientesPropios))
        tablas = {Datos->Pacientes};
    for (db::Table* t : tablas) {
        t->setFiltered(false);
        t->setFilter({});
    }
    m_filtroPropios = false;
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
        BuscarConsultasSimilares();
        break;
    case 4:
        if (Main)
            Main->ejecutar(1);
        break;
    default:
        break;
    }
}

void TConsultaDiaria::mostrarLista(ui::DBGrid* lista, int modo, int tipo, const QString& caja)
{
    for (ui::DBGrid* l : {ListaPacientes, ListaPacientesHoy, ListaPacientesHoy2})
        l->setVisible(l == lista);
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
}

void TConsultaDiaria::MostrarCitadosHoy()
{
    if (llenarCitadosHoy(*Datos, m_registros.usuarioActual(), QDate::currentDate()) == 0) {
        MensajeInformacion->PonerMensaje(65);
        MensajeInformacion->ShowModal();
        return;
    }
    mostrarLista(ListaPacientesHoy2, 3, 3, QStringLiteral(" Pacientes citados hoy "));
    Datos->AuxPacientes2->First();
    elegirPaciente(Datos->AuxPacientes2CODIGO_PACIENTE->AsString());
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
    const QString codigo = paciente();
    if (!codigo.isEmpty())
        pacientes.Locate(QStringLiteral("CODIGO_PACIENTE"), {codigo});
    TAntecedentesPaciente antecedentes(this);
    antecedentes.SoloLectura(true);
    ui::DialogRunner::exec(antecedentes);
}

void TConsultaDiaria::BuscarConsultasSimilares()
{
    MostrarTodosPacientes();
    ejecutarVentana(QStringLiteral("TBusquedaCoincidentes"), this,
                    QStringLiteral("Buscar consultas Similares"));
    listaVisible()->setFocus();
}

void TConsultaDiaria::BotonBuscarClick()
{
    ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this);
    CargarConsultas();
    listaVisible()->setFocus();
}

// ---- sections ----------------------------------------------------------------------------

namespace {

const Seccion kSecciones[] = {
    {"Historial              ", "THistorial"},           {"Historia actual        ", "THistoriaActual"},
    {"Expl. Complementarias  ", "TPruebasConsulta"},     {"Exploración            ", "TExploracion"},
    {"Diagnóstico/Tratamiento", "TTratamientoConsulta"}, {"Informe                ", "TInformesPacientes"},
};
const Seccion kSeccionesDental[] = {
    {"Historial (F5)", "THistorial"},
    {"Historia Actual (F6)", "THistoriaActual"},
    {"Trabajos (F7)", "TTrabajosConsulta"},
    {"Exploración (F8)", "TExploracion"},
    {"Diagnóstico/Tratamiento (F11)", "TTratamientoConsulta"},
    {"Informe (F12)", "TInformesPacientes"},
};
const Seccion kSeccionesReducida[] = {
    {"Historial", "THistorial"},
    {"Historia Actual", "THistoriaActual"},
    {"Informe", "TInformesPacientes"},
};

} // namespace

void TConsultaDiaria::CargarSecciones()
{
    ListaBotones->clear();
    auto cargar = [this](const auto& secciones) {
        for (const Seccion& s : secciones) {
            auto* item = new QListWidgetItem(QString::fromUtf8(s.texto), ListaBotones);
            item->setData(Qt::UserRole, QString::fromLatin1(s.clase));
        }
    };
    if (EdicionReducida)
        cargar(kSeccionesReducida);
    else if (activo(ModoDental))
        cargar(kSeccionesDental);
    else
        cargar(kSecciones);
}

void TConsultaDiaria::ListaBotonesElegir(int item)
{
    if (!ListaBotones->isEnabled() || item < 0 || item >= ListaBotones->count())
        return;
    const QListWidgetItem* seccion = ListaBotones->item(item);
    const QString clase = seccion->data(Qt::UserRole).toString();
    const QString texto = seccion->text().trimmed();
    if (clase == QLatin1String("TTrabajosConsulta")) {
        // The works window stays open beside the hub; it takes no lock flags.
        mostrarVentana(clase, this, texto);
        return;
    }
    abrirSeccion(clase, texto, clase == QLatin1String("THistorial"));
}

void TConsultaDiaria::abrirSeccion(const QString& clase, const QString& entrada, bool historial)
{
    const QString codigo = paciente();
    if (!historial)
        tomarFechaActiva();
    const QDate fecha =
        historial ? fechaSeleccionada() : QDate::fromString(FechaConsultaActiva, kFormatoFecha);
    // The flags follow the edit-rights rule from the user who closed the consultation; the
    // look-up leaves Consulta restricted to it, as the section reads it.
    EstadoConsulta estado = m_registros.estado(codigo, fecha);
    if (historial) {
        // The history of all consultations only guards against another user's closed one, and
        // reads every consultation of the patient.
        if (estado == EstadoConsulta::CerradaPropia)
            estado = EstadoConsulta::Abierta;
        m_registros.consultas(codigo);
    }
    BloqueoConsulta bloqueo(estado);
    ejecutarVentana(clase, this, entrada);
    if (historial)
        m_registros.consultas(codigo);
}

// ---- consultation commands ---------------------------------------------------------------

void TConsultaDiaria::ListaConsultasClick()
{
    tomarFechaActiva();
}

void TConsultaDiaria::BotonNuevaConsultaClick()
{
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
    {
        BloqueoConsulta bloqueo(m_registros.estado(codigo, fecha));
        if (!consultaModificable(bloqueo.estado()))
            return;
        if (m_registros.situar(codigo, fecha)) {
            ModoNuevaConsulta = 0;
            NuevaConsultaCancelada = 0;
            const int resultado = ejecutarVentana(QStringLiteral("TMotivoConsulta"), this);
            if (resultado >= 0 && !NuevaConsultaCancelada)
                m_registros.cambiarMotivo(codigo, fecha, MotivoNuevaConsulta);
        }
    }
    CargarConsultas();
}

void TConsultaDiaria::BotonBorrarConsultaClick()
{
    const QString codigo = paciente();
    const QDate fecha = fechaSeleccionada();
    if (!fecha.isValid())
        return;
    {
        BloqueoConsulta bloqueo(m_registros.estado(codigo, fecha));
        // A consultation another user closed is not deleted, without a word.
        if (!consultaModificable(bloqueo.estado()))
            return;
        if (!m_registros.situar(codigo, fecha))
            return;
        MensajePregunta->PonerMensaje(8);
        MensajePregunta->ShowModal();
        if (RespuestaMensaje != 1)
            return;
        m_registros.borrar(codigo, fecha);
    }
    CargarConsultas();
}

void TConsultaDiaria::BotonCierreClick()
{
    const QString codigo = paciente();
    const QDate fecha = fechaSeleccionada();
    if (!m_registros.situar(codigo, fecha))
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
    if (m_registros.cerrar(codigo, fecha) == RegistrosConsulta::Cierre::YaCerrada) {
        // Another workstation closed it while the question was open.
        MensajeInformacion->PonerMensaje(124);
        MensajeInformacion->ShowModal();
    } else {
        MensajeInformacion->PonerMensaje(123);
        MensajeInformacion->ShowModal();
    }
    CargarConsultas();
}

void TConsultaDiaria::BotonFinConsultaClick()
{
    // The charge is its own window. Until this version has it, "Cobro" only says so: the visit is
    // not marked finished and the patient stays in the waiting room.
    if (!ventanaRegistrada(QStringLiteral("TFinConsulta"))) {
        ejecutarVentana(QStringLiteral("TFinConsulta"), this, QStringLiteral("Cobro"));
        return;
    }
    const QString codigo = paciente();
    const QDate fecha = fechaSeleccionada();
    if (!m_registros.situar(codigo, fecha))
        return;
    BloqueoConsulta bloqueo(m_registros.estado(codigo, fecha));
    ejecutarVentana(QStringLiteral("TFinConsulta"), this, QStringLiteral("Cobro"));
}

// ---- keys and close ----------------------------------------------------------------------

bool TConsultaDiaria::FormKeyDown(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool secciones = ListaBotones->isEnabled();
    const bool reducida = EdicionReducida != 0;
    auto seccion = [this](int item) { ListaBotonesElegir(item); };
    switch (event->key()) {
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
        if (secciones && !reducida)
            seccion(3);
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
        if (ctrl && !reducida && BotonFinConsulta->isVisible() && BotonFinConsulta->isEnabled()) {
            BotonFinConsulta->activateByKey();
            return true;
        }
        if (BotonCierre->isEnabled())
            BotonCierre->activateByKey();
        return true;
    default:
        return false;
    }
}

void TConsultaDiaria::FormClose()
{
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
    // What this window took from the main window goes back; the main window then applies the
    // user's rights again when the window is gone.
    if (Main) {
        for (int numero : m_accionesDesactivadas)
            if (QAction* accion = Main->Action(numero))
                accion->setEnabled(numero != 2 || !ConfiguracionAgendaAbierto);
    }
    m_accionesDesactivadas.clear();
    if (activo(FicheroLog))
        Datos->AnotarFicheroF(QStringLiteral("ConsultaDiaria"), QStringLiteral("Cerrar"));
}

} // namespace velmora
