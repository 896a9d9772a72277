#pragma once

#include "platform/ui/FormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace velmora {

// " Preferencias del paciente": morning or afternoon, the nearest day or a weekday, asked before
// every automatic booking. Always starts from its design state; every way of closing stores the
// choices in the options row (SistemaCalendario) and the weekday in DiaPreferido; Esc also marks
// the booking cancelled (PreferenciasCanceladas).
class TPreferenciasPaciente : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TPreferenciasPaciente(QWidget* parent = nullptr);

    QRadioButton* CampoIndiferente = nullptr;
    QRadioButton* CampoManianas = nullptr;
    QRadioButton* CampoTardes = nullptr;
    QCheckBox* DiaCercano = nullptr;
    QLabel* EtiquetaDia = nullptr;
    QComboBox* PreferenciaDia = nullptr;
    QPushButton* BotonAceptar = nullptr;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    void diaCercanoCambiado();
};

} // namespace velmora
