/*
 * Writes real zip files into a temporary folder and reads them back, checking contents, failures
 * and entry names. The writer is handed its entries first and the archive appears under its name
 * only at commit(), so the tests look at the disk as well as at exceptions. The reader opens a
 * finished file and finds, reads, verifies or extracts its entries by index. Two tests go round
 * the writer: one flips a byte in a finished archive, the other builds a link entry with libzip
 * directly.
 */
#include "platform/zip/Archive.h"
#include "platform/os/AtomicFile.h"
#include "support/ProgramFolder.h"
#include "support/TroubledFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using namespace velmora;
using velmora::test::readFile;
using velmora::test::writeFile;

namespace {

class ArchiveTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Googletest builds a new fixture for each test, so no test sees another's files; the folder
    // goes with the fixture.
    QTemporaryDir dir;
};

// Random bytes barely compress, so the size of an archive holding them stays close to the size of
// the data.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

TEST_F(ArchiveTest, WritesFilesAndBytesThatReadBackWhole)
{
    const QByteArray big = randomBytes(300000);
    const QByteArray text = QByteArray("Paciente Núñez\n").repeated(5000);
    writeFile(path("big.bin"), big);
    writeFile(path("texto.txt"), text);

    std::vector<std::pair<int, double>> steps;
    {
        // The inner scope destroys the writer before the archive is read back.
        zip::ArchiveWriter writer(path("copia.zip"));
        writer.addFile(QStringLiteral("big.bin"), path("big.bin"));
        writer.addFile(QStringLiteral("Informes año.txt"), path("texto.txt"));
        writer.addData(QStringLiteral("manifiesto.json"), "{}");
        EXPECT_FALSE(QFile::exists(path("copia.zip"))) << "nothing under the name before commit";
        writer.commit([&](int entry, double done) { steps.emplace_back(entry, done); });
    }
    ASSERT_FALSE(steps.empty());
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i].first, steps[i - 1].first) << "entries are reported in order";
    // Entries count from 0, so the last of the three reports as 2.
    EXPECT_EQ(steps.back().first, 2);

    zip::ArchiveReader reader(path("copia.zip"));
    ASSERT_EQ(reader.entries().size(), 3);
    EXPECT_EQ(reader.entries().at(1).name, QStringLiteral("Informes año.txt"));
    EXPECT_EQ(reader.read(reader.find(QStringLiteral("big.bin"))), big);
    EXPECT_EQ(reader.read(reader.find(QStringLiteral("Informes año.txt"))), text);
    EXPECT_NO_THROW(reader.verify());
    reader.extract(0, path("sacado.bin"));
    // The text is 17 bytes in UTF-8, 85000 after 5000 repeats. The limit is therefore 300000 +
    // 4250 bytes, and the compressed text and the zip's own records must fit in those 4250.
    EXPECT_EQ(readFile(path("sacado.bin")), big);
    // Level 9 compressed the repeated text well.
    EXPECT_LT(QFileInfo(path("copia.zip")).size(), big.size() + text.size() / 20);
}

TEST_F(ArchiveTest, AFailedWriteLeavesNoArchive)
{
    // Random, so that compression cannot make the file fit on the full disk.
    writeFile(path("datos.bin"), randomBytes(200000));
    test::TroubledFolder full(path("lleno"), 64);
    QString why;
    if (!full.make(test::TroubledFolder::Trouble::Full, &why))
        GTEST_SKIP() << why.toStdString();
    const QString target = full.filePath(QStringLiteral("copia.zip"));
    try {
        zip::ArchiveWriter writer(target);
        writer.addFile(QStringLiteral("datos.bin"), path("datos.bin"));
        writer.commit();
        FAIL() << "a full disk must fail";
    } catch (const db::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("copia.zip"))) << e.message().toStdString();
    }
    // Hidden files are listed too, so a leftover temporary file with a dot name would also fail
    // this.
    EXPECT_EQ(QDir(full.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("relleno")})
        << "neither the archive nor a temporary file is left";
}

