/*
 * Warns that an hour already holds an appointment and leaves the person's choice in
 * RespuestaMensaje. PonerMensaje has to set the text before ShowModal runs the dialog. "Anular"
 * accepts, while "Cancelar" goes through reject, and both write the answer before the dialog
 * closes.
 */
#include "core/ConMensajeInformacion2.h"

#include "platform/ui/DialogRunner.h"

#include <QKeyEvent>
#include <QLabel>

namespace velmora {

TMensajeInformacion2* MensajeInformacion2 = nullptr;

TMensajeInformacion2::TMensajeInformacion2(QWidget* parent) : RoundedMessageWindow(parent)
{
    setObjectName(QStringLiteral("TMensajeInformacion2"));
    setShapeSize({kWidth, kHeight});

    EtiquetaMensajeInformacion = addTitlePanel();
    BotonAnular = addButton(QStringLiteral("BotonAnular"), QStringLiteral("Anular"), ButtonPlace::Left);
    connect(BotonAnular, &QAbstractButton::clicked, this, [this] { BotonAnularClick(); });
    BotonCancelar =
        addButton(QStringLiteral("BotonCancelar"), QStringLiteral("Cancelar"), ButtonPlace::Right);
    connect(BotonCancelar, &QAbstractButton::clicked, this, [this] { BotonCancelarClick(); });
}

void TMensajeInformacion2::PonerMensaje(const QString& hora)
{
    // For "10:30" the text reads "Para las 10:30 Hrs. existe una cita establecida."
    EtiquetaMensajeInformacion->setText(QStringLiteral("Para las ") + hora +
                                        QStringLiteral(" Hrs. existe una cita establecida."));
}

int TMensajeInformacion2::ShowModal()
{
    // This dialog has a single message and no number of its own, so it passes 0 and is told apart
    // by its text.
    const int result = ui::DialogRunner::exec(*this, 0, EtiquetaMensajeInformacion->text());
    // The buttons have written the answer already; a script that answers with a bare result
    // code gets the same answer.
    RespuestaMensaje = result == QDialog::Accepted ? 1 : 0;
    return result;
}

void TMensajeInformacion2::BotonAnularClick()
{
    RespuestaMensaje = 1;
    accept();
}

void TMensajeInformacion2::BotonCancelarClick()
{
    reject();
}

void TMensajeInformacion2::reject()
{
    // Escape, which keyPressEvent leaves to the base class, arrives here too, so an earlier 1
    // cannot survive a cancelled warning.
    RespuestaMensaje = 0;
    RoundedMessageWindow::reject();
}

void TMensajeInformacion2::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BotonAnular->click();
        return;
    case Qt::Key_F1:
        BotonCancelar->click();
        return;
    default:
        RoundedMessageWindow::keyPressEvent(event);
    }
}

} // namespace velmora
