#pragma once

#include "platform/ui/FormBase.h"

class QPushButton;

namespace velmora {

namespace db {
class DataSource;
class Table;
} // namespace db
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
    // The notes (OBSERVACIONES) of the row `tabla` stands on, shown through `fuente`.
    TObservacionesPresupuestos(const QString& formulario, const QString& objeto, const QString& titulo,
                               db::Table& tabla, db::DataSource* fuente, QWidget* parent);
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    db::Table& m_tabla;
};

} // namespace velmora
