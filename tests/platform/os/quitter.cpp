// Helper for QuitOnTerminateTest: an event loop that SIGTERM and SIGINT must end cleanly.
// Prints "listo" once the loop runs and "fin N" after it returned N.
#include "platform/os/QuitOnTerminate.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    velmora::os::installQuitOnTerminate();
    QTimer::singleShot(0, [] {
        std::printf("listo\n");
        std::fflush(stdout);
    });
    const int status = QCoreApplication::exec();
    std::printf("fin %d\n", status);
    return status;
}
