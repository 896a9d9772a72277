#pragma once

#include "core/VentanaCatalogo.h"

class QCheckBox;

namespace velmora {

namespace ui {
class DBEdit;
class DBLookupComboBox;
} // namespace ui

// The insurance companies, one record at a time. Typing goes into the shown company, which is
// posted when another company is shown and when the window closes. "Nueva" appends a company
// with the next free code, "Borrar" deletes the shown one with its tariffs and commission
// percentages, and the box " Compañía Predeterminada" makes the shown company the one new
// patients receive.
class TConfigurarCompanias : public TVentanaCatalogo
{
    Q_OBJECT

public:
    explicit TConfigurarCompanias(QWidget* parent = nullptr);
    ~TConfigurarCompanias() override;

    // Panel3 reads "Compañías", then " Compañía: N/M ".
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBEdit* CampoCIF = nullptr;
    ui::DBEdit* CampoDireccion = nullptr;
    ui::DBEdit* CampoCPostal = nullptr;
    ui::DBEdit* CampoPoblacion = nullptr;
    QLabel* EtiquetaProvincia = nullptr;
    ui::DBLookupComboBox* CampoProvincia = nullptr;
    ui::DBEdit* CampoTelefono = nullptr;
    ui::DBEdit* CampoFax = nullptr;
    ui::DBEdit* CampoEMail = nullptr;
    ui::DBEdit* CampoContacto = nullptr;
    QCheckBox* LMDCheckBox7 = nullptr; // " Compañía Predeterminada"
    ui::DBEdit* DBEdit1 = nullptr;     // hidden: the shown company's code

    void BotonNuevoClick();
    void BotonBorrarClick();
    void LMDCheckBox7Click();

private:
    void construir();
    // Ticks the box when the shown company is the default one.
    void DBEdit1Change();
};

} // namespace velmora
