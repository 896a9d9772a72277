/*
 * Shows the AGENDA field of one row in a memo. Enlazar sets the source, the row that may be
 * written and the memo's binding together; the constructor calls it for Pacientes, and a later
 * call replaces all three. Esc then works with that same source and row.
 */
#include "patients_agenda/ConAgendaPaciente.h"

#include "core/Datos.h"
#include "core/FilaAbierta.h"
#include "patients_agenda/AyudasVentana.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QKeyEvent>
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
    BotonSalir = anadirBotonSalir(this, raiz, [this] { BotonSalirClick(); });
    resize(520, 360);
    // The memo must exist by now, since Enlazar binds it.
    Enlazar(Datos->PacientesSource);
}

TAgendaPaciente::~TAgendaPaciente() = default;

void TAgendaPaciente::SoloLectura(bool activar)
{
    CampoAgenda->setReadOnly(activar);
}

void TAgendaPaciente::Enlazar(db::DataSource* fuente)
{
    // Source and row change together, because cerrarConEscGuardando receives both and they must
    // describe the same data.
    m_fuente = fuente;
    // What is typed goes to the row shown now, or to none.
    m_fila = filaDe(*this, fuente);
    CampoAgenda->setDataSource(fuente);
}

void TAgendaPaciente::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    centrarEnPantalla(this);
    CampoAgenda->setFocus();
}

bool TAgendaPaciente::FormKeyDown(QKeyEvent* event)
{
    // Esc stores what was typed before closing.
    return cerrarConEscGuardando(this, event, m_fuente, m_fila.get());
}

// Closes without posting, unlike Esc, so an edit under way stays on the row.
void TAgendaPaciente::BotonSalirClick()
{
    close();
}

} // namespace velmora
