// The program as a person starts it, run as a child process on a fresh program folder: the
// settings cases end with their message and exit status; a good folder keeps the program up
// until the desktop asks it to close, and the clean-exit mark is written; a newer executable in
// the server folder is offered and the program closes by itself.
#include "core/DataFolder.h"
#include "support/ProgramFolder.h"

#include "platform/db/Database.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>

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

// Polls `condition` until it holds or `milliseconds` pass, or `program` (when given) has ended.
bool waitUntil(const std::function<bool()>& condition, int milliseconds, const QProcess* program = nullptr)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired() || (program && program->state() == QProcess::NotRunning))
            return condition();
        QThread::msleep(10); // polling a condition with a deadline
    }
    return true;
}

// The lines of the dialog log.
QList<QByteArray> logLines(const QByteArray& log)
{
    QList<QByteArray> lines = log.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The login form, which an unattended run answers without showing it.
constexpr const char* kLogin = "0| Clave de Usuario|";

class ProgramStartTest : public ProgramFolderTest
{
protected:
    QString dialogLog() const { return folder.path(QStringLiteral("dialogos.log")); }
    QString ini() const { return folder.programDir() + QStringLiteral("/Sistema.ini"); }
    // The shared "NetDir" folder of a workstation that joined an installation.
    QString serverDir() const { return folder.path(QStringLiteral("red")); }

    // Every dialog is answered unseen but the one whose log line contains `shown`, which opens
    // for real.
    void start(QProcess& program, const QString& shown = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELMORA_HOME"), folder.programDir());
        env.insert(QStringLiteral("VELMORA_DIALOG_LOG"), dialogLog());
        if (!shown.isEmpty())
            env.insert(QStringLiteral("VELMORA_DIALOG_SHOW"), shown);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELMORA_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // Settings text with %P (program folder), %D (data folder) and %N (server folder) filled in.
    QByteArray settings(const char* text) const
    {
        QString filled = QString::fromUtf8(text);
        filled.replace(QStringLiteral("%P"), folder.programDir())
            .replace(QStringLiteral("%D"), folder.dataDir())
            .replace(QStringLiteral("%N"), serverDir());
        return filled.toUtf8();
    }

    // The server folder's copy of the program, `newerBy` seconds newer than the program.
    void placeNewerCopy(int newerBy)
    {
        const QFileInfo executable(QStringLiteral(VELMORA_PROGRAM));
        const QString copy = serverDir() + QLatin1Char('/') + executable.fileName();
        writeFile(copy, "nuevo ejecutable");
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(executable.lastModified().addSecs(newerBy), QFileDevice::FileModificationTime));
    }

    void dataFolderWithUsers(int users)
    {
        velmora::createDataFolder(folder.dataDir());
        velmora::db::Database store(QStringLiteral("Database1"));
        store.openFolder(folder.dataDir());
        for (int i = 0; i < users; ++i)
            store
                .exec(QStringLiteral("INSERT INTO Doctores (DOCTOR) VALUES (?)"),
                      {QStringLiteral("USUARIO%1").arg(i)})
                .finish();
        writeFile(ini(), "[Sesion]\r\nNetDir=" + folder.programDir().toUtf8() +
                             "/\r\nDatos=" + folder.dataDir().toUtf8() + "\r\n");
    }
};

struct StartCase
{
    const char* name;
    const char* ini; // %P program folder, %D data folder; nullptr: no settings file
    int exitCode;
    const char* dialog;   // the line the program showed
    const char* iniAfter; // the settings file when the program has ended
};

TEST_F(ProgramStartTest, SettingsCasesEndWithTheirMessageAndStatus)
{
    const StartCase cases[] = {
        {"no settings file and no store", nullptr, 1, "0|Velmora|¡Ruta Datos Incorrecta!",
         "[Sesion]\r\nNetDir=%P/\r\nDatos=%P/Datos\r\nVERIFICACION=SI\r\n"},
        {"no data folder key", "[Sesion]\r\nNetDir=%P/\r\n", 1, "0|Velmora|¡Error Fichero Configuración!",
         "[Sesion]\r\nNetDir=%P/\r\nVERIFICACION=SI\r\n"},
        {"data folder without a store", "[Sesion]\r\nNetDir=%P/\r\nDatos=%P\r\n", 1,
         "0|Velmora|¡Ruta Datos Incorrecta!", "[Sesion]\r\nNetDir=%P/\r\nDatos=%P\r\nVERIFICACION=SI\r\n"},
        {"server folder missing", "[Sesion]\r\nNetDir=/no/existe/\r\nDatos=%D\r\n", 1,
         "0|Velmora|¡NetDir Incorrecto!",
         "[Sesion]\r\nNetDir=/no/existe/\r\nDatos=%D\r\nVERIFICACION=SI\r\n"},
        // Closing the main window at once still ends the run in order.
        {"no users", "[Sesion]\r\nNetDir=%P/\r\nDatos=%D\r\n", 0, "56|",
         "[Sesion]\r\nNetDir=%P/\r\nDatos=%D\r\nVERIFICACION=NO\r\nVideo=1\r\n"},
    };
    velmora::createDataFolder(folder.dataDir());
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dialogLog());
        QFile::remove(ini());
        if (c.ini)
            writeFile(ini(), settings(c.ini));
        QProcess program;
        start(program);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << program.readAllStandardError().toStdString();
        EXPECT_TRUE(readFile(dialogLog()).startsWith(c.dialog)) << readFile(dialogLog()).toStdString();
        EXPECT_EQ(readFile(ini()).toStdString(), settings(c.iniAfter).toStdString());
    }
}

