/*
 * Sets up and tears down the folders and VELMORA_HOME for a test, and offers file helpers around
 * them. The variable belongs to the whole process, so overlapping ProgramFolder objects must end
 * in reverse order to restore it properly.
 */
#include "support/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace velmora::test {

ProgramFolder::ProgramFolder() : m_root(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"))
{
    if (!m_root.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    QDir().mkpath(localDataDir());
    QDir().mkpath(dataDir());
    // Kept apart from the value because qgetenv() gives an empty result for both an unset and an
    // empty variable.
    m_hadHome = qEnvironmentVariableIsSet("VELMORA_HOME");
    m_previousHome = qgetenv("VELMORA_HOME");
    qputenv("VELMORA_HOME", programDir().toUtf8());
}

ProgramFolder::~ProgramFolder()
{
    // Runs before m_root is destroyed, so the variable is restored before the folder is deleted.
    if (m_hadHome)
        qputenv("VELMORA_HOME", m_previousHome);
    else
        qunsetenv("VELMORA_HOME");
}

QString buildDir()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_BUILD_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Test programs live in <build>/tests/<area>/...; walk up to the folder with CMakeCache.txt.
    QDir dir(QCoreApplication::applicationDirPath());
    // cdUp() fails at the root, which ends the search there if no build tree is found.
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
    }
    return dir.absolutePath();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file " + path.toStdString());
}

void installReportTemplates(const ProgramFolder& folder)
{
    const QDir reports(QStringLiteral(VELMORA_REPORTS_DIR));
    for (const QString& name : reports.entryList({QStringLiteral("*.rtm")}, QDir::Files)) {
        const QString target = QDir(folder.localDataDir()).filePath(name);
        // QFile::copy() refuses to overwrite, so an earlier copy goes first.
        QFile::remove(target);
        if (!QFile::copy(reports.filePath(name), target))
            throw std::runtime_error("cannot copy the report template " + name.toStdString());
    }
}

} // namespace velmora::test
