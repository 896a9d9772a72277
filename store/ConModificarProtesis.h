#pragma once

#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;

namespace velmora {

class CampoCifra;

// The dialogs that change the current prosthesis line of the document shown: its quantity, tooth
// and shade (orders) or its quantity, price, tooth and delivery note (deliveries). "Aceptar",
// Esc and the close box all store what the dialog shows through `guardar` and close; a number
// that is no number keeps it open.
class TModificarLineaProtesis : public ui::FormBase
{
    Q_OBJECT

public:
    CampoCifra* CampoCantidad = nullptr;
    CampoCifra* CampoPrecio = nullptr; // deliveries
    QLineEdit* CampoPieza = nullptr;
    QLineEdit* CampoColor = nullptr;   // orders
    QLineEdit* CampoAlbaran = nullptr; // deliveries
    QPushButton* BotonAceptar = nullptr;

    void BotonAceptarClick();

protected:
    TModificarLineaProtesis(const QString& clase, const QString& titulo, bool entrega, QWidget* parent);

    virtual void guardar() = 0;
    int cantidad() const;

    bool FormKeyDown(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_guardado = false;
};

// " Modificar línea del pedido".
class TModificarProtesis : public TModificarLineaProtesis
{
    Q_OBJECT

public:
    explicit TModificarProtesis(QWidget* parent = nullptr);

protected:
    void guardar() override;
};

} // namespace velmora
