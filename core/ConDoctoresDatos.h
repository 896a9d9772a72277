#pragma once

#include "platform/ui/FormBase.h"

namespace velmora {

namespace ui {
class DBEdit;
class DBLookupComboBox;
class FunctionKeyButton;
} // namespace ui

// The personal data of the user on the current Doctores row: full name, address, telephones,
// town, postal code and province. Typing edits the row; closing the window posts it.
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
};

} // namespace velmora
