/*
 * Edits the insurance companies through controls bound to the shared Companias cursor, with the
 * base window supplying record navigation and the position heading. A hidden editor bound to the
 * company code acts as the signal that another record is on screen, and each change of it redraws
 * the default-company box. That box is not a field of the record: it is worked out by comparing
 * the shown code with the stored default, and ticking it writes that default. Creating and
 * deleting go through helpers of the base, which receive the steps particular to companies.
 */
#include "billing/ConConfigurarCompanias.h"

#include "billing/Companias.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/InformationMode.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ConfigurarCompanias");

} // namespace

// The order matters: the tables are claimed before controls are bound to them, and construir runs
// before seguirRegistro and the connection, which use CampoNombre and DBEdit1. The cursor is
// placed only after that, so the controls already follow it when it moves.
TConfigurarCompanias::TConfigurarCompanias(QWidget* parent)
    : TVentanaCatalogo(kFormulario, &TDatos::Companias, QStringLiteral("Compañías"),
                       QStringLiteral(" Compañía: %1/%2 "), parent)
{
    setObjectName(QStringLiteral("TConfigurarCompanias"));
    setWindowTitle(QStringLiteral(" Configurar Compañías"));
    claimTable(*Datos->Companias);
    claimTable(*Datos->Provincias);
    claimTable(*Datos->Contadores);
    // A company created at the same moment on another workstation with the same code makes
    // this one take the next code instead of staying unsaved.
    m_numeracion = std::make_unique<CodigoNuevoSinDuplicados>(*Datos->Companias, QStringLiteral("COMPANIA"),
                                                              [] { return siguienteCodigoCompania(*Datos); });

    construir();

    seguirRegistro(Datos->CompaniasSource, CampoNombre);
    // Following the code field keeps the box right after any move between records, with no call
    // needed in each navigation button.
    connect(DBEdit1, &ui::DBEdit::changed, this, ui::guarded([this] { DBEdit1Change(); }));

    db::Table& companias = *Datos->Companias;
    if (companias.IsEmpty()) {
        // With no record there is nothing to type into, so editing is off until a company exists.
        activarEdicion(false);
    } else {
        companias.First();
        activarEdicion(true);
    }
    // Called directly because an empty table, or a cursor already on the first row, may give no
    // change signal.
    DBEdit1Change();
    actualizarCabecera();

    // This window and the company listing stay closed to the menu while it is open.
    reservarAccion(15);
    reservarAccion(33);
}

// m_numeracion is inherited, so left alone it would live on into the base destructor. Resetting it
// here ends the numbering on Companias before the base starts its own clean-up.
TConfigurarCompanias::~TConfigurarCompanias()
{
    m_numeracion.reset();
}

