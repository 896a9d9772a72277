#pragma once

#include "platform/ui/FormBase.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace velmora {

// " Borrar Citas Antiguas": empties the agenda of a range of years (appointments, slots and
// cancelled hours of every doctor); consultations and their charges stay.
class TBorrarCitas : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TBorrarCitas(QWidget* parent = nullptr);

    QSpinBox* CurrencyEdit1 = nullptr; // "De"
    QSpinBox* CurrencyEdit2 = nullptr; // "A"
    QLabel* SecretPanel1 = nullptr;    // the scrolling text
    QTimer* Desplazamiento = nullptr;
    QPushButton* BotonContinuar = nullptr;
    QPushButton* BotonSalir = nullptr;

    void BotonContinuarClick();

protected:
    void FormClose() override;

private:
    void desplazar();
    QStringList m_lineas;
    int m_primera = 0;
};

} // namespace velmora
