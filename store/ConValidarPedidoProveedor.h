#pragma once

#include "platform/ui/FormBase.h"
#include "store/LineasAlmacen.h"

#include <functional>
#include <vector>

class QTreeWidget;

namespace velmora {

class TDatos;

namespace db {
class Table;
}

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
    // What one kind of validation is made of.
    struct Descripcion
    {
        QString clase;      // the class, its object name
        QString formulario; // the name it claims the order tables under
        db::Table* TDatos::*pedidos;
        db::Table* TDatos::*lineasPedido;
        QString columnaDescripcion; // the third column's caption
        std::function<std::vector<almacen::LineaPendiente>(TDatos&)> pendientes;
        std::function<bool(TDatos&, const almacen::LineaPendiente&)> validar;
        std::function<QString(const almacen::LineaPendiente&)> descripcion; // the third column
    };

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

protected:
    TValidarPedidoProveedor(Descripcion descripcion, QWidget* parent);

private:
    void llenarLista();

    Descripcion m_descripcion;
    std::vector<almacen::LineaPendiente> m_pendientes;
};

} // namespace velmora
