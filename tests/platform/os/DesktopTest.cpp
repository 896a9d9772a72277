/*
 * Checks how text becomes a URL and how that URL reaches the desktop. The DesktopUrl tests look at
 * the conversion alone. The other tests call openWithDesktop, some with a UrlRecorder registered
 * for one scheme, so that QDesktopServices hands the URL to the recorder instead of launching a
 * program. Relative paths depend on the process's current folder, which CurrentFolder changes and
 * puts back.
 */
#include "platform/os/Desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using velmora::os::openWithDesktop;
using velmora::os::detail::desktopUrl;

namespace {

// Takes the place of the desktop's opener for one scheme and records what it was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(const QString& scheme) : m_scheme(scheme)
    {
        // The handler table is shared by the whole process, so the destructor has to remove this
        // entry before later tests use the same scheme.
        QDesktopServices::setUrlHandler(m_scheme, this, "open");
    }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    // Qt finds this method by name at run time, so it must stay invokable and match the "open"
    // given to setUrlHandler.
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }

    QList<QUrl> opened;

private:
    QString m_scheme;
};

// Makes `folder` the current folder for one test.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

void createFile(const QString& path)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test goes on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("contenido");
}

} // namespace

TEST(DesktopUrl, LinksPassUnchanged)
{
    for (const char* link :
         {"https://example.org/citas?dia=1#hoy", "mailto:clinica@example.org", "file:///tmp/a.pdf"})
        EXPECT_EQ(desktopUrl(QString::fromUtf8(link)), QUrl(QString::fromUtf8(link))) << link;
}

TEST(DesktopUrl, PathsBecomeAbsoluteFileUrls)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Declared after the temporary folder, so it is destroyed first and the process has left the
    // folder before it is removed.
    const CurrentFolder current(folder.path());
    createFile(QStringLiteral("notas:2024.txt")); // looks like a "notas:" link, but the file exists

    EXPECT_EQ(desktopUrl(QStringLiteral("/tmp/Informe de revisión.pdf")),
              QUrl::fromLocalFile(QStringLiteral("/tmp/Informe de revisión.pdf")));
    EXPECT_EQ(desktopUrl(QStringLiteral("cartas/carta.pdf")),
              QUrl::fromLocalFile(folder.path() + QStringLiteral("/cartas/carta.pdf")));
    EXPECT_EQ(desktopUrl(QStringLiteral("notas:2024.txt")),
              QUrl::fromLocalFile(folder.path() + QStringLiteral("/notas:2024.txt")));
    // Empty or blank text must give an invalid URL, not the current folder.
    EXPECT_FALSE(desktopUrl(QString()).isValid());
    EXPECT_FALSE(desktopUrl(QStringLiteral("   ")).isValid());
}

TEST(OpenWithDesktop, HandsAnExistingFileToTheDesktopAsFileUrl)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Presupuesto ñ.pdf"));
    createFile(path);
    UrlRecorder files(QStringLiteral("file"));

    EXPECT_TRUE(openWithDesktop(path));
    ASSERT_EQ(files.opened.size(), 1);
    EXPECT_EQ(files.opened.first(), QUrl::fromLocalFile(path));
}

TEST(OpenWithDesktop, MissingFileIsNotOpened)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UrlRecorder files(QStringLiteral("file"));

    // Neither the missing path nor the empty one may reach the handler, so the recorder stays
    // empty.
    EXPECT_FALSE(openWithDesktop(folder.filePath(QStringLiteral("no-existe.pdf"))));
    EXPECT_FALSE(openWithDesktop(QString()));
    EXPECT_TRUE(files.opened.isEmpty());
}

TEST(OpenWithDesktop, HandsALinkToTheDesktop)
{
    UrlRecorder links(QStringLiteral("https"));
    EXPECT_TRUE(openWithDesktop(QStringLiteral("https://example.org/resultados")));
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened.first(), QUrl(QStringLiteral("https://example.org/resultados")));
}

TEST(OpenWithDesktop, UnknownSchemeDoesNotCrash)
{
    // Headless there may be no opener at all; the answer may be false, but it must come back.
    openWithDesktop(QStringLiteral("velmora-desconocido:algo"));
    SUCCEED();
}

#include "DesktopTest.moc"
