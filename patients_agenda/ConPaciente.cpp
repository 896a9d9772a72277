#include "patients_agenda/ConPaciente.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "patients_agenda/Pacientes.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/MaskEdit.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("Paciente");
const QString kPlantillaFicha = QStringLiteral("Plantilla Paciente.rtm");
const QString kPlantillaFichaCC = QStringLiteral("Plantilla Paciente CC.rtm");
const QString kPlantillaNotas = QStringLiteral("Imprimir Pacientes2.rtm");
// Where the next-visit value of the certificate-centre card goes: 1.9 inches from the left.
constexpr double kProximaVisitaCertificados = 1.9 * 25.4;

bool registrarUso()
{
    return FicheroLog == QLatin1String("SI") && Datos;
}

// The code field: leaving it for another control of the window (not for another window or a
// pop-up) is what ends the creation of a new patient.
class EditCodigo : public ui::DBEdit
{
public:
    EditCodigo(db::DataSource* fuente, QWidget* parent, std::function<void()> alSalir)
        : ui::DBEdit(fuente, QStringLiteral("CODIGO_PACIENTE"), parent), m_alSalir(std::move(alSalir))
    {
    }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        ui::DBEdit::focusOutEvent(event);
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            m_alSalir();
    }

private:
    std::function<void()> m_alSalir;
};

// A look-up name of the patient card: the row of `tabla` whose key is the patient's value.
std::unique_ptr<db::Query> consultaNombre(const QString& tabla, const QString& clave)
{
    auto consulta = std::make_unique<db::Query>(*Datos->Database1, tabla);
    consulta->setSQL(QStringLiteral("SELECT NOMBRE FROM %1 WHERE %2 = :%2").arg(tabla, clave));
    consulta->addField(QStringLiteral("NOMBRE"), db::FieldType::String, 30);
    return consulta;
}

} // namespace

TPaciente::TPaciente(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("Paciente"));
    setWindowTitle(QStringLiteral(" Paciente"));
    IgnorarClick = 0;

    claimTable(*Datos->AuxAgendaConsulta);
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });
    claimTable(*Datos->Pacientes);
    db::Table& pacientes = *Datos->Pacientes;
    if (conFiltroPacientesPropios()) {
        pacientes.setFilter(QString());
        pacientes.setFilter(filtroPacientesPropios(UsuarioActual));
        pacientes.setFiltered(true);
        m_filtroPropio = true;
    } else if (activo(PacientesPropios)) {
        pacientes.setFilter(QString());
        pacientes.setFiltered(false);
    }
    for (db::Table* tabla :
         {Datos->Pueblos, Datos->Companias, Datos->Provincias, Datos->Profesiones, Datos->Sexos})
        claimTable(*tabla);

    ppReport1 = new report::Report(this);
    ppReport2 = new report::Report(this);

    construir();
    describirControles();
    aplicarEdicion();

    connect(Datos->PacientesSource, &db::DataSource::recordChanged, this, [this] { ActualizarEstado(); });
    connect(Datos->PacientesSource, &db::DataSource::fieldChanged, this, [this](db::Field* campo) {
        if (campo == Datos->PacientesCODIGO_PACIENTE)
            ActualizarEstado();
    });
    // After any post or cancel the code of a stored patient cannot be edited here.
    connect(Datos->PacientesSource, &db::DataSource::stateChanged, this, [this] {
        if (Datos->Pacientes->State() != db::DataSetState::Insert)
            CampoCodigo->setReadOnly(true);
    });

    if (pacientes.IsEmpty())
        ActivarBotones(false);
    ActualizarEstado();
    if (registrarUso())
        Datos->AnotarFicheroF(QStringLiteral("Pacientes"), QStringLiteral("Abrir"));
}

TPaciente::~TPaciente()
{
    // The controls go after this: their last focus change must not reach a window half gone.
    m_destruyendo = true;
}

void TPaciente::construir()
{
    db::DataSource* fuente = Datos->PacientesSource;
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(6);

    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setMinimumHeight(24);
    QFont negrita = Panel2->font();
    negrita.setBold(true);
    Panel2->setFont(negrita);
    raiz->addWidget(Panel2);

    CajaPacientes = new QFrame(this);
    CajaPacientes->setObjectName(QStringLiteral("CajaPacientes"));
    CajaPacientes->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* rejilla = new QGridLayout(CajaPacientes);
    rejilla->setHorizontalSpacing(8);
    rejilla->setVerticalSpacing(10);
    raiz->addWidget(CajaPacientes);

    const auto etiqueta = [this](const QString& nombre, const QString& texto) {
        auto* e = new QLabel(texto, CajaPacientes);
        e->setObjectName(nombre);
        return e;
    };
    const auto edit = [&](const QString& nombre, const QString& campo) {
        auto* e = new ui::DBEdit(fuente, campo, CajaPacientes);
        e->setObjectName(nombre);
        return e;
    };
    const auto combo = [&](const QString& nombre, const QString& campo, db::DataSource* lista,
                           const QString& clave, const QString& muestra) {
        auto* c = new ui::DBLookupComboBox(CajaPacientes);
        c->setObjectName(nombre);
        c->setDataField(campo);
        c->setDataSource(fuente);
        c->setListSource(lista);
        c->setLookupField(clave);
        c->setLookupDisplay(muestra);
        return c;
    };
    const auto fecha = [&](const QString& nombre, const QString& campo) {
        auto* f = new ui::DBDateEdit(fuente, campo, CajaPacientes);
        f->setObjectName(nombre);
        f->setMinimumWidth(110);
        return f;
    };
    const auto poner = [rejilla](QWidget* etiquetaCampo, QWidget* control, int fila, int columna,
                                 int ancho = 1) {
        rejilla->addWidget(etiquetaCampo, fila, columna);
        rejilla->addWidget(control, fila, columna + 1, 1, ancho);
    };

    CampoCodigo =
        new EditCodigo(fuente, CajaPacientes, [this] { ui::guard([this] { SalirCampoCodigo(); }); });
    CampoCodigo->setObjectName(QStringLiteral("CampoCodigo"));
    CampoCodigo->setReadOnly(true);
    poner(etiqueta(QStringLiteral("EtiquetaCodigo"), QStringLiteral("Código")), CampoCodigo, 0, 0);
    EtiquetaHistoria = etiqueta(QStringLiteral("EtiquetaHistoria"), QStringLiteral("Nº Historia"));
    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("NUM_HIST_CLINICA"));
    poner(EtiquetaHistoria, DBEdit1, 0, 2);
    DBText1 = new ui::DBText(fuente, QStringLiteral("FECHA_ALTA"), CajaPacientes);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    poner(etiqueta(QStringLiteral("EtiquetaAlta"), QStringLiteral("F. Alta")), DBText1, 0, 4);
    DBCheckBox55 = new ui::DBCheckBox(QStringLiteral("C.C."), fuente, QStringLiteral("CC"), CajaPacientes);
    DBCheckBox55->setObjectName(QStringLiteral("DBCheckBox55"));
    rejilla->addWidget(DBCheckBox55, 0, 6);

    CampoNombre = edit(QStringLiteral("CampoNombre"), QStringLiteral("NOMBRE"));
    poner(etiqueta(QStringLiteral("EtiquetaNombre"), QStringLiteral("Nombre")), CampoNombre, 1, 0);
    CampoApellidos = edit(QStringLiteral("CampoApellidos"), QStringLiteral("APELLIDOS"));
    poner(etiqueta(QStringLiteral("EtiquetaApellidos"), QStringLiteral("Apellidos")), CampoApellidos, 1, 2,
          3);

    CampoNIF = edit(QStringLiteral("CampoNIF"), QStringLiteral("NIF"));
    poner(etiqueta(QStringLiteral("EtiquetaNIF"), QStringLiteral("N.I.F.")), CampoNIF, 2, 0);
    EtiquetaSexo = etiqueta(QStringLiteral("EtiquetaSexo"), QStringLiteral("Sexo"));
    CampoSexo = combo(QStringLiteral("CampoSexo"), QStringLiteral("SEXO"), Datos->SexosSource,
                      QStringLiteral("SEXO"), QStringLiteral("SEXO"));
    poner(EtiquetaSexo, CampoSexo, 2, 2);
    CampoEdad = fecha(QStringLiteral("CampoEdad"), QStringLiteral("FECHA_NACIMIENTO"));
    poner(etiqueta(QStringLiteral("EtiquetaNacimiento"), QStringLiteral("Fecha Nto.")), CampoEdad, 2, 4);

    CampoDireccion = edit(QStringLiteral("CampoDireccion"), QStringLiteral("DIRECCION"));
    poner(etiqueta(QStringLiteral("EtiquetaDireccion"), QStringLiteral("Dirección")), CampoDireccion, 3, 0,
          3);
    CampoTelefono = edit(QStringLiteral("CampoTelefono"), QStringLiteral("TELEFONO"));
    poner(etiqueta(QStringLiteral("EtiquetaTelefono"), QStringLiteral("Teléfono")), CampoTelefono, 3, 4);

    CampoPoblacion = edit(QStringLiteral("CampoPoblacion"), QStringLiteral("POBLACION"));
    poner(etiqueta(QStringLiteral("EtiquetaPoblacion"), QStringLiteral("Población")), CampoPoblacion, 4, 0);
    CampoCPostal = edit(QStringLiteral("CampoCPostal"), QStringLiteral("CODIGO_POSTAL"));
    poner(etiqueta(QStringLiteral("EtiquetaCPostal"), QStringLiteral("C. Postal")), CampoCPostal, 4, 2);
    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("MOVIL"));
    poner(etiqueta(QStringLiteral("EtiquetaMovil"), QStringLiteral("Móvil")), DBEdit2, 4, 4);

    EtiquetaProvincia = etiqueta(QStringLiteral("EtiquetaProvincia"), QStringLiteral("Provincia"));
    CampoProvincia = combo(QStringLiteral("CampoProvincia"), QStringLiteral("PROVINCIA"),
                           Datos->ProvinciasSource, QStringLiteral("PROVINCIA"), QStringLiteral("NOMBRE"));
    poner(EtiquetaProvincia, CampoProvincia, 5, 0);
    DBEdit3 = edit(QStringLiteral("DBEdit3"), QStringLiteral("E_MAIL"));
    poner(etiqueta(QStringLiteral("EtiquetaEmail"), QStringLiteral("E-mail")), DBEdit3, 5, 2, 3);

    EtiquetaCompania = etiqueta(QStringLiteral("EtiquetaCompania"), QStringLiteral("Compañía"));
    CampoCompania = combo(QStringLiteral("CampoCompania"), QStringLiteral("COMPANIA"), Datos->CompaniasSource,
                          QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE"));
    poner(EtiquetaCompania, CampoCompania, 6, 0);
    EtiquetaNumero = etiqueta(QStringLiteral("EtiquetaNumero"), QStringLiteral("Número"));
    CampoNumero = edit(QStringLiteral("CampoNumero"), QStringLiteral("NUMERO_MUTUA"));
    poner(EtiquetaNumero, CampoNumero, 6, 2);
    EtiquetaProximaVisita = etiqueta(QStringLiteral("EtiquetaProximaVisita"), QStringLiteral("Próx. Visita"));
    DBDateEdit1 = fecha(QStringLiteral("DBDateEdit1"), QStringLiteral("PROXIMA_VISITA"));
    poner(EtiquetaProximaVisita, DBDateEdit1, 6, 4);

    EtiquetaProfesion = etiqueta(QStringLiteral("EtiquetaProfesion"), QStringLiteral("Profesión"));
    CampoProfesion = combo(QStringLiteral("CampoProfesion"), QStringLiteral("PROFESION"),
                           Datos->ProfesionesSource, QStringLiteral("PROFESION"), QStringLiteral("NOMBRE"));
    poner(EtiquetaProfesion, CampoProfesion, 7, 0);
    LMDDBEdit1 = edit(QStringLiteral("LMDDBEdit1"), QStringLiteral("REFERENCIA"));
    poner(etiqueta(QStringLiteral("EtiquetaReferencia"), QStringLiteral("Referencia")), LMDDBEdit1, 7, 2, 3);

    auto* filaDialogos = new QHBoxLayout;
    const auto botonPanel = [&](const QString& nombre, const QString& texto) {
        auto* b = new QPushButton(texto, CajaPacientes);
        b->setObjectName(nombre);
        b->setMinimumWidth(130);
        filaDialogos->addWidget(b);
        return b;
    };
    BotonAntecedentes = botonPanel(QStringLiteral("BotonAntecedentes"), QStringLiteral("&Antecedentes"));
    BotonAgenda = botonPanel(QStringLiteral("BotonAgenda"), QStringLiteral("&Ver Agenda"));
    BCitas = botonPanel(QStringLiteral("BCitas"), QStringLiteral("&Citas/Consultas"));
    BotonDoctor = botonPanel(QStringLiteral("BotonDoctor"), QStringLiteral("Doctor"));
    filaDialogos->addStretch();
    rejilla->addLayout(filaDialogos, 8, 0, 1, 7);
    rejilla->setColumnStretch(1, 2);
    rejilla->setColumnStretch(3, 2);
    rejilla->setColumnStretch(5, 1);
    raiz->addStretch();

    auto* filaBotones = new QHBoxLayout;
    filaBotones->setSpacing(2);
    const auto botonTecla = [&](const QString& nombre, const QString& texto, Qt::Key tecla) {
        auto* b = new ui::FunctionKeyButton(texto, QKeySequence(tecla), this);
        b->setObjectName(nombre);
        // The nine buttons share the width of an 800-pixel screen.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumWidth(72);
        QFont letra = b->font();
        letra.setPointSizeF(qMin(letra.pointSizeF(), 8.0));
        b->setFont(letra);
        filaBotones->addWidget(b, 1);
        return b;
    };
    BotonNuevo = botonTecla(QStringLiteral("BotonNuevo"), QStringLiteral("Nuevo"), Qt::Key_F4);
    BotonBuscar = botonTecla(QStringLiteral("BotonBuscar"), QStringLiteral("Buscar"), Qt::Key_F2);
    BotonImprimir = botonTecla(QStringLiteral("BotonImprimir"), QStringLiteral("Imprimir"), Qt::Key_F3);
    BotonBorrar = botonTecla(QStringLiteral("BotonBorrar"), QStringLiteral("Borrar"), Qt::Key_F9);
    BotonInicio = botonTecla(QStringLiteral("BotonInicio"), QStringLiteral("Inicio"), Qt::Key_F5);
    BotonAnterior = botonTecla(QStringLiteral("BotonAnterior"), QStringLiteral("Anterior"), Qt::Key_F6);
    BotonSiguiente = botonTecla(QStringLiteral("BotonSiguiente"), QStringLiteral("Siguiente"), Qt::Key_F7);
    BotonFinal = botonTecla(QStringLiteral("BotonFinal"), QStringLiteral("Final"), Qt::Key_F8);
    BotonSalir = botonTecla(QStringLiteral("BotonSalir"), QStringLiteral("Salir"), Qt::Key_Escape);
    filaBotones->addSpacing(8);
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
    BotonAyuda->setFixedWidth(34);
    filaBotones->addWidget(BotonAyuda);
    raiz->addLayout(filaBotones);

    const auto al = [this](QAbstractButton* b, void (TPaciente::*accion)()) {
        connect(b, &QAbstractButton::clicked, this, ui::guarded([this, accion] { (this->*accion)(); }));
    };
    al(BotonNuevo, &TPaciente::BotonNuevoClick);
    al(BotonBuscar, &TPaciente::BotonBuscarClick);
    al(BotonImprimir, &TPaciente::BotonImprimirClick);
    al(BotonBorrar, &TPaciente::BotonBorrarClick);
    al(BotonInicio, &TPaciente::BotonInicioClick);
    al(BotonAnterior, &TPaciente::BotonAnteriorClick);
    al(BotonSiguiente, &TPaciente::BotonSiguienteClick);
    al(BotonFinal, &TPaciente::BotonFinalClick);
    al(BotonSalir, &TPaciente::BotonSalirClick);
    al(BotonAntecedentes, &TPaciente::BotonAntecedentesClick);
    al(BotonAgenda, &TPaciente::BotonAgendaClick);
    al(BCitas, &TPaciente::BCitasClick);
    al(BotonDoctor, &TPaciente::BotonDoctorClick);

    // Ctrl with an arrow moves between the fields by their places on the card.
    const auto mover = [this](QWidget* desde, QWidget* derecha, QWidget* izquierda, QWidget* arriba,
                              QWidget* abajo) {
        if (derecha)
            m_ctrlDerecha.insert(desde, derecha);
        if (izquierda)
            m_ctrlIzquierda.insert(desde, izquierda);
        if (arriba)
            m_ctrlArriba.insert(desde, arriba);
        if (abajo)
            m_ctrlAbajo.insert(desde, abajo);
    };
    mover(CampoNombre, CampoApellidos, CampoCodigo, nullptr, CampoNIF);
    mover(CampoApellidos, CampoNIF, CampoNombre, CampoCodigo, CampoDireccion);
    mover(CampoNIF, CampoSexo, CampoApellidos, CampoNombre, CampoDireccion);
    mover(CampoSexo, CampoEdad, CampoNIF, nullptr, nullptr);
    for (QWidget* f : {static_cast<QWidget*>(CampoEdad), static_cast<QWidget*>(DBDateEdit1)})
        mover(f, CampoDireccion, CampoSexo, CampoNombre, CampoTelefono);
    mover(CampoDireccion, CampoTelefono, CampoEdad, CampoApellidos, CampoPoblacion);
    mover(CampoPoblacion, CampoCPostal, CampoTelefono, CampoDireccion, CampoProvincia);
    mover(CampoCPostal, CampoProvincia, CampoPoblacion, CampoTelefono, CampoCompania);
    mover(CampoProvincia, CampoCompania, CampoCPostal, nullptr, nullptr);
    mover(CampoCompania, CampoProfesion, CampoProvincia, nullptr, nullptr);
    mover(CampoProfesion, BotonAntecedentes, CampoCompania, nullptr, nullptr);

    for (QWidget* w : CajaPacientes->findChildren<QWidget*>())
        w->installEventFilter(this);

    resize(790, 520);
}

