#include "billing/ConObservacionesPresupuestos.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DBMemo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TObservacionesPresupuestos::TObservacionesPresupuestos(QWidget* parent)
    : TObservacionesPresupuestos(QStringLiteral("ObservacionesPresupuestos"),
                                 QStringLiteral("TObservacionesPresupuestos"),
                                 QStringLiteral(" Notas sobre el presupuesto "), *Datos->Presupuestos,
                                 Datos->PresupuestosSource, parent)
{
}

TObservacionesPresupuestos::TObservacionesPresupuestos(const QString& formulario, const QString& objeto,
                                                       const QString& titulo, db::Table& tabla,
                                                       db::DataSource* fuente, QWidget* parent)
    : ui::FormBase(formulario, parent), m_tabla(tabla)
{
    setObjectName(objeto);
    setWindowTitle(titulo);
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    Memo1 = new ui::DBMemo(fuente, QStringLiteral("OBSERVACIONES"), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMinimumSize(420, 140);
    raiz->addWidget(Memo1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    BotonSalir = new QPushButton(QStringLiteral("Salir"), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    BotonSalir->setAutoDefault(false);
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });
    Memo1->setFocus();
}

bool TObservacionesPresupuestos::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    return false;
}

void TObservacionesPresupuestos::FormClose()
{
    if (editando(m_tabla))
        m_tabla.Post();
}

} // namespace velmora
