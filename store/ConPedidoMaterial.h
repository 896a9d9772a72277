#pragma once

#include "store/LineasAlmacen.h"
#include "store/VentanaDocumento.h"

#include <QPointer>

class QAction;

namespace velmora {

namespace ui {
class DBText;
}

// The material orders to a supplier (" Pedidos de Material Fungible"), on the store's document
// frame. "&Introducir", "&Modificar" and "&Eliminar" add, change and delete the order's lines;
// "Aceptar" (F10) accepts the order after two questions. An accepted order ("Aceptado" reads
// "SI", here or as another workstation stored it) keeps its date, supplier and lines and cannot be
// deleted: each of those commands, a supplier picked, Delete in a supplier field and a double click
// on "Proveedor" included, says so (136) and changes nothing. The print button offers
// "Sin Valorar", "Valorado" and "Formato e-mail". The e-mail choice prints the order into
// "Emails/Pedido.pdf" and sends it to the order's supplier (almacen::prepararEnvioPedido) away
// from the window's thread: the window stays usable, the hourglass shows until the outcome (203,
// 202 or 204) is shown, and the choice waits disabled meanwhile. The sending owns copies of all
// it needs, so closing the window does not stop it; its outcome still shows.
class TPedidoMaterial : public TVentanaDocumento
{
    Q_OBJECT

public:
    explicit TPedidoMaterial(QWidget* parent = nullptr);
    ~TPedidoMaterial() override;

    ui::DBText* CampoAceptado = nullptr; // ACEPTADO

    // Whether the shown order is accepted.
    bool aceptado() const;

    void BotonIntroducirClick() override;
    void BotonModificarClick() override;
    void BotonEliminarClick() override;
    void BotonF10Click() override;

protected:
    void documentoMostrado() override;
    bool puedeBorrar() override;
    void documentoAceptado() override;
    void imprimir(const EleccionImpresion& eleccion) override;

private:
    // Whether the order is open as stored now; an accepted one is said so (136) and shown as it is.
    bool pedidoAbierto();
    // Says that the order is accepted (136) when `efecto` says so.
    void avisarAceptado(almacen::Efecto efecto);
    // "Formato e-mail".
    void enviarPorCorreo();

    QAction* m_accionCorreo = nullptr;
    QPointer<QObject> m_envio; // the sending under way, while there is one
};

} // namespace velmora
