// The program as a person starts it: it comes up with its main window and ends cleanly when
// the desktop asks it to close.
#include "support/ProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

using velmora::test::ProgramFolderTest;

namespace {

// True once the process has a handler for SIGTERM, read from /proc/<pid>/status.
bool catchesTerminate(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

} // namespace

TEST_F(ProgramFolderTest, StartsOffscreenAndEndsCleanlyWhenToldToClose)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_HOME"), folder.programDir());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(5000));

    QElapsedTimer wait;
    wait.start();
    while (!catchesTerminate(program.processId()) && wait.elapsed() < 10000 &&
           program.state() == QProcess::Running)
        QThread::msleep(10); // polling a condition with a deadline
    ASSERT_TRUE(catchesTerminate(program.processId())) << program.readAllStandardError().toStdString();

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}
