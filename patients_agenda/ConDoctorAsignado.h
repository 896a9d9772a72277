#pragma once

#include "core/FilaAbierta.h"
#include "platform/ui/FormBase.h"

class QPushButton;

namespace velmora {

namespace ui {
class DBCheckBox;
class DBLookupComboBox;
} // namespace ui

// The doctor the current patient of Pacientes is assigned to (" Seleccionar Doctor"), with the
// own-patients switch on. DOCTOR, TODOS and FILTRO_TODOS are kept together: a patient of one
// doctor has that doctor, TODOS false and "NO"; a patient of every doctor (" Varios Doctores")
// has no doctor, TODOS true and "SI". Every user can be chosen while the dialog is open; the
// users table's filter (the logged-in user's row) is put back as it closes. It writes only to the
// patient it was opened on: when another workstation deletes him or changes his code meanwhile,
// it says so and closes without writing.
//
// The patient file claims Doctores before opening it; it is claimed here otherwise.
class TDoctorAsignado : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TDoctorAsignado(QWidget* parent = nullptr);
    ~TDoctorAsignado() override;

    ui::DBLookupComboBox* ComboDoctores = nullptr;
    ui::DBCheckBox* CbSupervisor = nullptr; // " Varios Doctores" (TODOS)
    QPushButton* BotonAceptar = nullptr;

    void ComboDoctoresChange();
    void CbSupervisorClick();
    void BotonAceptarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    void construir();
    void abrir();

    FilaAbierta m_fila;
    QString m_filtroDoctores;
    bool m_filtroRecordado = false;
};

} // namespace velmora
