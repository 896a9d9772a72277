#pragma once

#include "store/VentanaDocumento.h"

namespace velmora {

namespace ui {
class DBText;
}

// The material orders to a supplier (" Pedidos de Material Fungible"), on the store's document
// frame. An accepted order ("Aceptado" reads "SI") keeps its date and supplier and cannot be
// deleted. F10 is "Aceptar"; the print button offers "Sin Valorar", "Valorado" and
// "Formato e-mail".
class TPedidoMaterial : public TVentanaDocumento
{
    Q_OBJECT

public:
    explicit TPedidoMaterial(QWidget* parent = nullptr);
    ~TPedidoMaterial() override;

    ui::DBText* CampoAceptado = nullptr; // ACEPTADO

    // Whether the shown order is accepted.
    bool aceptado() const;

protected:
    void documentoMostrado() override;
    bool puedeBorrar() override;
};

} // namespace velmora
