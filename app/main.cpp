// Velmora: program entry. Builds the application and the main window; the start-up sequence
// grows here as the core subsystem is built.
#include "platform/os/CrashHandler.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/QuitOnTerminate.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    velmora::os::installCrashHandler(velmora::os::programPath(QStringLiteral("Informes de error")),
                                     QStringLiteral(VELMORA_VERSION));
    velmora::os::installQuitOnTerminate();

    QMainWindow main;
    main.setObjectName(QStringLiteral("Main"));
    main.setWindowTitle(QStringLiteral("Velmora"));
    main.setCentralWidget(new QMdiArea(&main));
    main.showMaximized();
    return app.exec();
}
