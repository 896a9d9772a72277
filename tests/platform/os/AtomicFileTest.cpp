// Whole-file writes: the new contents in place, or the old file as it was and an error naming
// the file and the cause, with no temporary file left behind.
#include "platform/os/AtomicFile.h"
#include "support/ProgramFolder.h"
#include "support/TroubledFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using velmora::os::EWriteError;
using velmora::os::writeFileAtomically;
using velmora::test::readFile;
using velmora::test::TroubledFolder;
using velmora::test::writeFile;
using Trouble = TroubledFolder::Trouble;

namespace {

enum class Before {
    Nothing,       // no file of that name
    OldFile,       // a file with older contents (mode 0640)
    LinkToOldFile, // a symbolic link to such a file
    Folder,        // a folder of that name
};

// One run of the test: the state in `before` is built first, then `trouble` is applied, then the
// write is tried. `causes` also picks the branch of checks, success when empty and failure
// otherwise.
struct WriteCase
{
    const char* what;
    const char* name; // inside the folder
    Before before;
    std::optional<Trouble> trouble;
    QStringList causes; // one of them is in the message; empty: the write succeeds
};

// Googletest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.what;
}

class AtomicFileTest : public ::testing::TestWithParam<WriteCase>
{
};

// Hidden entries are included so that a leftover temporary file with a leading dot is seen too.
// Sorting by name lets two listings be compared as lists.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kOld = "contenido anterior\r\n";

} // namespace

TEST_P(AtomicFileTest, WritesTheWholeFileOrKeepsTheOldOne)
{
    const WriteCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    TroubledFolder folder(root.filePath(QStringLiteral("disco")));
    const QString target = folder.filePath(QString::fromUtf8(c.name));
    const QString real = folder.filePath(QStringLiteral("real.ini"));
    // This has to come before the trouble is made, since a folder that is read-only or full could
    // refuse these files as well.
    switch (c.before) {
    case Before::Nothing:
        break;
    case Before::OldFile:
        writeFile(target, kOld);
        // Set explicitly so that the later check can tell kept permissions from those a newly
        // created file would get by default.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        break;
    case Before::LinkToOldFile:
        writeFile(real, kOld);
        ASSERT_TRUE(QFile::link(real, target));
        break;
    case Before::Folder:
        ASSERT_TRUE(QDir().mkdir(target));
        break;
    }
    QString why;
    if (c.trouble && !folder.make(*c.trouble, &why))
        GTEST_SKIP() << why.toStdString();
    // Taken after make(), because making the trouble may itself add files to the folder, and those
    // must not count as left behind by the write.
    const QStringList before = entries(folder.path());

    // The loop fills every byte, so the array can start uninitialized. The alphabet repeats
    // through the 10,000 bytes and ends on 'p' (9999 % 26 = 15), so a cut or shifted copy compares
    // unequal.
    QByteArray fresh(10000, Qt::Uninitialized);
    for (int i = 0; i < fresh.size(); ++i)
        fresh[i] = char('a' + i % 26);
    // Kept beyond the catch so that both branches below can look at it. An exception of another
    // type is not caught here and fails the test.
    std::optional<EWriteError> error;
    try {
        writeFileAtomically(target, fresh);
    } catch (const EWriteError& e) {
        error = e;
    }

    if (c.causes.isEmpty()) {
        ASSERT_FALSE(error) << error->what();
        EXPECT_EQ(readFile(target), fresh);
        // Only a write to a new name may add an entry. It is appended at the end, hence the sort
        // before comparing with the sorted listing.
        QStringList expected = before;
        if (c.before == Before::Nothing)
            expected << QString::fromUtf8(c.name);
        expected.sort();
        EXPECT_EQ(entries(folder.path()), expected) << "no temporary file is left";
        if (c.before == Before::OldFile) {
            // Qt reports the current user's own rights in the User flags on top of the Owner ones,
            // so a 0640 file also shows ReadUser and WriteUser to its owner. They are masked out
            // to leave just the mode that was set.
            EXPECT_EQ(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
        if (c.before == Before::LinkToOldFile) {
            // Renaming a new file over the link would turn it into a plain file and leave the old
            // contents in real.ini; these two checks rule out both.
            EXPECT_TRUE(QFileInfo(target).isSymLink());
            EXPECT_EQ(readFile(real), fresh);
        }
        return;
    }
    ASSERT_TRUE(error) << "the failure was not reported";
    EXPECT_EQ(error->fileName(), target);
    EXPECT_TRUE(
        error->message().startsWith(QStringLiteral("No se pudo guardar el fichero «%1»: ").arg(target)))
        << error->what();
    // The message must end with one of the causes and a full stop. The read-only case lists two,
    // and either will do.
    bool named = false;
    for (const QString& cause : c.causes)
        named = named || error->message().endsWith(cause + QLatin1Char('.'));
    EXPECT_TRUE(named) << error->what();
    // With the missing folder this also shows that the write did not create "no-existe" on its
    // own.
    EXPECT_EQ(entries(folder.path()), before) << "no temporary file is left";
    if (c.before == Before::OldFile) {
        EXPECT_EQ(readFile(target), kOld);
    }
    if (c.before == Before::Nothing) {
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// In the fourth place {} means no trouble, and in the fifth it means the write must succeed. The
// first field becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileTest,
    ::testing::Values(WriteCase{"NewFile", "Sistema.ini", Before::Nothing, {}, {}},
                      WriteCase{"ReplacesAndKeepsPermissions", "Sistema.ini", Before::OldFile, {}, {}},
                      WriteCase{"ReplacesWhatALinkNames", "Sistema.ini", Before::LinkToOldFile, {}, {}},
                      WriteCase{"ReadOnlyFolder",
                                "Sistema.ini",
                                Before::OldFile,
                                Trouble::ReadOnly,
                                {QStringLiteral("el disco es de solo lectura"),
                                 QStringLiteral("no hay permiso para escribir en él o en su carpeta")}},
                      WriteCase{"FullDisk",
                                "Sistema.ini",
                                Before::OldFile,
                                Trouble::Full,
                                {QStringLiteral("no queda espacio en el disco")}},
                      WriteCase{"FullDiskNewFile",
                                "Sistema.ini",
                                Before::Nothing,
                                Trouble::Full,
                                {QStringLiteral("no queda espacio en el disco")}},
                      WriteCase{"MissingFolder",
                                "no-existe/Sistema.ini",
                                Before::Nothing,
                                {},
                                {QStringLiteral("la carpeta no existe")}},
                      WriteCase{"FolderOfThatName",
                                "Sistema.ini",
                                Before::Folder,
                                {},
                                {QStringLiteral("hay una carpeta con ese nombre")}}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.what); });
