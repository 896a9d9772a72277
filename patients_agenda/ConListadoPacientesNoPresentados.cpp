/*
 * Collects a date range, a patient code range and a doctor, and prints the appointments that match
 * them. The constructor claims the tables, builds the three groups and sets their starting values
 * before it connects the signals. The chosen doctor is not kept in a member: the combo box edits
 * BUSCAR_DOCTOR through BusquedasSource, and the print command reads it back unless BTodos is
 * checked. Printing first fills the absences from the request and builds a report when that finds
 * appointments.
 */
#include "patients_agenda/ConListadoPacientesNoPresentados.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/ReglasDatos.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "patients_agenda/CodigosPacientes.h"
#include "patients_agenda/ConListadoPacientes.h"
#include "patients_agenda/ListadoPacientes.h"
#include "patients_agenda/PacientesNoPresentados.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

TListadoPacientesNoPresentados::TListadoPacientesNoPresentados(QWidget* parent)
    : ui::FormBase(QStringLiteral("ListadoPacientesNoPresentados"), parent)
{
    setObjectName(QStringLiteral("TListadoPacientesNoPresentados"));
    setWindowTitle(QStringLiteral(" Listado de pacientes no presentados"));
    setModal(true);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    for (db::Table* t : {Datos->Pacientes, Datos->AgendaConsulta, Datos->Doctores, Datos->Auxiliar,
                         Datos->Busquedas, Datos->Consulta, Datos->AuxFaltasPacientes, Datos->Empresas})
        claimTable(*t);

    auto* raiz = new QHBoxLayout(this);
    Opciones = new ui::ListingFrame(this); // switches the information mode off
    raiz->addWidget(Opciones);
    auto* derecha = new QVBoxLayout;
    raiz->addLayout(derecha, 1);

    std::tie(GrupoFechas, Calendario1, Calendario2) = ui::addDateGroup(this);
    derecha->addWidget(GrupoFechas);

    GrupoPacientes = new QGroupBox(QStringLiteral(" Pacientes "), this);
    GrupoPacientes->setObjectName(QStringLiteral("GrupoPacientes"));
    auto* pacientes = new QGridLayout(GrupoPacientes);
    m_codigos = new CodigosPacientes(*Datos, this);
    DePaciente = m_codigos->crearLista(GrupoPacientes, QStringLiteral("DePaciente"));
    APaciente = m_codigos->crearLista(GrupoPacientes, QStringLiteral("APaciente"));
    pacientes->addWidget(new QLabel(QStringLiteral("De"), GrupoPacientes), 0, 0);
    pacientes->addWidget(DePaciente, 0, 1);
    pacientes->addWidget(new QLabel(QStringLiteral("A"), GrupoPacientes), 1, 0);
    pacientes->addWidget(APaciente, 1, 1);
    derecha->addWidget(GrupoPacientes);

    GrupoDoctores = new QGroupBox(QStringLiteral(" Doctores "), this);
    GrupoDoctores->setObjectName(QStringLiteral("GrupoDoctores"));
    auto* doctores = new QHBoxLayout(GrupoDoctores);
    // Every user, read apart from the per-user filter of the users table.
    m_doctores = std::make_unique<db::Query>(*Datos->Database1, QStringLiteral("Doctores"));
    m_doctores->setSQL(QStringLiteral("SELECT DOCTOR FROM Doctores ORDER BY DOCTOR"));
    m_doctores->Open();
    // The class declares this source after the query, so it is destroyed first and does not
    // outlive the query it points to.
    m_fuenteDoctores = std::make_unique<db::DataSource>(m_doctores.get());
    Doctor = new ui::DBLookupComboBox(GrupoDoctores);
    Doctor->setObjectName(QStringLiteral("Doctor"));
    Doctor->setListSource(m_fuenteDoctores.get());
    Doctor->setLookupField(QStringLiteral("DOCTOR"));
    Doctor->setLookupDisplay(QStringLiteral("DOCTOR"));
    // The list offers DOCTOR from the window's own query, while the choice is written to
    // BUSCAR_DOCTOR. The two sources are separate, so choosing a doctor does not depend on the
    // filter of the users table.
    Doctor->setDataField(QStringLiteral("BUSCAR_DOCTOR"));
    Doctor->setDataSource(Datos->BusquedasSource);
    Doctor->setMinimumWidth(180);
    BTodos = new QCheckBox(QStringLiteral("&Todos"), GrupoDoctores);
    BTodos->setObjectName(QStringLiteral("BTodos"));
    doctores->addWidget(Doctor, 1);
    doctores->addWidget(BTodos);
    derecha->addWidget(GrupoDoctores);
    derecha->addStretch();

    const struct
    {
        QWidget* control;
        const char* texto;
    } descripciones[] = {
        {GrupoFechas, "Seleccione el rango de fechas por las que quiera obtener el listado."},
        {GrupoPacientes, "Seleccione el rango de pacientes de los cuales quiera obtener el listado."},
        {GrupoDoctores, "Seleccione un doctor o bien la opción de todos para obtener las citas que desea."},
    };
    for (const auto& d : descripciones)
        ui::InformationMode::setDescription(d.control, QString::fromUtf8(d.texto));

    // Starting from the two extreme codes makes a range left untouched run from the first patient
    // to the last.
    const auto [primero, ultimo] = listado::codigosExtremos(*Datos);
    DePaciente->setEditText(primero);
    APaciente->setEditText(ultimo);
    // BTodos starts unchecked, so a first doctor is stored to match it. This comes before the
    // changed signal is connected.
    guardarBusqueda(*Datos, QStringLiteral("BUSCAR_DOCTOR"), primerDoctor());
    Doctor->invalidateList();

    connect(BTodos, &QCheckBox::clicked, this, ui::guarded([this] { BTodosClick(); }));
    // Choosing a doctor unchecks BTodos. The null test leaves the box alone when the value has
    // just been emptied, as BTodosClick does for all doctors. setChecked does not emit clicked, so
    // BTodosClick does not run again from here and overwrite the choice.
    connect(Doctor, &ui::DBLookupComboBox::changed, this, [this] {
        if (!Datos->BusquedasBUSCAR_DOCTOR->IsNull())
            BTodos->setChecked(false);
    });
    Opciones->connectCommands(this, [this] { BotonImprimirClick(); });
    Calendario1->setFocus();
}

