#pragma once

#include "platform/ui/FormBase.h"

#include <QDate>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace velmora {

namespace ui {
class InformationButton;
class TColorCalendar;
} // namespace ui

// The next visit of the patient on which Pacientes stands (" Asignación de Próxima Consulta"):
// an interval from today or a day picked on the calendar, moved forward to the first day on
// which the doctor has consultation hours. "&Aceptar" stores the day the calendar shows as
// Pacientes.PROXIMA_VISITA and raises ProximaVisitaAsignada; opening the dialog and "&Cancelar"
// (also Esc) clear the flag. ConfiguracionAgenda is claimed while the dialog is open. The date
// is stored only on the patient the dialog was opened on: when another workstation deleted him
// meanwhile, "&Aceptar" closes the dialog with nothing written.
class TProximaConsulta : public ui::FormBase
{
    Q_OBJECT

public:
    // `hoy` gives today's date; without it, the system's date.
    explicit TProximaConsulta(QWidget* parent = nullptr, std::function<QDate()> hoy = {});
    ~TProximaConsulta() override;

    // Applies the selected interval (Enter or a double click on the list): the calendar goes to
    // the date it proposes, moved on by the day search. "Fecha concreta" puts the calendar on
    // today and gives the list the focus back.
    void AplicarEntrada();
    // Moves the calendar from its date to the first day with the doctor's consultation hours.
    void BuscarDiaConsulta();

    // Commands.
    void ListaDiasClick();
    void BotonAnteriorMesClick();
    void BotonSiguienteMesClick();
    void BotonAceptarClick();
    void BotonCancelarClick();

    // The month of reference of the day search.
    QDate mesReferencia() const { return m_referencia; }

    // Controls.
    QLineEdit* Caja2 = nullptr;
    QListWidget* ListaDias = nullptr;
    ui::TColorCalendar* Calendario = nullptr;
    QLabel* EtiquetaMes = nullptr;
    QToolButton* BotonAnteriorMes = nullptr;
    QToolButton* BotonSiguienteMes = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;
    ui::InformationButton* BotonAyuda = nullptr;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void describirControles();
    void renovarEtiquetaMes();
    void irAMes(int desplazamiento);
    // The list lost the focus: a newly selected entry is applied; the one applied already is
    // not applied again, so a day picked or a month moved to afterwards is kept.
    void ListaDiasExit();

    std::function<QDate()> m_hoy;
    QString m_paciente; // the code of the patient the dialog was opened on
    QDate m_referencia;
    int m_entradaAplicada = -1;
};

} // namespace velmora
