// Velmora: program entry. Builds the application and the main window; the start-up sequence
// grows here as the core subsystem is built.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    QMainWindow main;
    main.setObjectName(QStringLiteral("Main"));
    main.setWindowTitle(QStringLiteral("Velmora"));
    main.setCentralWidget(new QMdiArea(&main));
    main.showMaximized();
    return app.exec();
}
