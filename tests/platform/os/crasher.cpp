// Helper for CrashHandlerTest: installs the crash handler, then crashes in a named function.
// Usage: os_crasher REPORT_FOLDER VERSION segv|thread|stack|abort|bus|fpe|ill
#include "platform/os/CrashHandler.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/resource.h>

// Not static: the names must reach the dynamic symbol table (ENABLE_EXPORTS) to show in the trace.
// Each function does something after its last call, so the compiler neither turns that call into
// a jump (the frame would vanish) nor ends the function with it (the return address would point
// past the function's end, where no name is found).

volatile int sideEffect = 0;

[[gnu::noinline]] void crashInThisFrame()
{
    // Both volatile: the compiler can neither see the null nor drop the store.
    volatile int* volatile target = nullptr;
    *target = 42;
    sideEffect = sideEffect + 1;
}

// Called through a pointer the compiler cannot see into, so it is not known not to return.
void (*volatile abortFunction)() = std::abort;

[[gnu::noinline]] void abortInThisFrame()
{
    abortFunction();
    sideEffect = sideEffect + 1;
}

[[gnu::noinline]] void raiseInThisFrame(int signalNumber)
{
    std::raise(signalNumber);
    sideEffect = sideEffect + 1;
}

volatile long recursionLimit = 1L << 40; // far more than any stack holds

[[gnu::noinline]] long overflowTheStack(long depth)
{
    volatile char frameFiller[1024];
    frameFiller[0] = static_cast<char>(depth);
    if (depth >= recursionLimit)
        return frameFiller[0];
    return overflowTheStack(depth + 1) + frameFiller[0]; // not a tail call: each level keeps its frame
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: os_crasher REPORT_FOLDER VERSION MODE\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const rlimit noCore{0, 0}; // the test wants the report, not a core file
    setrlimit(RLIMIT_CORE, &noCore);
    velmora::os::installCrashHandler(QString::fromLocal8Bit(argv[1]), QString::fromUtf8(argv[2]));

    const char* mode = argv[3];
    auto is = [mode](const char* name) { return std::strcmp(mode, name) == 0; };
    if (is("segv")) {
        crashInThisFrame();
    } else if (is("thread")) {
        std::thread worker(crashInThisFrame);
        worker.join();
    } else if (is("stack")) {
        return static_cast<int>(overflowTheStack(0));
    } else if (is("abort")) {
        abortInThisFrame();
    } else if (is("bus")) {
        raiseInThisFrame(SIGBUS);
    } else if (is("fpe")) {
        raiseInThisFrame(SIGFPE);
    } else if (is("ill")) {
        raiseInThisFrame(SIGILL);
    }
    std::fprintf(stderr, "os_crasher: still alive after \"%s\"\n", mode);
    return 3;
}
