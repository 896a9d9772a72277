#include "ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <tuple>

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

// Where the helper waits when the signal comes, and what it prints after "listo".
struct WaitCase
{
    const char* name;
    const char* mode;
    const char* after;
};

const WaitCase kWaitCases[] = {
    {"MainLoop", "", "fin 0"},
    // A modal loop before the main loop ends, and the main loop is not entered.
    {"ModalBeforeTheMainLoop", "modal", "dialogo 0\nfin 0"},
    {"NestedModalsBeforeTheMainLoop", "anidado", "mensaje\ndialogo 0\nfin 0"},
    {"ModalInTheMainLoop", "principal", "dialogo 0\nfin 0"},
    {"ModalThatWillNotClose", "rehusa", "dialogo 0\nfin 0"},
    {"WindowThatWillNotClose", "ventana", "fin 0"},
};

void PrintTo(const WaitCase& wait, std::ostream* out)
{
    *out << wait.name;
}

class QuitOnTerminateTest : public ::testing::TestWithParam<std::tuple<int, WaitCase>>
{
};

} // namespace

TEST_P(QuitOnTerminateTest, SignalEndsEveryLoopWithStatusZero)
{
    const auto& [signalNumber, wait] = GetParam();
    QProcess quitter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    quitter.setProcessEnvironment(environment);
    QStringList arguments;
    if (*wait.mode != '\0')
        arguments << QString::fromLatin1(wait.mode);
    quitter.start(QStringLiteral(VELMORA_OS_QUITTER), arguments);
    ASSERT_TRUE(quitter.waitForStarted(5000)) << quitter.errorString().toStdString();
    // "listo" comes from inside the innermost running loop, after the handlers were installed.
    ASSERT_EQ(readLineWithin(quitter, 5000), QByteArray("listo"))
        << quitter.readAllStandardError().toStdString();
    ASSERT_TRUE(catchesSignal(quitter.processId(), signalNumber));

    ASSERT_EQ(::kill(static_cast<pid_t>(quitter.processId()), signalNumber), 0);
    ASSERT_TRUE(quitter.waitForFinished(5000)) << "the program did not quit";
    EXPECT_EQ(quitter.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quitter.exitCode(), 0);
    // The code after each loop ran: the program closed, it was not cut short.
    EXPECT_EQ(quitter.readAllStandardOutput().trimmed(), QByteArray(wait.after));
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitOnTerminateTest,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGINT),
                                            ::testing::ValuesIn(kWaitCases)),
                         [](const ::testing::TestParamInfo<std::tuple<int, WaitCase>>& info) {
                             return std::string(std::get<0>(info.param) == SIGTERM ? "SIGTERM" : "SIGINT") +
                                    std::get<1>(info.param).name;
                         });
