/*
 * Shows the patient card and runs the commands that create, find, print, delete and complete
 * patients in the shared Pacientes table. The central rule is that a new patient stays pending,
 * marked by m_creando, until terminarCreacion gives it a code or the row is refused. Leaving the
 * code field triggers this, and so do the commands that need a settled row, which call it before
 * their own work. The controls are built once and then adapted to the active modes. FormClose
 * settles the last row, hands over the current patient and undoes the filter and index.
 */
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

// The log is written when FicheroLog is exactly "SI". Datos is tested too, because the callers use
// it straight after a true result.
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
    // The base class deals with the loss of focus first, so m_alSalir runs when the field has
    // finished its own handling. Moving to another program or opening a context menu does not
    // count as leaving.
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
    // With "Provincias" and "PROVINCIA" the text becomes SELECT NOMBRE FROM Provincias WHERE
    // PROVINCIA = :PROVINCIA. The parameter has the same name as the key column, and imprimirFicha
    // relies on that when it finds the parameter by the patient's field name. Both arguments go
    // into the SQL as plain text, so they must be identifiers; the patient's value travels as a
    // parameter.
    consulta->setSQL(QStringLiteral("SELECT NOMBRE FROM %1 WHERE %2 = :%2").arg(tabla, clave));
    consulta->addField(QStringLiteral("NOMBRE"), db::FieldType::String, 30);
    return consulta;
}

} // namespace

