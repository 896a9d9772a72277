#pragma once

#include "core/ConMensajeInformacion.h"

namespace velmora {

// The agenda's warning before an hour that holds an appointment is cancelled: "Anular" answers 1,
// "Cancelar" answers 0. Any other way of closing it answers 0 as well, so the hour is only
// cancelled after "Anular".
class TMensajeInformacion2 : public RoundedMessageWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 398;
    static constexpr int kHeight = 140;

    explicit TMensajeInformacion2(QWidget* parent = nullptr);

    // Names `hora` ("hh:nn") as the hour that already holds an appointment.
    void PonerMensaje(const QString& hora);
    // Shows the dialog modally through the dialog runner and leaves the answer in
    // RespuestaMensaje: 1 when it was accepted, 0 otherwise. Returns the result code.
    int ShowModal();

    QLabel* EtiquetaMensajeInformacion = nullptr;
    EllipseButton* BotonAnular = nullptr;
    EllipseButton* BotonCancelar = nullptr;

    void BotonAnularClick();
    void BotonCancelarClick();

    // Every way of closing other than "Anular" ends here.
    void reject() override;

protected:
    // Enter acts as "Anular", F1 as "Cancelar".
    void keyPressEvent(QKeyEvent* event) override;
};

// The agenda's warning dialog of the run; set by the start-up.
extern TMensajeInformacion2* MensajeInformacion2;

} // namespace velmora
