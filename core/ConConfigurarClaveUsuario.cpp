/*
 * Lets the logged-in user, or a supervisor over every user, edit the Doctores row on screen, with
 * its name, rights, password, agenda and other data. The constructor claims the tables, notes who
 * logged in and whether he is a supervisor, then builds the widgets and fits them to the program's
 * switches and to those rights. The widgets work straight on the current row of the shared
 * Doctores table, so moving to another row changes what they show and act on. A command that opens
 * a dialog on the user first writes the pending text and posts the row; deleting and closing
 * settle an open edit themselves. Closing puts the Doctores filter back on.
 */
#include "core/ConConfigurarClaveUsuario.h"

#include "core/ConClaveNueva.h"
#include "core/ConDoctoresDatos.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/ConNuevoUsuarioConsulta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ConfigurarClaveUsuario");
// The agenda window is asked for by this name through ejecutarVentana, so this code needs no
// header of its class.
const QString kVentanaAgenda = QStringLiteral("TConfigurarAgenda");

// The speciality of a certificate-centre doctor: one of the usual three or any other text. What
// is picked is written into the field at once; what is typed when the box is left (or before a
// command acts). Either starts the edit of the row, taking its lock.
class ComboEspecialidadDB : public QComboBox, public ui::PendingEdit
{
public:
    // A plain combo box is tied to the field by hand here: the source's signals reload the text
    // through cargar, and the user's actions write it through escribir.
    explicit ComboEspecialidadDB(QWidget* parent) : QComboBox(parent)
    {
        // This has to come first: lineEdit() is null until the box is editable, and it is used
        // below.
        setEditable(true);
        // Typed text goes to the field only; without this, Return would also add it to the list.
        setInsertPolicy(QComboBox::NoInsert);
        addItems({QStringLiteral("MEDICINA INTERNA"), QStringLiteral("OFTALMOLOGIA"),
                  QStringLiteral("PSICOLOGIA")});
        lineEdit()->setMaxLength(20);
        registerWidget(this, this);
        db::DataSource* fuente = Datos->DoctoresSource;
        connect(fuente, &db::DataSource::recordChanged, this, [this] { cargar(); });
        connect(fuente, &db::DataSource::stateChanged, this, [this] { cargar(); });
        // Changes to other fields of the row are ignored, so they do not wipe out text still being
        // typed here.
        connect(fuente, &db::DataSource::fieldChanged, this, [this](db::Field* campo) {
            if (campo == Datos->DoctoresESPECIALIDAD)
                cargar();
        });
        // Qt emits activated only when the user picks an entry, so the text set by cargar is not
        // written back to the row.
        connect(this, &QComboBox::activated, this, [this] { escribir(); });
        // Return and a later loss of focus may both arrive here; the second finds the text equal
        // to the field and does nothing.
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { escribir(); });
        cargar();
    }

    // No flag is kept: the edit is pending while the text differs from the field. With the table
    // closed or empty there is nothing to write to, so it is never pending.
    bool hasPendingEdit() const override
    {
        return Datos->Doctores->Active() && !Datos->Doctores->IsEmpty() &&
               currentText() != Datos->DoctoresESPECIALIDAD->AsString();
    }

    // Puts the text into the field but does not post. The row stays in edit until a right is
    // clicked, a command saves it or the form closes.
    void commitEdit() override
    {
        if (!hasPendingEdit())
            return;
        // Starting the edit re-reads the row, which shows the stored value again: the text
        // to write is taken first.
        const QString texto = currentText();
        db::Table& doctores = *Datos->Doctores;
        // A row already in edit is locked and not re-read, so only the first change needs Edit()
        // and the guard around it.
        if (!editando(doctores)) {
            // Keeps cargar quiet while Edit() signals the re-read row; otherwise the box would
            // jump back to the stored value in front of the user.
            m_escribiendo = true;
            try {
                doctores.Edit();
            } catch (...) {
                // The flag must be cleared on failure too, or the box would stop following the
                // table for the rest of its life.
                m_escribiendo = false;
                throw;
            }
            m_escribiendo = false;
        }
        Datos->DoctoresESPECIALIDAD->setAsString(texto);
    }

    void revertEdit() override { cargar(); }
    QWidget* editWidget() const override { return const_cast<ComboEspecialidadDB*>(this); }

