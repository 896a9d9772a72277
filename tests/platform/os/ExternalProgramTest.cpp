/*
 * Checks that startProgram either starts a program from a given folder or explains in its result
 * why it could not. Each test puts a file, a folder or nothing at the program's path inside a
 * fresh temporary folder, then compares the result with the exact Spanish error text. The last
 * test runs a real shell script and reads the file it leaves behind.
 */
#include "platform/os/ExternalProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using velmora::os::startProgram;
using velmora::os::StartResult;

namespace {

class StartProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Spaces and accents in the folder, as in "C:\Archivos de programa\Clínica".
        folder = root.filePath(QStringLiteral("Programas Clínica"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // Returns the full path, which the error messages quote. It uses EXPECT because ASSERT needs a
    // function returning void, so a failure here does not stop the test.
    QString writeFile(const QString& name, const QByteArray& content, QFile::Permissions permissions)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        file.close();
        // Set explicitly after writing, so the execute bit does not depend on the defaults for new
        // files.
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    }

    QTemporaryDir root;
    QString folder;
};

constexpr QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions executable = readWrite | QFile::ExeOwner;

} // namespace

TEST_F(StartProgramTest, MissingProgramIsReportedWithItsFullPath)
{
    const StartResult result = startProgram(folder, QStringLiteral("Audiometria.exe"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.pid, 0);
    EXPECT_EQ(result.error,
              QStringLiteral("No se encuentra el programa \"%1/Audiometria.exe\".").arg(folder));
}

TEST_F(StartProgramTest, FolderInPlaceOfProgramIsReportedMissing)
{
    // A folder of that name exists, so a check for mere existence would pass; the result must
    // still be "not found".
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Audiometria.exe")));
    const StartResult result = startProgram(folder, QStringLiteral("Audiometria.exe"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              QStringLiteral("No se encuentra el programa \"%1/Audiometria.exe\".").arg(folder));
}

TEST_F(StartProgramTest, ProgramWithoutExecutePermissionIsReported)
{
    // The script itself is valid, which leaves the missing execute bit as the only reason to
    // refuse it.
    const QString path = writeFile(QStringLiteral("Audiometria.exe"), "#!/bin/sh\nexit 0\n", readWrite);
    const StartResult result = startProgram(folder, QStringLiteral("Audiometria.exe"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QStringLiteral("El programa \"%1\" no tiene permiso de ejecución.").arg(path));
}

TEST_F(StartProgramTest, ProgramTheSystemCannotRunIsAnErrorNotASuccess)
{
    // Executable bits but no valid format or interpreter line: exec fails in the child.
    const QString path = writeFile(QStringLiteral("Audiometria.exe"), "MZ no es un programa\n", executable);
    const StartResult result = startProgram(folder, QStringLiteral("Audiometria.exe"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, QStringLiteral("No se pudo iniciar el programa \"%1\".").arg(path));
}

TEST_F(StartProgramTest, StartsTheProgramInItsFolderWithItsArguments)
{
    // Writes its arguments and working folder, then renames the file so it appears complete.
    writeFile(QStringLiteral("anotar.sh"),
              "#!/bin/sh\n"
              "printf '%s|%s|%s' \"$1\" \"$2\" \"$(pwd -P)\" > salida.tmp && mv salida.tmp salida.txt\n",
              executable);
    // The second argument contains spaces and must arrive as one argument, not three.
    const StartResult result = startProgram(folder, QStringLiteral("anotar.sh"),
                                            {QStringLiteral("uno"), QStringLiteral("dos con espacio")});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_GT(result.pid, 0);

    const QString output = QDir(folder).filePath(QStringLiteral("salida.txt"));
    // startProgram does not wait for the script to end, so the test polls for up to five seconds.
    // The script's final rename ensures that the file is complete once it exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(output); }, 5000))
        << "the program left no output";
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The script prints its folder with symbolic links resolved (pwd -P), so the expected path has
    // to be the canonical one too.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("uno|dos con espacio|") + QFileInfo(folder).canonicalFilePath());
}
