/*
 * Builds and runs a window that edits AgendaEspecialidades one entry at a time. The constructor
 * claims the tables, creates the bound fields and the commands, and goes to the first entry.
 * Typing stays in the table's edit until guardarPendiente posts or cancels it, which the new and
 * search commands do before anything else. ActivarBotones has to follow each change between an
 * empty and a filled table. Exceptions given to the window's handler end in ErrorAplicacion, which
 * picks the message.
 */
#include "patients_agenda/ConAgendaDirecciones.h"

#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "patients_agenda/ConBusquedaDirecciones.h"
#include "patients_agenda/Direcciones.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The pointer form of dynamic_cast gives null for an exception of another type, so only an engine
// error carrying the KeyViolation code counts as a duplicate.
bool esNombreDuplicado(const std::exception& error)
{
    const auto* motor = dynamic_cast<const db::EDBEngineError*>(&error);
    return motor && motor->code() == db::EDBEngineError::Code::KeyViolation;
}

} // namespace

TAgendaDirecciones::TAgendaDirecciones(QWidget* parent)
    : TVentanaFicha(QStringLiteral("AgendaDirecciones"), &TDatos::AgendaEspecialidades, parent)
{
    setObjectName(QStringLiteral("TAgendaDirecciones"));
    setWindowTitle(QStringLiteral(" Agenda de Direcciones"));
    setModal(true);
    // The handler ignores the widget it is given: the reaction depends on the error alone, and the
    // focus goes to the name whatever control was in use.
    installExceptionHandler([this](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    // AgendaEspecialidades holds the entries and Provincias fills the drop-down of CampoProvincia,
    // so both are claimed before any control is bound to them.
    for (db::Table* t : {Datos->AgendaEspecialidades, Datos->Provincias, Datos->Busquedas})
        claimTable(*t);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);
    Panel1 = new QGroupBox(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    raiz->addWidget(Panel1);

    // The mode changes two captions and nothing else. With it active, what is typed under "Nº
    // Colegiado" still goes to HOSPITAL and what is typed under "N.I.F." to HOSPITAL2, so code
    // that reads those columns must allow for both meanings.
    const bool notas = activo(ModoNotasAgenda);
    // Each entry ties a member pointer to a column and a grid cell. Neighbours are given by object
    // name, so renaming a field means changing the entries that point to it as well. Going right
    // runs through the fields in order and wraps from CampoProvincia to CampoNombre; going down
    // from CampoCodPostal skips the province and returns to the name. CampoProvincia itself has
    // only a right and a left neighbour.
    QGridLayout* rejilla = crearCampos(
        Panel1, Datos->AgendaEspecialidadesSource, Disposicion::RotuloEncima,
        {{.control = &CampoNombre,
          .nombre = "CampoNombre",
          .rotulo = {"Apellidos, Nombre"},
          .dato = "DOCTOR",
          .celda = {0, 0, 2},
          .descripcion = "Nombre y apellidos del doctor. Máximo 60 caracteres.",
          .vecinos = {.derecha = "CampoEspecialidad", .abajo = "CampoEspecialidad"}},
         {.control = &CampoEspecialidad,
          .nombre = "CampoEspecialidad",
          .rotulo = {"Especialidad"},
          .dato = "ESPECIALIDAD",
          .celda = {1, 0, 2},
          .descripcion = "Especialidad del doctor. Máximo 30 caracteres.",
          .vecinos = {.derecha = "CampoHospital", .arriba = "CampoNombre", .abajo = "CampoHospital"}},
         {.control = &CampoHospital,
          .nombre = "CampoHospital",
          .rotulo = {notas ? "Nº Colegiado" : "Hospital", "EtiquetaHospital", &EtiquetaHospital},
          .dato = "HOSPITAL",
          .celda = {2, 0},
          .descripcion = "Nombre del centro donde trabaja el doctor normalmente. Máximo 30 caracteres.",
          .vecinos = {.derecha = "CampoHospital2", .arriba = "CampoEspecialidad", .abajo = "CampoHospital2"}},
         {.control = &CampoHospital2,
          .nombre = "CampoHospital2",
          .rotulo = {notas ? "N.I.F." : "Hospital 2", "EtiquetaHospital2", &EtiquetaHospital2},
          .dato = "HOSPITAL2",
          .celda = {2, 1},
          .descripcion = "Nombre de un segundo centro donde trabaje el doctor. Máximo 30 caracteres.",
          .vecinos = {.derecha = "CampoDireccion", .arriba = "CampoHospital", .abajo = "CampoDireccion"}},
         {.control = &CampoDireccion,
          .nombre = "CampoDireccion",
          .rotulo = {"Dirección"},
          .dato = "DIRECCION",
          .celda = {3, 0, 2},
          .descripcion = "Dirección del doctor. Máximo 50 caracteres.",
          .vecinos = {.derecha = "CampoTelefono", .arriba = "CampoHospital2", .abajo = "CampoTelefono"}},
         {.control = &CampoTelefono,
          .nombre = "CampoTelefono",
          .rotulo = {"Teléfono/s y FAX"},
          .dato = "TELEFONO",
          .celda = {4, 0, 2},
          .descripcion = "Uno o varios teléfonos y fax del doctor. Máximo 50 caracteres.",
          .vecinos = {.derecha = "CampoPoblacion", .arriba = "CampoDireccion", .abajo = "CampoPoblacion"}},
         {.control = &CampoPoblacion,
          .nombre = "CampoPoblacion",
          .rotulo = {"Población"},
          .dato = "POBLACION",
          .celda = {5, 0},
          .descripcion = "Población del doctor. Máximo 50 caracteres.",
          .vecinos = {.derecha = "CampoCodPostal", .arriba = "CampoTelefono", .abajo = "CampoCodPostal"}},
         {.control = &CampoCodPostal,
          .nombre = "CampoCodPostal",
          .rotulo = {"Código Postal"},
          .dato = "CODIGO_POSTAL",
          .celda = {5, 1},
          .descripcion = "Código postal de la población del doctor. Máximo 5 caracteres.",
          .vecinos = {.derecha = "CampoProvincia", .arriba = "CampoPoblacion", .abajo = "CampoNombre"}},
         {.control = &CampoProvincia,
          .nombre = "CampoProvincia",
          .rotulo = {"Provincia", "Etiquetaprovincia", &Etiquetaprovincia},
          .dato = "PROVINCIA",
          .celda = {6, 0},
          .descripcion = "Provincia a la que pertenece la población del doctor.",
          .vecinos = {.derecha = "CampoNombre", .izquierda = "CampoCodPostal"},
          .lista = {Datos->ProvinciasSource, "PROVINCIA", "NOMBRE"}}});
    rejilla->setColumnStretch(0, 3);
    rejilla->setColumnStretch(1, 2);
    CampoProvincia->setMaxVisibleItems(8);
    CampoCodPostal->setMaximumWidth(90);
    Panel1->setMinimumWidth(520);

    // The buttons have to be created before ActivarBotones runs at the end of the constructor,
    // since it calls setEnabled on them without a null check.
    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
          "Botón utilizado introducir un nuevo doctor en la agenda. La tecla de función asignada es F4",
          [this] { BotonNuevoClick(); }},
         {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2,
          "Botón utilizado para buscar un doctor en la agenda. La tecla de función asignada es F2",
          [this] { BotonBuscarClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          "Botón utilizado para borrar el doctor que hay en pantalla de la agenda. La tecla de función "
          "asignada "
          "es F9",
          [this] { BotonBorrarClick(); }},
         navegacion(Paso::Anterior,
                    "Botón utilizado para moverse al doctor anterior en la agenda. La tecla de "
                    "función asignada es F6"),
         navegacion(Paso::Siguiente,
                    "Botón utilizado para moverse al doctor siguiente en la agenda. La tecla "
                    "de función asignada es F7"),
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));

    db::Table& direcciones = *Datos->AgendaEspecialidades;
    // The window opens on the first entry in the table's current order; with an empty table the
    // fields and most commands start disabled.
    direcciones.First();
    ActivarBotones(!direcciones.IsEmpty());
}

