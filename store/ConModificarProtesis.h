#pragma once

#include "platform/ui/FormBase.h"
#include "store/LineasAlmacen.h"

class QLineEdit;
class QPushButton;

namespace velmora {

class CampoCifra;

// The dialogs that change the current prosthesis line of the document shown: its quantity, tooth
// and shade (orders) or its quantity, price, tooth and delivery note (deliveries). They keep the
// line's key when they open, and what they store goes to that line only. "Aceptar", Esc and the
// close box all store what the dialog shows through `guardar` and close; a number that is no
// number keeps it open; a line gone meanwhile (deleted at another workstation) is said so, the
// dialog closes and nothing is written.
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

    virtual almacen::Efecto guardar() = 0;
    int cantidad() const;
    // The key of the line the dialog was opened on.
    const almacen::ClaveLinea& linea() const { return m_linea; }

    bool FormKeyDown(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const almacen::TipoDocumento& m_tipo;
    almacen::ClaveLinea m_linea;
    bool m_guardado = false;
};

// " Modificar línea del pedido".
class TModificarProtesis : public TModificarLineaProtesis
{
    Q_OBJECT

public:
    explicit TModificarProtesis(QWidget* parent = nullptr);

protected:
    almacen::Efecto guardar() override;
};

} // namespace velmora
