// Helper for DisplayModeX11Test: runs on the X server in $DISPLAY (QT_QPA_PLATFORM=xcb).
// Switches to WIDTH x HEIGHT, prints the outcome, waits for a line on standard input (so the
// test can look at the screen meanwhile), restores and prints that outcome.
#include "platform/os/DisplayMode.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

const char* outcomeName(velmora::os::DisplayResult::Outcome outcome)
{
    using Outcome = velmora::os::DisplayResult::Outcome;
    switch (outcome) {
    case Outcome::Switched:
        return "Switched";
    case Outcome::AlreadyInMode:
        return "AlreadyInMode";
    case Outcome::ModeNotOffered:
        return "ModeNotOffered";
    case Outcome::NoModeSwitching:
        return "NoModeSwitching";
    case Outcome::Restored:
        return "Restored";
    case Outcome::NothingToRestore:
        return "NothingToRestore";
    case Outcome::Failed:
        return "Failed";
    }
    return "?";
}

void print(const char* step, const velmora::os::DisplayResult& result)
{
    std::printf("%s: %s\n", step, outcomeName(result.outcome));
    if (result.isError())
        std::printf("error: %s\n", result.error.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: os_display_mode WIDTH HEIGHT\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    std::printf("plataforma: %s\n", QGuiApplication::platformName().toUtf8().constData());
    print("cambio", velmora::os::DisplayMode::switchTo(std::atoi(argv[1]), std::atoi(argv[2])));

    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        std::printf("sin orden de restaurar\n");
    print("restaurar", velmora::os::DisplayMode::restore());
    return 0;
}