void TPaciente::describirControles()
{
    using ui::InformationMode;
    const auto d = [](QWidget* control, const char* texto) {
        InformationMode::setDescription(control, QString::fromUtf8(texto));
    };
    d(BotonNuevo, "Botón utilizado para crear un nuevo paciente. La tecla de función asignada es F4");
    d(BotonBuscar, "Botón utilizado para la búsqueda de pacientes en la base de datos. La tecla de función "
                   "asignada es F2");
    d(BotonBorrar,
      "Botón utilizado para borrar de la base de datos el paciente que hay en pantalla. La tecla de "
      "función asignada es F9");
    d(BotonInicio,
      "Botón utilizado para situarse en el primer registro de la base de datos. La tecla de función "
      "asignada es F5");
    d(BotonAnterior, "Botón utilizado para situarse en el registro anterior de la base de datos. La tecla de "
                     "función asignada es F6");
    d(BotonSiguiente,
      "Botón utilizado para situarse en el siguiente registro de la base de datos. La tecla de "
      "función asignada es F7");
    d(BotonFinal,
      "Botón utilizado para situarse en el último registro de la base de datos. La tecla de función "
      "asignada es F8");
    d(BotonSalir, "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC");
    d(BotonImprimir,
      "Botón utilizado para imprimir la ficha del paciente que hay en pantalla. La tecla de función "
      "asignada es F3");
    d(BotonAgenda, "Botón utilizado para ver la agenda de introducción de datos adicionales del paciente.");
    d(BotonAntecedentes, "Botón utilizado para ver los antecedentes personales/familiares del paciente.");
    d(BCitas, "Botón utilizado para visualizar las citas y consultas anteriores del paciente.");
    d(BotonDoctor, "Botón utilizado para asignar un doctor o varios al paciente.");
    d(CampoCodigo,
      "Código que se da al paciente. Debe ser distinto para cada paciente. Máximo 10 caracteres.");
    d(DBEdit1, "Número de historial clínico del paciente. Debe ser distinto para cada paciente. Máximo 20 "
               "caracteres.");
    d(CampoNombre, "Nombre identificativo del paciente. Máximo 30 caracteres.");
    d(CampoApellidos, "Apellidos identificativos del paciente. Máximo 50 caracteres.");
    d(CampoNIF, "N.I.F. del paciente. Máximo 10 caracteres.");
    d(CampoSexo, "Sexo del paciente. V = Varón. H = Hembra.");
    d(CampoEdad, "Fecha de Nacimiento del paciente. Máximo 10 caracteres.");
    d(CampoDireccion, "Dirección (calle/plaza/avenida y número) del paciente. Máximo 50 caracteres.");
    d(CampoTelefono, "Teléfono del paciente. Máximo 30 caracteres.");
    d(DBEdit2, "Teléfono móvil del paciente. Máximo 12 caracteres.");
    d(CampoPoblacion, "Población o lugar de residencia del paciente. Máximo 50 caracteres.");
    d(CampoCPostal, "Código postal de la población del paciente. Máximo 5 caracteres.");
    d(DBEdit3, "Correo electrónico del paciente. Máximo 35 caracteres.");
    d(CampoProvincia, "Provincia a la que pertenece la población del paciente.");
    d(CampoCompania, "Compañía a la que está asociado el paciente.");
    d(CampoNumero, "Número de registro del Paciente en la compañía. Máximo 12 caracteres.");
    d(CampoProfesion,
      "Profesión que desempeña el paciente. Seleccione una de las disponibles. Para crear una nueva, "
      "vaya a la opción:  Configurar Profesiones");
    d(LMDDBEdit1, "Referencia del paciente. Máximo 30 caracteres");
    d(DBDateEdit1, "Fecha de la próxima visita del paciente. Máximo 10 caracteres");
}