// A first run (no "Sistema.ini") over a store the program folder already holds, as on a
// workstation installed again: the settings point at it, the first-run wizard comes before the
// login, and unattended it makes nobody, so the start ends with message 56.
TEST_F(ProgramStartTest, AFirstRunShowsTheWizardBeforeTheUsersAreLookedFor)
{
    velmora::createDataFolder(folder.localDataDir());
    QProcess program;
    start(program);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QList<QByteArray> lines = logLines(readFile(dialogLog()));
    ASSERT_EQ(lines.size(), 2) << readFile(dialogLog()).toStdString();
    EXPECT_EQ(lines.at(0), QByteArray("0| Asistente Inicial|"));
    EXPECT_TRUE(lines.at(1).startsWith("56|")) << lines.at(1).toStdString();
    EXPECT_EQ(
        readFile(ini()).toStdString(),
        settings("[Sesion]\r\nNetDir=%P/\r\nDatos=%P/Datos\r\nVERIFICACION=NO\r\nVideo=1\r\n").toStdString());
}

// A store damaged in a way no settings check foresees (here its users table is gone) ends the
// start with a message in Spanish and status 1, never with an uncaught exception.
TEST_F(ProgramStartTest, AnUnforeseenErrorAtStartEndsWithASpanishMessage)
{
    dataFolderWithUsers(1);
    {
        velmora::db::Database store(QStringLiteral("Database1"));
        store.openFolder(folder.dataDir());
        store.exec(QStringLiteral("DROP TABLE Doctores"));
    }
    QProcess program;
    start(program);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(readFile(dialogLog())
                    .startsWith("0|Velmora|Se ha producido un error inesperado y el programa se cerrará."))
        << readFile(dialogLog()).toStdString();
}

TEST_F(ProgramStartTest, StartsOffscreenAndEndsCleanlyWhenToldToClose)
{
    dataFolderWithUsers(1);
    QProcess program;
    start(program);
    // Up: it handles the desktop's request to close, and it has marked the run in its settings.
    const auto up = [&] {
        return catchesTerminate(program.processId()) && readFile(ini()).contains("VERIFICACION=SI\r\n");
    };
    ASSERT_TRUE(waitUntil(up, 10000, &program)) << program.readAllStandardError().toStdString();

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QByteArray settings = readFile(ini());
    EXPECT_TRUE(settings.contains("VERIFICACION=NO\r\n")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("Video=1\r\n")) << settings.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.programDir() + QStringLiteral("/Datos/local.sqlite3")));
}

// Runs with a user, through the login, to the first tick of the main window.
struct TickCase
{
    const char* name;
    const char* ini; // %P program folder, %D data folder, %N server folder
    bool offer;      // "ActualizarEXE.dat" in the server folder
    int copyNewerBy; // seconds the server folder's copy of the program is newer; kNoCopy: no copy
    bool updater;    // "CopiarEjecutable.EXE" in the program folder
    bool endsByItself;
    std::vector<const char*> shown; // the dialog log after the login
    const char* iniAfter;
    int markerOlderBy = 0; // seconds "Actualizacion.dat" is older than the program; 0: no marker yet
};

constexpr int kNoCopy = -1;

