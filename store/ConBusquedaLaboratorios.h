#pragma once

#include "core/MarcoBusqueda.h"

class QRadioButton;
class QTreeView;

namespace velmora {

// The search of suppliers and laboratories (both kinds) by code, name, address, town or
// telephone. The one picked is left in Busquedas.BUSCAR_PROVEEDOR for the supplier window.
class TBusquedaLaboratorios : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBusquedaLaboratorios(QWidget* parent = nullptr);
    ~TBusquedaLaboratorios() override;

    QRadioButton* BCodigo = nullptr; // "&Codigo", chosen at start
    QRadioButton* BNombre = nullptr;
    QRadioButton* BDireccion = nullptr;
    QRadioButton* BPoblacion = nullptr;
    QRadioButton* BTelefono = nullptr;
    QTreeView* Lista = nullptr; // code and name of the suppliers found

    void BotonBuscarClick() override;

protected:
    void FormClose() override;
};

} // namespace velmora