private:
    // When the write fails, for instance because the lock cannot be taken, the box returns to the
    // stored value, so it does not show a speciality the row lacks.
    void escribir()
    {
        if (!ui::guard([this] { commitEdit(); }))
            cargar();
    }

    void cargar()
    {
        if (m_escribiendo)
            return;
        // Without a row the box is emptied instead of keeping the previous user's speciality.
        const bool hayFila = Datos->Doctores->Active() && !Datos->Doctores->IsEmpty();
        const QString texto = hayFila ? Datos->DoctoresESPECIALIDAD->AsString() : QString();
        // Setting the same text again would move the caret for nothing.
        if (currentText() != texto)
            setEditText(texto);
    }

    bool m_escribiendo = false;
};

// The user on screen stands for the logged-in one while a dialog works on his password or his
// agenda; the logged-in user's values come back when the dialog returns, whatever happened.
class UsuarioEnPantalla
{
public:
    // The old values are copied in the initialiser list, before the body overwrites the globals.
    // Doctores must already be on the user wanted and his name settled, which is why callers run
    // guardarFilaPendiente first.
    UsuarioEnPantalla() : m_usuario(UsuarioActual), m_pacientesPropios(UsuarioPacientesPropios)
    {
        UsuarioActual = Datos->DoctoresDOCTOR->AsString();
        // With the switch off the global keeps the logged-in user's value, and the destructor
        // merely writes the same value back.
        if (activo(PacientesPropios))
            UsuarioPacientesPropios = Datos->DoctoresPACIENTES_PROPIOS->AsBoolean() ? 1 : 0;
    }
    // Callers declare this object before their dialog, so the dialog is destroyed first and sees
    // the on-screen user until its end.
    ~UsuarioEnPantalla()
    {
        UsuarioActual = m_usuario;
        UsuarioPacientesPropios = m_pacientesPropios;
    }
    // A copy would restore the globals a second time, possibly after another dialog had set them.
    UsuarioEnPantalla(const UsuarioEnPantalla&) = delete;
    UsuarioEnPantalla& operator=(const UsuarioEnPantalla&) = delete;

private:
    QString m_usuario;
    quint8 m_pacientesPropios;
};

// The filter of a per-user table switched off while `accion` runs, and on again afterwards.
template <class Accion> void sinFiltro(db::Table& tabla, Accion accion)
{
    // The earlier state is remembered rather than assumed: a table that came in unfiltered is left
    // unfiltered.
    const bool filtrada = tabla.Filtered();
    tabla.setFiltered(false);
    try {
        accion();
    } catch (...) {
        // Run under guard so that a failure to restore the filter does not replace the error that
        // is about to be rethrown.
        ui::guard([&] { tabla.setFiltered(filtrada); });
        throw;
    }
    tabla.setFiltered(filtrada);
}

} // namespace

// The order matters: the widgets must exist before the switches and rights are applied to them,
// and the user and his supervisor right are read while Doctores still stands on the row it had on
// opening.
TConfigurarClaveUsuario::TConfigurarClaveUsuario(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("TConfigurarClaveUsuario"));
    setWindowTitle(QStringLiteral(" Configuracion de Claves/Agenda y Permisos de Usuario "));
    setModal(true);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    claimTable(*Datos->Doctores);
    claimTable(*Datos->SistemaCalendario);
    claimTable(*Datos->AuxAgendaConsulta);
    claimTable(*Datos->AuxAgendaDoctor);
    claimTable(*Datos->Provincias);

    // "Borrar" must know who logged in even after another window filters the per-user tables
    // on somebody else.
    m_usuarioEntrado = UsuarioActual;
    // Read once, before aplicarPermisosSupervisor lifts the filter. Moving to other users or
    // changing their boxes later does not alter what this form allows. An empty table gives no
    // supervisor.
    m_supervisor = !Datos->Doctores->IsEmpty() && Datos->DoctoresSUPERVISOR->AsBoolean();

    construir();
    aplicarInterruptores();
    aplicarPermisosSupervisor();
    // The heading follows the table through these signals, so moving between rows needs no
    // explicit refresh. They are connected after the filter was set, hence the direct call that
    // follows.
    connect(Datos->DoctoresSource, &db::DataSource::recordChanged, this, [this] { ActualizarCabecera(); });
    connect(Datos->DoctoresSource, &db::DataSource::stateChanged, this, [this] { ActualizarCabecera(); });
    ActualizarCabecera();
}

