#pragma once

#include "patients_agenda/CitaAutomatica.h" // AgendaManualForzada, kept across windows
#include "patients_agenda/CobroCita.h"
#include "patients_agenda/ControlesCitasAgenda.h"
#include "patients_agenda/DiaAgenda.h"
#include "patients_agenda/EleccionDoctor.h" // the own-patients filter's doctor, kept across windows
#include "platform/ui/FormBase.h"
#include "platform/ui/SubWindowActivation.h"

#include <QDate>
#include <memory>

namespace velmora {

class ImpresosAgenda;

namespace report {
class Report;
}

// The appointment book of one doctor (" Citas Consulta"), one day at a time beside a month
// calendar and the list of patients. A child window of the main window, which keeps its open
// flag and its actions; the window itself never enables the main window's actions.
class TCitasAgenda : public ui::FormBase, public ControlesCitasAgenda
{
    Q_OBJECT

public:
    explicit TCitasAgenda(QWidget* parent = nullptr);
    ~TCitasAgenda() override;

    // The day lists without and with the practice's header, and the patient card.
    report::Report* ppReport1 = nullptr;
    report::Report* ppReport2 = nullptr;
    report::Report* ppReport3 = nullptr;

    // The doctor whose agenda is shown.
    QString DoctorAgenda() const;
    QDate fecha() const;
    // The lines of the day list, as their texts.
    QStringList lineas() const;
    int ocupacion() const;
    // The selected line's hour; empty when no line is selected.
    QString horaSeleccionada() const;
    void seleccionarLinea(int indice);
    QString portapapeles() const { return m_portapapeles; }

    void ColorearMes(int mes, int anio);
    void CargarDia(int anio, int mes, int dia);
    void ActivarBotones(bool citadas, bool nueva);
    void irAFecha(const QDate& fecha);

    void BotonNuevaCitaClick();
    void BotonAnularCitaClick();
    void BotonObservacionesClick();
    void BotonDoctorClick();
    void BotonBuscarClick();
    void BotonPacienteNuevoClick();
    void BotonSiguienteMesClick();
    void BotonAnteriorMesClick();
    void VolverFechaActual();
    void Copiar();
    void Cortar();
    void Pegar();
    void InsertarHoraManual();
    void InsertarHoraActual(const QTime& ahora);
    void BotonEstadoClick();
    void BotonImprimirCitasClick();
    void BCDiariaClick();
    void BotonSalirClick();
    void MostrarUsuariodelaCita1Click();
    void AgendaManual1Click();
    void AgendaAutomtica1Click();
    // The pop-up menus' preparation, as opening them does.
    void PopupMenu4Popup();
    void PopupMenu2Popup();
    // The waiting-room commands of the state menu and the double click on the day list.
    void PopupMenu1Popup();
    void Saladeespera1Click();
    void PacienteenConsulta1Click();
    void FindeConsultadelpaciente1Click();
    void ListaCitasDblClick();
    // "Busqueda de Citas del Paciente": the next appointment, in the shown year, of the patient
    // chosen in the patient list with the doctor shown, after the shown date.
    void BusquedadeCitasdelPaciente1Click();
    void BotonAceptarClick();
    // The automatic booking: the patient's preferences, then proposals until one is accepted or
    // the person gives up.
    void AsignarCitaAutomatica();
    // The print menu.
    void ImprimirDiaClick();
    void ImprimirDadeTodoslosDoctores1Click();
    void FichasdePacientesCitados1Click();
    void FichasdeTodas1Click();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    bool FormOwnsShortcut(const QKeyEvent* event) const override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The doctor chooser, and the agenda of the doctor chosen.
    void elegirEnSelector();
    void mostrarDoctor(const QString& doctor);
    bool agendaAutomatica() const;
    static void ErrorAplicacion(const std::exception& error, QWidget* ventana);
    void recargar();
    // After a booking.
    void reconstruirTrasReserva();
    void ponerEtiquetaMes();
    QString usuario() const;
    void reservarHora(const QString& hora, const QString& paciente, bool replicar, bool notas);
    void avisarOcupada(const QString& hora);
    bool lineaSeleccionada() const;
    void marcarEstado(QAction* item);
    void mostrarEstadoCita(const QDate& dia, const QString& hora);

    std::unique_ptr<ImpresosAgenda> m_impresos;
    QString m_tituloAgenda;
    QString m_portapapeles;
    DiaAgenda m_dia;
    bool m_nuevaAutomatica = false;
    bool m_mostrada = false;
    bool m_nuevaCitaHabilitada = false; // whether "Nueva" was enabled when the window finished opening
    // The next-visit hand-off, held from the opening or the charge until a booking attempt.
    ProximaVisitaAgenda m_proximaVisita;
    ui::SubWindowActivation m_activacion; // the activation of the main window's frame
};

} // namespace velmora

namespace velmora {
// The agenda clipboard: a patient code; emptied when the agenda opens and after a paste.
extern QString PortapapelesCita;
} // namespace velmora
