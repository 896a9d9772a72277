#include "patients_agenda/ConAgendaPaciente.h"

#include "core/Datos.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

TAgendaPaciente::TAgendaPaciente(QWidget* parent) : ui::FormBase(QStringLiteral("AgendaPaciente"), parent)
{
    setObjectName(QStringLiteral("TAgendaPaciente"));
    setWindowTitle(QStringLiteral(" Agenda del paciente"));
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 10, 12, 10);
    raiz->setSpacing(8);
    CampoAgenda = new ui::DBMemo(this);
    CampoAgenda->setObjectName(QStringLiteral("CampoAgenda"));
    CampoAgenda->setDataField(QStringLiteral("AGENDA"));
    raiz->addWidget(CampoAgenda);
    auto* botones = new QHBoxLayout;
    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    botones->addStretch();
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);
    connect(BotonSalir, &QPushButton::clicked, this, ui::guarded([this] { BotonSalirClick(); }));
    resize(520, 360);
    Enlazar(Datos->PacientesSource);
}

TAgendaPaciente::~TAgendaPaciente() = default;

void TAgendaPaciente::SoloLectura(bool activar)
{
    CampoAgenda->setReadOnly(activar);
}

void TAgendaPaciente::Enlazar(db::DataSource* fuente)
{
    m_fuente = fuente;
    CampoAgenda->setDataSource(fuente);
}

void TAgendaPaciente::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    if (QScreen* pantalla = screen()) {
        QRect marco = frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        move(marco.topLeft());
    }
    CampoAgenda->setFocus();
}

bool TAgendaPaciente::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    // Esc stores what was typed before closing.
    ui::guard([this] {
        if (!ui::commitFocusedEdit(this))
            return;
        db::Dataset* datos = m_fuente ? m_fuente->DataSet() : nullptr;
        if (datos && (datos->State() == db::DataSetState::Edit || datos->State() == db::DataSetState::Insert))
            datos->Post();
        close();
    });
    return true;
}

void TAgendaPaciente::BotonSalirClick()
{
    close();
}

} // namespace velmora
