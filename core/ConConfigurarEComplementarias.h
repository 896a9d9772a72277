#pragma once

#include "core/VentanaCatalogo.h"

namespace velmora {

namespace ui {
class DBEdit;
}

// The complementary examination types (with the dental switch: the types of work), one record
// at a time. Typing goes into the shown type, which is posted when another one is shown and when
// the window closes. "Nueva" appends a type numbered after the highest, "Buscar" opens the
// examination search, "Borrar" deletes the shown type (examinations already recorded keep its
// number).
class TConfigurarEComplementarias : public TVentanaCatalogo
{
    Q_OBJECT

public:
    explicit TConfigurarEComplementarias(QWidget* parent = nullptr);
    ~TConfigurarEComplementarias() override;

    // Panel3 reads "Exploraciones Complementarias", then " Exploración Complementaria: N/M "
    // (dental switch: "Trabajos", then " Trabajo: N/M ").
    ui::DBEdit* CampoNombre = nullptr;

    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2

    void BotonNuevoClick();
    void BotonBuscarClick();
    void BotonBorrarClick();

private:
    void construir(bool trabajos);
    void activarEdicion(bool activar) override;
};

} // namespace velmora
