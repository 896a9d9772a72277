#pragma once

#include "core/VentanaFicha.h"

class QPushButton;

namespace velmora {

namespace ui {
class DBEdit;
}

// "Nombre asignado al tratamiento": the name of the treatment its caller has appended to
// Tratamientos. "Continuar" with a name leaves NombreTratamientoAceptado at 1; "Cancelar", Esc,
// the window's close button or an empty name leave it at 0. The row is the caller's to store or
// drop.
class TNombretratamiento : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TNombretratamiento(QWidget* parent = nullptr);
    ~TNombretratamiento() override;

    ui::DBEdit* CampoNombre = nullptr;
    QPushButton* BotonAceptar = nullptr;            // "Continuar"
    ui::FunctionKeyButton* BotonCancelar = nullptr; // Esc

    void BotonAceptarClick();
    void BotonCancelarClick();

protected:
    // The row stays pending: its caller stores it or drops it.
    void guardarPendiente() override {}
};

} // namespace velmora