void TPaciente::aplicarEdicion()
{
    using ui::InformationMode;
    if (activo(EdicionCutora))
        BCitas->hide();
    if (activo(ModoDental)) {
        BCitas->setText(QStringLiteral("&Presupuestos"));
        InformationMode::setDescription(
            BCitas, QStringLiteral("Botón utilizado para acceder a la gestión de presupuestos."));
    }
    BotonDoctor->setVisible(activo(PacientesPropios));
    DBCheckBox55->setVisible(activo(ModoCertificados));
    if (activo(ModoCertificados)) {
        EtiquetaProximaVisita->setText(QStringLiteral("Renovar"));
        EtiquetaCompania->setText(QStringLiteral("Tarifa"));
        EtiquetaNumero->setText(QStringLiteral("Carnet"));
        EtiquetaHistoria->setText(QStringLiteral("Edad"));
        DBEdit1->setDataField(QStringLiteral("EDAD"));
        InformationMode::setDescription(DBEdit1, QStringLiteral("Introduzca la edad del paciente."));
        InformationMode::setDescription(CampoCompania,
                                        QStringLiteral("Tipo de Tarifa al que pertenece el paciente."));
        InformationMode::setDescription(
            CampoNumero, QStringLiteral("Introduzca el carnet que posee el paciente. Máximo 12 caracteres."));
    }
}