TConfigurarClaveUsuario::~TConfigurarClaveUsuario() = default;

// Creates the widgets in their full form; aplicarInterruptores and aplicarPermisosSupervisor then
// hide, rename or lock some of them. Nothing here depends on the switches or on the user.
void TConfigurarClaveUsuario::construir()
{
    db::DataSource* fuente = Datos->DoctoresSource;
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    EtiquetaUsuario = new QLabel(this);
    EtiquetaUsuario->setObjectName(QStringLiteral("EtiquetaUsuario"));
    QFont negrita = EtiquetaUsuario->font();
    negrita.setBold(true);
    EtiquetaUsuario->setFont(negrita);
    raiz->addWidget(EtiquetaUsuario);

    PanelEdicion = new QFrame(this);
    PanelEdicion->setObjectName(QStringLiteral("PanelEdicion"));
    static_cast<QFrame*>(PanelEdicion)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* edicion = new QVBoxLayout(PanelEdicion);
    raiz->addWidget(PanelEdicion);

    auto* filaNombre = new QHBoxLayout;
    filaNombre->addWidget(new QLabel(QStringLiteral("Usuario"), PanelEdicion));
    EditDoctor = new ui::DBEdit(fuente, QStringLiteral("DOCTOR"), PanelEdicion);
    EditDoctor->setObjectName(QStringLiteral("EditDoctor"));
    EditDoctor->setMaxLength(30);
    filaNombre->addWidget(EditDoctor, 1);
    edicion->addLayout(filaNombre);

    auto* filaPermisos = new QHBoxLayout;
    edicion->addLayout(filaPermisos);
    GrupoPermisos = new QGroupBox(QStringLiteral(" Permisos "), PanelEdicion);
    GrupoPermisos->setObjectName(QStringLiteral("GrupoPermisos"));
    auto* permisos = new QVBoxLayout(GrupoPermisos);
    filaPermisos->addWidget(GrupoPermisos);

    // Makes a box bound to one Doctores field and returns it without placing it, as the boxes go
    // into three different containers. The event filter lets it describe itself in information
    // mode.
    const auto casilla = [&](const QString& nombre, const QString& titulo, const QString& campo,
                             QWidget* padre) {
        auto* c = new ui::DBCheckBox(titulo, fuente, campo, padre);
        c->setObjectName(nombre);
        c->installEventFilter(this);
        // A right is stored the moment it is clicked.
        connect(c, &QAbstractButton::clicked, this, ui::guarded([] {
                    // Post stores the whole row, so a name or speciality already written to its
                    // field is saved with the right. If the click started no edit there is nothing
                    // to post.
                    if (editando(*Datos->Doctores))
                        Datos->Doctores->Post();
                }));
        return c;
    };
    // Hidden rights leave no gap: those below move up into their places.
    CheckSupervisor = casilla(QStringLiteral("CheckSupervisor"), QStringLiteral("  &Supervisor"),
                              QStringLiteral("SUPERVISOR"), GrupoPermisos);
    CheckConfigurarAgenda = casilla(QStringLiteral("CheckConfigurarAgenda"),
                                    QStringLiteral("  C&onfigurar Agenda (de otro Doctor) "),
                                    QStringLiteral("CONFIGURAR_AGENDA"), GrupoPermisos);
    CheckCitasConsulta =
        casilla(QStringLiteral("CheckCitasConsulta"), QStringLiteral("  &Citas Consulta (de otro Doctor) "),
                QStringLiteral("CITAS_CONSULTA"), GrupoPermisos);
    CheckConsultaDiaria =
        casilla(QStringLiteral("CheckConsultaDiaria"), QStringLiteral("  Consulta &Diaria "),
                QStringLiteral("CONSULTA_DIARIA"), GrupoPermisos);
    CheckAlmacen = casilla(QStringLiteral("CheckAlmacen"), QStringLiteral("  Al&macén"),
                           QStringLiteral("ALMACEN"), GrupoPermisos);
    CheckPresupuestos = casilla(QStringLiteral("CheckPresupuestos"), QStringLiteral("  Pr&esupuestos"),
                                QStringLiteral("PRESUPUESTOS"), GrupoPermisos);
    CheckDiagnosticos =
        casilla(QStringLiteral("CheckDiagnosticos"), QStringLiteral("  Diagnósticos/&Tratamientos"),
                QStringLiteral("DIAGNOSTICOS_TRATAMIENTOS"), GrupoPermisos);
    CheckTarifas = casilla(QStringLiteral("CheckTarifas"), QStringLiteral("  Tarifas por Pruebas/Compañias"),
                           QStringLiteral("TARIFAS"), GrupoPermisos);
    CheckPacientesPropios =
        casilla(QStringLiteral("CheckPacientesPropios"), QStringLiteral(" Ver sólo sus pacientes"),
                QStringLiteral("PACIENTES_PROPIOS"), GrupoPermisos);
    // The order of this list is the order on screen, from top to bottom.
    for (QWidget* c : std::initializer_list<QWidget*>{
             CheckSupervisor, CheckConfigurarAgenda, CheckCitasConsulta, CheckConsultaDiaria, CheckAlmacen,
             CheckPresupuestos, CheckDiagnosticos, CheckTarifas, CheckPacientesPropios})
        permisos->addWidget(c);
    permisos->addStretch();

    auto* columna = new QVBoxLayout;
    filaPermisos->addLayout(columna);
    PanelCertificados = new QFrame(PanelEdicion);
    PanelCertificados->setObjectName(QStringLiteral("PanelCertificados"));
    auto* certificados = new QVBoxLayout(PanelCertificados);
    certificados->addWidget(new QLabel(QStringLiteral("Especialidad"), PanelCertificados));
    ComboEspecialidad = new ComboEspecialidadDB(PanelCertificados);
    ComboEspecialidad->setObjectName(QStringLiteral("ComboEspecialidad"));
    certificados->addWidget(ComboEspecialidad);
    CheckDirector = casilla(QStringLiteral("CheckDirector"), QStringLiteral(" Director"),
                            QStringLiteral("DIRECTOR"), PanelCertificados);
    CheckSubdirector = casilla(QStringLiteral("CheckSubdirector"), QStringLiteral(" Subdirector"),
                               QStringLiteral("SUBDIRECTOR"), PanelCertificados);
    certificados->addWidget(CheckDirector);
    certificados->addWidget(CheckSubdirector);
    columna->addWidget(PanelCertificados);

    PanelComision = new QFrame(PanelEdicion);
    PanelComision->setObjectName(QStringLiteral("PanelComision"));
    auto* comision = new QVBoxLayout(PanelComision);
    CheckAplicarComision = casilla(QStringLiteral("CheckAplicarComision"),
                                   QStringLiteral("Aplicar comisión en todas las consultas"),
                                   QStringLiteral("APLICAR_COMISION"), PanelComision);
    comision->addWidget(CheckAplicarComision);
    columna->addWidget(PanelComision);
    columna->addStretch();

    auto* filaDialogos = new QHBoxLayout;
    // These buttons are children of the form and not of PanelEdicion, so disabling the panel does
    // not reach them; activarEdicion has to name the ones it switches.
    const auto boton = [&](const QString& nombre, const QString& titulo) {
        auto* b = new QPushButton(titulo, this);
        b->setObjectName(nombre);
        filaDialogos->addWidget(b);
        return b;
    };
    BotonClave = boton(QStringLiteral("BotonClave"), QStringLiteral("&Clave"));
    BotonAgenda = boton(QStringLiteral("BotonAgenda"), QStringLiteral("&Agenda"));
    BotonDatos = boton(QStringLiteral("BotonDatos"), QStringLiteral("&Datos"));
    filaDialogos->addStretch();
    raiz->addLayout(filaDialogos);

    auto* filaBotones = new QHBoxLayout;
    // The key belongs to the button, so pressing F4 or clicking runs the same slot and the same
    // information-mode check.
    const auto botonTecla = [&](const QString& nombre, const QString& titulo, Qt::Key tecla) {
        auto* b = new ui::FunctionKeyButton(titulo, QKeySequence(tecla), this);
        b->setObjectName(nombre);
        filaBotones->addWidget(b);
        return b;
    };
    BotonNuevo = botonTecla(QStringLiteral("BotonNuevo"), QStringLiteral("Nuevo"), Qt::Key_F4);
    BotonAnterior = botonTecla(QStringLiteral("BotonAnterior"), QStringLiteral("Anterior"), Qt::Key_F6);
    BotonSiguiente = botonTecla(QStringLiteral("BotonSiguiente"), QStringLiteral("Siguiente"), Qt::Key_F7);
    BotonBorrar = botonTecla(QStringLiteral("BotonBorrar"), QStringLiteral("Borrar"), Qt::Key_F9);
    BotonSalir = botonTecla(QStringLiteral("BotonSalir"), QStringLiteral("Salir"), Qt::Key_Escape);
    filaBotones->addStretch();
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    filaBotones->addWidget(BotonAyuda);
    raiz->addLayout(filaBotones);

    // Each command runs inside guarded, which is where exceptions end up, including the EAbort
    // that guardarFilaPendiente throws to stop a command.
    const auto al = [this](QAbstractButton* b, void (TConfigurarClaveUsuario::*accion)()) {
        connect(b, &QAbstractButton::clicked, this, ui::guarded([this, accion] { (this->*accion)(); }));
    };
    al(BotonNuevo, &TConfigurarClaveUsuario::BotonNuevoClick);
    al(BotonAnterior, &TConfigurarClaveUsuario::BotonAnteriorClick);
    al(BotonSiguiente, &TConfigurarClaveUsuario::BotonSiguienteClick);
    al(BotonBorrar, &TConfigurarClaveUsuario::BotonBorrarClick);
    al(BotonSalir, &TConfigurarClaveUsuario::BotonSalirClick);
    al(BotonClave, &TConfigurarClaveUsuario::BotonClaveClick);
    al(BotonAgenda, &TConfigurarClaveUsuario::BotonAgendaClick);
    al(BotonDatos, &TConfigurarClaveUsuario::BotonDatosClick);

    using ui::InformationMode;
    InformationMode::setDescription(
        BotonNuevo,
        QStringLiteral("Botón utilizado para crear un nuevo usuario. La tecla de función asignada es F4"));
    InformationMode::setDescription(
        BotonAnterior, QStringLiteral("Botón utilizado para moverse al usuario anterior en la base de "
                                      "datos. La tecla de función asignada es F6"));
    InformationMode::setDescription(
        BotonSiguiente, QStringLiteral("Botón utilizado para moverse al siguiente usuario de la base de "
                                       "datos. La tecla de función asignada es F7"));
    InformationMode::setDescription(BotonBorrar,
                                    QStringLiteral("Botón utilizado para borrar el usuario que hay en "
                                                   "pantalla. La tecla de función asignada es F9"));
    InformationMode::setDescription(BotonSalir,
                                    QStringLiteral("Botón utilizado para salir de la pantalla actual. "
                                                   "La tecla de función asignada es ESC"));
    InformationMode::setDescription(BotonClave,
                                    QStringLiteral("Botón utilizado para crear una nueva clave al "
                                                   "usuario que hay en pantalla o modificar ésta."));
    InformationMode::setDescription(
        BotonAgenda, QStringLiteral("Botón utilizado para configurar los colores de la agenda del usuario."));
    InformationMode::setDescription(
        BotonDatos, QStringLiteral("Botón utilizado para introducir otros datos relativos al usuario "
                                   "(nombre y apellidos, dirección, teléfono, etc."));
    InformationMode::setDescription(EditDoctor, QStringLiteral("Nombre del Usuario. Máximo 30 caracteres."));
    // The boxes get their event filter in casilla; the name edit is not made there and needs its
    // own to show its description on focus.
    EditDoctor->installEventFilter(this);
    const QString textoSupervisor = QStringLiteral("Permite dar o quitar los Permisos a todos los Usuarios.");
    InformationMode::setDescription(CheckSupervisor, textoSupervisor);
    InformationMode::setDescription(CheckAplicarComision, textoSupervisor);
    InformationMode::setDescription(
        CheckConfigurarAgenda, QStringLiteral("Permite configurar la Agenda Consulta de otros Doctores."));
    InformationMode::setDescription(
        CheckCitasConsulta,
        QStringLiteral("Permite el acceso a la Pantalla de Citas Consulta de otros Doctores."));
    InformationMode::setDescription(CheckConsultaDiaria,
                                    QStringLiteral("Permite el acceso a la Pantalla de Consulta Diaria."));
    InformationMode::setDescription(
        CheckDiagnosticos, QStringLiteral("Permite el acceso a la Pantalla de Diagnósticos/Tratamientos."));
    InformationMode::setDescription(CheckTarifas,
                                    QStringLiteral("Permite Altas/Bajas/Modificaciones de las Tarifas "
                                                   "por Compañias y las Pruebas Médicas."));
    InformationMode::setDescription(CheckAlmacen,
                                    QStringLiteral("Permite el acceso al menú Almacén, que permite "
                                                   "llevar una gestión de materiales."));
    InformationMode::setDescription(
        CheckPresupuestos, QStringLiteral("Permite el acceso al menú Presupuestos, para llevar una gestión "
                                          "de éstos y poder consultar su resumen."));
    InformationMode::setDescription(
        CheckPacientesPropios,
        QStringLiteral("No permite ver las consultas, citas y pacientes de otros doctores."));

    setMinimumWidth(560);
}

