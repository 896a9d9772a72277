#pragma once

#include "billing/VentanaListado.h"

#include <memory>

class QCheckBox;

namespace velmora {

class UsuariosSinFiltro;

namespace db {
class CursorState;
}

// " Listado de Comisiones por Doctor": what each commissionist earned on the consultations of a
// range of dates, for every company or one, every commissionist or one, with or without a detail
// by billing concept, by patient or by both. Every user is listed while it is open; the users
// table is as before once it closes. No charge line in the range: message 59; a date that is no
// date: message 55.
class TListadoComision : public TVentanaListado
{
    Q_OBJECT

public:
    explicit TListadoComision(QWidget* parent = nullptr);
    ~TListadoComision() override;

    QGroupBox* LMDGroupBox6 = nullptr; // " Rango de Fechas"
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QGroupBox* LMDGroupBox2 = nullptr; // " Compañías "
    ui::DBLookupComboBox* ComboCompanias = nullptr;
    QCheckBox* CbTodas = nullptr;
    QGroupBox* LMDGroupBox7 = nullptr; // " Doctores "
    ui::DBLookupComboBox* ComboDoctores = nullptr;
    QCheckBox* CbTodos = nullptr;
    QGroupBox* LMDGroupBox1 = nullptr; // " Detallar por..."
    QCheckBox* CbPruebas = nullptr;
    QCheckBox* CbPacientes = nullptr;

    void BotonImprimirClick() override;
    void CbTodasClick();
    void CbTodosClick();

protected:
    void FormClose() override;

private:
    std::unique_ptr<db::CursorState> m_doctores;
    std::unique_ptr<UsuariosSinFiltro> m_usuarios;
};

} // namespace velmora