// Claims the tables, sets the filter on patients, builds the controls and then connects the
// signals. aplicarEdicion has to follow construir because it changes controls made there.
TPaciente::TPaciente(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::Pacientes, parent)
{
    setObjectName(QStringLiteral("Paciente"));
    setWindowTitle(QStringLiteral(" Paciente"));
    IgnorarClick = 0;

    claimTable(*Datos->AuxAgendaConsulta);
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });
    claimTable(*Datos->Pacientes);
    db::Table& pacientes = *Datos->Pacientes;
    // There are three cases. When the own-patients filter applies, the table is limited to the
    // current user and m_filtroPropio records it for the status line. When PacientesPropios is on
    // but the filter does not apply to this user, a filter left on the table is removed. Otherwise
    // the table's filter is not touched.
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
    aplicarEdicion();

    // The status line follows both a change of record and a change of the code itself, since a
    // code can be typed or assigned while the table stays on the same row.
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

    // An empty table leaves the card and most commands disabled until BotonNuevoClick enables
    // them.
    if (pacientes.IsEmpty())
        ActivarBotones(false);
    // The connections above react to later changes, so the first status text is set by hand.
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
    raiz->addWidget(CajaPacientes);

    // Each label before its field; Ctrl with an arrow moves between the fields by their places on
    // the card.
    const ficha::Vecinos alrededorDeFecha{"CampoDireccion", "CampoSexo", "CampoNombre", "CampoTelefono"};
    // CampoCodigo is made by a function instead of by the default way because EditCodigo needs the
    // callback that ends a creation. Neighbours given without names are read as right, left, up
    // and down. From CampoApellidos in row 1 they are CampoNIF, CampoNombre, CampoCodigo in row 0
    // and CampoDireccion in row 3.
    QGridLayout* rejilla = crearCampos(
        CajaPacientes, fuente, Disposicion::RotuloDelante,
        {{.control = {&CampoCodigo,
                      [this, fuente](QWidget* padre) {
                          // SalirCampoCodigo can throw, and it runs inside a focus event. Qt does
                          // not support exceptions passing through its event handlers, so the call
                          // goes through ui::guard.
                          return new EditCodigo(fuente, padre,
                                                [this] { ui::guard([this] { SalirCampoCodigo(); }); });
                      }},
          .nombre = "CampoCodigo",
          .rotulo = {"Código", "EtiquetaCodigo"},
          .dato = "CODIGO_PACIENTE",
          .celda = {0, 0},
          .descripcion =
              "Código que se da al paciente. Debe ser distinto para cada paciente. Máximo 10 caracteres."},
         {.control = &DBEdit1,
          .nombre = "DBEdit1",
          .rotulo = {"Nº Historia", "EtiquetaHistoria", &EtiquetaHistoria},
          .dato = "NUM_HIST_CLINICA",
          .celda = {0, 2},
          .descripcion = "Número de historial clínico del paciente. Debe ser distinto para cada paciente. "
                         "Máximo 20 caracteres."},
         {.control = &DBText1,
          .nombre = "DBText1",
          .rotulo = {"F. Alta", "EtiquetaAlta"},
          .dato = "FECHA_ALTA",
          .celda = {0, 4}},
         {.control = &DBCheckBox55,
          .nombre = "DBCheckBox55",
          .rotulo = {"C.C."},
          .dato = "CC",
          .celda = {0, 6}},
         {.control = &CampoNombre,
          .nombre = "CampoNombre",
          .rotulo = {"Nombre", "EtiquetaNombre"},
          .dato = "NOMBRE",
          .celda = {1, 0},
          .descripcion = "Nombre identificativo del paciente. Máximo 30 caracteres.",
          .vecinos = {.derecha = "CampoApellidos", .izquierda = "CampoCodigo", .abajo = "CampoNIF"}},
         {.control = &CampoApellidos,
          .nombre = "CampoApellidos",
          .rotulo = {"Apellidos", "EtiquetaApellidos"},
          .dato = "APELLIDOS",
          .celda = {1, 2, 3},
          .descripcion = "Apellidos identificativos del paciente. Máximo 50 caracteres.",
          .vecinos = {"CampoNIF", "CampoNombre", "CampoCodigo", "CampoDireccion"}},
         {.control = &CampoNIF,
          .nombre = "CampoNIF",
          .rotulo = {"N.I.F.", "EtiquetaNIF"},
          .dato = "NIF",
          .celda = {2, 0},
          .descripcion = "N.I.F. del paciente. Máximo 10 caracteres.",
          .vecinos = {"CampoSexo", "CampoApellidos", "CampoNombre", "CampoDireccion"}},
         {.control = &CampoSexo,
          .nombre = "CampoSexo",
          .rotulo = {"Sexo", "EtiquetaSexo", &EtiquetaSexo},
          .dato = "SEXO",
          .celda = {2, 2},
          .descripcion = "Sexo del paciente. V = Varón. H = Hembra.",
          .vecinos = {.derecha = "CampoEdad", .izquierda = "CampoNIF"},
          .lista = {Datos->SexosSource, "SEXO", "SEXO"}},
         {.control = &CampoEdad,
          .nombre = "CampoEdad",
          .rotulo = {"Fecha Nto.", "EtiquetaNacimiento"},
          .dato = "FECHA_NACIMIENTO",
          .celda = {2, 4},
          .descripcion = "Fecha de Nacimiento del paciente. Máximo 10 caracteres.",
          .vecinos = alrededorDeFecha},
         {.control = &CampoDireccion,
          .nombre = "CampoDireccion",
          .rotulo = {"Dirección", "EtiquetaDireccion"},
          .dato = "DIRECCION",
          .celda = {3, 0, 3},
          .descripcion = "Dirección (calle/plaza/avenida y número) del paciente. Máximo 50 caracteres.",
          .vecinos = {"CampoTelefono", "CampoEdad", "CampoApellidos", "CampoPoblacion"}},
         {.control = &CampoTelefono,
          .nombre = "CampoTelefono",
          .rotulo = {"Teléfono", "EtiquetaTelefono"},
          .dato = "TELEFONO",
          .celda = {3, 4},
          .descripcion = "Teléfono del paciente. Máximo 30 caracteres."},
         {.control = &CampoPoblacion,
          .nombre = "CampoPoblacion",
          .rotulo = {"Población", "EtiquetaPoblacion"},
          .dato = "POBLACION",
          .celda = {4, 0},
          .descripcion = "Población o lugar de residencia del paciente. Máximo 50 caracteres.",
          .vecinos = {"CampoCPostal", "CampoTelefono", "CampoDireccion", "CampoProvincia"}},
         {.control = &CampoCPostal,
          .nombre = "CampoCPostal",
          .rotulo = {"C. Postal", "EtiquetaCPostal"},
          .dato = "CODIGO_POSTAL",
          .celda = {4, 2},
          .descripcion = "Código postal de la población del paciente. Máximo 5 caracteres.",
          .vecinos = {"CampoProvincia", "CampoPoblacion", "CampoTelefono", "CampoCompania"}},
         {.control = &DBEdit2,
          .nombre = "DBEdit2",
          .rotulo = {"Móvil", "EtiquetaMovil"},
          .dato = "MOVIL",
          .celda = {4, 4},
          .descripcion = "Teléfono móvil del paciente. Máximo 12 caracteres."},
         {.control = &CampoProvincia,
          .nombre = "CampoProvincia",
          .rotulo = {"Provincia", "EtiquetaProvincia", &EtiquetaProvincia},
          .dato = "PROVINCIA",
          .celda = {5, 0},
          .descripcion = "Provincia a la que pertenece la población del paciente.",
          .vecinos = {.derecha = "CampoCompania", .izquierda = "CampoCPostal"},
          .lista = {Datos->ProvinciasSource, "PROVINCIA", "NOMBRE"}},
         {.control = &DBEdit3,
          .nombre = "DBEdit3",
          .rotulo = {"E-mail", "EtiquetaEmail"},
          .dato = "E_MAIL",
          .celda = {5, 2, 3},
          .descripcion = "Correo electrónico del paciente. Máximo 35 caracteres."},
         {.control = &CampoCompania,
          .nombre = "CampoCompania",
          .rotulo = {"Compañía", "EtiquetaCompania", &EtiquetaCompania},
          .dato = "COMPANIA",
          .celda = {6, 0},
          .descripcion = "Compañía a la que está asociado el paciente.",
          .vecinos = {.derecha = "CampoProfesion", .izquierda = "CampoProvincia"},
          .lista = {Datos->CompaniasSource, "COMPANIA", "NOMBRE"}},
         {.control = &CampoNumero,
          .nombre = "CampoNumero",
          .rotulo = {"Número", "EtiquetaNumero", &EtiquetaNumero},
          .dato = "NUMERO_MUTUA",
          .celda = {6, 2},
          .descripcion = "Número de registro del Paciente en la compañía. Máximo 12 caracteres."},
         {.control = &DBDateEdit1,
          .nombre = "DBDateEdit1",
          .rotulo = {"Próx. Visita", "EtiquetaProximaVisita", &EtiquetaProximaVisita},
          .dato = "PROXIMA_VISITA",
          .celda = {6, 4},
          .descripcion = "Fecha de la próxima visita del paciente. Máximo 10 caracteres",
          .vecinos = alrededorDeFecha},
         {.control = &CampoProfesion,
          .nombre = "CampoProfesion",
          .rotulo = {"Profesión", "EtiquetaProfesion", &EtiquetaProfesion},
          .dato = "PROFESION",
          .celda = {7, 0},
          .descripcion = "Profesión que desempeña el paciente. Seleccione una de las disponibles. Para crear "
                         "una nueva, vaya a la opción:  Configurar Profesiones",
          .vecinos = {.derecha = "BotonAntecedentes", .izquierda = "CampoCompania"},
          .lista = {Datos->ProfesionesSource, "PROFESION", "NOMBRE"}},
         {.control = &LMDDBEdit1,
          .nombre = "LMDDBEdit1",
          .rotulo = {"Referencia", "EtiquetaReferencia"},
          .dato = "REFERENCIA",
          .celda = {7, 2, 3},
          .descripcion = "Referencia del paciente. Máximo 30 caracteres"}});
    // The code is locked by default. BotonNuevoClick unlocks it for a new row, and the
    // stateChanged connection locks it again once the table leaves Insert.
    CampoCodigo->setReadOnly(true);
    DBText1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CampoEdad->setMinimumWidth(110);
    DBDateEdit1->setMinimumWidth(110);

    // The patient's other windows, on the card under its fields. The clicks of "Antecedentes" and
    // "Citas/Consultas" may be the tail of a double click elsewhere, which they drop first.
    QGridLayout* filaDialogos = crearOrdenes(
        {{.boton = &BotonAntecedentes,
          .nombre = "BotonAntecedentes",
          .titulo = "&Antecedentes",
          .descripcion = "Botón utilizado para ver los antecedentes personales/familiares del paciente.",
          .accion = [this] { BotonAntecedentesClick(); },
          .describe = false},
         {.boton = &BotonAgenda,
          .nombre = "BotonAgenda",
          .titulo = "&Ver Agenda",
          .descripcion =
              "Botón utilizado para ver la agenda de introducción de datos adicionales del paciente.",
          .accion = [this] { BotonAgendaClick(); }},
         {.boton = &BCitas,
          .nombre = "BCitas",
          .titulo = "&Citas/Consultas",
          .descripcion = "Botón utilizado para visualizar las citas y consultas anteriores del paciente.",
          .accion = [this] { BCitasClick(); },
          .describe = false},
         {.boton = &BotonDoctor,
          .nombre = "BotonDoctor",
          .titulo = "Doctor",
          .descripcion = "Botón utilizado para asignar un doctor o varios al paciente.",
          .accion = [this] { BotonDoctorClick(); }}},
        false);
    // The fields end in row 7, so the buttons take row 8. The span of 7 covers columns 0 to 6, as
    // far as the column of "C.C.".
    rejilla->addLayout(filaDialogos, 8, 0, 1, 7);
    // Columns 1 and 3 get twice the stretch of column 5. The others keep none, so widening the
    // window goes to these three.
    rejilla->setColumnStretch(1, 2);
    rejilla->setColumnStretch(3, 2);
    rejilla->setColumnStretch(5, 1);
    raiz->addStretch();

    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
          "Botón utilizado para crear un nuevo paciente. La tecla de función asignada es F4",
          [this] { BotonNuevoClick(); }},
         {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2,
          "Botón utilizado para la búsqueda de pacientes en la base de datos. La tecla de función asignada "
          "es F2",
          [this] { BotonBuscarClick(); }},
         {&BotonImprimir, "BotonImprimir", "Imprimir", Qt::Key_F3,
          "Botón utilizado para imprimir la ficha del paciente que hay en pantalla. La tecla de función "
          "asignada es F3",
          [this] { BotonImprimirClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          "Botón utilizado para borrar de la base de datos el paciente que hay en pantalla. La tecla de "
          "función "
          "asignada es F9",
          [this] { BotonBorrarClick(); }},
         navegacion(Paso::Inicio,
                    "Botón utilizado para situarse en el primer registro de la base de datos. La "
                    "tecla de función asignada es F5"),
         navegacion(Paso::Anterior,
                    "Botón utilizado para situarse en el registro anterior de la base de datos. "
                    "La tecla de función asignada es F6"),
         navegacion(Paso::Siguiente,
                    "Botón utilizado para situarse en el siguiente registro de la base de datos. "
                    "La tecla de función asignada es F7"),
         navegacion(Paso::Final,
                    "Botón utilizado para situarse en el último registro de la base de datos. La "
                    "tecla de función asignada es F8"),
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));

    resize(790, 520);
}

