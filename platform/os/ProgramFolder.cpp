/*
 * Resolves paths against the program's folder, looked up anew on each call; an empty VELMORA_HOME
 * counts as unset.
 */
#include "platform/os/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora::os {

QString programFolder()
{
    const QString home = qEnvironmentVariable("VELMORA_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString& relative)
{
    // An absolute path comes back unchanged.
    return QDir(programFolder()).filePath(relative);
}

} // namespace velmora::os
