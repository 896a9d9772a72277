#pragma once

#include "billing/VentanaListado.h"

class QCheckBox;

namespace velmora {

// " Listado de Consultas por Compañías" (" Listado de Consultas por Tipo de Tarifa" in the
// certificate-centre mode): what was charged to each company of a range of codes on a range of
// dates, for one doctor or all, with or without a breakdown by date and concept, patient or both,
// and with or without the commissions. Every user is listed while it is open; the users table is
// as before once it closes. No line: message 59; a date that is no date: message 55.
class TListadoConsulta : public TListadoFechasUsuarios
{
    Q_OBJECT

public:
    explicit TListadoConsulta(QWidget* parent = nullptr);

    QGroupBox* LMDGroupBox7 = nullptr; // " Doctores"
    ui::DBLookupComboBox* Doctores = nullptr;
    QCheckBox* CbTodos = nullptr;
    QCheckBox* BComisiones = nullptr;
    QGroupBox* LMDGroupBox2 = nullptr; // " Compañías" ("Tarifas")
    ui::DBLookupComboBox* DeCompania = nullptr;
    ui::DBLookupComboBox* ACompania = nullptr;

    void BotonImprimirClick() override;
    void CbTodosClick();

protected:
    void listaElegida(ui::DBLookupComboBox* lista) override;
    bool event(QEvent* event) override;

private:
    // The first user goes into BUSCAR_DOCTOR, as at every return to the window.
    void primerDoctor();
};

} // namespace velmora
