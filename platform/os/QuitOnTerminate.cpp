#include "platform/os/QuitOnTerminate.h"

#include <QCoreApplication>
#include <QSocketNotifier>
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
        g_terminateRequested = true;
        QCoreApplication::quit();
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
