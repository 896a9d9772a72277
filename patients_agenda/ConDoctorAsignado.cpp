#include "patients_agenda/ConDoctorAsignado.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "patients_agenda/AyudasVentana.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBLookupComboBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Every doctor: TODOS true and FILTRO_TODOS "SI"; one doctor: false and "NO".
void ponerTodos(bool todos)
{
    // Neither opens the edit nor saves it: the row has to be in edit already, and the caller
    // decides when to save.
    Datos->PacientesTODOS->setAsBoolean(todos);
    Datos->PacientesFILTRO_TODOS->setAsString(todos ? QStringLiteral("SI") : QStringLiteral("NO"));
}

} // namespace

TDoctorAsignado::TDoctorAsignado(QWidget* parent)
    : ui::FormBase(QStringLiteral("DoctorAsignado"), parent), m_fila(*this, *Datos->Pacientes)
{
    setObjectName(QStringLiteral("TDoctorAsignado"));
    setWindowTitle(QStringLiteral(" Seleccionar Doctor"));
    setModal(true);
    if (!Datos->Doctores->Active())
        claimTable(*Datos->Doctores);
    // Before the controls exist, so that the combo finds the patient's doctor among every user.
    ui::guard([this] { abrir(); });
    construir();
}

TDoctorAsignado::~TDoctorAsignado() = default;

void TDoctorAsignado::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(14, 12, 14, 12);
    raiz->setSpacing(10);
    auto* etiqueta = new QLabel(QStringLiteral("Doctor"), this);
    raiz->addWidget(etiqueta);
    ComboDoctores = new ui::DBLookupComboBox(this);
    ComboDoctores->setObjectName(QStringLiteral("ComboDoctores"));
    ComboDoctores->setDataSource(Datos->PacientesSource);
    ComboDoctores->setDataField(QStringLiteral("DOCTOR"));
    ComboDoctores->setListSource(Datos->DoctoresSource);
    ComboDoctores->setLookupField(QStringLiteral("DOCTOR"));
    ComboDoctores->setLookupDisplay(QStringLiteral("DOCTOR"));
    etiqueta->setBuddy(ComboDoctores);
    raiz->addWidget(ComboDoctores);
    CbSupervisor = new ui::DBCheckBox(QStringLiteral(" Varios Doctores"), Datos->PacientesSource,
                                      QStringLiteral("TODOS"), this);
    CbSupervisor->setObjectName(QStringLiteral("CbSupervisor"));
    raiz->addWidget(CbSupervisor);
    auto* botones = new QHBoxLayout;
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    botones->addStretch();
    botones->addWidget(BotonAceptar);
    raiz->addLayout(botones);
    // After the combo and the box have written their field.
    connect(ComboDoctores, &QComboBox::activated, this, ui::guarded([this] { ComboDoctoresChange(); }));
    // Neither activated nor clicked is emitted when code changes the control, so the values the
    // handlers write to the bound fields do not run the handlers again.
    connect(CbSupervisor, &QAbstractButton::clicked, this, ui::guarded([this] { CbSupervisorClick(); }));
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    setFixedWidth(340);
}

void TDoctorAsignado::abrir()
{
    db::Table& doctores = *Datos->Doctores;
    // After login the users table shows the logged-in user only: here every user can be chosen.
    if (doctores.Filtered()) {
        m_filtroDoctores = doctores.Filter();
        // A separate flag, because the remembered text alone could not tell "no filter was on"
        // from a filter whose text is empty. FormClose restores only when it is set.
        m_filtroRecordado = true;
        doctores.setFiltered(false);
    }
    const QString doctor = Datos->PacientesDOCTOR->AsString();
    if (doctor.isEmpty())
        return;
    // The value comes back from the Doctores row and replaces the patient's own text, so that both
    // tables hold the same one. A doctor with no row there is left as stored.
    const QVariant encontrado = doctores.Lookup(QStringLiteral("DOCTOR"), {doctor}, QStringLiteral("DOCTOR"));
    if (encontrado.isNull())
        return;
    if (!m_fila.editar())
        return;
    Datos->PacientesDOCTOR->setValue(encontrado);
    m_fila.guardar();
}

void TDoctorAsignado::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    centrarSobrePrincipal(this);
    ComboDoctores->setFocus();
}

void TDoctorAsignado::ComboDoctoresChange()
{
    // The combo could not write the choice (the patient is locked elsewhere, or gone): nothing to
    // add.
    if (m_fila.perdida() || !editando(*Datos->Pacientes))
        return;
    ponerTodos(Datos->PacientesDOCTOR->AsString().isEmpty());
    m_fila.guardar();
}

void TDoctorAsignado::CbSupervisorClick()
{
    if (m_fila.perdida() || !editando(*Datos->Pacientes))
        return;
    if (Datos->PacientesTODOS->AsBoolean()) {
        Datos->PacientesFILTRO_TODOS->setAsString(QStringLiteral("SI"));
        Datos->PacientesDOCTOR->Clear();
    } else if (Datos->PacientesDOCTOR->AsString().isEmpty()) {
        // Without a doctor the patient stays with every doctor.
        ponerTodos(true);
    } else {
        Datos->PacientesFILTRO_TODOS->setAsString(QStringLiteral("NO"));
    }
}

void TDoctorAsignado::BotonAceptarClick()
{
    close();
}

void TDoctorAsignado::FormClose()
{
    db::Table& pacientes = *Datos->Pacientes;
    // The return inside leaves only the lambda, so the filter below is put back even when there is
    // no patient to save.
    ui::guard([this, &pacientes] {
        if (!pacientes.Active() || pacientes.IsEmpty())
            return;
        if (m_fila.editar())
            m_fila.guardar();
    });
    if (m_filtroRecordado) {
        db::Table& doctores = *Datos->Doctores;
        // The text goes back before the filter is switched on, so the table is not filtered by
        // some other text in between.
        doctores.setFilter(m_filtroDoctores);
        doctores.setFiltered(true);
    }
}

} // namespace velmora
