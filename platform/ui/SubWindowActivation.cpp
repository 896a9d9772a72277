/*
 * Turns state changes of the QMdiSubWindow around a widget into activation callbacks. The window
 * feeds its events in; the first ParentChange or Show that finds such a frame as parent makes the
 * single connection, and m_followed blocks a second one, which would run the callback twice per
 * change.
 */
#include "SubWindowActivation.h"

#include <QMdiSubWindow>

namespace velmora::ui {

bool SubWindowActivation::follow(QWidget& window, const QEvent& event,
                                 std::function<void(bool active)> changed)
{
    if (m_followed || (event.type() != QEvent::ParentChange && event.type() != QEvent::Show))
        return false;
    auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    if (!frame)
        return false;
    m_followed = true;
    // With the window as context object, the connection ends when the window is destroyed.
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, &window,
                     [changed = std::move(changed)](Qt::WindowStates before, Qt::WindowStates now) {
                         const bool wasActive = before & Qt::WindowActive;
                         const bool isActive = now & Qt::WindowActive;
                         // Minimising or maximising also emits this signal, so only a flip of the
                         // active bit is passed on.
                         if (isActive != wasActive)
                             changed(isActive);
                     });
    return frame->windowState() & Qt::WindowActive;
}

void SubWindowActivation::onActivated(QWidget& window, const QEvent& event,
                                      const std::function<void()>& activated)
{
    if (event.type() == QEvent::WindowActivate) {
        activated();
        return;
    }
    follow(window, event, [activated](bool active) {
        if (active)
            activated();
    });
}

} // namespace velmora::ui