TAgendaDirecciones::~TAgendaDirecciones() = default;

// Disabling Panel1 disables the fields inside it too, so they need no mention here. BotonNuevo is
// left out on purpose: on an empty table it is the way to get a first entry.
void TAgendaDirecciones::ActivarBotones(bool activar)
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{Panel1, BotonBuscar, BotonBorrar, BotonSiguiente, BotonAnterior})
        control->setEnabled(activar);
}

// Does nothing when the table is closed or no edit is under way, so callers need not check first.
// An exception from Post also leaves the caller, so its next step, such as Append or the search,
// is not reached.
void TAgendaDirecciones::guardarPendiente()
{
    db::Table& direcciones = tabla();
    if (!direcciones.Active() || !editando(direcciones))
        return;
    // An entry whose name is empty is given up, on a move as on closing: the name is its key.
    if (Datos->AgendaEspecialidadesDOCTOR->AsString().trimmed().isEmpty()) {
        // The name is trimmed for the test, so one made of spaces counts as empty. Cancel drops
        // whatever else was typed in the same edit. If the entry was the first of an empty table,
        // the table is empty again and the fields are disabled.
        direcciones.Cancel();
        if (direcciones.IsEmpty())
            ActivarBotones(false);
        return;
    }
    direcciones.Post();
}

