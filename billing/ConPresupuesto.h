#pragma once

#include "billing/VentanaPresupuesto.h"

namespace velmora {

// "Presupuestos del paciente: ": the budgets of the patient on whom Pacientes stands when the
// window opens (dental mode), with the teeth of each line. The window always shows that
// patient's budgets only, also when there were none at opening. Opened by the patient file.
class TPresupuesto : public TVentanaPresupuesto
{
    Q_OBJECT

public:
    explicit TPresupuesto(QWidget* parent = nullptr);
    ~TPresupuesto() override;

    const QString& paciente() const { return m_paciente; }

protected:
    void filtrarCabeceras() override;
    QString pacienteNuevo() const override { return m_paciente; }

private:
    QString m_paciente;
};

} // namespace velmora
