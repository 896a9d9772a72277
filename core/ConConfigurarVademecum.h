#pragma once

#include "core/VentanaFicha.h"

class QLineEdit;

namespace velmora {

// The logged-in user's path of the vademecum program (SistemaCalendario.VADEMECUM), which the
// treatment texts start. "&Seleccionar" picks the executable and stores its path at once.
class TConfigurarVademecum : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TConfigurarVademecum(QWidget* parent = nullptr);
    ~TConfigurarVademecum() override;

    QLineEdit* Edit1 = nullptr;                        // the stored path, read only
    ui::FunctionKeyButton* BotonSeleccionar = nullptr; // F2

    void BotonSeleccionarClick();

    // The refusal of a path longer than the stored field holds.
    static QString textoRutaLarga(int maximo);
};

} // namespace velmora
