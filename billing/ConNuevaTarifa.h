#pragma once

#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/FormBase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

namespace ui {
class DBLookupComboBox;
}

// The price box of a tariff: an amount edit that refuses a typed text that is no number with a
// message in words, keeping the focus and the price it held, instead of reporting a conversion
// error.
class CampoPrecio : public ui::CurrencyEdit
{
    Q_OBJECT

public:
    explicit CampoPrecio(QWidget* parent = nullptr);

    // Two decimals shown with `formatoDosDecimales`, or three (",0.000") with the three-decimal
    // switch.
    void ponerDecimales(const QString& formatoDosDecimales);

    // Shows `precio` as the price held; typing not yet read is dropped.
    void ponerPrecio(double precio);
    // Whether the person typed something the box has not read yet.
    bool tecleado() const { return m_tecleado; }
    // Reads what was typed into the price. When it is no number the person is told, the price
    // stays as it was, and the result is false.
    bool leerTecleado();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_tecleado = false;
};

// The price of one billing concept in the tariff of the company shown by the tariffs window:
// choosing a concept shows its present price (0 when the company has none), "Aceptar" stores
// the typed price (creating the tariff row when the concept had none) and closes. "Aceptar" is
// refused while no existing concept is chosen. "Cancelar" and Esc close without storing.
class TNuevaTarifa : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TNuevaTarifa(QWidget* parent = nullptr);
    ~TNuevaTarifa() override;

    QLabel* Label2 = nullptr;           // "Compañía"
    QLineEdit* CampoCompania = nullptr; // the shown company's name, upper case
    QLabel* Label1 = nullptr;           // "Concepto"
    ui::DBLookupComboBox* RxDBLookupCombo1 = nullptr;
    QGroupBox* GrupoPrecio = nullptr; // " Precio "
    QLabel* EtiquetaEuros = nullptr;  // "Euros"
    CampoPrecio* CampoPesetas = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();
    // A concept was chosen: the price box shows its price in the shown company's tariff.
    void RxDBLookupCombo1Change();

private:
    void construir();
};

} // namespace velmora
