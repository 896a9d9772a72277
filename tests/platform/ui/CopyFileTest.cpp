// The file copy: blocks and progress, the progress window, moves, and failures that leave no
// partial target.
#include "UiTestSupport.h"

#include "platform/ui/TCopyFile.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

using namespace velmora;
using namespace velmora::test;
using ui::TCopyFile;

namespace {

class CopyFileTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return folder.path(name); }

    // Creates or overwrites a file of exactly `size` bytes and returns its full path, ready for
    // CopyFrom. An invalid `modified`, the default, leaves the time the system gives.
    QString writeFile(const QString& name, qint64 size, const QDateTime& modified = {})
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, which does not divide the 512 byte block, so blocks
        // start with different values: byte 0 is 0 and byte 512 is 3584 % 251 = 70. A lost or
        // swapped block therefore shows when contents are compared.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(i * 7 % 251);
        file.write(bytes);
        // The bytes must reach the file before its time is set; buffered data written out later,
        // on close, would replace that time with the current one.
        file.flush();
        if (modified.isValid())
            file.setFileTime(modified, QFileDevice::FileModificationTime);
        file.close();
        return path(name);
    }

    // A file that cannot be opened gives the same empty array as an empty file, so tests that care
    // whether a file exists ask for that separately.
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Files left in the target folder besides those named.
    QStringList folderFiles() const
    {
        // Hidden files are listed too, so a temporary file whose name starts with a dot is also
        // noticed. Sorting by name lets two listings be compared directly; subfolders are left
        // out.
        return QDir(folder.path(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    ProgramFolder folder;
};

TEST_F(CopyFileTest, PropertiesStartAsDocumented)
{
    TCopyFile copy;
    EXPECT_TRUE(copy.CopyFrom.isEmpty());
    EXPECT_TRUE(copy.Progress);
    EXPECT_FALSE(copy.ShowFileNames);
    EXPECT_FALSE(copy.Movefile);
    EXPECT_TRUE(copy.TransferTimeDate);
    EXPECT_EQ(copy.Processed(), 0);
}

TEST_F(CopyFileTest, ReportsProgressPerBlockInItsWindow)
{
    const QDateTime stamp(QDate(2020, 5, 4), QTime(10, 30, 0));
    TCopyFile copy;
    copy.CopyFrom = writeFile(QStringLiteral("origen.dat"), 1000, stamp);
    copy.CopyTo = path(QStringLiteral("destino.dat"));
    copy.ShowFileNames = true;
    QList<int> steps;
    QStringList titles;
    QList<int> bars;
    // The slot runs inside Execute, the only time the window can be looked at: progressWindow is
    // null again once the copy returns. A failed ASSERT_NE leaves just this lambda, which avoids
    // using a null window, and the copy goes on.
    QObject::connect(&copy, &TCopyFile::progress, [&](int processed) {
        steps << processed;
        ui::Tprogform* window = copy.progressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(), QSize(275, 73));
        titles << window->windowTitle() + QLatin1Char('|') + window->LFilename->text();
        bars << window->ProgressBar1->value();
    });
    // Posted before the copy: no other input is processed while it runs.
    bool otherInputRan = false;
    // The zero timer is due at once, so a copy that ran ordinary event processing would set the
    // flag before a later progress signal. The processEvents call after the copy then shows that
    // the timer had really been waiting.
    QTimer::singleShot(0, [&] { otherInputRan = true; });
    QObject::connect(&copy, &TCopyFile::progress, [&] { EXPECT_FALSE(otherInputRan); });

    copy.Execute();
    // The copy goes in 512 byte blocks and reports a whole percentage after each: 512 of 1000
    // bytes is 51.2, given as 51, and the last 488 bytes make 100. The bar shows the same values,
    // so it is updated before the signal.
    EXPECT_EQ(steps, QList<int>({51, 100}));
    EXPECT_EQ(bars, QList<int>({51, 100}));
    EXPECT_EQ(titles.first(), QStringLiteral("Copiando Ficheros|origen.dat -> destino.dat"));
    EXPECT_TRUE(ui::CopiaCompleta);
    EXPECT_EQ(copy.Processed(), 100);
    EXPECT_EQ(copy.progressWindow(), nullptr);
    EXPECT_EQ(contents(copy.CopyTo), contents(copy.CopyFrom));
    EXPECT_EQ(QFileInfo(copy.CopyTo).lastModified(), stamp);
    QCoreApplication::processEvents();
    EXPECT_TRUE(otherInputRan);
}

TEST_F(CopyFileTest, BlockBoundariesAndEmptyFiles)
{
    const struct
    {
        qint64 size;
        QList<int> steps;
    } cases[] = {{512, {100}}, {1024, {50, 100}}, {1536, {33, 67, 100}}, {0, {}}};
    for (const auto& c : cases) {
        TCopyFile copy;
        copy.Progress = false;
        copy.Movefile = true;
        // The move removes the source in each round, so it is written anew; the size in the
        // target's name keeps the rounds apart.
        copy.CopyFrom = writeFile(QStringLiteral("origen.dat"), c.size);
        copy.CopyTo = path(QStringLiteral("destino-%1.dat").arg(c.size));
        QList<int> steps;
        QObject::connect(&copy, &TCopyFile::progress, [&](int processed) { steps << processed; });
        copy.Execute();
        EXPECT_EQ(steps, c.steps) << c.size;
        EXPECT_TRUE(ui::CopiaCompleta) << c.size;
        EXPECT_EQ(QFileInfo(copy.CopyTo).size(), c.size);
        EXPECT_FALSE(QFile::exists(copy.CopyFrom)) << "moved: " << c.size;
    }
}

TEST_F(CopyFileTest, MissingSourceShowsItsTextAndMissingFolderNothing)
{
    ScriptedDialogs dialogs;
    TCopyFile copy;
    copy.Progress = false;
    copy.CopyFrom = path(QStringLiteral("no-existe.dat"));
    copy.CopyTo = path(QStringLiteral("destino.dat"));
    copy.Execute(); // no text: no message
    EXPECT_FALSE(ui::CopiaCompleta);
    copy.OnNotExists = QStringLiteral("No existe el fichero de origen");
    dialogs.onMessageBox(QMessageBox::Ok);
    copy.Execute();
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen().first().text, QStringLiteral("No existe el fichero de origen"));

    copy.CopyFrom = writeFile(QStringLiteral("origen.dat"), 100);
    // An absent folder, a bare name without a folder and an empty name all end the same way.
    // OnNotExists is still set here, so the unchanged dialog count shows that its text is for a
    // missing source only.
    for (const QString& target :
         {path(QStringLiteral("no-hay/destino.dat")), QStringLiteral("destino.dat"), QString()}) {
        copy.CopyTo = target;
        copy.Execute();
        EXPECT_FALSE(ui::CopiaCompleta) << target.toStdString();
    }
    EXPECT_EQ(dialogs.seen().size(), 1) << "a missing folder gives no message";
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("destino.dat"))));
}