TListadoPacientesNoPresentados::~TListadoPacientesNoPresentados() = default;

// Moves the query to its first row before reading, wherever the list had left it. With no users
// the result is a null string.
QString TListadoPacientesNoPresentados::primerDoctor() const
{
    m_doctores->First();
    return m_doctores->IsEmpty() ? QString() : m_doctores->FieldByName(QStringLiteral("DOCTOR"))->AsString();
}

// Checking the box empties the stored doctor. Unchecking it puts back the first doctor in the
// list, not the one chosen before.
void TListadoPacientesNoPresentados::BTodosClick()
{
    guardarBusqueda(*Datos, QStringLiteral("BUSCAR_DOCTOR"),
                    BTodos->isChecked() ? QString() : primerDoctor());
}

// Checks both dates before anything is read or filled, then gathers the request from the controls.
// The codes are trimmed because both lists accept typed text.
void TListadoPacientesNoPresentados::BotonImprimirClick()
{
    Calendario1->checkValidDate();
    Calendario2->checkValidDate();
    faltas::PeticionFaltas peticion;
    peticion.desde = Calendario1->date();
    peticion.hasta = Calendario2->date();
    peticion.dePaciente = DePaciente->currentText().trimmed();
    peticion.aPaciente = APaciente->currentText().trimmed();
    if (!BTodos->isChecked())
        peticion.doctor = busquedaGuardada(*Datos, QStringLiteral("BUSCAR_DOCTOR")).toString();
    // With no appointments for the request, message 155 is shown and the method returns before a
    // report is made. The window stays open, so another range can be tried.
    if (!faltas::llenarFaltas(*Datos, peticion).hayCitas) {
        MensajeInformacion->PonerMensaje(155);
        MensajeInformacion->ShowModal();
        return;
    }
    // The report is declared after the object that prepares it, so it is destroyed first, while
    // that object still exists.
    faltas::InformeFaltas faltas(*Datos);
    report::Report informe;
    faltas.preparar(informe, sinDatosEmpresa(*Datos));
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
}

// Passes the error on to the patient listing, so both windows answer a wrong date in the same way.
void TListadoPacientesNoPresentados::ErrorAplicacion(const std::exception& error)
{
    TListadoPacientes::ErrorAplicacion(error);
}

// Doctor is cast because the braces need one pointer type for the three lists. Returning true
// marks the key as handled. With no list open, or for another key, the result is false.
bool TListadoPacientesNoPresentados::FormKeyDown(QKeyEvent* event)
{
    // Esc closes a dropped-down list, not the window.
    if (event->key() == Qt::Key_Escape)
        for (QComboBox* lista : {DePaciente, APaciente, static_cast<QComboBox*>(Doctor)})
            if (lista->view()->isVisible()) {
                lista->hidePopup();
                return true;
            }
    return false;
}

void TListadoPacientesNoPresentados::FormClose()
{
    m_codigos->cerrar();
    m_doctores->Close();
}

} // namespace velmora
