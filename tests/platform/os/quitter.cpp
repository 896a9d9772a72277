// Helper for QuitOnTerminateTest: SIGTERM and SIGINT must end it cleanly wherever it waits.
// Prints "listo" once it waits for the signal, inside the innermost loop, then a line for each
// loop as it returns and "fin N" at the end. Where it waits, by its argument:
//   (none)     the main loop of a QCoreApplication;
//   modal      a modal dialog before the main loop; the main loop then runs only when no
//              termination was asked for, as the program's start-up does;
//   anidado    a message box opened from a modal dialog, both before the main loop;
//   principal  a modal dialog opened from the main loop;
//   rehusa     a modal dialog that will not close, before the main loop;
//   ventana    the main loop, with a window that will not close.
#include "platform/os/QuitOnTerminate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void say(const char* text, int number = -1)
{
    if (number < 0)
        std::printf("%s\n", text);
    else
        std::printf("%s %d\n", text, number);
    std::fflush(stdout);
}

// Says "listo" from inside the loop that starts next.
void readyInNextLoop()
{
    QTimer::singleShot(0, [] { say("listo"); });
}

class Refusing : public QDialog
{
public:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class RefusingWindow : public QWidget
{
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

int runDialog(QDialog& dialog)
{
    const int result = dialog.exec();
    say("dialogo", result);
    return result;
}

int mainLoopUnlessTerminated()
{
    return velmora::os::terminateRequested() ? 0 : QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    std::unique_ptr<QCoreApplication> application;
    if (*mode == '\0')
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QApplication>(argc, argv);
    velmora::os::installQuitOnTerminate();

    int status = 0;
    if (std::strcmp(mode, "modal") == 0 || std::strcmp(mode, "rehusa") == 0) {
        std::unique_ptr<QDialog> dialog =
            std::strcmp(mode, "rehusa") == 0 ? std::make_unique<Refusing>() : std::make_unique<QDialog>();
        readyInNextLoop();
        runDialog(*dialog);
        status = mainLoopUnlessTerminated();
    } else if (std::strcmp(mode, "anidado") == 0) {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quitter"), QStringLiteral("anidado"),
                            QMessageBox::Ok, &dialog);
            readyInNextLoop();
            box.exec();
            say("mensaje");
        });
        runDialog(dialog);
        status = mainLoopUnlessTerminated();
    } else if (std::strcmp(mode, "principal") == 0) {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] {
            readyInNextLoop();
            runDialog(dialog);
        });
        status = QCoreApplication::exec();
    } else if (std::strcmp(mode, "ventana") == 0) {
        RefusingWindow window;
        window.show();
        readyInNextLoop();
        status = QCoreApplication::exec();
    } else {
        readyInNextLoop();
        status = QCoreApplication::exec();
    }
    say("fin", status);
    return status;
}
