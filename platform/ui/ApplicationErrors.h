#pragma once

#include "platform/db/Errors.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

namespace velmora::ui {

// Raised by a masked edit left with text that does not fit its mask.
class EDBEditError : public db::Exception
{
public:
    using Exception::Exception;
    const char* className() const override { return "EDBEditError"; }
};

// A date that a calendar does not show.
class EDateRangeError : public db::Exception
{
public:
    using Exception::Exception;
    const char* className() const override { return "EDateRangeError"; }
};

// The text an exception handler compares: the message of our errors, what() of any other.
QString errorMessage(const std::exception& error);
// "EDBEngineError", "EConvertError"... for our errors; "Exception" for any other.
QString errorClassName(const std::exception& error);

// A window's application exception handler. `installer` is the window that installed it, or
// nullptr once that window is gone: the handler stays in force after its window closes, so it
// must reach the window only through that pointer.
using ExceptionHandler = std::function<void(const std::exception& error, QWidget* installer)>;

// The one application exception handler slot of the process. A window installs its handler
// and it stays until another window installs its own; none is restored when a window closes.
// Without a handler, errors show in the default error box. EAbort is never shown.
class ApplicationErrors
{
public:
    static void installHandler(QWidget* installer, ExceptionHandler handler);
    static void clearHandler();
    static bool hasHandler();

    // Routes an error to the installed handler, or to the default error box.
    static void handle(const std::exception& error);
    // The same for the exception being handled; call only inside a catch block.
    static void handleCurrent();
    // The default error box: the error's message (the engine's English texts in Spanish), with
    // the application's name as title.
    static void showDefault(const std::exception& error);
};

// Runs `action`; an exception it throws goes to the application exception handler instead of
// crossing Qt's event loop. Returns whether the action ended normally.
template <class Action> bool guard(Action&& action) noexcept
{
    try {
        action();
        return true;
    } catch (...) {
        ApplicationErrors::handleCurrent();
        return false;
    }
}

// A slot body for connect(): runs `action` under guard().
template <class Action> auto guarded(Action action)
{
    return [action = std::move(action)]() mutable { guard(action); };
}

} // namespace velmora::ui