// Adapts the finished card to the active modes. The tests are independent of each other, so more
// than one can apply, and a later one works on what an earlier one left.
void TPaciente::aplicarEdicion()
{
    using ui::InformationMode;
    if (activo(EdicionCutora))
        BCitas->hide();
    // The button keeps its name and its action but opens budgets in this mode. BCitasClick makes
    // the same test of ModoDental, so caption and action have to change together.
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
        // The same edit box now shows and stores EDAD instead of NUM_HIST_CLINICA. Its label and
        // its description change with it; leaving one out would describe the wrong field.
        DBEdit1->setDataField(QStringLiteral("EDAD"));
        InformationMode::setDescription(DBEdit1, QStringLiteral("Introduzca la edad del paciente."));
        InformationMode::setDescription(CampoCompania,
                                        QStringLiteral("Tipo de Tarifa al que pertenece el paciente."));
        InformationMode::setDescription(
            CampoNumero, QStringLiteral("Introduzca el carnet que posee el paciente. Máximo 12 caracteres."));
    }
}

// Disabling CajaPacientes also disables the controls inside it, as Qt passes the state on to
// children. BotonNuevo and BotonSalir are left out of the list on purpose of use: with no
// patients, the user can still create the first one or leave.
void TPaciente::ActivarBotones(bool activar)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             CajaPacientes, BotonBuscar, BotonBorrar, BotonAgenda, BotonSiguiente, BotonAnterior, BotonInicio,
             BotonFinal, BotonImprimir, BotonAntecedentes})
        control->setEnabled(activar);
}

