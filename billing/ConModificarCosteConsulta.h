#pragma once

#include "billing/Cobro.h"
#include "platform/ui/FormBase.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class CampoPrecio;

// The editor of one charge line: the text and the amount of the line on which CosteConsulta
// stands when the dialog opens, kept by its key. "Aceptar" stores both (the text in upper case,
// cut to the field's 40 characters; the amount with the decimals the box shows), with the line's
// commission worked out again outside the commissionist mode, and closes; "Cancelar" and Esc
// close leaving the line as it was. A typed amount that is no number is refused with a message
// and the dialog stays open. A line deleted or a charge made at another workstation meanwhile
// closes the dialog with the error and nothing written.
class TModificarCosteConsulta : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TModificarCosteConsulta(QWidget* parent = nullptr);
    ~TModificarCosteConsulta() override;

    QLabel* Label1 = nullptr; // " Concepto"
    QLineEdit* CampoDescripcion = nullptr;
    QLabel* Label2 = nullptr; // " Precio"
    CampoPrecio* CampoPesetas = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    std::optional<ClaveLineaCobro> m_linea; // the line being changed; none when there is none
    bool m_importeTecleado = false;         // whether the person typed into the amount
};

} // namespace velmora