// Controls are created from descriptions: each entry names the member to fill, the object name,
// the table field, the cell and the neighbours. A cell is row, column and columns spanned, so {1,
// 0, 2} covers the first two columns of the second row. Neighbours given without labels run right,
// left, up, down: from CampoDireccion they lead to CampoCPostal, CampoCIF, CampoNombre and
// CampoPoblacion. They are given by object name, so renaming a control means changing each entry
// that points to it.
void TConfigurarCompanias::construir()
{
    db::DataSource* fuente = Datos->CompaniasSource;
    QVBoxLayout* raiz = crearRaiz();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    raiz->addWidget(GroupBox1);
    // Each field with its label above it; Ctrl and the arrow keys move across this grid.
    QGridLayout* rejilla = crearCampos(
        GroupBox1, fuente, Disposicion::RotuloEncima,
        {{.control = &CampoNombre,
          .nombre = "CampoNombre",
          .rotulo = {"Nombre"},
          .dato = "NOMBRE",
          .celda = {0, 0, 2},
          .descripcion = "Nombre identificativo de la Compañia. Máximo 30 caracteres.",
          .vecinos = {.derecha = "CampoCIF", .abajo = "CampoDireccion"}},
         {.control = &CampoCIF,
          .nombre = "CampoCIF",
          .rotulo = {"C.I.F."},
          .dato = "CIF",
          .celda = {0, 2},
          .descripcion = "C.I.F de la Compañia. Máximo 20 caracteres.",
          .vecinos = {.derecha = "CampoDireccion", .izquierda = "CampoNombre", .abajo = "CampoCPostal"}},
         {.control = &CampoDireccion,
          .nombre = "CampoDireccion",
          .rotulo = {"Dirección"},
          .dato = "DIRECCION",
          .celda = {1, 0, 2},
          .descripcion = "Dirección (calle/plaza/avenida y número) de la Compañia. Máximo 50 caracteres.",
          .vecinos = {"CampoCPostal", "CampoCIF", "CampoNombre", "CampoPoblacion"}},
         {.control = &CampoCPostal,
          .nombre = "CampoCPostal",
          .rotulo = {"Código Postal"},
          .dato = "CODIGO_POSTAL",
          .celda = {1, 2},
          .descripcion = "Código postal de la población de la Compañia. Máximo 5 caracteres.",
          .vecinos = {"CampoPoblacion", "CampoDireccion", "CampoCIF", "CampoProvincia"}},
         {.control = &CampoPoblacion,
          .nombre = "CampoPoblacion",
          .rotulo = {"Población"},
          .dato = "LOCALIDAD",
          .celda = {2, 0, 2},
          .descripcion = "Población de la Compañia. Máximo 50 caracteres.",
          .vecinos = {"CampoProvincia", "CampoCPostal", "CampoDireccion", "CampoTelefono"}},
         {.control = &CampoProvincia,
          .nombre = "CampoProvincia",
          .rotulo = {"Provincia", "EtiquetaProvincia", &EtiquetaProvincia},
          .dato = "PROVINCIA",
          .celda = {2, 2},
          .descripcion = "Provincia a la que pertenece la población de la Compañia.",
          .vecinos = {"CampoTelefono", "CampoPoblacion", "CampoCPostal", "CampoEMail"},
          .lista = {Datos->ProvinciasSource, "PROVINCIA", "NOMBRE"}},
         {.control = &CampoTelefono,
          .nombre = "CampoTelefono",
          .rotulo = {"Teléfono"},
          .dato = "TELEFONO",
          .celda = {3, 0},
          .descripcion = "Teléfono de la Compañia. Máximo 20 caracteres.",
          .vecinos = {"CampoFax", "CampoProvincia", "CampoPoblacion", "CampoContacto"}},
         {.control = &CampoFax,
          .nombre = "CampoFax",
          .rotulo = {"Fax"},
          .dato = "FAX",
          .celda = {3, 1},
          .descripcion = "Fax de la Compañia. Máximo 20 caracteres.",
          .vecinos = {"CampoEMail", "CampoTelefono", "CampoPoblacion", "CampoContacto"}},
         {.control = &CampoEMail,
          .nombre = "CampoEMail",
          .rotulo = {"E-Mail"},
          .dato = "E_MAIL",
          .celda = {3, 2},
          .descripcion = "E-Mail de la Compañia. Máximo 30 caracteres.",
          .vecinos = {"CampoContacto", "CampoFax", "CampoProvincia", "CampoContacto"}},
         {.control = &CampoContacto,
          .nombre = "CampoContacto",
          .rotulo = {"Contacto"},
          .dato = "CONTACTO",
          .celda = {4, 0, 2},
          .descripcion = "Nombre de la persona de contacto de la Compañia. Máximo 60 caracteres.",
          .vecinos = {.derecha = "BotonNuevo", .izquierda = "CampoEMail", .arriba = "CampoTelefono"}},
         {.control = &LMDCheckBox7,
          .nombre = "LMDCheckBox7",
          .rotulo = {" Compañía Predeterminada"},
          .celda = {4, 2},
          .descripcion = "Pinche aquí para establecer la compañía como predeterminada."}});
    rejilla->setColumnStretch(0, 1);
    rejilla->setColumnStretch(1, 1);
    rejilla->setColumnStretch(2, 1);
    // The box has no table field in its entry, so nothing fills or stores it by itself:
    // DBEdit1Change sets it and this handler writes it.
    alPulsar(LMDCheckBox7, [this] { LMDCheckBox7Click(); });

    // Exists only for its change signal. Read-only, without focus and hidden, it gives the user no
    // way to alter the code, which is the key the default company is compared with.
    DBEdit1 = new ui::DBEdit(fuente, QStringLiteral("COMPANIA"), GroupBox1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    DBEdit1->hide();

    // Each order carries its caption, function key, help text and action; the navigation entries
    // give only a step and a help text, as their action is not particular to companies.
    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nueva", Qt::Key_F4,
          "Botón utilizado para crear una nueva compañía. La tecla de función asignada es F4",
          [this] { BotonNuevoClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          "Botón utilizado para borrar la compañía que hay en pantalla. La tecla de función asignada es F9",
          [this] { BotonBorrarClick(); }},
         navegacion(Paso::Inicio,
                    "Botón utilizado para moverse a la primera compañía. La tecla de función asignada es F5"),
         navegacion(Paso::Anterior,
                    "Botón utilizado para moverse a la anterior compañía de la base de datos. La "
                    "tecla de función asignada es F6"),
         navegacion(Paso::Siguiente,
                    "Botón utilizado para moverse a la siguiente compañía de la base de datos. "
                    "La tecla de función asignada es F7"),
         navegacion(Paso::Final,
                    "Botón utilizado para moverse a la última compañía de la base de datos. La tecla "
                    "de función asignada es F8"),
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
}

// Redraws the default mark for the company on the cursor: with 3 stored as default, it is ticked
// on company 3 and cleared on moving to 4. If either table is closed the box is left as it was,
// since one supplies the shown code and the other must be open for the default to be looked up.
void TConfigurarCompanias::DBEdit1Change()
{
    db::Table& companias = *Datos->Companias;
    if (!companias.Active() || !Datos->Contadores->Active())
        return;
    // Stays false for an empty table or a record without a code, so a missing code is never
    // compared with the default.
    bool predeterminada = false;
    if (!companias.IsEmpty() && !Datos->CompaniasCOMPANIA->IsNull())
        predeterminada = companiaPredeterminada(*Datos) == Datos->CompaniasCOMPANIA->AsInteger();
    // Shown as it is stored: ticking it here writes nothing, the default is already this one.
    const QSignalBlocker bloqueo(LMDCheckBox7);
    LMDCheckBox7->setChecked(predeterminada);
}

// Makes the shown company the default, then redraws the box from what is stored instead of relying
// on the click. There is no way here to have the default removed, only moved to another company.
void TConfigurarCompanias::LMDCheckBox7Click()
{
    if (ui::InformationMode::intercept(LMDCheckBox7))
        return;
    // Unticking leaves the default where it is until another company is ticked.
    if (!LMDCheckBox7->isChecked())
        return;
    db::Table& companias = *Datos->Companias;
    if (companias.IsEmpty() || Datos->CompaniasCOMPANIA->IsNull()) {
        // There is no code to store as default, so the redraw takes the user's tick away again.
        DBEdit1Change();
        return;
    }
    try {
        // A new company is stored first, so the default names the code it is stored under.
        if (companias.State() == db::DataSetState::Insert)
            companias.Post();
        ponerCompaniaPredeterminada(*Datos, Datos->CompaniasCOMPANIA->AsInteger());
    } catch (...) {
        // A failed store must not leave a tick that nothing backs. The redraw runs inside
        // ui::guard so that the error passed on is the original one.
        ui::guard([this] { DBEdit1Change(); });
        throw;
    }
    // The box shows what is stored now (storing a new company redraws it on the way).
    DBEdit1Change();
}

// The proposed code comes from the same function m_numeracion uses when a code turns out to be
// taken, so both follow one numbering rule. Setting it also changes DBEdit1, which redraws the
// default box for the new record.
void TConfigurarCompanias::BotonNuevoClick()
{
    nuevoRegistro([] { Datos->CompaniasCOMPANIA->setAsInteger(siguienteCodigoCompania(*Datos)); },
                  CampoNombre);
}

void TConfigurarCompanias::BotonBorrarClick()
{
    // The confirmation is handed down to borrarCompania instead of being asked first, so that
    // function decides at which point of the deletion the question appears. A false result means
    // nothing was deleted, and the screen is left as it is.
    if (!borrarRegistro([] { MensajePregunta->PonerMensaje(15); }, [] { MensajePregunta->PonerMensaje(23); },
                        [this](const std::function<bool()>& confirmar) {
                            borrarCompania(*Datos, formName(), confirmar);
                        }))
        return;
    // The cursor now stands on another company or on none, so both the mark and the position
    // heading are out of date.
    DBEdit1Change();
    actualizarCabecera();
}

} // namespace velmora