void TAgendaDirecciones::BotonNuevoClick()
{
    guardarPendiente();
    // Emptiness is tested after guardarPendiente, which may just have cancelled the only entry.
    // Pressing "Nuevo" twice on an empty table shows it: the second press cancels the nameless
    // entry and disables the fields, then this test enables them again.
    db::Table& direcciones = tabla();
    if (direcciones.IsEmpty())
        ActivarBotones(true);
    // The fields must be enabled by now, because Qt gives no focus to a disabled control.
    CampoNombre->setFocus();
    direcciones.Append();
}

void TAgendaDirecciones::BotonBuscarClick()
{
    // The shown entry is settled before the search, which can end with another one on screen.
    guardarPendiente();
    {
        // The inner block destroys the search dialog before mostrarDireccionElegida runs.
        TBusquedaDirecciones busqueda(this);
        ui::DialogRunner::exec(busqueda);
    }
    direcciones::mostrarDireccionElegida(*Datos);
}

void TAgendaDirecciones::BotonBorrarClick()
{
    db::Table& direcciones = tabla();
    MensajePregunta->PonerMensaje(21);
    MensajePregunta->ShowModal();
    // RespuestaMensaje is read once the modal question has closed; any answer other than 1 leaves
    // the entry and its pending typing as they were.
    if (RespuestaMensaje != 1)
        return;
    if (direcciones.State() == db::DataSetState::Insert)
        direcciones.Cancel(); // the entry was never stored: giving it up is its deletion
    else if (!direcciones.IsEmpty())
        direcciones.Delete();
    // When the last entry goes there is nothing left to edit, so the fields and the commands that
    // need an entry are disabled.
    if (direcciones.IsEmpty())
        ActivarBotones(false);
}

// The tests run from the specific to the general, and each one that recognises the error ends the
// method, so the default box appears only for errors neither of them handled.
void TAgendaDirecciones::ErrorAplicacion(const std::exception& error)
{
    if (esNombreDuplicado(error)) {
        MensajeInformacion->PonerMensaje(38);
        MensajeInformacion->ShowModal();
        CampoNombre->setFocus();
        return;
    }
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