void TPaciente::ActivarBotones(bool activar)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             CajaPacientes, BotonBuscar, BotonBorrar, BotonAgenda, BotonSiguiente, BotonAnterior, BotonInicio,
             BotonFinal, BotonImprimir, BotonAntecedentes})
        control->setEnabled(activar);
}

void TPaciente::ActualizarEstado()
{
    if (!Datos || !Datos->Pacientes->Active())
        return;
    Panel2->setText(lineaEstadoPacientes(*Datos->Pacientes, m_filtroPropio));
}

// ---- creation -------------------------------------------------------------------------------

void TPaciente::SalirCampoCodigo()
{
    if (m_destruyendo || isClosing() || m_terminando || !Datos || !Datos->Pacientes->Active())
        return;
    if (m_creando) {
        try {
            terminarCreacion();
        } catch (const db::EAbort&) {
            // A refused code: the message was shown and the new row is gone.
        } catch (...) {
            // No code was given (a counter locked elsewhere): the person stays in the code field,
            // and leaving it again tries again.
            if (m_creando)
                QTimer::singleShot(0, CampoCodigo, [this] { CampoCodigo->setFocus(Qt::OtherFocusReason); });
            throw;
        }
        return;
    }
    db::Table& pacientes = *Datos->Pacientes;
    if (editando(pacientes))
        pacientes.Post();
}

void TPaciente::terminarCreacion()
{
    if (!m_creando || m_terminando)
        return;
    m_terminando = true;
    AltaPaciente resultado = AltaPaciente::SinAlta;
    try {
        resultado = completarAltaPaciente(*Datos);
    } catch (...) {
        m_terminando = false;
        if (Datos->Pacientes->State() != db::DataSetState::Insert)
            m_creando = false;
        throw;
    }
    m_terminando = false;
    m_creando = false;
    if (Datos->Pacientes->IsEmpty())
        ActivarBotones(false);
    // A refused code stops the command that left the field.
    if (resultado == AltaPaciente::Rechazada)
        throw db::EAbort();
}

void TPaciente::BotonNuevoClick()
{
    if (ui::InformationMode::intercept(BotonNuevo))
        return;
    terminarCreacion();
    db::Table& pacientes = *Datos->Pacientes;
    const bool vacia = pacientes.IsEmpty();
    if (vacia)
        ActivarBotones(true);
    CampoCodigo->setFocus(Qt::OtherFocusReason);
    SinCopiaPaciente = 1;
    try {
        pacientes.Append();
    } catch (...) {
        SinCopiaPaciente = 0;
        if (pacientes.IsEmpty())
            ActivarBotones(false);
        throw;
    }
    m_creando = true;
    CampoCodigo->setReadOnly(false);
    CampoCodigo->setFocus(Qt::OtherFocusReason);
}

// ---- commands -------------------------------------------------------------------------------