// Runs from table signals as well as from the constructor, so it first checks that the data module
// exists and the table is open.
void TPaciente::ActualizarEstado()
{
    if (!Datos || !Datos->Pacientes->Active())
        return;
    Panel2->setText(lineaEstadoPacientes(*Datos->Pacientes, m_filtroPropio));
}

// ---- creation -------------------------------------------------------------------------------

void TPaciente::SalirCampoCodigo()
{
    // Losing the focus must not end a creation while the window is being destroyed or closed,
    // because FormClose settles the row itself. Nor may it do so while terminarCreacion is already
    // running, since a message shown from there can move the focus and bring control back here.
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
            // Goes on to the ui::guard that wraps the call in the field's callback. The focus
            // change above is queued, so it happens once control is back in an event loop and not
            // in the middle of this focus event.
            throw;
        }
        return;
    }
    // With no creation pending, leaving the code field stores whatever edit is in progress on the
    // patient.
    db::Table& pacientes = *Datos->Pacientes;
    if (editando(pacientes))
        pacientes.Post();
}

// Gives a pending new patient its code, or does nothing when there is none, so commands can call
// it without asking first. It may throw: db::EAbort for a refused code, or the original error when
// the work failed. In both cases the caller's remaining steps are skipped, which keeps a command
// from acting on an unsettled row.
void TPaciente::terminarCreacion()
{
    if (!m_creando || m_terminando)
        return;
    // Set before the work starts and cleared on both ways out. While it is set, a second call
    // returns at once.
    m_terminando = true;
    AltaPaciente resultado = AltaPaciente::SinAlta;
    try {
        resultado = completarAltaPaciente(*Datos);
    } catch (...) {
        // What is left depends on the table. If it is still in Insert, the new row exists and
        // m_creando stays true, so the next command or the next exit from the code field tries
        // again. If it has left Insert, there is nothing to complete and the creation is over.
        m_terminando = false;
        if (Datos->Pacientes->State() != db::DataSetState::Insert)
            m_creando = false;
        throw;
    }
    m_terminando = false;
    m_creando = false;
    // A refused row may have been the first one, and dropping it leaves the table empty again.
    if (Datos->Pacientes->IsEmpty())
        ActivarBotones(false);
    // A refused code stops the command that left the field.
    if (resultado == AltaPaciente::Rechazada)
        throw db::EAbort();
}

