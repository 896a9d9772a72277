#pragma once

#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/FormBase.h"

class QPushButton;

namespace velmora {

namespace ui {
class MaskEdit;
}

class TVerHorarioConfiguracionAgenda;

// "Ampliar Horario": the day's shifts extended before or after their configured bounds. Opened
// by the day-hours dialog, whose day, doctor and interval it works on; the fields start at the
// day's extended bounds, else the month's configured ones.
class TVerAmpliarHorario : public ui::FormBase
{
    Q_OBJECT

public:
    // `intervalo`: minutes between two slots, the one ticked in the configuration window.
    explicit TVerAmpliarHorario(QWidget* parent = nullptr, int intervalo = 0,
                                const ParametrosMes& configurados = {});

    ui::MaskEdit* CampoHinicio1 = nullptr;
    ui::MaskEdit* CampoHFinal1 = nullptr;
    ui::MaskEdit* CampoHInicio2 = nullptr;
    ui::MaskEdit* CampoHFinal2 = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    // The outcome of the last "Aceptar" that wrote.
    const ResultadoAmpliacion& resultado() const { return m_resultado; }

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void horaAbandonada(ui::MaskEdit* campo);

    TVerHorarioConfiguracionAgenda* m_horario = nullptr;
    int m_intervalo = 0;
    ParametrosMes m_configurados;
    bool m_avisandoHora = false;
    ResultadoAmpliacion m_resultado;
};

} // namespace velmora
