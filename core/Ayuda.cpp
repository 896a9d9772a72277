/*
 * Chooses the help file by edition, hands it to the desktop, and reports every failure to open it
 * through the same warning.
 */
#include "core/Ayuda.h"

#include "core/Globales.h"
#include "platform/os/Desktop.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace velmora {

void abrirAyuda(QWidget* parent, const QString& tema)
{
    QString fichero = QStringLiteral("Velmora.hlp");
    if (activo(EdicionZEV))
        fichero = QStringLiteral("ZEV.hlp");
    else if (activo(EdicionCutora))
        fichero = QStringLiteral("Cutora.hlp");
    const QString ruta = QDir(os::programFolder()).filePath(fichero);
    bool abierto = false;
    // Without a topic, the result of openWithDesktop alone decides. With one, the file is looked
    // for before the link is built: topic "citas" gives a file URL ending in "Velmora.hlp#citas",
    // and a missing file leaves `abierto` false.
    if (tema.isEmpty()) {
        abierto = os::openWithDesktop(ruta);
    } else if (QFileInfo::exists(ruta)) {
        QUrl enlace = QUrl::fromLocalFile(ruta);
        enlace.setFragment(tema);
        abierto = os::openWithDesktop(enlace.toString());
    }
    if (!abierto)
        ui::DialogRunner::message(QMessageBox::Warning, parent,
                                  parent ? parent->windowTitle() : QApplication::applicationDisplayName(),
                                  QStringLiteral("No se encuentra el fichero de ayuda \"%1\".").arg(fichero));
}

} // namespace velmora
