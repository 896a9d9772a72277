#pragma once

#include "store/CatalogoAlmacen.h"

class QCheckBox;
class QLabel;

namespace velmora {

namespace ui {
class DBEdit;
class DBText;
} // namespace ui

// The catalogue of what the store buys, one article at a time: consumables and, in the dental
// edition, prostheses (the box "Fungible" tells them apart, and the stock shows for consumables
// only). "Nuevo" stores a new article at once with the next code; a code another article has
// ends in the engine's key violation, the article left on screen to be corrected.
class TMaterialFProtesis : public TCatalogoAlmacen
{
    Q_OBJECT

public:
    explicit TMaterialFProtesis(QWidget* parent = nullptr);
    ~TMaterialFProtesis() override;

    // Panel3 reads " Material Fungible: N/M " (dental: " Material Fungible - Prótesis: N/M ").
    ui::DBEdit* CampoCodigo = nullptr;
    ui::DBEdit* CampoDescripcion = nullptr;
    QCheckBox* CampoFungible = nullptr; // dental edition only
    QLabel* EtiquetaExistencias = nullptr;
    ui::DBEdit* CampoExistencias = nullptr;
    ui::DBEdit* CampoIVA = nullptr;
    ui::DBEdit* CampoPrecio = nullptr;
    ui::DBText* CampoPrecioAnt = nullptr;

protected:
    void abrirBusqueda() override;
    void claseMostrada(bool fungible) override;

private:
    void construir();
};

} // namespace velmora
