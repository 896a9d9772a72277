#include "ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>

using velmora::test::readLineWithin;

namespace {

// Whether /proc says the process has a handler of its own for `signalNumber`.
bool catchesSignal(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // readAll, not atEnd/readLine: /proc files report a size of 0.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("SigCgt:")) {
            bool parsed = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&parsed, 16);
            return parsed && (mask & (1ULL << (signalNumber - 1))) != 0;
        }
    }
    return false;
}

class QuitOnTerminateTest : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(QuitOnTerminateTest, SignalEndsTheEventLoopWithStatusZero)
{
    const int signalNumber = GetParam();
    QProcess quitter;
    quitter.start(QStringLiteral(VELMORA_OS_QUITTER), {});
    ASSERT_TRUE(quitter.waitForStarted(5000)) << quitter.errorString().toStdString();
    // "listo" comes from inside the running event loop, after the handlers were installed.
    ASSERT_EQ(readLineWithin(quitter, 5000), QByteArray("listo"))
        << quitter.readAllStandardError().toStdString();
    ASSERT_TRUE(catchesSignal(quitter.processId(), signalNumber));

    ASSERT_EQ(::kill(static_cast<pid_t>(quitter.processId()), signalNumber), 0);
    ASSERT_TRUE(quitter.waitForFinished(5000)) << "the program did not quit";
    EXPECT_EQ(quitter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quitter.exitCode(), 0);
    // Code after the event loop ran: the program closed, it was not cut short.
    EXPECT_EQ(quitter.readAllStandardOutput().trimmed(), QByteArray("fin 0"));
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitOnTerminateTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });
