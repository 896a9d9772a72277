#include "platform/os/ExternalProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace velmora::os {

StartResult startProgram(const QString& folder, const QString& program, const QStringList& arguments)
{
    const QDir workingFolder(folder);
    const QString path = QDir::cleanPath(workingFolder.absoluteFilePath(program));
    const QFileInfo file(path);

    StartResult result;
    if (!file.isFile()) {
        result.error = QStringLiteral("No se encuentra el programa \"%1\".").arg(path);
        return result;
    }
    if (!file.isExecutable()) {
        result.error = QStringLiteral("El programa \"%1\" no tiene permiso de ejecución.").arg(path);
        return result;
    }

    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder.absolutePath());
    // Qt reports a failed exec (bad format, missing interpreter) from the child, so a program
    // that cannot run is an error here and not a silent success.
    if (!process.startDetached(&result.pid)) {
        result.error = QStringLiteral("No se pudo iniciar el programa \"%1\".").arg(path);
        result.pid = 0;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace velmora::os