TEST_F(CopyFileTest, UnreadableSourceRaisesTheFileError)
{
    TCopyFile copy;
    copy.Progress = false;
    QDir(folder.path(QString())).mkdir(QStringLiteral("carpeta"));
    copy.CopyFrom = writeFile(QStringLiteral("origen.dat"), 10);
    QFile::setPermissions(copy.CopyFrom, QFileDevice::WriteOwner);
    copy.CopyTo = path(QStringLiteral("destino.dat"));
    // A privileged user can read the file in spite of its permissions, and then the open error
    // cannot be provoked.
    if (QFile(copy.CopyFrom).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "permissions do not apply to this user";
    EXPECT_THROW(copy.Execute(), db::EFOpenError);
    EXPECT_FALSE(QFile::exists(copy.CopyTo));
}

TEST_F(CopyFileTest, TargetThatCannotBeCreatedEndsIncompleteAndKeepsAMovedSource)
{
    TCopyFile copy;
    copy.Movefile = true;
    copy.CopyFrom = writeFile(QStringLiteral("origen.dat"), 2000);
    ASSERT_TRUE(QDir(folder.path(QString())).mkdir(QStringLiteral("ocupado")));
    copy.CopyTo = path(QStringLiteral("ocupado")); // a folder stands where the file should go
    copy.Execute();
    EXPECT_FALSE(ui::CopiaCompleta);
    EXPECT_EQ(copy.progressWindow(), nullptr) << "the progress window is closed";
    EXPECT_TRUE(QFile::exists(copy.CopyFrom));
}

// A write that fails part way: the file size limit of the process stops the third block.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Only the soft limit is lowered, since an unprivileged process may raise that again up to
        // the hard limit. SIGXFSZ is ignored first because its default action ends the process;
        // once ignored, the write past the limit simply returns an error.
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler, so the signal's default action is not restored
        // while the low limit still applies.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST_F(CopyFileTest, FailingWriteLeavesNoTargetAndKeepsAMovedSource)
{
    // The 4000 bytes are written before the limit exists, as 1200 would stop them too. The folder
    // listing taken next holds the source, so an equal listing later rules out both a target and a
    // leftover.
    const QString source = writeFile(QStringLiteral("origen.dat"), 4000);
    const QStringList before = folderFiles();
    TCopyFile copy;
    copy.CopyFrom = source;
    copy.CopyTo = path(QStringLiteral("destino.dat"));
    copy.Movefile = true;
    QList<int> steps;
    QObject::connect(&copy, &TCopyFile::progress, [&](int processed) { steps << processed; });
    {
        // Two blocks, 1024 bytes, fit under 1200 and the third would end at 1536. The limit covers
        // the whole process, so the inner scope lifts it before the checks run.
        FileSizeLimit limit(1200);
        copy.Execute();
    }
    EXPECT_FALSE(ui::CopiaCompleta);
    EXPECT_FALSE(QFile::exists(copy.CopyTo));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(QFileInfo(source).size(), 4000);
    EXPECT_EQ(folderFiles(), before) << "no temporary file is left behind";
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_LT(steps.last(), 100);
    EXPECT_EQ(copy.Processed(), steps.last());
}

TEST_F(CopyFileTest, FailingCopyLeavesAnOlderTargetAsItWas)
{
    const QString source = writeFile(QStringLiteral("origen.dat"), 4000);
    const QString target = writeFile(QStringLiteral("destino.dat"), 300);
    // The old bytes are read before the copy and compared after it, which shows that the failing
    // copy neither truncated nor partly overwrote the target.
    const QByteArray old = contents(target);
    TCopyFile copy;
    copy.Progress = false;
    copy.CopyFrom = source;
    copy.CopyTo = target;
    {
        FileSizeLimit limit(1200);
        copy.Execute();
    }
    EXPECT_FALSE(ui::CopiaCompleta);
    EXPECT_EQ(contents(target), old);
}

} // namespace
