/*
 * Checks how IniFile reads, edits and saves an INI file, always through a real path in the test's
 * own folder. Bytes are written first, load() takes them in, lookups and writeString() then work
 * on the loaded object, and save() puts the result back for a byte-for-byte comparison. Text goes
 * out as UTF-8 even though a file in the Windows code page can be read. A missing file counts as
 * an empty one, while a failed save is reported.
 */
#include "platform/os/IniFile.h"
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>

using velmora::os::IniFile;
using velmora::test::ProgramFolderTest;
using velmora::test::readFile;
using velmora::test::writeFile;

namespace {



} // namespace

TEST_F(ProgramFolderTest, ReadsKeysWithBlanksAnyCaseAndKeepsWhatItDoesNotKnow)
{
    const QString path = folder.path(QStringLiteral("Sistema.ini"));
    // The blanks around "=" are deliberate: the lookup must ignore them, and the saved line comes
    // back as "FICHERO LOG=SI" although nobody wrote to that key.
    writeFile(path, "; ajustes del puesto\r\n[Sesion]\r\nNetDir=C:\\Servidor\r\nFICHERO LOG = SI\r\n"
                   "OTRA COSA=valor\r\n\r\n[Otra]\r\nclave=1\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_TRUE(ini.hasSection(QStringLiteral("sesion")));
    EXPECT_EQ(ini.readString(QStringLiteral("SESION"), QStringLiteral("fichero log")), QStringLiteral("SI"));
    EXPECT_EQ(ini.readString(QStringLiteral("Sesion"), QStringLiteral("NetDir")), QStringLiteral("C:\\Servidor"));
    EXPECT_EQ(ini.readString(QStringLiteral("Sesion"), QStringLiteral("Video"), QStringLiteral("NO")),
              QStringLiteral("NO"));

    ini.writeString(QStringLiteral("Sesion"), QStringLiteral("VERIFICACION"), QStringLiteral("SI"));
    ini.writeString(QStringLiteral("Sesion"), QStringLiteral("NetDir"), QStringLiteral("/srv/datos"));
    // A section that does not exist yet goes after the last one, whereas the new VERIFICACION key
    // above joins its own section before the blank line that closes it.
    ini.writeString(QStringLiteral("Nueva"), QStringLiteral("A B"), QStringLiteral("ñ"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(path), QByteArray("; ajustes del puesto\r\n[Sesion]\r\nNetDir=/srv/datos\r\nFICHERO LOG=SI\r\n"
                                        "OTRA COSA=valor\r\nVERIFICACION=SI\r\n\r\n[Otra]\r\nclave=1\r\n[Nueva]\r\n"
                                        "A B=\xC3\xB1\r\n"));
}

TEST_F(ProgramFolderTest, MissingFileReadsEmptyAndWindowsCodePageIsRead)
{
    IniFile missing(folder.path(QStringLiteral("NoExiste.ini")));
    EXPECT_TRUE(missing.load());
    EXPECT_FALSE(missing.hasSection(QStringLiteral("Sesion")));

    const QString path = folder.path(QStringLiteral("Viejo.ini"));
    writeFile(path, "[Sesion]\r\nDatos=C:\\Cl\xEDnica\\Datos\r\n"); // "í" in the Windows code page
    IniFile old(path);
    ASSERT_TRUE(old.load());
    EXPECT_EQ(old.readString(QStringLiteral("Sesion"), QStringLiteral("Datos")), QStringLiteral("C:\\Clínica\\Datos"));
}

TEST_F(ProgramFolderTest, FailedSaveIsReportedAndWritesNothing)
{
    // The folder named in the path is a plain file: nothing can be written there.
    writeFile(folder.path(QStringLiteral("fichero")), "x");
    IniFile ini(folder.path(QStringLiteral("fichero/Sistema.ini")));
    ASSERT_TRUE(ini.load());
    // This changes only the object in memory, so the bad path first shows at save().
    ini.writeString(QStringLiteral("Sesion"), QStringLiteral("Datos"), QStringLiteral("y"));
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(folder.path(QStringLiteral("fichero"))), QByteArray("x"));
}
