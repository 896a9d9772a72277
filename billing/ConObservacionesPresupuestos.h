#pragma once

#include "platform/ui/FormBase.h"

#include <QVariant>

class QPlainTextEdit;
class QPushButton;

namespace velmora {

namespace db {
class Table;
} // namespace db

// " Notas sobre el presupuesto ": the notes of the selected budget line. The dialog keeps the
// line it was opened on: what is typed is stored into that line when the dialog closes ("Salir",
// Esc also in the memo), found again by its key under its lock. A line another workstation
// deleted meanwhile is said so ("Otro usuario ha borrado el registro o ha cambiado su clave.")
// and nothing is written.
class TObservacionesPresupuestos : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TObservacionesPresupuestos(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BotonSalir = nullptr;

protected:
    // The notes (OBSERVACIONES) of the row `tabla` stands on.
    TObservacionesPresupuestos(const QString& formulario, const QString& objeto, const QString& titulo,
                               db::Table& tabla, QWidget* parent);
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    db::Table& m_tabla;
    QVariant m_clave; // the row's AUX; null when there was no row
};

} // namespace velmora
