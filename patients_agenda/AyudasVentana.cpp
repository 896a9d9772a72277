/*
 * Gives windows their exit button, their position and their Esc handling. A window can obtain its
 * row from filaDe and hand it to cerrarConEscGuardando, which then saves through that row instead
 * of posting the dataset directly. Both the button's click and the Esc key run under the
 * platform's error guard.
 */
#include "patients_agenda/AyudasVentana.h"

#include "core/ConMain.h"
#include "core/EdicionCatalogo.h"
#include "core/FilaAbierta.h"
#include "platform/db/Dataset.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FormBase.h"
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
    // The window is the connection's context, so the handler is disconnected when the window is
    // destroyed.
    QObject::connect(salir, &QPushButton::clicked, ventana, ui::guarded(std::move(alPulsar)));
    return salir;
}

void centrarSobrePrincipal(QWidget* ventana)
{
    QWidget* padre = ventana->parentWidget();
    QWidget* sobre = Main ? static_cast<QWidget*>(Main) : padre ? padre->window() : nullptr;
    QRect marco = ventana->frameGeometry();
    // A main window that exists but is hidden is not replaced by the parent: the screen is used
    // instead.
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

bool cerrarConEscGuardando(QWidget* ventana, QKeyEvent* event, db::DataSource* fuente, FilaAbierta* fila)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    ui::guard([ventana, fuente, fila] {
        // Any early return or exception in here skips the close, yet the function still answers
        // true, so the key counts as handled.
        if (fila && fila->perdida())
            return; // it is closing already
        // The focused edit must reach the field before the row is stored, or the last typed text
        // would be missing from it.
        if (!ui::commitFocusedEdit(ventana))
            return;
        if (fila) {
            if (!fila->guardar())
                return;
        } else if (db::Dataset* datos = fuente ? fuente->DataSet() : nullptr; datos && editando(*datos)) {
            datos->Post();
        }
        ventana->close();
    });
    return true;
}

std::unique_ptr<FilaAbierta> filaDe(ui::FormBase& ventana, db::DataSource* fuente)
{
    // The cast gives null for a dataset that is not a table, such as a query, as well as for a
    // missing source.
    auto* tabla = qobject_cast<db::Table*>(fuente ? fuente->DataSet() : nullptr);
    return tabla ? std::make_unique<FilaAbierta>(ventana, *tabla) : nullptr;
}

} // namespace velmora
