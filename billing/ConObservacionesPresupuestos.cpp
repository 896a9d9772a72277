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
    : ui::FormBase(QStringLiteral("ObservacionesPresupuestos"), parent)
{
    setObjectName(QStringLiteral("TObservacionesPresupuestos"));
    setWindowTitle(QStringLiteral(" Notas sobre el presupuesto "));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    Memo1 = new ui::DBMemo(Datos->PresupuestosSource, QStringLiteral("OBSERVACIONES"), this);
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
    db::Table& lineas = *Datos->Presupuestos;
    if (editando(lineas))
        lineas.Post();
}

} // namespace velmora
