/*
 * Asks for one hour and hands it back both as the dialog's own result and in a global string. Both
 * are set just before accept(), once the text has passed the checks, so cancelling leaves the
 * global with the hour accepted earlier. A refused hour shows message 2 by one of two ways: the
 * button's own check, or the exception handler when the edit control raises its invalid-input
 * error.
 */
#include "patients_agenda/ConInsertarHoraManualmente.h"

#include "core/ConMensajeInformacion.h"
#include "patients_agenda/Citas.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/MaskEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

QString HoraCitaManual;

TInsertarHoraManualmente::TInsertarHoraManualmente(QWidget* parent)
    : ui::FormBase(QStringLiteral("InsertarHoraManualmente"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TInsertarHoraManualmente"));
    setWindowTitle(QStringLiteral(" Hora de Cita"));
    installExceptionHandler(
        [](const std::exception& error, QWidget* ventana) { ErrorAplicacion(error, ventana); });

    auto* etiqueta = new QLabel(QStringLiteral("Hora:"), this);
    // In the mask 9 is an optional digit and 0 a required one, so " 9:30" counts as complete while
    // "09:3_" does not.
    CampoHora = new ui::MaskEdit(QStringLiteral("!90:00;1;_"), this);
    CampoHora->setObjectName(QStringLiteral("CampoHora"));
    CampoHora->setMaxLength(5);
    CampoHora->setText(QStringLiteral("09:00"));
    BotonContinuar = new QPushButton(QStringLiteral("&Continuar"), this);
    BotonContinuar->setObjectName(QStringLiteral("BotonContinuar"));
    BotonContinuar->setDefault(true);

    auto* fila = new QHBoxLayout;
    fila->addWidget(etiqueta);
    fila->addWidget(CampoHora);
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(fila);
    capa->addWidget(BotonContinuar);
    setFixedSize(sizeHint().expandedTo(QSize(220, 100)));

    connect(BotonContinuar, &QPushButton::clicked, this, ui::guarded([this] { BotonContinuarClick(); }));
}

void TInsertarHoraManualmente::BotonContinuarClick()
{
    const QString tecleada = CampoHora->Text();
    const QString hora = normalizarHora(tecleada);
    // Two tests are needed: "25:00" fills the mask but is no hour of the day, and normalizarHora
    // returns an empty string for it. Returning before accept() keeps the dialog open.
    if (!CampoHora->mask().isComplete(CampoHora->editText()) || hora.isEmpty()) {
        MensajeInformacion->PonerMensaje(2, CampoHora->editText());
        MensajeInformacion->ShowModal();
        CampoHora->setFocus();
        return;
    }
    m_hora = hora;
    HoraCitaManual = hora;
    accept();
}

void TInsertarHoraManualmente::ErrorAplicacion(const std::exception& error, QWidget* ventana)
{
    // The class name alone is not enough: an EDBEditError with another text goes on to the default
    // display.
    if (ui::errorClassName(error) == QLatin1String("EDBEditError") &&
        ui::errorMessage(error) == ui::MaskEdit::kInvalidInputMessage) {
        // The cast gives null when the window is not this dialog, and the message then carries an
        // empty text.
        auto* dialogo = qobject_cast<TInsertarHoraManualmente*>(ventana);
        MensajeInformacion->PonerMensaje(2, dialogo ? dialogo->CampoHora->editText() : QString());
        MensajeInformacion->ShowModal();
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
