#include "support/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora::test {

ProgramFolder::ProgramFolder()
    : m_root(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"))
{
    if (!m_root.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    QDir().mkpath(localDataDir());
    QDir().mkpath(dataDir());
    m_hadHome = qEnvironmentVariableIsSet("VELMORA_HOME");
    m_previousHome = qgetenv("VELMORA_HOME");
    qputenv("VELMORA_HOME", programDir().toUtf8());
}

ProgramFolder::~ProgramFolder()
{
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
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
    }
    return dir.absolutePath();
}

} // namespace velmora::test