void TPaciente::BotonBuscarClick()
{
    if (ui::InformationMode::intercept(BotonBuscar))
        return;
    terminarCreacion();
    if (ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this, BotonBuscar->text()) < 0)
        return;
    db::Table& pacientes = *Datos->Pacientes;
    pacientes.setIndexName(QString());
    // The search leaves its choice in the user's row of AuxAgendaConsulta, posted or not.
    db::Table& aux = *Datos->AuxAgendaConsulta;
    const QString codigo = aux.Active() && editando(aux) ? Datos->AuxAgendaConsultaCODIGO_PACIENTE->AsString()
                                                         : PacienteActual(*Datos);
    if (!codigo.isEmpty())
        pacientes.FindKey({codigo});
}

void TPaciente::BotonImprimirClick()
{
    if (ui::InformationMode::intercept(BotonImprimir))
        return;
    terminarCreacion();
    if (Datos->Pacientes->IsEmpty())
        return;
    if (activo(ModoNotasAgenda))
        imprimirNotas();
    else
        imprimirFicha();
}

void TPaciente::imprimirFicha()
{
    const bool certificados = activo(ModoCertificados);
    report::Report& informe = *ppReport1;
    informe.loadTemplate(certificados ? kPlantillaFichaCC : kPlantillaFicha);
    informe.setDocumentName(QStringLiteral("Ficha del paciente"));

    // The names of the look-ups, each read for this patient alone.
    std::unique_ptr<db::Query> provincia =
        consultaNombre(QStringLiteral("Provincias"), QStringLiteral("PROVINCIA"));
    std::unique_ptr<db::Query> compania =
        consultaNombre(QStringLiteral("Companias"), QStringLiteral("COMPANIA"));
    std::unique_ptr<db::Query> profesion =
        consultaNombre(QStringLiteral("Profesiones"), QStringLiteral("PROFESION"));
    const struct
    {
        db::Query* consulta;
        db::Field* campo;
        const char* componente;
    } nombres[] = {{provincia.get(), Datos->PacientesPROVINCIA, "ppProvincia"},
                   {compania.get(), Datos->PacientesCOMPANIA, "ppCompania"},
                   {profesion.get(), Datos->PacientesPROFESION, "ppProfesion"}};
    for (const auto& n : nombres) {
        n.consulta->ParamByName(n.campo->FieldName())->Value = n.campo->Value();
        n.consulta->Open();
        informe.bindPipeline(n.consulta->name(), n.consulta);
        informe.component(QString::fromLatin1(n.componente))->setVisible(!n.campo->IsNull());
    }
    informe.bindPipeline(QStringLiteral("Pacientes"), Datos->Pacientes);
    informe.component(QStringLiteral("ppSexo"))->setVisible(!Datos->PacientesSEXO->IsNull());

    if (certificados) {
        informe.component(QStringLiteral("ppEtiquetaHistoria"))->setCaption(QStringLiteral("Nº Orden"));
        informe.component(QStringLiteral("ppEtiquetaEdad"))->setVisible(true);
        informe.component(QStringLiteral("ppEdad"))->setVisible(true);
        informe.component(QStringLiteral("ppEtiquetaCompania"))
            ->setCaption(QStringLiteral("Tipo de Tarifa:"));
        informe.component(QStringLiteral("ppEtiquetaProximaVisita"))
            ->setCaption(QStringLiteral("Próx. Renovación:"));
        informe.component(QStringLiteral("ppProximaVisita"))->rect.moveLeft(kProximaVisitaCertificados);
    }
    informe.print(this);
    for (const auto& n : nombres)
        informe.bindPipeline(n.consulta->name(), nullptr);
}

void TPaciente::imprimirNotas()
{
    report::Report& informe = *ppReport2;
    informe.loadTemplate(kPlantillaNotas);
    informe.setDocumentName(QStringLiteral("Notas del paciente"));
    informe.bindPipeline(QStringLiteral("Pacientes"), Datos->Pacientes);
    informe.component(QStringLiteral("ppNombrePaciente"))
        ->setCaption(Datos->PacientesNOMBRE->AsString() + QLatin1Char(' ') +
                     Datos->PacientesAPELLIDOS->AsString());
    // The company's name only when the patient's company exists.
    const QVariant nombreCompania =
        Datos->PacientesCOMPANIA->IsNull()
            ? QVariant()
            : Datos->Companias->Lookup(QStringLiteral("COMPANIA"), {Datos->PacientesCOMPANIA->Value()},
                                       QStringLiteral("NOMBRE"));
    report::Component* compania = informe.component(QStringLiteral("ppCompania"));
    compania->setCaption(nombreCompania.toString());
    compania->setVisible(!nombreCompania.isNull());
    informe.print(this);
}

void TPaciente::BotonBorrarClick()
{
    if (ui::InformationMode::intercept(BotonBorrar))
        return;
    terminarCreacion();
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.IsEmpty())
        return;
    MensajePregunta->PonerMensaje(1);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    // Only the patient's row goes: appointments, consultations, reports, charges and history
    // copies that carry the code stay where they are.
    pacientes.Delete();
    if (pacientes.IsEmpty())
        ActivarBotones(false);
}

void TPaciente::BotonInicioClick()
{
    if (ui::InformationMode::intercept(BotonInicio))
        return;
    terminarCreacion();
    Datos->Pacientes->First();
}

