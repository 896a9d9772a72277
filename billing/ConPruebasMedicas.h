#pragma once

#include "core/VentanaCatalogo.h"

namespace velmora {

namespace ui {
class DBEdit;
class DBMemo;
} // namespace ui

// The billing concepts, one record at a time. Typing goes into the shown concept, which is
// posted when another concept is shown and when the window closes. "Nuevo" appends a concept
// with the next free code, "Buscar" finds a concept by words of its name, "Borrar" deletes the
// shown one with its tariff rows.
class TPruebasMedicas : public TVentanaCatalogo
{
    Q_OBJECT

public:
    explicit TPruebasMedicas(QWidget* parent = nullptr);
    ~TPruebasMedicas() override;

    // Panel3 reads "Conceptos de Facturación", then " Concepto de Facturación: N/M ".
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBMemo* CampoDetalle = nullptr;

    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2

    void BotonNuevoClick();
    void BotonBuscarClick();
    void BotonBorrarClick();

private:
    void construir();
    void activarEdicion(bool activar) override;
};

} // namespace velmora
