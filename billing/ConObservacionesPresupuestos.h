#pragma once

#include "platform/ui/FormBase.h"

class QPushButton;

namespace velmora {

namespace ui {
class DBMemo;
}

// " Notas sobre el presupuesto ": the notes of the selected budget line. What is typed is
// stored when the dialog closes ("Salir", Esc also in the memo).
class TObservacionesPresupuestos : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TObservacionesPresupuestos(QWidget* parent = nullptr);

    ui::DBMemo* Memo1 = nullptr;
    QPushButton* BotonSalir = nullptr;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
};

} // namespace velmora