void TPaciente::BotonAnteriorClick()
{
    if (ui::InformationMode::intercept(BotonAnterior))
        return;
    terminarCreacion();
    Datos->Pacientes->Prior();
}

void TPaciente::BotonSiguienteClick()
{
    if (ui::InformationMode::intercept(BotonSiguiente))
        return;
    terminarCreacion();
    Datos->Pacientes->Next();
}

void TPaciente::BotonFinalClick()
{
    if (ui::InformationMode::intercept(BotonFinal))
        return;
    terminarCreacion();
    Datos->Pacientes->Last();
}

void TPaciente::BotonSalirClick()
{
    if (ui::InformationMode::intercept(BotonSalir))
        return;
    terminarCreacion();
    close();
}

void TPaciente::BotonAntecedentesClick()
{
    if (IgnorarClick) {
        IgnorarClick = 0;
        return;
    }
    if (ui::InformationMode::intercept(BotonAntecedentes))
        return;
    terminarCreacion();
    ejecutarVentana(QStringLiteral("TAntecedentesPaciente"), this, BotonAntecedentes->text());
}

void TPaciente::BotonAgendaClick()
{
    if (ui::InformationMode::intercept(BotonAgenda))
        return;
    terminarCreacion();
    ejecutarVentana(QStringLiteral("TAgendaPaciente"), this, BotonAgenda->text());
}

void TPaciente::BCitasClick()
{
    if (IgnorarClick) {
        IgnorarClick = 0;
        return;
    }
    if (ui::InformationMode::intercept(BCitas))
        return;
    terminarCreacion();
    if (!activo(ModoDental)) {
        ejecutarVentana(QStringLiteral("TVerConsultasAnteriores"), this, BCitas->text());
        return;
    }
    // The budgets open beside the patient file, on the patient on screen.
    const QString presupuestos = QStringLiteral("TPresupuesto");
    if (Main)
        Main->abrirVentana(0, presupuestos);
    else
        mostrarVentana(presupuestos, this, BCitas->text());
}

void TPaciente::BotonDoctorClick()
{
    if (ui::InformationMode::intercept(BotonDoctor))
        return;
    terminarCreacion();
    // The dialog edits the patient on screen: with none, it would make a patient without code.
    if (Datos->Pacientes->IsEmpty())
        return;
    ReclamoTabla doctores(*Datos->Doctores, QString::fromLatin1(kReclamoPacientes));
    ejecutarVentana(QStringLiteral("TDoctorAsignado"), this, BotonDoctor->text());
}

void TPaciente::CampoNIFDblClick()
{
    if (ui::InformationMode::intercept(CampoNIF))
        return;
    terminarCreacion();
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.IsEmpty() || !ui::commitFocusedEdit(this))
        return;
    // What is typed is stored first, and the NIF is read as stored now.
    pacientes.Edit();
    pacientes.Post();
    const QString nif = Datos->PacientesNIF->AsString();
    const std::optional<QString> conLetra = nifConLetra(nif);
    if (!conLetra) {
        MensajeInformacion->PonerMensaje(115);
        MensajeInformacion->ShowModal();
        return;
    }
    if (*conLetra == nif)
        return;
    pacientes.Edit();
    Datos->PacientesNIF->setAsString(*conLetra);
    pacientes.Post();
}

void TPaciente::CampoCodigoDblClick()
{
    if (ui::InformationMode::intercept(CampoCodigo))
        return;
    mostrarVentana(QStringLiteral("TContadores"), this);
}

void TPaciente::LimpiarCampo(ui::DBLookupComboBox* combo)
{
    terminarCreacion();
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.IsEmpty() || !combo->Field())
        return;
    pacientes.Edit();
    combo->Field()->Clear();
    pacientes.Post();
}

// ---- keys, clicks and information mode ------------------------------------------------------

