#pragma once

#include "store/CatalogoAlmacen.h"

class QCheckBox;
class QLabel;

namespace velmora {

namespace ui {
class DBEdit;
class DBLookupComboBox;
} // namespace ui

// The suppliers and, in the dental edition, the prosthesis laboratories, one record at a time (the
// box "Laboratorio Protésico " tells them apart). "Nuevo" stores a new record at once with the
// next code; a code another record has is refused with message 135: a new record is given up, a
// stored one goes back to what it was. Typing a postal code or a town fills the other and the
// province.
class TLaboratorioProveedor : public TCatalogoAlmacen
{
    Q_OBJECT

public:
    explicit TLaboratorioProveedor(QWidget* parent = nullptr);
    ~TLaboratorioProveedor() override;

    // Panel3 reads "Proveedores", then " Proveedor: N/M " (dental:
    // " Laboratorio Protésico - Proveedor: N/M ").
    ui::DBEdit* CampoCodigo = nullptr;
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBEdit* CampoNIF = nullptr;
    ui::DBEdit* CampoDireccion = nullptr;
    ui::DBEdit* CampoTelefono = nullptr;
    ui::DBEdit* LMDDBEdit1 = nullptr; // fax
    ui::DBEdit* CampoPoblacion = nullptr;
    ui::DBEdit* CampoCPostal = nullptr;
    QLabel* EtiquetaProvincia = nullptr;
    ui::DBLookupComboBox* CampoProvincia = nullptr;
    ui::DBEdit* CampoEMail = nullptr;
    QCheckBox* CampoLaboratorio = nullptr; // dental edition only

protected:
    void abrirBusqueda() override;

private:
    void construir();
};

} // namespace velmora
