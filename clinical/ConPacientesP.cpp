/*
 * Shows the patients who have history copies, with the current data in an upper panel and one copy
 * at a time in a lower one, both read-only. Pacientes feeds the upper panel through a filter, and
 * PacientesP feeds the lower one, ranged to the code of the patient shown. A change of row in
 * Pacientes reaches cambioPaciente, which ranges the copies again and has lineaVersion write which
 * copy is on screen; the lower buttons move through the copies with versiones. The constructor
 * saves the cursor of Pacientes before filtering it, and FormClose gives it back.
 */
#include "clinical/ConPacientesP.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "patients_agenda/ConAgendaPaciente.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("PacienteP");
// Only the patients with versions: every history copy sets Pacientes.USUARIO.
const QString kConVersiones = QStringLiteral("(USUARIO<>'')");

// The fields of one panel, bound to `fuente`; the version's object names end in "P". Ctrl with
// an arrow moves along a panel's rows, and up and down between the two panels.
std::vector<ficha::Campo> camposPanel(TPacientesP::Campos& c, bool version)
{
    // The suffix keeps the object names of the two panels apart: the same field is CampoNIF above
    // and CampoNIFP below. The lambda n gives a name in the panel being built and otro gives its
    // counterpart in the other panel.
    const QString sufijo = version ? QStringLiteral("P") : QString();
    const auto n = [&sufijo](const char* nombre) -> QString { return QString::fromLatin1(nombre) + sufijo; };
    const auto otro = [version](const char* nombre) -> QString {
        return QString::fromLatin1(nombre) + (version ? QString() : QStringLiteral("P"));
    };
    // Works out where the arrows lead from a field. For CampoSexo in the upper panel the result is
    // CampoEdad to the right, CampoNIF to the left and CampoSexoP below; in the lower panel it is
    // CampoEdadP, CampoNIFP and CampoSexo above. A null name marks the end of a row and leaves
    // that direction unset.
    const auto vecinos = [&](const char* nombre, const char* derecha, const char* izquierda) {
        ficha::Vecinos v;
        if (derecha)
            v.derecha = n(derecha);
        if (izquierda)
            v.izquierda = n(izquierda);
        if (version)
            v.arriba = otro(nombre);
        else
            v.abajo = otro(nombre);
        return v;
    };
    const char* tituloHistoria = "Nº Hist. Clínc.";
    // Both panels are made from this one list, so a field added here appears in both. It also
    // needs a member in Campos, neighbours whose names match the object names in the list, and a
    // place in camposSoloLectura, or it could be edited.
    return {
        {.control = &c.Codigo,
         .nombre = n("CampoCodigo"),
         .rotulo = {"Código"},
         .dato = "CODIGO_PACIENTE",
         .celda = {0, 0},
         .descripcion = version ? QString()
                                : QStringLiteral("Código que se da al paciente. Debe ser distinto para cada "
                                                 "paciente. Máximo 10 caracteres."),
         .vecinos = vecinos("CampoCodigo", "DBEdit1", nullptr)},
        {.control = &c.Historia,
         .nombre = n("DBEdit1"),
         .rotulo = {QString::fromUtf8(tituloHistoria)},
         .dato = "NUM_HIST_CLINICA",
         .celda = {0, 2},
         .descripcion = version
                            ? QString()
                            : QStringLiteral("Número de historial clínico del paciente. Debe ser distinto "
                                             "para cada paciente. Máximo 20 caracteres."),
         .vecinos = vecinos("DBEdit1", nullptr, "CampoCodigo")},
        {.control = &c.Nombre,
         .nombre = n("CampoNombre"),
         .rotulo = {"Nombre"},
         .dato = "NOMBRE",
         .celda = {1, 0},
         .descripcion = version ? QString()
                                : QStringLiteral("Nombre identificativo del paciente. Máximo 30 caracteres."),
         .vecinos = vecinos("CampoNombre", "CampoApellidos", nullptr)},
        {.control = &c.Apellidos,
         .nombre = n("CampoApellidos"),
         .rotulo = {"Apellidos"},
         .dato = "APELLIDOS",
         .celda = {1, 2, 3},
         .descripcion = version
                            ? QString()
                            : QStringLiteral("Apellidos identificativos del paciente. Máximo 50 caracteres."),
         .vecinos = vecinos("CampoApellidos", nullptr, "CampoNombre")},
        {.control = &c.NIF,
         .nombre = n("CampoNIF"),
         .rotulo = {"N.I.F."},
         .dato = "NIF",
         .celda = {2, 0},
         .descripcion = version ? QString() : QStringLiteral("N.I.F. del paciente. Máximo 10 caracteres."),
         .vecinos = vecinos("CampoNIF", "CampoSexo", nullptr)},
        {.control = &c.Sexo,
         .nombre = n("CampoSexo"),
         .rotulo = {"Sexo"},
         .dato = "SEXO",
         .celda = {2, 2},
         .descripcion = version ? QString() : QStringLiteral("Sexo del paciente. V = Varón. H = Hembra."),
         .vecinos = vecinos("CampoSexo", "CampoEdad", "CampoNIF"),
         .lista = {Datos->SexosSource, "SEXO", "SEXO"}},
        {.control = &c.Nacimiento,
         .nombre = n("CampoEdad"),
         .rotulo = {"Fecha Nto."},
         .dato = "FECHA_NACIMIENTO",
         .celda = {2, 4},
         .descripcion =
             version ? QString() : QStringLiteral("Fecha de Nacimiento del paciente. Máximo 10 caracteres."),
         .vecinos = vecinos("CampoEdad", nullptr, "CampoSexo")},
        {.control = &c.Direccion,
         .nombre = n("CampoDireccion"),
         .rotulo = {"Dirección"},
         .dato = "DIRECCION",
         .celda = {3, 0, 3},
         .descripcion = version ? QString()
                                : QStringLiteral("Dirección (calle/plaza/avenida y número) del paciente. "
                                                 "Máximo 50 caracteres."),
         .vecinos = vecinos("CampoDireccion", "CampoTelefono", nullptr)},
        {.control = &c.Telefono,
         .nombre = n("CampoTelefono"),
         .rotulo = {"Teléfono"},
         .dato = "TELEFONO",
         .celda = {3, 4},
         .descripcion = version ? QString() : QStringLiteral("Teléfono del paciente. Máximo 30 caracteres."),
         .vecinos = vecinos("CampoTelefono", nullptr, "CampoDireccion")},
        {.control = &c.CPostal,
         .nombre = n("CampoCPostal"),
         .rotulo = {"C. Postal"},
         .dato = "CODIGO_POSTAL",
         .celda = {4, 0},
         .descripcion = version ? QString()
                                : QStringLiteral("Código postal de la población del paciente. Máximo 5 "
                                                 "caracteres."),
         .vecinos = vecinos("CampoCPostal", "CampoPoblacion", nullptr)},
        {.control = &c.Poblacion,
         .nombre = n("CampoPoblacion"),
         .rotulo = {"Población"},
         .dato = "POBLACION",
         .celda = {4, 2},
         .descripcion = version ? QString()
                                : QStringLiteral("Población o lugar de residencia del paciente. Máximo 50 "
                                                 "caracteres."),
         .vecinos = vecinos("CampoPoblacion", "CampoProvincia", "CampoCPostal")},
        {.control = &c.Provincia,
         .nombre = n("CampoProvincia"),
         .rotulo = {"Provincia"},
         .dato = "PROVINCIA",
         .celda = {4, 4},
         .descripcion =
             version ? QString() : QStringLiteral("Provincia a la que pertenece la población del paciente."),
         .vecinos = vecinos("CampoProvincia", nullptr, "CampoPoblacion"),
         .lista = {Datos->ProvinciasSource, "PROVINCIA", "NOMBRE"}},
        {.control = &c.Compania,
         .nombre = n("CampoCompania"),
         .rotulo = {"Compañía"},
         .dato = "COMPANIA",
         .celda = {5, 0},
         .descripcion = QStringLiteral("Compañía a la que está asociado el paciente."),
         .vecinos = vecinos("CampoCompania", "CampoProfesion", nullptr),
         .lista = {Datos->CompaniasSource, "COMPANIA", "NOMBRE"}},
        {.control = &c.Profesion,
         .nombre = n("CampoProfesion"),
         .rotulo = {"Profesión"},
         .dato = "PROFESION",
         .celda = {5, 2},
         .descripcion = QStringLiteral("Profesión que desempeña el paciente."),
         .vecinos = vecinos("CampoProfesion", nullptr, "CampoCompania"),
         .lista = {Datos->ProfesionesSource, "PROFESION", "NOMBRE"}},
    };
}

