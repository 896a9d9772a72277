/*
 * Shows the notes of one budget row in a text box and writes them back on closing. The constructor
 * remembers the row's AUX key, and FormClose saves by that key, so the table may move to another
 * row meanwhile. There is no way to discard: Esc and the button both end in close().
 */
#include "billing/ConObservacionesPresupuestos.h"

#include "billing/Presupuestos.h"
#include "core/Datos.h"
#include "platform/db/Table.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TObservacionesPresupuestos::TObservacionesPresupuestos(QWidget* parent)
    : TObservacionesPresupuestos(QStringLiteral("ObservacionesPresupuestos"),
                                 QStringLiteral("TObservacionesPresupuestos"),
                                 QStringLiteral(" Notas sobre el presupuesto "), *Datos->Presupuestos, parent)
{
}

// Lets another table with AUX and OBSERVACIONES fields reuse the dialog. The table is held by
// reference and must outlive it.
TObservacionesPresupuestos::TObservacionesPresupuestos(const QString& formulario, const QString& objeto,
                                                       const QString& titulo, db::Table& tabla,
                                                       QWidget* parent)
    : ui::FormBase(formulario, parent), m_tabla(tabla)
{
    setObjectName(objeto);
    setWindowTitle(titulo);
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // With no row to show, the key stays null and FormClose writes nothing.
    if (tabla.Active() && !tabla.IsEmpty()) {
        m_clave = tabla.FieldByName(QStringLiteral("AUX"))->Value();
        Memo1->setPlainText(tabla.FieldByName(QStringLiteral("OBSERVACIONES"))->AsString());
    }
    Memo1->setMinimumSize(420, 140);
    raiz->addWidget(Memo1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    BotonSalir = new QPushButton(QStringLiteral("Salir"), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    // Buttons in a QDialog are auto-default, so Enter could otherwise press this one and close the
    // notes.
    BotonSalir->setAutoDefault(false);
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });
    Memo1->setFocus();
}

bool TObservacionesPresupuestos::FormKeyDown(QKeyEvent* event)
{
    // Handled here because QDialog's own answer to Esc is reject(), not close().
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    return false;
}

void TObservacionesPresupuestos::FormClose()
{
    // Text typed while no row was loaded belongs to no budget and is dropped.
    if (m_clave.isNull())
        return;
    // A write refused (the row held by another workstation, or gone) is reported and the dialog
    // closes all the same, the row as it was.
    ui::guard([this] { presupuestos::guardarNotas(m_tabla, m_clave, Memo1->toPlainText()); });
}

} // namespace velmora