// Starts a new row and leaves the user in the unlocked code field. A creation already pending is
// completed first: pressing F4 twice settles the first patient before the second row is added.
void TPaciente::BotonNuevoClick()
{
    terminarCreacion();
    db::Table& pacientes = *Datos->Pacientes;
    const bool vacia = pacientes.IsEmpty();
    // The card is enabled before the focus is set, because a disabled control cannot take it.
    if (vacia)
        ActivarBotones(true);
    // Moving the focus before Append lets the field being left finish its work on the old row and
    // not on the new one.
    CampoCodigo->setFocus(Qt::OtherFocusReason);
    // Raised before Append so that it is already in force while the row is added. It goes back to
    // 0 here if Append fails, and in FormClose if the window closes with the creation still
    // pending.
    SinCopiaPaciente = 1;
    try {
        pacientes.Append();
    } catch (...) {
        SinCopiaPaciente = 0;
        if (pacientes.IsEmpty())
            ActivarBotones(false);
        throw;
    }
    // Set once Append has succeeded. Before that there is no new row for terminarCreacion to
    // complete.
    m_creando = true;
    CampoCodigo->setReadOnly(false);
    CampoCodigo->setFocus(Qt::OtherFocusReason);
}

// ---- commands -------------------------------------------------------------------------------

void TPaciente::BotonBuscarClick()
{
    terminarCreacion();
    // A negative result ends the command with the patient on screen unchanged.
    if (ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this, BotonBuscar->text()) < 0)
        return;
    db::Table& pacientes = *Datos->Pacientes;
    // FindKey below receives one value, the patient code, so the index name is cleared first to
    // drop any other order.
    pacientes.setIndexName(QString());
    // The search leaves its choice in the user's row of AuxAgendaConsulta, posted or not.
    db::Table& aux = *Datos->AuxAgendaConsulta;
    // A row still being edited holds a choice that has not been posted, so it is read straight
    // from the field. Otherwise the choice comes from PacienteActual.
    const QString codigo = aux.Active() && editando(aux) ? Datos->AuxAgendaConsultaCODIGO_PACIENTE->AsString()
                                                         : PacienteActual(*Datos);
    // With an empty code the table stays on the patient it was on.
    if (!codigo.isEmpty())
        pacientes.FindKey({codigo});
}

