#pragma once

#include "core/MarcoBusqueda.h"

class QRadioButton;
class QTreeView;

namespace velmora {

// The search of the address book by a word in the name, a centre (the registration or tax number
// in the agenda-notes variant), the speciality or the address. The name picked is left in
// Busquedas.BUSCAR_DIRECCION for the address book.
class TBusquedaDirecciones : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBusquedaDirecciones(QWidget* parent = nullptr);
    ~TBusquedaDirecciones() override;

    QRadioButton* BNombre = nullptr; // "&Apellidos", chosen at start
    QRadioButton* BHospital = nullptr;
    QRadioButton* BEspecialidad = nullptr;
    QRadioButton* BDireccion = nullptr;
    QTreeView* Lista = nullptr; // the names of the entries found

    void BotonBuscarClick() override;

protected:
    void FormClose() override;
};

} // namespace velmora
