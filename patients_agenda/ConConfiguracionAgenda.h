#pragma once

#include "patients_agenda/CamposHora.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/FormBase.h"

#include <array>
#include <tuple>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QToolButton;

namespace velmora {

namespace ui {
class FunctionKeyButton;
class InformationButton;
class MaskEdit;
class TColorCalendar;
} // namespace ui

// 1 while the schedule configuration is open.
extern quint8 ConfiguracionAgendaEnUso;

// The schedule configuration (" Configuración de la agenda "): one month of one doctor on a
// coloured calendar, the month's parameters, the generation of the month's or the rest of the
// year's slots, the deletion of a month's or a day's slots, the regeneration of one day, and the
// doctor choice for users who configure other doctors' agendas.
class TConfiguracionAgenda : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConfiguracionAgenda(QWidget* parent = nullptr);
    ~TConfiguracionAgenda() override;

    // The doctor the window works on: the chosen one (AuxAgendaDoctor.DOCTOR) for a user who may
    // configure other agendas, else the user.
    QString DoctorAgenda() const;

    // Reloads the shown month: day colours, gauge, buttons and the month's parameters.
    void CargarMes(int mes, int anio);
    // Generates the shown month (ConfigurarSoloMes) or the shown month to December.
    void GenerarHorario();
    void BloquearParametros(bool bloquear);
    // The parameters as the controls hold them, and the controls showing `p`.
    ParametrosMes parametros() const;
    void mostrarParametros(const ParametrosMes& p);

    // Commands.
    void BotonAnteriorMesClick();
    void BotonSiguienteMesClick();
    void BotonConfigurarMesClick();
    void ConfMesClick();
    void ConfAnioClick();
    void BotonReconfigurarMesClick();
    void BotonAnularDiaClick();
    void BotonInsertarDiaClick();
    void BotonVerHorarioClick();
    void BotonDoctorClick();
    void BotonSalirClick();

    // The application exception handler while the window lives.
    static void ErrorAplicacion(const std::exception& error, QWidget* ventana);

    // Controls.
    ui::TColorCalendar* Calendario = nullptr;
    QLabel* EtiquetaMes = nullptr;
    QToolButton* BotonAnteriorMes = nullptr;
    QToolButton* BotonSiguienteMes = nullptr;
    QProgressBar* ProgresoMes = nullptr;
    QWidget* PanelProgreso = nullptr;
    QGroupBox* GrupoIntervalo = nullptr;
    QGroupBox* GrupoHorarios = nullptr;
    QGroupBox* GrupoDias = nullptr;
    std::array<QCheckBox*, 12> BotonesIntervalo{}; // Boton5minutos .. Boton55minutos, Boton1hora
    ui::MaskEdit* CampoHinicio1 = nullptr;
    ui::MaskEdit* CampoHFinal1 = nullptr;
    ui::MaskEdit* CampoHInicio2 = nullptr;
    ui::MaskEdit* CampoHFinal2 = nullptr;
    std::array<QCheckBox*, 7> ChecksDias{}; // CheckLunes .. CheckDomingos
    ui::FunctionKeyButton* BotonConfigurarMes = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* ConfMes = nullptr;
    QAction* ConfAnio = nullptr;
    ui::FunctionKeyButton* BotonReconfigurarMes = nullptr;
    ui::FunctionKeyButton* BotonAnularDia = nullptr;
    ui::FunctionKeyButton* BotonInsertarDia = nullptr;
    ui::FunctionKeyButton* BotonVerHorario = nullptr;
    ui::FunctionKeyButton* BotonDoctor = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;
    ui::InformationButton* BotonAyuda = nullptr;

    // Window state.
    QString TituloConfiguracion;
    QString FechaDiaConfiguracion;
    std::array<bool, 32> marcasDia{};     // [1..31]: the day has slots
    std::array<bool, 13> MesConHorario{}; // [1..12]: the generation left the month as it was
    quint8 ConfigurarSoloMes = 1;

    // Refuses, with its notice, a command that needs the interval between two slots when none
    // is ticked; false when there is one.
    bool refusarSinIntervalo(int intervalo);

    // The hour field that has the focus; nullptr when none has it.
    ui::MaskEdit* campoHoraConFoco() const;
    CamposHora camposHora() const;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void describirControles();
    void renovarEtiquetaMes();
    // The calendar `meses` months on (back, when negative).
    void moverMes(int meses);
    // The generation of the shown month alone (1) or to December (0).
    void configurar(quint8 soloMes);
    // The day chosen on the calendar that a day's command works on: day, month, year and the
    // doctor of the agenda. Its text goes to FechaDiaConfiguracion for the messages and the hours.
    std::tuple<int, int, int, QString> diaElegido();
    void elegirDoctor(const QString& separador);
    void intervaloPulsado(QCheckBox* caja);
    void horaAbandonada(ui::MaskEdit* campo);
    QString textoDia() const;

    bool m_configurarAgenda = false;
    QString m_usuario;
    bool m_mostrada = false;
    bool m_avisandoHora = false; // message 2 is on screen
};

} // namespace velmora