// Completes a pending patient first, so what is printed is a stored row. ModoNotasAgenda then
// decides between the notes and the full card.
void TPaciente::BotonImprimirClick()
{
    terminarCreacion();
    if (Datos->Pacientes->IsEmpty())
        return;
    if (activo(ModoNotasAgenda))
        imprimirNotas();
    else
        imprimirFicha();
}

// Loads the template for the active mode, attaches the patient table and three one-row queries for
// the names, adjusts the captions and prints. The queries are local to this method while the
// report belongs to the window, which is why they are detached at the end.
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
        // The field name finds the parameter because consultaNombre named it after the key column.
        // For PacientesPROVINCIA the name is PROVINCIA.
        n.consulta->ParamByName(n.campo->FieldName())->Value = n.campo->Value();
        n.consulta->Open();
        informe.bindPipeline(n.consulta->name(), n.consulta);
        // A patient without the value has no name to show, so the component is hidden. It is set
        // in both directions, so a patient who has the value gets it shown.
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
        // The constant works out as 1.9 × 25.4 = 48.26, so the position is given in millimetres.
        // Only the left edge moves; the width is kept.
        informe.component(QStringLiteral("ppProximaVisita"))->rect.moveLeft(kProximaVisitaCertificados);
    }
    informe.print(this);
    // The report outlives the three queries, which are destroyed when this method returns. Without
    // this step it would keep pointers to objects that no longer exist.
    for (const auto& n : nombres)
        informe.bindPipeline(n.consulta->name(), nullptr);
}

// Prints with a report object of its own, so the card's template and bindings in ppReport1 are not
// disturbed. The patient's name is joined here into one caption, and the company is read by Lookup
// instead of by a query.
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
    // The name is null both when the patient has no company and when the stored one is not found.
    // The component is hidden in the two cases.
    compania->setVisible(!nombreCompania.isNull());
    informe.print(this);
}

// A pending new patient is completed before the question, so the row deleted is a settled one. If
// its code is refused, the exception ends the command here and the neighbouring patient is not
// offered for deletion.
void TPaciente::BotonBorrarClick()
{
    terminarCreacion();
    db::Table& pacientes = *Datos->Pacientes;
    if (pacientes.IsEmpty())
        return;
    MensajePregunta->PonerMensaje(1);
    MensajePregunta->ShowModal();
    // The answer comes back in the global RespuestaMensaje. Any value other than 1 leaves the
    // patient in place.
    if (RespuestaMensaje != 1)
        return;
    // Only the patient's row goes: appointments, consultations, reports, charges and history
    // copies that carry the code stay where they are.
    pacientes.Delete();
    // Deleting the last patient disables the card and the commands that need one.
    if (pacientes.IsEmpty())
        ActivarBotones(false);
}

void TPaciente::BotonAntecedentesClick()
{
    // IgnorarClick works once: the click is dropped and the mark cleared, so the next click acts
    // as usual. This comes before the information mode test, so a dropped click does not show a
    // description either.
    if (IgnorarClick) {
        IgnorarClick = 0;
        return;
    }
    if (ui::InformationMode::intercept(BotonAntecedentes))
        return;
    // The window opened next works on the current patient, so a new one needs its code by then.
    terminarCreacion();
    ejecutarVentana(QStringLiteral("TAntecedentesPaciente"), this, BotonAntecedentes->text());
}

void TPaciente::BotonAgendaClick()
{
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
    // Outside ModoDental the button runs the earlier consultations window and ends there. The rest
    // applies to budgets.
    if (!activo(ModoDental)) {
        ejecutarVentana(QStringLiteral("TVerConsultasAnteriores"), this, BCitas->text());
        return;
    }
    // The budgets open beside the patient file, on the patient on screen.
    const QString presupuestos = QStringLiteral("TPresupuesto");
    // The main window opens the budgets when it exists; without it the window is shown directly
    // from here.
    if (Main)
        Main->abrirVentana(0, presupuestos);
    else
        mostrarVentana(presupuestos, this, BCitas->text());
}

