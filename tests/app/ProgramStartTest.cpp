// The program as a person starts it, run as a child process on a fresh program folder: the
// settings cases end with their message and exit status; a good folder keeps the program up
// until the desktop asks it to close, and the clean-exit mark is written.
#include "core/DataFolder.h"
#include "support/ProgramFolder.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

using velmora::test::ProgramFolderTest;
using velmora::test::readFile;
using velmora::test::writeFile;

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



class ProgramStartTest : public ProgramFolderTest
{
protected:
    QString dialogLog() const { return folder.path(QStringLiteral("dialogos.log")); }
    QString ini() const { return folder.programDir() + QStringLiteral("/Sistema.ini"); }

    void start(QProcess& program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELMORA_HOME"), folder.programDir());
        env.insert(QStringLiteral("VELMORA_DIALOG_LOG"), dialogLog());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELMORA_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    void dataFolderWithUsers(int users)
    {
        velmora::createDataFolder(folder.dataDir());
        velmora::db::Database store(QStringLiteral("Database1"));
        store.openFolder(folder.dataDir());
        for (int i = 0; i < users; ++i)
            store.exec(QStringLiteral("INSERT INTO Doctores (DOCTOR) VALUES (?)"), {QStringLiteral("USUARIO%1").arg(i)})
                .finish();
        writeFile(ini(), "[Sesion]\r\nNetDir=" + folder.programDir().toUtf8() + "/\r\nDatos=" +
                             folder.dataDir().toUtf8() + "\r\n");
    }
};

struct StartCase
{
    const char* name;
    const char* ini; // %P program folder, %D data folder; nullptr: no settings file
    int exitCode;
    const char* dialog; // the line the program showed
};

TEST_F(ProgramStartTest, SettingsCasesEndWithTheirMessageAndStatus)
{
    const StartCase cases[] = {
        {"no settings file and no store", nullptr, 1, "0|Velmora|¡Ruta Datos Incorrecta!"},
        {"no data folder key", "[Sesion]\r\nNetDir=%P/\r\n", 1, "0|Velmora|¡Error Fichero Configuración!"},
        {"data folder without a store", "[Sesion]\r\nNetDir=%P/\r\nDatos=%P\r\n", 1,
         "0|Velmora|¡Ruta Datos Incorrecta!"},
        {"server folder missing", "[Sesion]\r\nNetDir=/no/existe/\r\nDatos=%D\r\n", 1,
         "0|Velmora|¡NetDir Incorrecto!"},
        {"no users", "[Sesion]\r\nNetDir=%P/\r\nDatos=%D\r\n", 0, "56|"},
    };
    velmora::createDataFolder(folder.dataDir());
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dialogLog());
        QFile::remove(ini());
        if (c.ini) {
            QString text = QString::fromUtf8(c.ini);
            text.replace(QStringLiteral("%P"), folder.programDir()).replace(QStringLiteral("%D"), folder.dataDir());
            writeFile(ini(), text.toUtf8());
        }
        QProcess program;
        start(program);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << program.readAllStandardError().toStdString();
        EXPECT_TRUE(readFile(dialogLog()).startsWith(c.dialog)) << readFile(dialogLog()).toStdString();
        EXPECT_TRUE(readFile(ini()).contains("VERIFICACION=SI\r\n")) << readFile(ini()).toStdString();
    }
    // The first case made the settings file pointing at the program folder.
    QFile::remove(ini());
    QProcess first;
    start(first);
    ASSERT_TRUE(first.waitForFinished(20000));
    const QByteArray p = folder.programDir().toUtf8();
    EXPECT_EQ(readFile(ini()), "[Sesion]\r\nNetDir=" + p + "/\r\nDatos=" + p + "/Datos\r\nVERIFICACION=SI\r\n");
}

TEST_F(ProgramStartTest, StartsOffscreenAndEndsCleanlyWhenToldToClose)
{
    dataFolderWithUsers(1);
    QProcess program;
    start(program);
    QElapsedTimer wait;
    wait.start();
    // Up: it handles the desktop's request to close, and it has marked the run in its settings.
    const auto up = [&] {
        return catchesTerminate(program.processId()) && readFile(ini()).contains("VERIFICACION=SI\r\n");
    };
    while (!up() && wait.elapsed() < 10000 && program.state() == QProcess::Running)
        QThread::msleep(10); // polling a condition with a deadline
    ASSERT_TRUE(up()) << program.readAllStandardError().toStdString();

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QByteArray settings = readFile(ini());
    EXPECT_TRUE(settings.contains("VERIFICACION=NO\r\n")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("Video=1\r\n")) << settings.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.programDir() + QStringLiteral("/Datos/local.sqlite3")));
}

} // namespace
