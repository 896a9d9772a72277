#pragma once

#include "billing/VentanaListado.h"

class QCheckBox;

namespace velmora {

// " Listado de Comisiones por Doctor": what each commissionist earned on the consultations of a
// range of dates, for every company or one, every commissionist or one, with or without a detail
// by billing concept, by patient or by both. Every user is listed while it is open; the users
// table is as before once it closes. No charge line in the range: message 59; a date that is no
// date: message 55.
class TListadoComision : public TListadoFechasUsuarios
{
    Q_OBJECT

public:
    explicit TListadoComision(QWidget* parent = nullptr);

    QGroupBox* LMDGroupBox2 = nullptr; // " Compañías "
    ui::DBLookupComboBox* ComboCompanias = nullptr;
    QCheckBox* CbTodas = nullptr;
    QGroupBox* LMDGroupBox7 = nullptr; // " Doctores "
    ui::DBLookupComboBox* ComboDoctores = nullptr;
    QCheckBox* CbTodos = nullptr;

    void BotonImprimirClick() override;
    void CbTodasClick();
    void CbTodosClick();
};

} // namespace velmora