void TPaciente::BotonDoctorClick()
{
    terminarCreacion();
    // The dialog edits the patient on screen: with none, it would make a patient without code.
    if (Datos->Pacientes->IsEmpty())
        return;
    // The claim on Doctores is a local object, so it lasts until the dialog has returned, and it
    // is released too if the dialog throws.
    ReclamoTabla doctores(*Datos->Doctores, QString::fromLatin1(kReclamoPacientes));
    ejecutarVentana(QStringLiteral("TDoctorAsignado"), this, BotonDoctor->text());
}

void TPaciente::CampoNIFDblClick()
{
    if (ui::InformationMode::intercept(CampoNIF))
        return;
    terminarCreacion();
    db::Table& pacientes = *Datos->Pacientes;
    // Stops when there is no patient or when the text in the focused field could not be committed.
    // Going on would check an older value than the one on screen.
    if (pacientes.IsEmpty() || !ui::commitFocusedEdit(this))
        return;
    // What is typed is stored first, and the NIF is read as stored now.
    pacientes.Edit();
    pacientes.Post();
    const QString nif = Datos->PacientesNIF->AsString();
    // There are three outcomes. No value shows message 115 and leaves the stored NIF as it was. A
    // result equal to the stored text ends without a second write. A different one replaces it
    // through its own Edit and Post.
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
    // Unlike the buttons of the window, this does not call terminarCreacion, so the counters can
    // be opened while a new patient is still waiting for its code.
    mostrarVentana(QStringLiteral("TContadores"), this);
}

void TPaciente::guardarPendiente()
{
    // The creation is settled before the base class stores pending changes. If the code is
    // refused, the exception leaves the method and the base class is not called.
    terminarCreacion();
    TVentanaFicha::guardarPendiente();
}

// ---- keys, clicks and information mode ------------------------------------------------------

bool TPaciente::FormKeyDown(QKeyEvent* event)
{
    // The keypad flag is removed so that a key counts as unmodified wherever it is pressed. Esc
    // with Shift, Ctrl or Alt does not match the test below and goes to the base class.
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
        // Taking the focus makes the field being edited commit its text, and leaving the code
        // field also completes a pending patient. All this has to happen before the click, so that
        // a failure can still keep the window open.
        BotonSalir->setFocus(Qt::OtherFocusReason);
        // A commit that failed during the focus change ends the key here. The window stays open
        // with the field to correct.
        if (ui::takeFailedCommit(this))
            return true;
        BotonSalir->click();
        return true;
    }
    return TVentanaFicha::FormKeyDown(event);
}

bool TPaciente::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    // Controls of other windows are passed straight to the base class, so the cases below see this
    // window's controls alone.
    if (!control || control->window() != window())
        return TVentanaFicha::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
        // A date error met while the focus leaves a date field belongs to that field.
        if (control == CampoEdad || control == DBDateEdit1) {
            // By the time the error is handled the focus may already be elsewhere, so the field is
            // remembered for fechaConError. The zero timer clears it on the next turn of the event
            // loop; otherwise a later, unrelated conversion error would be blamed on this date.
            m_fechaSaliendo = control;
            QTimer::singleShot(0, this, [this] { m_fechaSaliendo = nullptr; });
        }
        break;
    case QEvent::MouseButtonPress:
        // With no professions to offer, the press on the list shows a balloon saying where to add
        // them. Returning true consumes the press, so the empty list does not drop down. In
        // information mode the press takes its usual path.
        if (!ui::InformationMode::isOn() && control == CampoProfesion && activo(EdicionCutora) &&
            Datos->Profesiones->Active() && Datos->Profesiones->IsEmpty()) {
            balloon()->showAt(CampoProfesion,
                              QStringLiteral("NO hay profesiones configuradas. Vaya a la opción: "
                                             "Configurar Profesiones para darlas de alta."));
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // The double click is consumed, so the edit box does not also select the word under the
        // pointer. The method can throw, hence ui::guard inside the event filter.
        if (control == CampoNIF) {
            ui::guard([this] { CampoNIFDblClick(); });
            return true;
        }
        if (control == CampoCodigo) {
            ui::guard([this] { CampoCodigoDblClick(); });
            return true;
        }
        break;
    default:
        break;
    }
    return TVentanaFicha::eventFilter(watched, event);
}

