#pragma once

#include "platform/ui/FormBase.h"

class QPushButton;

namespace velmora {

namespace ui {
class MaskEdit;
}

// The hour typed for an appointment outside the slot grid (" Hora de Cita"). Only an hour of
// the day is accepted ("hh:nn", hours 00 to 23, minutes 00 to 59; " 9:30" is taken as 09:30):
// anything else shows message 2 and the dialog stays open. "&Continuar" accepts; Esc and the
// close box cancel, and then nothing is booked.
class TInsertarHoraManualmente : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TInsertarHoraManualmente(QWidget* parent = nullptr);

    ui::MaskEdit* CampoHora = nullptr;
    QPushButton* BotonContinuar = nullptr;

    void BotonContinuarClick();

    // The accepted hour, "hh:nn"; empty unless the dialog was accepted.
    QString hora() const { return m_hora; }

private:
    static void ErrorAplicacion(const std::exception& error, QWidget* ventana);
    QString m_hora;
};

// The hour typed in the last TInsertarHoraManualmente that was accepted.
extern QString HoraCitaManual;

} // namespace velmora
