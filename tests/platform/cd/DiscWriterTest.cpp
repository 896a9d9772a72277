// There is no optical drive here: these tests write through libburn's "stdio:" pseudo-drive, an
// image file that behaves as a blank disc, and read the result back with isoinfo.
#include "platform/cd/DiscWriter.h"
#include "support/ProgramFolder.h"
#include "support/TroubledFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::readFile;
using velmora::test::writeFile;

namespace {

// Takes cd::DiscWriter from prepare() through start() to a finished image, and checks the cases
// that prepare() or fits() must catch before anything is written. Each test puts its source file
// and its disc image in the fixture's temporary folder, an empty image standing for a blank disc.
// Random contents make a wrong or shifted block show up when bytes are compared.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// A run that fails to start or outlasts 30 seconds is not reported here: the caller gets whatever
// was printed, perhaps nothing, and its own expectation fails.
QString isoinfo(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("isoinfo"), arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class DiscWriterTest : public ::testing::Test
{
protected:
    // Skipping in SetUp keeps the test body from running when the library cannot be initialised.
    void SetUp() override
    {
        QString why;
        if (!cd::initialise(&why))
            GTEST_SKIP() << why.toStdString();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(DiscWriterTest, ABlankDiscGetsTheFileUnderItsJolietName)
{
    // Spaces, lower case and 47 characters do not fit a plain ISO 9660 name, so finding it whole
    // shows the Joliet one was written.
    const QString name = QStringLiteral("Copia Completa de Seguridad del 07 de marzo.zip");
    const QByteArray contents = randomBytes(150000);
    writeFile(path(name), contents);
    writeFile(path("disco.iso"), {});

    {
        cd::DiscWriter writer(QStringLiteral("stdio:") + path("disco.iso"));
        ASSERT_EQ(writer.prepare(path(name), false), cd::DiscWriter::Preparation::Ready);
        EXPECT_TRUE(writer.fits());
        // Integer division rounds down: 150000 / 2048 gives 73, a lower bound that leaves room for
        // the file system's own blocks.
        EXPECT_GE(writer.requiredBlocks(), contents.size() / 2048);
        writer.start();
        writer.waitUntilIdle();
        EXPECT_TRUE(writer.wroteWell()) << writer.lastMessages().toStdString();
    }
    const QString listing =
        isoinfo({QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-i"), path("disco.iso")});
    EXPECT_TRUE(listing.contains(name)) << listing.toStdString();
    QProcess extract;
    extract.start(QStringLiteral("isoinfo"), {QStringLiteral("-J"), QStringLiteral("-i"), path("disco.iso"),
                                              QStringLiteral("-x"), QLatin1Char('/') + name});
    extract.waitForFinished(30000);
    EXPECT_EQ(extract.readAllStandardOutput(), contents);
}

TEST_F(DiscWriterTest, ADiscThatIsNotBlankIsRefusedAndLeftAlone)
{
    writeFile(path("copia.zip"), randomBytes(5000));
    const QByteArray before = randomBytes(64 * 1024);
    writeFile(path("usado.iso"), before);
    {
        cd::DiscWriter writer(QStringLiteral("stdio:") + path("usado.iso"));
        EXPECT_EQ(writer.prepare(path("copia.zip"), false), cd::DiscWriter::Preparation::NotWritable);
    }
    EXPECT_EQ(readFile(path("usado.iso")), before);
}

TEST_F(DiscWriterTest, AMissingFileMakesNoImage)
{
    // The disc itself is blank, so only the missing source can cause the refusal.
    writeFile(path("disco.iso"), {});
    cd::DiscWriter writer(QStringLiteral("stdio:") + path("disco.iso"));
    EXPECT_EQ(writer.prepare(path("no-existe.zip"), false), cd::DiscWriter::Preparation::NoFile);
}

TEST_F(DiscWriterTest, AnImageLargerThanTheFreeSpaceDoesNotFit)
{
    // The folder is a 512 KiB file system of its own (as root): the pseudo-drive's free space.
    test::TroubledFolder small(path("pequeno"), 512);
    // Without the mount, the size seen is that of the file system underneath.
    if (QStorageInfo(small.path()).bytesTotal() > 1024 * 1024)
        GTEST_SKIP() << "a small file system needs root, to mount a tmpfs";
    writeFile(path("grande.zip"), randomBytes(2 * 1024 * 1024));
    QFile disc(small.filePath(QStringLiteral("disco.iso")));
    ASSERT_TRUE(disc.open(QIODevice::WriteOnly));
    disc.close();

    cd::DiscWriter writer(QStringLiteral("stdio:") + disc.fileName());
    // Ready does not promise room: the size is judged separately by fits().
    ASSERT_EQ(writer.prepare(path("grande.zip"), false), cd::DiscWriter::Preparation::Ready);
    EXPECT_FALSE(writer.fits());
    // In 2048-byte blocks, the 2 MiB file alone takes 1024, and the 512 KiB folder holds at most
    // 256.
    EXPECT_GE(writer.requiredBlocks(), 1024);
    EXPECT_LE(writer.freeBlocks(), 256);
}

} // namespace
