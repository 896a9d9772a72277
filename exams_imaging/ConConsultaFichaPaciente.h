#pragma once

#include "core/VentanaFicha.h"

class QPushButton;

namespace velmora {

namespace ui {
class DBDateEdit;
class DBEdit;
} // namespace ui

// "Datos del Paciente": the identity data of the patient Pacientes stands on, as the permit
// reports print them. "Aceptar" stores what was typed and closes; "Cancelar", Esc and the close
// box drop it (and the row's lock) and close. The code is shown, not edited: changing it would
// cut the patient off from every row kept under his code.
class TConsultaFichaPaciente : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TConsultaFichaPaciente(QWidget* parent = nullptr);

    ui::DBEdit* CampoCodigo = nullptr;
    ui::DBEdit* CampoNIF = nullptr;
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBEdit* CampoApellidos = nullptr;
    ui::DBEdit* CampoDomicilio = nullptr;
    ui::DBDateEdit* CampoFechaNacimiento = nullptr;
    QPushButton* BotonAceptar = nullptr;
    ui::FunctionKeyButton* BotonCancelar = nullptr; // Esc

    void BotonAceptarClick();
    void BotonCancelarClick();

protected:
    // Only "Aceptar" stores: every other way out drops the typing.
    void guardarPendiente() override {}
    void FormClose() override;
};

} // namespace velmora
