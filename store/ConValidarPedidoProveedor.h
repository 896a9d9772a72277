#pragma once

#include "platform/ui/FormBase.h"
#include "store/LineasAlmacen.h"

#include <vector>

class QTreeWidget;

namespace velmora {

namespace ui {
class FunctionKeyButton;
}

// " Validar Pedidos": the pending lines of the accepted orders of the shown entry's supplier, one
// row each (order, article, description), each row keeping its order number and article code as
// data. Clicking a row selects or unselects it. "Validar Línea/s" (F9) validates the selected rows
// into the entry, in list order, and lists what is still pending; without a selection it says
// there is nothing selected (138) or nothing to validate (139). "Seleccionar Todas" (F12)
// selects every row; "Salir" (Esc) closes. The list is read apart from the shared order tables,
// so an order window open behind keeps its order's lines.
class TValidarPedidoProveedor : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TValidarPedidoProveedor(QWidget* parent = nullptr);
    ~TValidarPedidoProveedor() override;

    QTreeWidget* Lista = nullptr;
    ui::FunctionKeyButton* BotonValidar = nullptr;     // F9
    ui::FunctionKeyButton* BotonSeleccionar = nullptr; // F12
    ui::FunctionKeyButton* BotonSalir = nullptr;       // Esc

    void BotonValidarClick();
    void BotonSeleccionarClick();
    void BotonSalirClick();

    // The rows listed, in list order.
    const std::vector<almacen::LineaPendiente>& pendientes() const { return m_pendientes; }

private:
    void llenarLista();

    std::vector<almacen::LineaPendiente> m_pendientes;
};

} // namespace velmora
