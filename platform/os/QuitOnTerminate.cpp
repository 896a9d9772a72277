#include "platform/os/QuitOnTerminate.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::os {

namespace {

// The signal handler only writes a byte into this pipe; the event loop reads it and quits
// (the "self-pipe" pattern: nothing of Qt runs inside the handler).
int wakeUpPipe[2] = {-1, -1};
bool g_terminateRequested = false;

void onTerminate(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    // The write end does not block: when the pipe is full a quit is already pending.
    [[maybe_unused]] const ssize_t written = write(wakeUpPipe[1], &byte, 1);
    errno = savedErrno;
}

// Ends every modal loop, innermost first: a dialog is rejected (its own closing steps run), other
// windows are closed, and one that refuses is hidden, which ends its loop all the same.
void closeModalWindows()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
        if (QApplication::activeModalWidget() == modal)
            return; // it would not go: no endless loop here
    }
}

// The request, once the event loop reads it: noted first, so no new modal loop starts (the dialog
// runner asks) and the code after a modal loop knows why it ended; then the modal loops end and
// the main loop quits. quit() closes the windows as a desktop would; a window that refuses (the
// main window keeps its child windows) does not keep the program up: exit() ends every running
// loop all the same. Before the main loop runs, neither does anything: the start-up asks
// terminateRequested().
void endProgram()
{
    g_terminateRequested = true;
    closeModalWindows();
    QCoreApplication::quit();
    QCoreApplication::exit(0);
}

} // namespace

void installQuitOnTerminate()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        qWarning("installQuitOnTerminate: there is no QCoreApplication");
        return;
    }
    if (wakeUpPipe[0] >= 0)
        return; // already installed

    if (pipe2(wakeUpPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("installQuitOnTerminate: cannot create a pipe: %s", strerror(errno));
        return;
    }
    auto* notifier = new QSocketNotifier(wakeUpPipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [] {
        char bytes[64];
        while (read(wakeUpPipe[0], bytes, sizeof bytes) > 0) {
        }
        endProgram();
    });

    struct sigaction action
    {
    };
    action.sa_handler = onTerminate;
    action.sa_flags = SA_RESTART; // interrupted system calls elsewhere resume instead of failing
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool terminateRequested()
{
    return g_terminateRequested;
}

} // namespace velmora::os
