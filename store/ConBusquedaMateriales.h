#pragma once

#include "core/MarcoBusqueda.h"

class QRadioButton;
class QTreeView;

namespace velmora {

// The search of the catalogue of materials and prostheses (both kinds) by code or description.
// The article picked is left in Busquedas.BUSCAR_MATERIAL for the catalogue window.
class TBusquedaMateriales : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBusquedaMateriales(QWidget* parent = nullptr);
    ~TBusquedaMateriales() override;

    QRadioButton* BCodigo = nullptr;      // "&Código", chosen at start
    QRadioButton* BDescripcion = nullptr; // "&Descripción"
    QTreeView* Lista = nullptr;           // code and description of the articles found

    void BotonBuscarClick() override;

protected:
    void FormClose() override;
};

} // namespace velmora