TEST_F(ProgramStartTest, FirstTickOffersANewerExecutableOrGoesOn)
{
    const char* const joined = "[Sesion]\r\nNetDir=%N/\r\nDatos=%D\r\nFICHERO LOG=NO\r\n";
    const char* const updated = "[Sesion]\r\nNetDir=%N/\r\nDatos=%D\r\nFICHERO "
                                "LOG=NO\r\nVERIFICACION=NO\r\nEJECUTABLE=%E\r\nVideo=1\r\n";
    const char* const ended =
        "[Sesion]\r\nNetDir=%N/\r\nDatos=%D\r\nFICHERO LOG=NO\r\nVERIFICACION=NO\r\nVideo=1\r\n";
    const TickCase cases[] = {
        {"newer executable offered",
         joined,
         true,
         3600,
         true,
         true,
         {"1052||Se va a ACTUALIZAR el Ejecutable de Velmora"},
         updated},
        {"newer executable offered, updater missing",
         joined,
         true,
         3600,
         false,
         true,
         {"1052||Se va a ACTUALIZAR el Ejecutable de Velmora",
          "0| Velmora|No se encuentra el programa \"%P/CopiarEjecutable.EXE\"."},
         updated},
        {"copy in the server folder as old as the program", joined, true, 0, true, false, {}, ended},
        {"newer copy but no offer", joined, false, 3600, true, false, {}, ended},
        {"offer without a copy", joined, true, kNoCopy, true, false, {}, ended},
        // The previous run did not end through the orderly shut-down: the verification window
        // opens, the run goes on, and this one's orderly end writes the clean-exit mark, keeping
        // the video counter and the rest.
        {"unclean previous exit",
         "[Sesion]\r\nNetDir=%N/\r\nDatos=%D\r\nVERIFICACION=SI\r\nVideo=7\r\n",
         false,
         kNoCopy,
         true,
         false,
         {"0|Verificación de Bases de Datos|"},
         "[Sesion]\r\nNetDir=%N/\r\nDatos=%D\r\nVERIFICACION=NO\r\nVideo=7\r\n"},
        // A structure marker older than the program opens the update window. The unattended run
        // answers it without letting it run, so the update is not complete and the marker stays
        // as it was, for the next start to update.
        {"structure marker older than the program",
         joined,
         false,
         kNoCopy,
         true,
         false,
         {"0|Actualización de Campos de Bases de Datos|"},
         ended,
         86400},
    };
    dataFolderWithUsers(1);
    const QFileInfo executable(QStringLiteral(VELMORA_PROGRAM));
    const QString copy = serverDir() + QLatin1Char('/') + executable.fileName();
    const QString offer = serverDir() + QStringLiteral("/ActualizarEXE.dat");
    const QString updater = folder.programDir() + QStringLiteral("/CopiarEjecutable.EXE");
    const QString updaterRan = folder.programDir() + QStringLiteral("/copia.txt");
    const QString marker = folder.programDir() + QStringLiteral("/Actualizacion.dat");
    const auto expand = [&](const char* text) {
        return settings(text).replace("%E", executable.fileName().toUtf8());
    };

    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(serverDir());
        for (const QString& file : {dialogLog(), copy, offer, updater, updaterRan, marker})
            QFile::remove(file);
        writeFile(ini(), settings(c.ini));
        if (c.offer)
            writeFile(offer, {});
        if (c.copyNewerBy != kNoCopy) {
            ASSERT_NO_FATAL_FAILURE(placeNewerCopy(c.copyNewerBy));
        }
        if (c.markerOlderBy) {
            writeFile(marker, {});
            QFile file(marker);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(executable.lastModified().addSecs(-c.markerOlderBy),
                                         QFileDevice::FileModificationTime));
        }
        if (c.updater) {
            // The updater notes the folder it was started in.
            writeFile(updater, "#!/bin/sh\npwd > copia.txt\n");
            QFile::setPermissions(updater,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }

        QProcess program;
        start(program);
        if (c.endsByItself) {
            ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not close by itself";
        } else {
            // The first tick has run once the structure marker is there and its windows are in
            // the dialog log; the program stays up.
            const auto ticked = [&] {
                return catchesTerminate(program.processId()) && QFileInfo::exists(marker) &&
                       logLines(readFile(dialogLog())).size() >= qsizetype(1 + c.shown.size());
            };
            ASSERT_TRUE(waitUntil(ticked, 10000, &program)) << program.readAllStandardError().toStdString();
            EXPECT_EQ(program.state(), QProcess::Running);
            EXPECT_TRUE(readFile(ini()).contains("VERIFICACION=SI\r\n")) << readFile(ini()).toStdString();
            ::kill(pid_t(program.processId()), SIGTERM);
            ASSERT_TRUE(program.waitForFinished(10000));
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

        QList<QByteArray> expected = {kLogin};
        for (const char* line : c.shown)
            expected.append(expand(line));
        EXPECT_EQ(logLines(readFile(dialogLog())), expected) << readFile(dialogLog()).toStdString();
        EXPECT_EQ(readFile(ini()).toStdString(), expand(c.iniAfter).toStdString());

        const bool offered = c.endsByItself;
        // The offer replaces everything else of the first tick.
        EXPECT_EQ(QFileInfo::exists(marker), !offered);
        if (c.markerOlderBy) {
            EXPECT_EQ(QFileInfo(marker).lastModified(), executable.lastModified().addSecs(-c.markerOlderBy));
        }
        if (offered && c.updater) {
            const auto ran = [&] { return QFileInfo::exists(updaterRan); };
            EXPECT_TRUE(waitUntil(ran, 10000)) << "CopiarEjecutable.EXE was not started";
            EXPECT_EQ(readFile(updaterRan).trimmed(), QDir(folder.programDir()).canonicalPath().toUtf8());
        } else {
            EXPECT_FALSE(QFileInfo::exists(updaterRan));
        }
        // The server folder's files are only looked at.
        EXPECT_EQ(QFileInfo::exists(offer), c.offer);
        EXPECT_EQ(QFileInfo::exists(copy), c.copyNewerBy != kNoCopy);
    }
}