// Switches may be on together, so the order counts: later blocks override earlier ones. With
// ModoDental and ModoCertificados both on, CheckTarifas ends with the caption "Asignación de
// Tarifas" but keeps the description from the dental block.
void TConfigurarClaveUsuario::aplicarInterruptores()
{
    using ui::InformationMode;
    if (activo(ModoDental)) {
        CheckTarifas->setText(QStringLiteral("  Tarifas por Trabajos/Compañias"));
        InformationMode::setDescription(CheckTarifas,
                                        QStringLiteral("Permite Altas/Bajas/Modificaciones de las "
                                                       "Tarifas por Compañias y los trabajos."));
    }
    CheckPacientesPropios->setVisible(activo(PacientesPropios));
    if (activo(ModoCertificados)) {
        CheckConsultaDiaria->setText(QStringLiteral("  Gestión de Permisos"));
        InformationMode::setDescription(
            CheckConsultaDiaria, QStringLiteral("Permite el acceso a la Pantalla de Gestión de Permisos."));
        CheckDiagnosticos->hide();
        CheckTarifas->setText(QStringLiteral("  Asignación de Tarifas"));
        // Without this test the certificates text would replace the dental description set above.
        if (!activo(ModoDental))
            InformationMode::setDescription(
                CheckTarifas, QStringLiteral("Permite Altas/Bajas/Modificaciones de las Asignaciones "
                                             "de tarifas a los distintos conceptos de facturación."));
        PanelCertificados->show();
        PanelComision->hide();
    } else {
        // PanelCertificados and PanelComision are never shown together: outside certificates mode
        // the commission panel appears only if ModoComisiones is on.
        PanelCertificados->hide();
        PanelComision->setVisible(activo(ModoComisiones));
        // With both side panels hidden the rights group has the row to itself, and this keeps it
        // wide.
        if (!activo(ModoComisiones))
            GrupoPermisos->setMinimumWidth(518);
    }
    // Applied whatever the modes above decided; the two hidden rights keep their stored values, as
    // only the boxes are affected.
    if (EdicionReducida == 1) {
        CheckAlmacen->hide();
        CheckPresupuestos->hide();
    }
}