bool TPaciente::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modificadores = event->modifiers() & ~Qt::KeypadModifier;
    QWidget* foco = QApplication::focusWidget();
    if (event->key() == Qt::Key_Escape && modificadores == Qt::NoModifier) {
        // Esc first gives up what is typed in a masked field (a date); then it is "Salir".
        if (auto* enmascarado = qobject_cast<ui::MaskEdit*>(foco);
            enmascarado && enmascarado->isMasked() && enmascarado->isModified())
            return false;
        // The focus goes to the button first, as a click would take it.
        if (!BotonSalir->isEnabled())
            return true;
        BotonSalir->setFocus(Qt::OtherFocusReason);
        if (ui::takeFailedCommit(this))
            return true;
        BotonSalir->click();
        return true;
    }
    if (event->key() == Qt::Key_Delete && modificadores == Qt::NoModifier) {
        for (ui::DBLookupComboBox* combo : {CampoSexo, CampoProvincia, CampoCompania, CampoProfesion})
            if (foco == combo) {
                ui::guard([this, combo] { LimpiarCampo(combo); });
                return true;
            }
        return false;
    }
    if (modificadores == Qt::ControlModifier && foco) {
        const QHash<QWidget*, QWidget*>* mapa = nullptr;
        switch (event->key()) {
        case Qt::Key_Right:
            mapa = &m_ctrlDerecha;
            break;
        case Qt::Key_Left:
            mapa = &m_ctrlIzquierda;
            break;
        case Qt::Key_Up:
            mapa = &m_ctrlArriba;
            break;
        case Qt::Key_Down:
            mapa = &m_ctrlAbajo;
            break;
        default:
            return false;
        }
        if (QWidget* destino = mapa->value(foco)) {
            destino->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool TPaciente::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || control->window() != window())
        return ui::FormBase::eventFilter(watched, event);
    const bool ayuda = ui::InformationMode::isOn();
    const bool descrito = !ui::InformationMode::description(control).isEmpty();
    switch (event->type()) {
    case QEvent::FocusIn:
        if (ayuda && descrito && !qobject_cast<QPushButton*>(control))
            ui::InformationMode::intercept(control);
        break;
    case QEvent::FocusOut:
        // A date error met while the focus leaves a date field belongs to that field.
        if (control == CampoEdad || control == DBDateEdit1) {
            m_fechaSaliendo = control;
            QTimer::singleShot(0, this, [this] { m_fechaSaliendo = nullptr; });
        }
        break;
    case QEvent::MouseButtonPress:
        if (ayuda && descrito &&
            (qobject_cast<ui::DBLookupComboBox*>(control) || qobject_cast<ui::DBCheckBox*>(control))) {
            ui::InformationMode::intercept(control);
            return true;
        }
        if (!ayuda && control == CampoProfesion && activo(EdicionCutora) && Datos->Profesiones->Active() &&
            Datos->Profesiones->IsEmpty()) {
            balloon()->showAt(CampoProfesion,
                              QStringLiteral("NO hay profesiones configuradas. Vaya a la opción: "
                                             "Configurar Profesiones para darlas de alta."));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (ayuda && descrito && qobject_cast<ui::DBCheckBox*>(control))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        if (control == CampoNIF) {
            ui::guard([this] { CampoNIFDblClick(); });
            return true;
        }
        if (control == CampoCodigo) {
            ui::guard([this] { CampoCodigoDblClick(); });
            return true;
        }
        if (control == EtiquetaSexo || control == EtiquetaProvincia || control == EtiquetaCompania ||
            control == EtiquetaProfesion) {
            ui::DBLookupComboBox* combo = control == EtiquetaSexo        ? CampoSexo
                                          : control == EtiquetaProvincia ? CampoProvincia
                                          : control == EtiquetaCompania  ? CampoCompania
                                                                         : CampoProfesion;
            ui::guard([this, combo] { LimpiarCampo(combo); });
            return true;
        }
        break;
    default:
        break;
    }
    return ui::FormBase::eventFilter(watched, event);
}

void TPaciente::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    // From its first showing until it closes, the window keeps the data-protection entry off.
    if (!m_accionProteccionDesactivada && Main && Main->Action(22)) {
        m_accionProteccionDesactivada = true;
        Main->Action(22)->setEnabled(false);
    }
    // The window fills the main window's area.
    if (auto* marco = qobject_cast<QMdiSubWindow*>(parentWidget()); marco && !marco->isMaximized())
        QTimer::singleShot(0, marco, [marco] { marco->showMaximized(); });
}

QWidget* TPaciente::fechaConError() const
{
    for (QWidget* fecha : {static_cast<QWidget*>(CampoEdad), static_cast<QWidget*>(DBDateEdit1)})
        if (fecha->hasFocus() || m_fechaSaliendo == fecha)
            return fecha;
    return nullptr;
}

// ---- closing --------------------------------------------------------------------------------

void TPaciente::FormClose()
{
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.Active()) {
        // A new patient whose code was typed is completed; one without a code is dropped.
        if (m_creando && pacientes.State() == db::DataSetState::Insert &&
            !Datos->PacientesCODIGO_PACIENTE->AsString().trimmed().isEmpty())
            terminarCreacion();
        if (Datos->PacientesCODIGO_PACIENTE->IsNull())
            pacientes.Cancel();
        else if (editando(pacientes))
            pacientes.Post();
        if (m_creando) {
            m_creando = false;
            SinCopiaPaciente = 0;
        }
        entregarPacienteActual(*Datos);
        pacientes.setIndexName(QString());
        if (activo(PacientesPropios)) {
            pacientes.setFilter(QString());
            pacientes.setFiltered(false);
        }
    }
    if (Main && m_accionProteccionDesactivada && Main->entrada(22) && Main->entrada(22)->isVisible())
        Main->Action(22)->setEnabled(true);
    if (registrarUso())
        Datos->AnotarFicheroF(QStringLiteral("Pacientes"), QStringLiteral("Cerrar"));
}

// ---- failures -------------------------------------------------------------------------------

void TPaciente::ErrorAplicacion(const std::exception& error, QWidget* ventana)
{
    const QString clase = ui::errorClassName(error);
    if (esRegistroBloqueado(error) && MensajeInformacion) {
        MensajeInformacion->PonerMensaje(53);
        MensajeInformacion->ShowModal();
        return;
    }
    if (clase == QLatin1String("EConvertError")) {
        // A date typed wrong is quoted back; other conversion errors show nothing.
        auto* paciente = qobject_cast<TPaciente*>(ventana);
        QWidget* fecha = paciente ? paciente->fechaConError() : nullptr;
        if (fecha && MensajeInformacion) {
            MensajeInformacion->PonerMensaje(52, static_cast<ui::DBDateEdit*>(fecha)->Text());
            MensajeInformacion->ShowModal();
        }
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
