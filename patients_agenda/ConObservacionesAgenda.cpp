/*
 * Edits the notes of one appointment in a memo bound to OBSERVACIONES. The constructor ties m_fila
 * to the current AgendaConsulta row by date, hour, doctor and patient, then puts the patient's
 * name in the title when it can be found. BotonSalir just closes the window, and the storing is
 * done in FormClose through m_fila.
 */
#include "patients_agenda/ConObservacionesAgenda.h"

#include "core/Datos.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QVBoxLayout>

namespace velmora {

TObservacionesAgenda::TObservacionesAgenda(QWidget* parent)
    : ui::FormBase(QStringLiteral("ObservacionesAgenda"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint),
      // The appointment is its hour and its patient.
      m_fila(*this, *Datos->AgendaConsulta, QStringLiteral("MES;DIA;ANIO;HORA;DOCTOR;CODIGO_PACIENTE"))
{
    setObjectName(QStringLiteral("TObservacionesAgenda"));
    setWindowTitle(QStringLiteral(" Notas sobre la cita "));
    // The general title stays when the appointment has no patient code or the code is not found in
    // Pacientes.
    const QString paciente = Datos->AgendaConsultaCODIGO_PACIENTE->AsString();
    if (!paciente.isEmpty()) {
        const QVariant nombre = Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"), {paciente},
                                                         QStringLiteral("NOMBRE;APELLIDOS"));
        if (!nombre.isNull()) {
            // The two fields come back in the order they were asked for. A NOMBRE of Ana and
            // APELLIDOS of Ruiz give " Observaciones acerca de Ana Ruiz".
            const QVariantList partes = nombre.toList();
            setWindowTitle(QStringLiteral(" Observaciones acerca de ") + partes.value(0).toString() +
                           QLatin1Char(' ') + partes.value(1).toString());
        }
    }
    MemoObservaciones = new ui::DBMemo(Datos->AgendaConsultaSource, QStringLiteral("OBSERVACIONES"), this);
    MemoObservaciones->setObjectName(QStringLiteral("MemoObservaciones"));
    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(MemoObservaciones);
    capa->addWidget(BotonSalir, 0, Qt::AlignRight);
    setFixedSize(420, 260);
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });
}

void TObservacionesAgenda::FormClose()
{
    // Once the appointment is lost, the typed text is not committed, so it cannot land on another
    // row.
    if (m_fila.perdida())
        return;
    // The memo's typing goes into the row even when the focus is elsewhere (the window closed
    // from its button or its close box); then the row is stored.
    if (ui::PendingEdit* tecleado = ui::PendingEdit::of(MemoObservaciones);
        tecleado && tecleado->hasPendingEdit())
        tecleado->commitEdit();
    // The row is stored when m_fila can put it in edit; otherwise nothing is written.
    if (m_fila.editar())
        m_fila.guardar();
}

} // namespace velmora