// A termination request (a desktop logout, a service stop) while a dialog is open ends the
// program with status 0, at start-up as in the main loop; nothing opens after it.
struct TerminateCase
{
    const char* name;
    enum { EmptyFolder, OneUser, NewerExecutableOffered } setup;
    const char* shown;            // the dialog open when the request comes
    std::vector<const char*> log; // the dialog log at the end
    const char* iniAfter;         // the settings file at the end
};

void PrintTo(const TerminateCase& c, std::ostream* out)
{
    *out << c.name;
}

const TerminateCase kTerminateCases[] = {
    // The data folder is wrong: the settings are left as the fatal message leaves them.
    {"FatalMessageAtStartUp",
     TerminateCase::EmptyFolder,
     "¡Ruta Datos Incorrecta!",
     {"0|Velmora|¡Ruta Datos Incorrecta!"},
     "[Sesion]\r\nNetDir=%P/\r\nDatos=%P/Datos\r\nVERIFICACION=SI\r\n"},
    {"Login",
     TerminateCase::OneUser,
     " Clave de Usuario",
     {kLogin},
     "[Sesion]\r\nNetDir=%P/\r\nDatos=%D\r\nVERIFICACION=NO\r\nVideo=1\r\n"},
    // The offer's message in the first tick; the updater is missing, and the message that would
    // say so is not shown.
    {"MessageInTheMainLoop",
     TerminateCase::NewerExecutableOffered,
     "Se va a ACTUALIZAR",
     {kLogin, "1052||Se va a ACTUALIZAR el Ejecutable de Velmora"},
     "[Sesion]\r\nNetDir=%N/\r\nDatos=%D\r\nFICHERO "
     "LOG=NO\r\nVERIFICACION=NO\r\nEJECUTABLE=%E\r\nVideo=1\r\n"},
};

class TerminateTest : public ProgramStartTest, public ::testing::WithParamInterface<TerminateCase>
{
};

TEST_P(TerminateTest, RequestEndsTheProgramWhateverDialogIsOpen)
{
    const TerminateCase& c = GetParam();
    switch (c.setup) {
    case TerminateCase::EmptyFolder:
        break;
    case TerminateCase::OneUser:
        dataFolderWithUsers(1);
        break;
    case TerminateCase::NewerExecutableOffered:
        dataFolderWithUsers(1);
        QDir().mkpath(serverDir());
        writeFile(ini(), settings("[Sesion]\r\nNetDir=%N/\r\nDatos=%D\r\nFICHERO LOG=NO\r\n"));
        writeFile(serverDir() + QStringLiteral("/ActualizarEXE.dat"), {});
        ASSERT_NO_FATAL_FAILURE(placeNewerCopy(3600));
        break;
    }
    QProcess program;
    const QString shown = QString::fromUtf8(c.shown);
    start(program, shown);
    const auto showing = [&] { return QString::fromUtf8(readFile(dialogLog())).contains(shown); };
    ASSERT_TRUE(waitUntil(showing, 20000, &program)) << program.readAllStandardError().toStdString();
    ASSERT_EQ(program.state(), QProcess::Running) << "the dialog did not wait";

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000)) << "the termination request was lost";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    std::string expected;
    for (const char* line : c.log)
        expected += std::string(line) + '\n';
    EXPECT_EQ(readFile(dialogLog()).toStdString(), expected);
    const QString executable = QFileInfo(QStringLiteral(VELMORA_PROGRAM)).fileName();
    EXPECT_EQ(readFile(ini()).toStdString(),
              settings(c.iniAfter).replace("%E", executable.toUtf8()).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TerminateTest, ::testing::ValuesIn(kTerminateCases),
                         [](const ::testing::TestParamInfo<TerminateCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
