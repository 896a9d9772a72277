#pragma once

// Small helpers for tests that run helper executables as child processes.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>

namespace velmora::test {

// The next line the child writes on standard output, waiting at most `timeoutMs`; empty when
// none came (the child ended or the time ran out). The line keeps no trailing newline.
inline QByteArray readLineWithin(QProcess& child, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!child.canReadLine()) {
        if (deadline.hasExpired() || !child.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return child.canReadLine() ? child.readLine().trimmed() : QByteArray();
    }
    return child.readLine().trimmed();
}

} // namespace velmora::test
