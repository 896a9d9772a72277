#pragma once

#include "billing/VentanaPresupuesto.h"

class QLineEdit;

namespace velmora {

namespace ui {
class DBLookupComboBox;
}

// " Presupuesto": every budget of the practice, one at a time, with its patient (chosen in the
// list of codes or through the patient search) and the user who made it; "Buscar" (F2) finds
// budgets by date, number, patient, total or user. Opened by the main menu as a child window, one
// at a time.
class TPresupuestoEstandar : public TVentanaPresupuesto
{
    Q_OBJECT

public:
    explicit TPresupuestoEstandar(QWidget* parent = nullptr);
    ~TPresupuestoEstandar() override;

    ui::DBLookupComboBox* CampoCodigoProveedor = nullptr;    // the patient's code
    QPushButton* BotonBuscar = nullptr;                      // the patient search
    QLineEdit* Edit1 = nullptr;                              // the patient's name
    ui::DBText* DBEdit3 = nullptr;                           // the user who made the budget
    ui::FunctionKeyButton* BotonBuscarPresupuesto = nullptr; // F2

    // Also the patient's fields, which need a budget.
    void ActivarBotones(bool activar) override;

    void BotonBuscarClick();
    void BotonBuscarPresupuestoClick();

protected:
    void presupuestoMostrado() override;

private:
    // Edit1 shows the surnames and name of the budget's patient.
    void mostrarPaciente();
};

} // namespace velmora