TEST_F(ArchiveTest, AMissingSourceFileFailsWithoutArchive)
{
    zip::ArchiveWriter writer(path("copia.zip"));
    // Adding a missing file must not throw; the error is expected from commit(), and one raised
    // here would fail the test.
    writer.addFile(QStringLiteral("falta.txt"), path("falta.txt"));
    EXPECT_THROW(writer.commit(), zip::EZipError);
    EXPECT_FALSE(QFile::exists(path("copia.zip")));
}

TEST_F(ArchiveTest, ADamagedEntryIsFoundAndNotExtracted)
{
    const QByteArray data = randomBytes(4000);
    {
        zip::ArchiveWriter writer(path("copia.zip"), 0); // stored: the bytes lie in the file as they are
        writer.addData(QStringLiteral("a.bin"), data);
        writer.commit();
    }
    QByteArray archive = readFile(path("copia.zip"));
    // The first 64 random bytes locate the stored data inside the archive, past the entry's
    // header.
    const qsizetype at = archive.indexOf(data.left(64));
    ASSERT_GE(at, 0);
    // Byte 100 lies well within the 4000 of data. XOR with a nonzero value always changes it while
    // the length stays the same, so only the checksum can give the damage away.
    archive[at + 100] = static_cast<char>(archive[at + 100] ^ 0x55);
    writeFile(path("copia.zip"), archive);
    writeFile(path("a.bin"), "anterior");

    zip::ArchiveReader reader(path("copia.zip"));
    EXPECT_THROW(reader.verify(), zip::EZipError);
    EXPECT_THROW(reader.extract(0, path("a.bin")), zip::EZipError);
    EXPECT_EQ(readFile(path("a.bin")), QByteArray("anterior")) << "the target keeps its contents";
}

TEST_F(ArchiveTest, WhatIsNotAnArchiveIsRefused)
{
    writeFile(path("falso.zip"), "esto no es un zip");
    // No method is called on the reader, so the constructor itself has to throw.
    EXPECT_THROW(zip::ArchiveReader(path("falso.zip")), zip::EZipError);
    EXPECT_THROW(zip::ArchiveReader(path("no-existe.zip")), zip::EZipError);
}

TEST_F(ArchiveTest, SymbolicLinksAreReported)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path("enlace.zip")).constData(), ZIP_CREATE, &code);
    ASSERT_NE(z, nullptr);
    static const char target[] = "/etc/passwd";
    // libzip reads this buffer only at zip_close(), so it must live until then; the final 0 keeps
    // libzip from freeing it. The -1 drops the terminating null.
    zip_source_t* source = zip_source_buffer(z, target, sizeof target - 1, 0);
    const zip_int64_t index = zip_file_add(z, "enlace", source, 0);
    // Unix archives keep the file mode in the upper 16 bits of the attributes, hence the shift;
    // S_IFLNK there marks the entry as a link.
    zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    // Closing writes the file, so it must come before the reader opens it.
    ASSERT_EQ(zip_close(z), 0);

    zip::ArchiveReader reader(path("enlace.zip"));
    ASSERT_EQ(reader.entries().size(), 1);
    EXPECT_TRUE(reader.entries().at(0).symbolicLink);
}

TEST(EntryNames, OnlyPlainRelativeNamesAreSafe)
{
    // A name may go down into folders but not up or elsewhere: "a/../../x" enters one folder and
    // climbs two. Backslashes count as separators and a drive letter is refused even without a
    // slash. An empty part is refused in "a//b", yet the single trailing slash of "carpeta/" is
    // accepted.
    const struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"velmora.sqlite3", true},
        {"fotos/paciente 1.jpg", true},
        {"Informes año.rtf", true},
        {"", false},
        {"../x", false},
        {"..\\x", false},
        {"a/../../x", false},
        {"/etc/passwd", false},
        {"C:/Windows/x", false},
        {"c:x", false},
        {"./x", false},
        {"a//b", false},
        {"carpeta/", true},
        {"..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip::isSafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

} // namespace
