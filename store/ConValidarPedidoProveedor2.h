#pragma once

#include "store/ConValidarPedidoProveedor.h"

namespace velmora {

// " Validar Pedidos" of the prosthesis deliveries: the pending lines of the delivery's
// laboratory's prosthesis orders, each shown with its description and patient ("Descripción /
// Paciente"), validated into the delivery shown.
class TValidarPedidoProveedor2 : public TValidarPedidoProveedor
{
    Q_OBJECT

public:
    explicit TValidarPedidoProveedor2(QWidget* parent = nullptr);
};

} // namespace velmora
