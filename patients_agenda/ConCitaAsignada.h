#pragma once

#include "patients_agenda/CitaAutomatica.h"
#include "platform/ui/FormBase.h"

#include <QDate>

class QLabel;
class QPushButton;

namespace velmora {

// " Asignación de cita de consulta": the proposal of the automatic booking, the patient in hand
// on the agenda's shown date at HoraPropuesta. Its result says what the person chose; the agenda
// acts on it ("Manual" switches the automatic agenda off there).
class TCitaAsignada : public ui::FormBase
{
    Q_OBJECT

public:
    enum Resultado { Aceptar = 1, Cancelar = 2, Manual = 3, OtraHora = 4, OtroDia = 5 };

    explicit TCitaAsignada(QWidget* parent = nullptr);

    QLabel* EtiquetaPaciente = nullptr;
    QLabel* EtiquetaFecha = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;
    QPushButton* BotonManual = nullptr;
    QPushButton* BotonOtraHora = nullptr;
    QPushButton* BotonOtraDia = nullptr;

    // The labels of the proposal for `fecha`.
    void mostrarPropuesta(const QDate& fecha);
    // Shows the proposal for `fecha` and waits for the answer; Esc cancels.
    RespuestaPropuesta proponer(const QDate& fecha);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace velmora