// A supervisor gets every row, so Anterior and Siguiente can walk through the users. Anyone else
// stays on the filtered table, cannot move, create or delete, and can still reach his password,
// agenda and data.
void TConfigurarClaveUsuario::aplicarPermisosSupervisor()
{
    if (m_supervisor) {
        Datos->Doctores->setFiltered(false);
        return;
    }
    for (QWidget* boton :
         std::initializer_list<QWidget*>{BotonNuevo, BotonBorrar, BotonSiguiente, BotonAnterior})
        boton->setEnabled(false);
    CheckSupervisor->setEnabled(false);
    // These are made read-only rather than disabled, so they can still take the focus and show
    // their descriptions.
    for (ui::DBCheckBox* derecho :
         {CheckCitasConsulta, CheckConsultaDiaria, CheckPacientesPropios, CheckAlmacen, CheckPresupuestos,
          CheckDiagnosticos, CheckConfigurarAgenda, CheckTarifas})
        derecho->setReadOnly(true);
    // A renamed user would drop out of his own filter and leave the logged-in name naming nobody.
    EditDoctor->setReadOnly(true);
}

// Shows the position and the total, for example " Usuario: 2/5 " on the second of five rows.
// Without the supervisor right the label stays as built, since a filtered count would say nothing
// useful.
void TConfigurarClaveUsuario::ActualizarCabecera()
{
    if (!m_supervisor)
        return;
    db::Table& doctores = *Datos->Doctores;
    // A closed table has no position to give, so the last text is left in place.
    if (!doctores.Active())
        return;
    EtiquetaUsuario->setText(
        QStringLiteral(" Usuario: %1/%2 ").arg(doctores.RecNo()).arg(doctores.RecordCount()));
}

