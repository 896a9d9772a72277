/*
 * Routes exceptions to one process-wide handler, or to a message box when none is installed.
 * handleCurrent passes the exception in flight to handle, which falls back to showDefault when the
 * handler throws or is already running. The slot and the running flag are shared without a lock
 * and the fallback opens a dialog, so calls belong on the GUI thread.
 */
#include "platform/ui/ApplicationErrors.h"

#include "platform/ui/DialogRunner.h"
#include "platform/ui/Spanish.h"

#include <QApplication>

namespace velmora::ui {

namespace {

struct HandlerSlot
{
    bool installed = false;
    // Becomes null when the widget is destroyed, while the handler stays installed, so handlers
    // must accept a null installer.
    QPointer<QWidget> installer;
    ExceptionHandler handler;
};

HandlerSlot& slot()
{
    static HandlerSlot s;
    return s;
}

// A handler that fails while reporting must not start an endless chain of reports.
bool g_handling = false;

} // namespace

QString errorMessage(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const db::Exception*>(&error))
        return ours->message();
    return QString::fromLocal8Bit(error.what());
}

QString errorClassName(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const db::Exception*>(&error))
        return QString::fromLatin1(ours->className());
    return QStringLiteral("Exception");
}

void ApplicationErrors::installHandler(QWidget* installer, ExceptionHandler handler)
{
    HandlerSlot& s = slot();
    // An empty handler counts as none, which is how clearHandler works. Read before the move below
    // empties the parameter.
    s.installed = static_cast<bool>(handler);
    s.installer = installer;
    s.handler = std::move(handler);
}

void ApplicationErrors::clearHandler()
{
    installHandler(nullptr, {});
}

bool ApplicationErrors::hasHandler()
{
    return slot().installed;
}

void ApplicationErrors::handle(const std::exception& error)
{
    // Tested first, so an EAbort reaches neither the handler nor the message box.
    if (dynamic_cast<const db::EAbort*>(&error))
        return;
    if (g_handling) {
        showDefault(error);
        return;
    }
    HandlerSlot& s = slot();
    if (!s.installed) {
        showDefault(error);
        return;
    }
    // Copied: the handler may install another one while it runs.
    const ExceptionHandler handler = s.handler;
    QWidget* installer = s.installer.data();
    g_handling = true;
    try {
        handler(error, installer);
    } catch (const std::exception& failure) {
        // Reset on every way out; left set, later errors would bypass the handler. The handler's
        // own failure is shown here, not the error it was given.
        g_handling = false;
        showDefault(failure);
        return;
    } catch (...) {
        g_handling = false;
        showDefault(db::Exception(QStringLiteral("Unknown error")));
        return;
    }
    g_handling = false;
}

void ApplicationErrors::handleCurrent()
{
    try {
        // Rethrowing recovers the exception's type. Call this only inside a catch block: with no
        // exception in flight, a bare throw ends the program.
        throw;
    } catch (const std::exception& error) {
        handle(error);
    } catch (...) {
        handle(db::Exception(QStringLiteral("Unknown error")));
    }
}

void ApplicationErrors::showDefault(const std::exception& error)
{
    QString title = QApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QStringLiteral("Error");
    // Handlers compare the engine's own texts; the person reads them in Spanish.
    DialogRunner::message(QMessageBox::Critical, QApplication::activeWindow(), title,
                          spanishErrorText(errorMessage(error)));
}

} // namespace velmora::ui
