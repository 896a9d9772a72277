#pragma once

#include "billing/Trabajos.h"
#include "platform/ui/FormBase.h"

#include <vector>

class QListWidget;

namespace velmora {

namespace ui {
class FunctionKeyButton;
}

// " Validar Presupuestos": the lines not yet done of the accepted budgets of the works window's
// patient, one text row each (budget, concept, description, under the labels "Presupuesto",
// "Trabajo", "Descripción"), each row keeping its budget number and concept code as data; the
// works are that patient's. Clicking a row selects or unselects it. "Validar Línea/s" (F9) turns the selected
// rows into works, top to bottom, and lists what is still pending; without a selection it says there is
// nothing selected (142) or nothing to validate (143). "Seleccionar todas" (F12) selects every row; "Salir"
// (Esc) closes.
class TValidarPresupuesto : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TValidarPresupuesto(QWidget* parent = nullptr);
    ~TValidarPresupuesto() override;

    QListWidget* Lista = nullptr;
    ui::FunctionKeyButton* BotonLinea = nullptr; // F9
    ui::FunctionKeyButton* BotonTodo = nullptr;  // F12
    ui::FunctionKeyButton* BotonSalir = nullptr; // Esc

    void BotonLineaClick();
    void BotonTodoClick();
    void BotonSalirClick();

    // Fills the list with what is pending (TValidarPresupuesto.CargarLineasPendientes).
    void CargarLineasPendientes();

private:
    QString m_paciente;
};

} // namespace velmora
