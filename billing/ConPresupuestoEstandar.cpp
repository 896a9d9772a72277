/*
 * Extends the shared budget window with a patient field, a patient search and a budget search. The
 * constructor describes the additional controls and commands, lets construir create them and then
 * connects their signals. Both searches run another window and read its choice from a shared
 * table: the patient picked is written into the current PresupuestosCabecera row, while the budget
 * picked just moves that table. Edit1 is not bound to a field, so mostrarPaciente has to refresh
 * it whenever the budget or its patient changes.
 */
#include "billing/ConPresupuestoEstandar.h"

#include "core/ConMain.h"
#include "core/Datos.h"
#include "core/MarcoBusqueda.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>

namespace velmora {

TPresupuestoEstandar::TPresupuestoEstandar(QWidget* parent)
    : TVentanaPresupuesto(QStringLiteral("PresupuestoEstandar"), parent)
{
    setWindowTitle(QStringLiteral(" Presupuesto"));
    // BotonBuscarClick changes the index and the position of Pacientes and listens to the fields
    // of AuxAgendaConsulta, so this window depends on the state of both while it is open.
    for (db::Table* tabla : {Datos->Pacientes, Datos->TarifasCompanias, Datos->AuxAgendaConsulta})
        claimTable(*tabla);
    DescripcionPresupuesto d;
    d.clase = presupuestos::Clase::Estandar;
    d.objeto = QStringLiteral("TPresupuestoEstandar");
    d.dialogoAlta = QStringLiteral("TIntroTrabajosEstandar");
    d.dialogoCambio = QStringLiteral("TModificarTrabajosEstandar");
    // F2 belongs to the budget search in this window, so the notes are reached with F3; the help
    // text below names the key too and has to change with it.
    d.teclaObserv = QKeySequence(Qt::Key_F3);
    d.textoAceptar = QStringLiteral("Botón utilizado para aceptar el presupuesto. Condición imprescindible "
                                    "para evitar que el presupuesto sea "
                                    "modificado. La tecla de función asignada es F10");
    d.textoAceptado =
        QStringLiteral("Campo que indica si el presupuesto está aceptado por el paciente. Una vez aceptado "
                       "no puede ser modificado ni borrado.");
    d.textoIntroducir = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de introducción de líneas (concepto, precio, etc.).");
    d.textoModificar = QStringLiteral(
        "Botón utilizado para acceder a la pantalla de modificación de líneas (precio, cantidad, etc.).");
    d.textoObserv =
        QStringLiteral("Botón utilizado para acceder a las observaciones de la línea seleccionada del "
                       "presupuesto. La tecla de función asignada es F3");
    // Controls with a dato show that field of the budget. BotonBuscar and Edit1 have none and
    // bring a function that creates them instead: the button gets its click handler after
    // construir, and the text of Edit1 comes from mostrarPaciente.
    d.camposCabecera = {{.control = &CampoCodigoProveedor,
                         .nombre = "CampoCodigoProveedor",
                         .rotulo = {QStringLiteral("Paciente")},
                         .dato = "CODIGO_PACIENTE",
                         .celda = {1, 0},
                         .descripcion = "Seleccione el paciente al que se le realiza el presupuesto.",
                         .lista = {Datos->PacientesSource, "CODIGO_PACIENTE", "CODIGO_PACIENTE"}},
                        {.control = {&BotonBuscar,
                                     [](QWidget* padre) {
                                         auto* boton = new QPushButton(QStringLiteral("..."), padre);
                                         // Without autoDefault, Enter pressed elsewhere in a
                                         // dialog does not start the patient search.
                                         boton->setAutoDefault(false);
                                         boton->setFixedWidth(32);
                                         return boton;
                                     }},
                         .nombre = "BotonBuscar",
                         .celda = {1, 2},
                         .descripcion = "Botón utilizado para buscar un paciente."},
                        {.control = {&Edit1,
                                     [](QWidget* padre) {
                                         auto* nombre = new QLineEdit(padre);
                                         // The name is looked up from the code and is not stored
                                         // with the budget, so it can be neither typed over nor
                                         // reached with Tab.
                                         nombre->setReadOnly(true);
                                         nombre->setFocusPolicy(Qt::NoFocus);
                                         return nombre;
                                     }},
                         .nombre = "Edit1",
                         .celda = {1, 3, 3},
                         .descripcion = "Indica el nombre del paciente al que se le realiza el presupuesto."},
                        {.control = &DBEdit3,
                         .nombre = "DBEdit3",
                         .rotulo = {QStringLiteral("Usuario")},
                         .dato = "DOCTOR",
                         .celda = {2, 0},
                         .descripcion = "Indica el nombre del usuario que ha realizado el presupuesto."}};
    d.ordenesPrevias = {
        {&BotonBuscarPresupuesto, "BotonBuscarPresupuesto", "Buscar", Qt::Key_F2,
         "Botón que permite la búsqueda de presupuestos por varios campos: fecha, nº, paciente, ... La "
         "tecla de función asignada es F2",
         [this] { BotonBuscarPresupuestoClick(); }}};
    // The pointers used below are filled in here, so the settings and connections that follow
    // cannot come earlier.
    construir(std::move(d));

    CampoCodigoProveedor->setMaxVisibleItems(8);
    DBEdit3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    connect(BotonBuscar, &QPushButton::clicked, this, ui::guarded([this] {
                // In the information mode the click is used up by the description, and the search
                // must not start as well.
                if (ui::InformationMode::intercept(BotonBuscar))
                    return;
                prepararOrden();
                BotonBuscarClick();
            }));
    // A code chosen in the list changes the budget's patient without passing through
    // presupuestoMostrado, so the name is refreshed from here.
    connect(CampoCodigoProveedor, &ui::DBLookupComboBox::changed, this,
            ui::guarded([this] { mostrarPaciente(); }));
}

TPresupuestoEstandar::~TPresupuestoEstandar() = default;

// Switches the patient's code and its search button along with the controls of the base class.
// Both pointers start as null, and the check lets the method run before the controls exist.
// BotonBuscarPresupuesto is not among the controls added here.
void TPresupuestoEstandar::ActivarBotones(bool activar)
{
    TVentanaPresupuesto::ActivarBotones(activar);
    for (QWidget* control : std::initializer_list<QWidget*>{CampoCodigoProveedor, BotonBuscar})
        if (control)
            control->setEnabled(activar);
}

// A different budget can have a different patient, so the name in Edit1 is read again each time
// the base class reports one.
void TPresupuestoEstandar::presupuestoMostrado()
{
    mostrarPaciente();
}

// Looks up the patient by the code in the current budget and joins the two fields in the order
// requested: APELLIDOS "Ruiz" and NOMBRE "Ana" give "Ruiz, Ana". No budget, a null code or a
// patient that is not found blanks Edit1, so the name of the previous budget does not linger. With
// the table closed the text is left as it was.
void TPresupuestoEstandar::mostrarPaciente()
{
    db::Table& cab = *Datos->PresupuestosCabecera;
    if (!cab.Active())
        return;
    const QVariant codigo = cab.IsEmpty() ? QVariant() : Datos->PresupuestosCabeceraCODIGO_PACIENTE->Value();
    QString nombre;
    if (!codigo.isNull()) {
        if (const QVariantList p = camposPaciente(*Datos, codigo, QStringLiteral("APELLIDOS, NOMBRE"));
            !p.isEmpty())
            nombre = p.at(0).toString() + QStringLiteral(", ") + p.at(1).toString();
    }
    Edit1->setText(nombre);
}

// Runs the patient search and gives the chosen patient to the current budget; without a budget
// there is nothing to change. The choice is caught from field changes while the search window is
// open.
void TPresupuestoEstandar::BotonBuscarClick()
{
    db::Table& cab = *Datos->PresupuestosCabecera;
    if (cab.IsEmpty())
        return;
    db::Table& pacientes = *Datos->Pacientes;
    {
        // The patients' order is back afterwards; the table stays on the patient chosen.
        const db::CursorState orden(pacientes);
        pacientes.setIndexName(QString());
        // The search hands the patient picked over as the patient in hand, which it writes at each
        // pick. Only such a pick changes the budget's patient: left without one, the patient in
        // hand is whoever another window left there.
        QString codigo;
        // Each pick overwrites codigo, so the last one counts when the user picks several times
        // before closing.
        const QMetaObject::Connection eleccion =
            connect(Datos->AuxAgendaConsulta, &db::Dataset::fieldChanged, this, [&codigo](db::Field* campo) {
                if (campo->FieldName().compare(QLatin1String("CODIGO_PACIENTE"), Qt::CaseInsensitive) == 0)
                    codigo = campo->AsString();
            });
        {
            // The handler holds a reference to the local codigo. The guard removes it even when
            // the window ends with an exception, so it cannot write to a variable that no longer
            // exists.
            const auto fin = qScopeGuard([eleccion] { disconnect(eleccion); });
            ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this, QStringLiteral("Buscar"));
        }
        // The search leaves the patients in surname order: the code is looked up by the key.
        pacientes.setIndexName(QString());
        // An empty codigo means that nothing was picked. A code that the key lookup does not find
        // is dropped too, and the budget keeps its patient.
        if (!codigo.isEmpty() && pacientes.FindKey({codigo})) {
            cab.Edit();
            Datos->PresupuestosCabeceraCODIGO_PACIENTE->setAsString(codigo);
            cab.Post();
        }
    }
    // Runs after the block has ended, when the order of Pacientes is restored, and also when the
    // search brought no change.
    mostrarPaciente();
}

// Hands the current budget number to the search window, reads the number left there and moves the
// header table to it.
void TPresupuestoEstandar::BotonBuscarPresupuestoClick()
{
    db::Table& cab = *Datos->PresupuestosCabecera;
    const QVariant mostrado =
        cab.IsEmpty() ? QVariant() : Datos->PresupuestosCabeceraNUMERO_PRESUPUESTO->Value();
    db::Field& elegido = *Datos->BusquedasBUSCAR_PRESUPUESTO;
    // The search starts from the budget shown: closing it without a choice stays on it.
    ponerBusqueda(elegido, mostrado);
    ejecutarVentana(QStringLiteral("TBuscarPresupuesto"), this, QStringLiteral("Buscar"));
    const QVariant numero = Datos->Busquedas->IsEmpty() ? QVariant() : elegido.Value();
    // With budget 120 shown, picking 87 looks up 87; closing without a choice leaves 120, which
    // equals mostrado, and the table does not move. A null number, from an empty Busquedas or an
    // empty field, is skipped as well.
    if (!numero.isNull() && numero != mostrado)
        cab.FindKey({numero});
    seguirPresupuesto();
}

} // namespace velmora