// BotonNuevo and BotonSalir are left out on purpose of use: with no users on file one can still be
// created or the form closed.
void TConfigurarClaveUsuario::activarEdicion(bool activar)
{
    for (QWidget* control : std::initializer_list<QWidget*>{PanelEdicion, BotonClave, BotonDatos, BotonBorrar,
                                                            BotonSiguiente, BotonAnterior})
        control->setEnabled(activar);
}

// Undoes the disabling that BotonBorrarClick applies once no user is left.
void TConfigurarClaveUsuario::ActivarBotones()
{
    activarEdicion(true);
}

// Must run before a dialog works on the current user. Text still in the focused widget goes to its
// field first, then the row is posted; the other way round, the last thing typed would be missing
// from the stored row.
void TConfigurarClaveUsuario::guardarFilaPendiente()
{
    db::Table& doctores = *Datos->Doctores;
    // The text was not accepted, so the exception leaves the calling command before it opens its
    // dialog.
    if (!ui::commitFocusedEdit(this))
        throw db::EAbort();
    if (editando(doctores))
        doctores.Post();
}

void TConfigurarClaveUsuario::BotonNuevoClick()
{
    // In information mode the button explains itself and the command ends here; the other commands
    // begin with the same test.
    if (ui::InformationMode::intercept(BotonNuevo))
        return;
    // The count is taken before the dialog runs, since a user created in it would make the table
    // non-empty and the controls would stay disabled.
    if (Datos->Doctores->RecordCount() == 0)
        ActivarBotones();
    TNuevoUsuarioConsulta nuevo(this);
    ui::DialogRunner::exec(nuevo);
    // A new user changes the total in the heading.
    ActualizarCabecera();
}

