#pragma once

#include "core/FilaAbierta.h"
#include "platform/ui/FormBase.h"

namespace velmora {

namespace ui {
class DBEdit;
class DBLookupComboBox;
class FunctionKeyButton;
} // namespace ui

// The personal data of the user on the current Doctores row: full name, address, telephones,
// town, postal code and province. Typing edits the row; closing the window posts it. It writes
// only to the user it was opened on: when another workstation deletes him meanwhile, it says so
// and closes without writing.
//
// Doctores and Provincias must be open.
class TDoctoresDatos : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TDoctoresDatos(QWidget* parent = nullptr);
    ~TDoctoresDatos() override;

    ui::DBEdit* EditNombre = nullptr;
    ui::DBEdit* EditDireccion = nullptr;
    ui::DBEdit* EditTelefono = nullptr;
    ui::DBEdit* EditPoblacion = nullptr;
    ui::DBEdit* EditCodigoPostal = nullptr;
    ui::DBEdit* EditMovil = nullptr;
    ui::DBLookupComboBox* ComboProvincia = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;

    void BotonSalirClick();

protected:
    void FormClose() override;

private:
    void construir();

    FilaAbierta m_fila;
};

} // namespace velmora