// Uses the control pointers kept in c, so it can run only after crearCampos has created the
// panel's controls.
void camposSoloLectura(TPacientesP::Campos& c)
{
    for (ui::DBEdit* e : {c.Codigo, c.Historia, c.Nombre, c.Apellidos, c.NIF, c.Direccion, c.Telefono,
                          c.CPostal, c.Poblacion})
        e->setReadOnly(true);
    for (ui::DBLookupComboBox* l : {c.Sexo, c.Provincia, c.Compania, c.Profesion})
        l->setReadOnly(true);
    c.Nacimiento->setReadOnly(true);
}

QPushButton* botonDialogo(const QString& nombre, const QString& texto, QWidget* padre)
{
    auto* boton = new QPushButton(texto, padre);
    boton->setObjectName(nombre);
    return boton;
}

} // namespace

TPacientesP::TPacientesP(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::Pacientes, parent)
{
    setObjectName(QStringLiteral("TPacientesP"));
    setWindowTitle(QStringLiteral(" Pacientes (Modificaciones)"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // A flag left at 1 would make the first click on one of the four dialog buttons do nothing.
    IgnorarClick = 0;
    claimTable(*Datos->AuxAgendaConsulta);
    claimTable(*Datos->Pacientes);
    claimTable(*Datos->PacientesP);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    db::Table& pacientes = *Datos->Pacientes;
    // Taken before the filter and index are touched, since this is what FormClose restores them
    // from.
    m_estadoPacientes = std::make_unique<db::CursorState>(pacientes);
    // The filter is off while its text is replaced, so the old and the new condition are not
    // mixed; First then goes to the first patient the new one lets through.
    pacientes.setFiltered(false);
    pacientes.setFilter(kConVersiones);
    pacientes.setFiltered(true);
    pacientes.First();
    for (db::Table* tabla :
         {Datos->Pueblos, Datos->Companias, Datos->Provincias, Datos->Profesiones, Datos->Sexos})
        claimTable(*tabla);

    // The controls have to exist before cambioPaciente runs, because it writes the patient line
    // and enables or disables the version buttons.
    construir();

    if (pacientes.IsEmpty()) {
        // Nobody was ever modified: only "Salir" acts.
        for (ui::FunctionKeyButton* b : {BotonBuscar, BotonInicio, BotonAnterior, BotonSiguiente, BotonFinal})
            b->setEnabled(false);
        for (QPushButton* b : {BotonAntecedentes, BotonAgenda})
            b->setEnabled(false);
    }
    // Called by hand for the first patient, as the signals are not connected yet. With no patient
    // at all it also disables the version buttons.
    cambioPaciente();
    // Connected only now, so the moves made while preparing the table do not reach a half-built
    // window. The connection is kept so that it can be cut before the tables are released.
    m_sigueActual = connect(Datos->PacientesSource, &db::DataSource::recordChanged, this,
                            [this] { ui::guard([this] { cambioPaciente(); }); });
    // lineaVersion reads the fields of the current copy, so a change that leaves the range empty
    // is passed over.
    m_sigueVersion = connect(Datos->PacientesPSource, &db::DataSource::recordChanged, this, [this] {
        if (!Datos->PacientesP->IsEmpty())
            ui::guard([this] { lineaVersion(); });
    });
}

// FormClose may have cut both connections already; cutting one a second time just makes disconnect
// return false.
TPacientesP::~TPacientesP()
{
    // The tables are let go after this part of the window is gone.
    disconnect(m_sigueActual);
    disconnect(m_sigueVersion);
}

// Creates the controls from top to bottom, which also gives their tab order: the patient's panel
// and buttons first, then the version's.
void TPacientesP::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(6);

    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont negrita = Panel2->font();
    negrita.setBold(true);
    Panel2->setFont(negrita);
    raiz->addWidget(Panel2);

    auto* cajaActual = new QFrame(this);
    cajaActual->setObjectName(QStringLiteral("CajaPacientes"));
    cajaActual->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // camposPanel hands over the addresses of the members of Actual, and that is how the struct
    // gets its controls. In row 5 the fields start at columns 0 and 2, each with its label in
    // front, so columns 4 and 5 are left for the two buttons added below.
    QGridLayout* rejillaActual = crearCampos(cajaActual, Datos->PacientesSource, Disposicion::RotuloDelante,
                                             camposPanel(Actual, false));
    BotonAntecedentes =
        botonDialogo(QStringLiteral("BotonAntecedentes"), QStringLiteral("&Antecedentes"), cajaActual);
    BotonAgenda = botonDialogo(QStringLiteral("BotonAgenda"), QStringLiteral(" Ver Agenda"), cajaActual);
    rejillaActual->addWidget(BotonAntecedentes, 5, 4);
    rejillaActual->addWidget(BotonAgenda, 5, 5);
    raiz->addWidget(cajaActual);

    // These steps work on Pacientes, the table given to the base class. The lower panel is not
    // touched here: it follows through the recordChanged connection and cambioPaciente.
    raiz->addLayout(crearOrdenes(
        {navegacion(Paso::Inicio,
                    "Botón utilizado para moverse al primer paciente. La tecla de función asignada es F5."),
         navegacion(Paso::Anterior,
                    "Botón utilizado para moverse al anterior paciente. La tecla de función asignada es F6."),
         navegacion(
             Paso::Siguiente,
             "Botón utilizado para moverse al siguiente paciente. La tecla de función asignada es F7."),
         navegacion(Paso::Final,
                    "Botón utilizado para moverse al último paciente. La tecla de función asignada es F8."),
         {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2,
          "Botón utilizado para buscar un paciente. La tecla de función asignada es F2",
          [this] { BotonBuscarClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));

    Label222 = new QLabel(this);
    Label222->setObjectName(QStringLiteral("Label222"));
    Label222->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label222->setFont(negrita);
    raiz->addWidget(Label222);

    auto* cajaVersion = new QFrame(this);
    cajaVersion->setObjectName(QStringLiteral("CajaVersion"));
    cajaVersion->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ui::InformationMode::setDescription(
        cajaVersion, QStringLiteral("Muestra las modificaciones hechas al paciente seleccionado."));
    QGridLayout* rejillaVersion = crearCampos(cajaVersion, Datos->PacientesPSource,
                                              Disposicion::RotuloDelante, camposPanel(Version, true));
    BitBtn1 = botonDialogo(QStringLiteral("BitBtn1"), QStringLiteral("&Antecedentes"), cajaVersion);
    BitBtn2 = botonDialogo(QStringLiteral("BitBtn2"), QStringLiteral(" Ver Agenda"), cajaVersion);
    rejillaVersion->addWidget(BitBtn1, 5, 4);
    rejillaVersion->addWidget(BitBtn2, 5, 5);
    raiz->addWidget(cajaVersion);

    // Returns a handler that holds its own copy of the step, so the buttons keep working after
    // construir has returned and this local is gone.
    const auto paso = [this](Paso p) { return [this, p] { versiones(p); }; };
    // The member names do not follow the order on screen: BitBtn5 goes to the first copy, BitBtn4
    // to the previous, BitBtn3 to the next and BitBtn6 to the last.
    raiz->addLayout(crearOrdenes(
        {{&BitBtn5, "BitBtn5", "Inicio", QKeySequence(Qt::CTRL | Qt::Key_F5),
          "Botón utilizado para moverse a la primera modificación hecha a los datos del paciente "
          "seleccionado. La tecla de función asignada es CTRL+F5.",
          paso(Paso::Inicio), "CTRL+F5"},
         {&BitBtn4, "BitBtn4", "Anterior", QKeySequence(Qt::CTRL | Qt::Key_F6),
          "Botón utilizado para moverse a la anterior modificación hecha a los datos del paciente "
          "seleccionado. La tecla de función asignada es CTRL+F6.",
          paso(Paso::Anterior), "CTRL+F6"},
         {&BitBtn3, "BitBtn3", "Siguiente", QKeySequence(Qt::CTRL | Qt::Key_F7),
          "Botón utilizado para moverse a la siguiente modificación hecha a los datos del paciente "
          "seleccionado. La tecla de función asignada es CTRL+F7.",
          paso(Paso::Siguiente), "CTRL+F7"},
         {&BitBtn6, "BitBtn6", "Final", QKeySequence(Qt::CTRL | Qt::Key_F8),
          "Botón utilizado para moverse a la última modificación hecha a los datos del paciente "
          "seleccionado. La tecla de función asignada es CTRL+F8.",
          paso(Paso::Final), "CTRL+F8"}},
        false));
    raiz->addStretch(1);

    // Done at the end of the building, when both structs hold their controls.
    camposSoloLectura(Actual);
    camposSoloLectura(Version);

    alPulsar(BotonAntecedentes, [this] { BotonAntecedentesClick(); });
    alPulsar(BotonAgenda, [this] { BotonAgendaClick(); });
    alPulsar(BitBtn1, [this] { BitBtn1Click(); });
    alPulsar(BitBtn2, [this] { BitBtn2Click(); });
    resize(800, 580);
}

// Switches the six buttons of the lower panel together. FormKeyDown takes the state of BitBtn5 as
// the sign that there are versions, so that button must not be switched on its own.
void TPacientesP::activarVersiones(bool activar)
{
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        w->setEnabled(activar);
}

// Brings the window into line with the patient on which Pacientes stands. It runs for each
// recordChanged, which can also come without a change of patient, so the heading is rewritten each
// time but the copies are ranged again only for a different code.
void TPacientesP::cambioPaciente()
{
    db::Table& pacientes = *Datos->Pacientes;
    const QString codigo = pacientes.IsEmpty() ? QString() : Datos->PacientesCODIGO_PACIENTE->AsString();
    Panel2->setText(pacientes.IsEmpty()
                        ? QString()
                        : QStringLiteral(" Paciente: ") + Datos->PacientesAPELLIDOS->AsString() +
                              QStringLiteral(", ") + Datos->PacientesNOMBRE->AsString());
    // With the same code the range and the copy on screen are left alone; ranging again would
    // throw the user back to the first copy. The second test lets an empty code through:
    // m_paciente starts empty too, and for an empty table the code must still go on to disable the
    // version buttons.
    if (codigo == m_paciente && !m_paciente.isEmpty())
        return;
    m_paciente = codigo;
    db::Table& copias = *Datos->PacientesP;
    // The range value is a patient code and applies to the index in force, so the copies go back
    // to their default order first.
    copias.setIndexName({});
    // The same code at both ends leaves only that patient's copies. An empty code is ranged as
    // well, but hay below is then false whatever the range holds.
    copias.SetRange({codigo}, {codigo});
    copias.First();
    // A patient without versions keeps the previous version line.
    const bool hay = !codigo.isEmpty() && !copias.IsEmpty();
    activarVersiones(hay);
    if (hay)
        lineaVersion();
}

// Writes the position of the current copy among the patient's copies, and who made it. The
// counting uses a separate query, so the cursor of PacientesP does not move. PacientesP must stand
// on a row, because its number, patient code and user are read from it.
void TPacientesP::lineaVersion()
{
    db::Database& base = *Datos->Database1;
    const qint64 numero = Datos->PacientesPAUTO->AsInteger();
    int posicion = 0;
    int total = 0;
    // The patient code is passed as a bound value, and only the table name is put into the text,
    // through identifier. Ordering by AUTO is what gives each copy its position.
    QSqlQuery fila = base.exec(QStringLiteral("SELECT AUTO FROM %1 WHERE CODIGO_PACIENTE = ? ORDER BY AUTO")
                                   .arg(base.identifier(QStringLiteral("PacientesP"))),
                               {Datos->PacientesPCODIGO_PACIENTE->AsString()});
    // With copies numbered 4, 9 and 15 and number 9 on screen, total ends at 3 and posicion stays
    // at 2, so the line reads 2/3. A copy that is no longer among the rows read would leave
    // posicion at 0.
    while (fila.next()) {
        ++total;
        if (fila.value(0).toLongLong() == numero)
            posicion = total;
    }
    // Tells the driver that no more rows will be fetched, so it can free the result before the
    // text is built.
    fila.finish();
    Label222->setText(QStringLiteral(" Modificación: ") + QString::number(posicion) + QLatin1Char('/') +
                      QString::number(total) + QLatin1Char(' ') + QStringLiteral("Realizada por: ") +
                      Datos->PacientesPUSUARIO_MOD->AsString() + QLatin1Char(' '));
}

// Moves only among the copies inside the range set by cambioPaciente, so the steps do not leave
// the patient shown.
void TPacientesP::versiones(Paso paso)
{
    db::Table& copias = *Datos->PacientesP;
    switch (paso) {
    case Paso::Inicio:
        copias.First();
        break;
    case Paso::Anterior:
        copias.Prior();
        break;
    case Paso::Siguiente:
        copias.Next();
        break;
    case Paso::Final:
        copias.Last();
        break;
    // None of the version buttons passes this step; it moves nothing.
    case Paso::Salir:
        break;
    }
    // The line is written here as well as through the recordChanged connection, so it does not
    // depend on the move having caused a signal. An empty range has no copy to read.
    if (!copias.IsEmpty())
        lineaVersion();
}

void TPacientesP::BotonBuscarClick()
{
    // A negative result ends the click before the table is touched, so the same patient stays on
    // screen.
    if (ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this, BotonBuscar->text()) < 0)
        return;
    db::Table& pacientes = *Datos->Pacientes;
    // FindKey looks for its value in the index in force, so the table returns to its default order
    // before the code is sought. The index found on opening comes back in FormClose.
    pacientes.setIndexName(QString());
    const QString codigo = PacienteActual(*Datos);
    // An empty code is caught before FindKey is called and gives the same message as a code that
    // is not found.
    if (codigo.isEmpty() || !pacientes.FindKey({codigo})) {
        MensajeInformacion->PonerMensaje(57);
        MensajeInformacion->ShowModal();
    }
    // Also runs after the message, so the heading and the copies match the row on which Pacientes
    // stands, whatever the search did to it.
    cambioPaciente();
}

// Opens the dialog for the patient on which Pacientes stands. IgnorarClick swallows one click:
// with the flag at 1, the first click only sets it back to 0 and the next one opens the dialog.
void TPacientesP::BotonAntecedentesClick()
{
    if (IgnorarClick) {
        IgnorarClick = 0;
        return;
    }
    if (Datos->Pacientes->IsEmpty())
        return;
    TAntecedentesPaciente antecedentes(this);
    // The dialog is a local object that lives until the end of this method, so it has to be made
    // read-only before exec shows it.
    antecedentes.SoloLectura(true);
    ui::DialogRunner::exec(antecedentes);
}

// Follows the same steps as BotonAntecedentesClick, including the click that may be swallowed. No
// data source is passed, so the agenda keeps the one it starts with.
void TPacientesP::BotonAgendaClick()
{
    if (IgnorarClick) {
        IgnorarClick = 0;
        return;
    }
    if (Datos->Pacientes->IsEmpty())
        return;
    TAgendaPaciente agenda(this);
    agenda.SoloLectura(true);
    ui::DialogRunner::exec(agenda);
}

// The counterpart of BotonAntecedentesClick for the copy on screen. The emptiness test is on
// PacientesP, since a patient may be shown whose range holds no copies.
void TPacientesP::BitBtn1Click()
{
    if (IgnorarClick) {
        IgnorarClick = 0;
        return;
    }
    if (Datos->PacientesP->IsEmpty())
        return;
    // The version's values; the header names the patient as he is now.
    TAntecedentesPaciente antecedentes(this);
    // Links the dialog to the row of the copy. Without this call it would be opened just as
    // BotonAntecedentesClick opens it, for the patient as he is now.
    antecedentes.Enlazar(Datos->PacientesPSource);
    antecedentes.SoloLectura(true);
    ui::DialogRunner::exec(antecedentes);
}

// Shows the agenda of the copy on screen. As in BitBtn1Click, the link to PacientesPSource and the
// read-only mode are both set before the dialog runs.
void TPacientesP::BitBtn2Click()
{
    if (IgnorarClick) {
        IgnorarClick = 0;
        return;
    }
    if (Datos->PacientesP->IsEmpty())
        return;
    TAgendaPaciente agenda(this);
    agenda.Enlazar(Datos->PacientesPSource);
    agenda.SoloLectura(true);
    ui::DialogRunner::exec(agenda);
}

// The keypad modifier is left out of the comparison, so it does not get in the way of Ctrl.
// Another modifier does: Ctrl+Shift+F5 does not match and goes to the base class.
bool TPacientesP::FormKeyDown(QKeyEvent* event)
{
    // Ctrl+F5 to Ctrl+F8 move through the versions; while there are none, they move through the
    // patients as F5 to F8 do.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && !BitBtn5->isEnabled()) {
        // Pairs each key with the patient button that does the same step, so Ctrl+F7 without
        // versions presses BotonSiguiente.
        const std::pair<int, ui::FunctionKeyButton*> pasos[] = {{Qt::Key_F5, BotonInicio},
                                                                {Qt::Key_F6, BotonAnterior},
                                                                {Qt::Key_F7, BotonSiguiente},
                                                                {Qt::Key_F8, BotonFinal}};
        for (const auto& [tecla, boton] : pasos)
            if (event->key() == tecla) {
                // The key counts as handled even when the button is disabled, as it is with no
                // patients; otherwise it would go on to the base class.
                if (boton->isEnabled())
                    boton->activateByKey();
                return true;
            }
    }
    // Reached with the other keys, and with Ctrl+F5 to Ctrl+F8 too while there are versions, since
    // those keys then belong to the version buttons.
    return TVentanaFicha::FormKeyDown(event);
}

// The order matters here. The connections are cut first, because closing and restoring the cursor
// can move Pacientes and would run cambioPaciente on a window that is going away. The patient's
// code is read before the reset, since afterwards the table may stand on another row.
void TPacientesP::FormClose()
{
    disconnect(m_sigueActual);
    disconnect(m_sigueVersion);
    TVentanaFicha::FormClose();
    db::Table& pacientes = *Datos->Pacientes;
    // The patient shown becomes the patient in hand.
    if (!pacientes.IsEmpty())
        ponerPacienteActual(*Datos, Datos->PacientesCODIGO_PACIENTE->AsString());
    // The filter and index another window had set come back.
    m_estadoPacientes.reset();
    // PacientesP has no saved state of its own, so the range set by cambioPaciente is lifted by
    // hand; left in place, it would hide the other patients' copies from the next user of the
    // table.
    Datos->PacientesP->CancelRange();
}

// avisarRegistroBloqueado is asked first and returns true when it has dealt with the error, so the
// user does not get a second message; the rest go to the default display.
void TPacientesP::ErrorAplicacion(const std::exception& error)
{
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
