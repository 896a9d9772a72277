#pragma once

#include "store/VentanaDocumento.h"

namespace velmora {

// The prosthesis orders to a laboratory (" Pedidos de Prótesis"), on the store's document frame:
// no prices, no total and no acceptance. "&Introducir", "&Modificar" and "&Eliminar" add, change
// and delete the order's lines, each for a patient and a doctor; "Imprimir" (F12) prints the
// order.
class TPedidoProtesico : public TVentanaDocumento
{
    Q_OBJECT

public:
    explicit TPedidoProtesico(QWidget* parent = nullptr);
    ~TPedidoProtesico() override;
};

} // namespace velmora
