#include "patients_agenda/AyudasVentana.h"

#include "core/ConMain.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QHBoxLayout>

#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace velmora {

ui::FunctionKeyButton* anadirBotonSalir(QWidget* ventana, QBoxLayout* raiz, std::function<void()> alPulsar)
{
    auto* botones = new QHBoxLayout;
    auto* salir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), ventana);
    salir->setObjectName(QStringLiteral("BotonSalir"));
    botones->addStretch();
    botones->addWidget(salir);
    raiz->addLayout(botones);
    QObject::connect(salir, &QPushButton::clicked, ventana, ui::guarded(std::move(alPulsar)));
    return salir;
}

void centrarSobrePrincipal(QWidget* ventana)
{
    QWidget* padre = ventana->parentWidget();
    QWidget* sobre = Main ? static_cast<QWidget*>(Main) : padre ? padre->window() : nullptr;
    QRect marco = ventana->frameGeometry();
    if (sobre && sobre->isVisible())
        marco.moveCenter(sobre->frameGeometry().center());
    else if (QScreen* pantalla = ventana->screen())
        marco.moveCenter(pantalla->availableGeometry().center());
    ventana->move(marco.topLeft());
}

void centrarEnPantalla(QWidget* ventana)
{
    if (QScreen* pantalla = ventana->screen()) {
        QRect marco = ventana->frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        ventana->move(marco.topLeft());
    }
}

bool cerrarConEscGuardando(QWidget* ventana, QKeyEvent* event, db::DataSource* fuente)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    ui::guard([ventana, fuente] {
        if (!ui::commitFocusedEdit(ventana))
            return;
        db::Dataset* datos = fuente ? fuente->DataSet() : nullptr;
        if (datos && editando(*datos))
            datos->Post();
        ventana->close();
    });
    return true;
}

} // namespace velmora
