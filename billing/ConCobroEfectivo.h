#pragma once

#include "platform/ui/FormBase.h"

class QLabel;
class QPushButton;

namespace velmora {

class CampoPrecio;

// " Cobro de Trabajos": a cash payment (or a refund, negative) over the works the works window
// shows (the patient's works that are not free of charge). "IMPORTE" shows what they owe,
// "Entregado" takes the amount handed over and "CAMBIO" the change once it is entered. "Aceptar"
// spreads the amount over the works and closes; "Cancelar" and Esc close without recording.
class TCobroEfectivo : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TCobroEfectivo(QWidget* parent = nullptr);
    ~TCobroEfectivo() override;

    QLabel* LCDLabel1 = nullptr;          // "IMPORTE"
    CampoPrecio* CurrencyEdit1 = nullptr; // "Entregado"
    QLabel* LCDLabel2 = nullptr;          // "CAMBIO"
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    // The amount handed over as entered (rounded), and what the works owe.
    double entregado() const { return m_entregado; }
    double total() const { return m_total; }

    // Reads the amount typed and shows the change; false when the text is no number.
    bool CurrencyEdit1Exit();
    void BotonAceptarClick();
    void BotonCancelarClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    int m_decimales = 2;
    double m_total = 0.0;
    double m_entregado = 0.0;
};

} // namespace velmora
