#pragma once

#include "platform/ui/FormBase.h"

class QGroupBox;
class QPushButton;

namespace velmora {

namespace ui {
class DateEdit;
}

// "Listado del Diario de Caja": prints the cash-book entries of a range of days, both days
// included, with their totals, to the screen preview. Esc is "Cancelar".
class TListadoDeCaja : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TListadoDeCaja(QWidget* parent = nullptr);

    QGroupBox* GrupoFechas = nullptr;
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    // Prints the entries that pass the cash book's filter, or says there are none.
    void imprimir();
};

} // namespace velmora
