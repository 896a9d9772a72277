#pragma once

#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/FormBase.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace velmora {

namespace ui {
class FunctionKeyButton;
}

class TConfiguracionAgenda;

// The hours of one day of the schedule configuration (" Horario de consulta del día "): its slots,
// its cancelled hours ("Horas Libres"), the cancelling of slots, the putting back of a cancelled
// hour and the extension of the day's shifts. Works on the configuration window's shown day and
// doctor; opened without it, on today and the logged-in user.
class TVerHorarioConfiguracionAgenda : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TVerHorarioConfiguracionAgenda(QWidget* parent = nullptr);

    QListWidget* ListaHorario = nullptr;
    QLabel* EtiquetaHorasLibres = nullptr;
    QComboBox* ListaHorasLibres = nullptr;
    ui::FunctionKeyButton* BotonAnularHora = nullptr;
    ui::FunctionKeyButton* BotonInsertarHora = nullptr;
    ui::FunctionKeyButton* BotonAmpliarHorario = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;

    void CargarHorario();
    void CargarHorasLibres();
    void BotonAnularHoraClick();
    void BotonInsertarHoraClick();
    void BotonAmpliarHorarioClick();

    // The day worked on.
    int dia() const { return m_dia; }
    int mes() const { return m_mes; }
    int anio() const { return m_anio; }
    const QString& doctor() const { return m_doctor; }

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    TConfiguracionAgenda* m_configuracion = nullptr;
    int m_dia = 0;
    int m_mes = 0;
    int m_anio = 0;
    QString m_doctor;
    QString m_fechaDia;
};

} // namespace velmora