void TConfigurarClaveUsuario::BotonAnteriorClick()
{
    if (ui::InformationMode::intercept(BotonAnterior))
        return;
    Datos->Doctores->Prior();
}

void TConfigurarClaveUsuario::BotonSiguienteClick()
{
    if (ui::InformationMode::intercept(BotonSiguiente))
        return;
    Datos->Doctores->Next();
}

// Settles any open edit, refuses an unnamed user and the one who logged in, asks for confirmation,
// and only then deletes through borrarUsuario.
void TConfigurarClaveUsuario::BotonBorrarClick()
{
    if (ui::InformationMode::intercept(BotonBorrar))
        return;
    db::Table& doctores = *Datos->Doctores;
    // An open edit is closed first so that the name tested and deleted is the stored one. A row
    // with no name yet is dropped rather than saved.
    if (editando(doctores)) {
        if (Datos->DoctoresDOCTOR->AsString().isEmpty())
            doctores.Cancel();
        else
            doctores.Post();
    }
    // Cancelling a new unnamed row may leave the table empty, so this is tested after the step
    // above.
    if (doctores.IsEmpty())
        return;
    // Copied now, because the current row changes once the deletion is done.
    const QString usuario = Datos->DoctoresDOCTOR->AsString();
    if (usuario.isEmpty()) {
        // A row without a name names no per-user rows and cannot be told from the others.
        ui::DialogRunner::message(QMessageBox::Information, this, windowTitle(),
                                  QStringLiteral("No se puede borrar un usuario sin nombre."));
        return;
    }
    if (usuario == m_usuarioEntrado) {
        MensajeInformacion->PonerMensaje(67);
        MensajeInformacion->ShowModal();
        return;
    }
    MensajePregunta->PonerMensaje(19);
    MensajePregunta->ShowModal();
    // The question window leaves its answer in this global; any value but 1 keeps the user.
    if (RespuestaMensaje != 1)
        return;
    borrarUsuario(usuario);
    if (doctores.RecordCount() == 0) {
        activarEdicion(false);
        // The focus was in the panel just disabled: it goes to what can be done next.
        BotonNuevo->setFocus();
    }
    ActualizarCabecera();
}