void TPaciente::showEvent(QShowEvent* event)
{
    TVentanaFicha::showEvent(event);
    // From its first showing until it closes, the window keeps the data-protection entry off.
    if (!m_accionProteccionDesactivada && Main && Main->Action(22)) {
        // Makes the step run once however many times the window is shown. It also tells FormClose
        // that this window switched the entry off and has to switch it on again.
        m_accionProteccionDesactivada = true;
        Main->Action(22)->setEnabled(false);
    }
    // The window fills the main window's area.
    if (auto* marco = qobject_cast<QMdiSubWindow*>(parentWidget()); marco && !marco->isMaximized())
        QTimer::singleShot(0, marco, [marco] { marco->showMaximized(); });
}

// Finds the date field an error belongs to: the one with the focus, or the one just left according
// to m_fechaSaliendo. The result is null when neither applies, and ErrorAplicacion then shows no
// message.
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
    // The patient file's own way out: a new patient without a code is dropped rather than numbered.
    db::Table& pacientes = *Datos->Pacientes;
    // The table may already be closed, and then there is no row to settle and no filter or index
    // to restore. The menu entry and the log below are handled in either case.
    if (pacientes.Active()) {
        // A new patient whose code was typed is completed; one without a code is dropped.
        if (m_creando && pacientes.State() == db::DataSetState::Insert &&
            !Datos->PacientesCODIGO_PACIENTE->AsString().trimmed().isEmpty())
            terminarCreacion();
        // A row whose code is null is cancelled, with whatever else was typed in it. With a code,
        // an edit in progress is posted.
        if (Datos->PacientesCODIGO_PACIENTE->IsNull())
            pacientes.Cancel();
        else if (editando(pacientes))
            pacientes.Post();
        // Reached with the flag still set when the new row was not completed above. Both marks are
        // cleared so that the abandoned creation leaves nothing behind in the shared state.
        if (m_creando) {
            m_creando = false;
            SinCopiaPaciente = 0;
        }
        // Done after the row is settled and before the index and filter change, since those
        // changes could move the table away from the patient on screen.
        entregarPacienteActual(*Datos);
        pacientes.setIndexName(QString());
        // The test is the mode and not m_filtroPropio, so the table is left unfiltered for its
        // next user even if this window did not set the filter.
        if (activo(PacientesPropios)) {
            pacientes.setFilter(QString());
            pacientes.setFiltered(false);
        }
    }
    // The entry comes back if this window disabled it and it is still visible in the menu. One
    // that was hidden stays disabled.
    if (Main && m_accionProteccionDesactivada && Main->entrada(22) && Main->entrada(22)->isVisible())
        Main->Action(22)->setEnabled(true);
    if (registrarUso())
        Datos->AnotarFicheroF(QStringLiteral("Pacientes"), QStringLiteral("Cerrar"));
}

// ---- failures -------------------------------------------------------------------------------

void TPaciente::ErrorAplicacion(const std::exception& error, QWidget* ventana)
{
    const QString clase = ui::errorClassName(error);
    // A locked record is dealt with first and needs no further message. The class name is then
    // enough to tell conversion errors from the rest.
    if (avisarRegistroBloqueado(error))
        return;
    if (clase == QLatin1String("EConvertError")) {
        // A date typed wrong is quoted back; other conversion errors show nothing.
        auto* paciente = qobject_cast<TPaciente*>(ventana);
        // The cast gives null when the window is not a patient card. In that case there is no date
        // to quote and the error ends silently.
        QWidget* fecha = paciente ? paciente->fechaConError() : nullptr;
        if (fecha && MensajeInformacion) {
            // The cast to DBDateEdit relies on fechaConError returning one of the two date fields
            // or null. A date field added there must be of the same type. The text is read before
            // the message opens, while the field still holds what was typed.
            MensajeInformacion->PonerMensaje(52, static_cast<ui::DBDateEdit*>(fecha)->Text());
            MensajeInformacion->ShowModal();
        }
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