// Deletes the user's rows in the three per-user tables and his own row last. If a step fails
// before that, the user is still listed and the deletion can be run again.
void TConfigurarClaveUsuario::borrarUsuario(const QString& usuario)
{
    db::Table& doctores = *Datos->Doctores;
    // The user's row is locked first: a user another workstation is editing is left whole.
    doctores.Edit();
    try {
        for (db::Table* tabla :
             {Datos->AuxAgendaConsulta, Datos->AuxAgendaDoctor, Datos->SistemaCalendario}) {
            // These tables may be filtered on another user, which would hide the rows to delete
            // from Locate.
            sinFiltro(*tabla, [&] {
                // Locate is repeated from scratch after each deletion until it finds nothing:
                // three rows take four calls. A user without rows in a table costs a single call.
                while (tabla->Locate(QStringLiteral("USUARIO"), {usuario}))
                    tabla->Delete();
            });
        }
        doctores.Delete();
    } catch (...) {
        // Leaves the edit begun above, so the row does not stay locked after a failure. The test
        // is needed because the failing step may already have ended the edit.
        if (editando(doctores))
            doctores.Cancel();
        throw;
    }
}

void TConfigurarClaveUsuario::BotonSalirClick()
{
    if (ui::InformationMode::intercept(BotonSalir))
        return;
    // Nothing is saved here; FormClose settles a row still in edit.
    close();
}

void TConfigurarClaveUsuario::BotonClaveClick()
{
    if (ui::InformationMode::intercept(BotonClave))
        return;
    // Saving comes before the swap below, so that UsuarioActual takes the name as stored. An
    // EAbort here leaves the globals untouched.
    guardarFilaPendiente();
    UsuarioEnPantalla enPantalla;
    TClaveNueva clave(this);
    ui::DialogRunner::exec(clave);
}

void TConfigurarClaveUsuario::BotonAgendaClick()
{
    if (ui::InformationMode::intercept(BotonAgenda))
        return;
    guardarFilaPendiente();
    // Stays alive until the agenda window returns, and restores the logged-in user even if it
    // throws.
    UsuarioEnPantalla enPantalla;
    // The agenda parameters window comes from the agenda subsystem; a version without it shows the notice.
    ejecutarVentana(kVentanaAgenda, this, BotonAgenda->text());
}

void TConfigurarClaveUsuario::BotonDatosClick()
{
    if (ui::InformationMode::intercept(BotonDatos))
        return;
    // The dialog gets a posted row. Unlike the password and agenda commands, this one does not
    // change the logged-in user's globals.
    guardarFilaPendiente();
    TDoctoresDatos datos(this);
    ui::DialogRunner::exec(datos);
}

void TConfigurarClaveUsuario::FormClose()
{
    db::Table& doctores = *Datos->Doctores;
    // The same rule as for deleting: a row without a name is dropped, a named one is saved. It is
    // done before the filter goes back on, which may take the current row out of view.
    if (editando(doctores)) {
        if (Datos->DoctoresDOCTOR->AsString().isEmpty())
            doctores.Cancel();
        else
            doctores.Post();
    }
    // The claims are released after this; the logged-in user's filter is in force again.
    doctores.setFiltered(true);
}

// Serves the check boxes and the name edit. Focus shows a description and lets the event through;
// in information mode, mouse events and the space bar on a check box are swallowed so that its
// value cannot change.
bool TConfigurarClaveUsuario::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || control->window() != this)
        return ui::FormBase::eventFilter(watched, event);
    // The commission box's description shows beside the supervisor's box.
    QWidget* junto = control == CheckAplicarComision ? CheckSupervisor : control;
    // Taken from the control itself, even when the description is shown beside another one.
    const QString texto = ui::InformationMode::description(control);
    switch (event->type()) {
    case QEvent::FocusIn:
        ui::InformationMode::intercept(junto, texto);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // While the information mode is on, a check box describes itself instead of changing.
        if (qobject_cast<ui::DBCheckBox*>(control) && ui::InformationMode::isOn()) {
            // Press, release and double-click are all swallowed, but only the press shows the
            // text, so one click describes the box once.
            if (event->type() == QEvent::MouseButtonPress)
                ui::InformationMode::intercept(junto, texto);
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Only the space bar toggles a box, so Tab and the other keys still work in information
        // mode.
        if (qobject_cast<ui::DBCheckBox*>(control) && ui::InformationMode::isOn() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            if (event->type() == QEvent::KeyPress)
                ui::InformationMode::intercept(junto, texto);
            return true;
        }
        break;
    default:
        break;
    }
    return ui::FormBase::eventFilter(watched, event);
}

// The constructor installs this as the form's exception handler. A locked row gets its own notice,
// and a true result means the user has been told; other errors go to the default display.
void TConfigurarClaveUsuario::ErrorAplicacion(const std::exception& error)
{
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
