#pragma once

// The mains of the benchmark programs: the library's arguments, a Qt application object for the
// run, the cases registered, run and shut down.
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>
#include <utility>
#include <vector>

namespace velmora::bench {

namespace detail {
inline std::vector<std::function<void()>>& endsOfRun()
{
    static std::vector<std::function<void()>> ends;
    return ends;
}
} // namespace detail

// An object the cases of a program share for the whole run (a store built once), made the first
// time it is asked for. It goes when the cases have run, while the application object and Qt's
// database connections are still there: an object left to the program's exit would close its
// connections after Qt has closed them under it.
template <class T, class... Args> T& keptForRun(Args&&... args)
{
    auto* object = new T(std::forward<Args>(args)...);
    detail::endsOfRun().push_back([object] { delete object; });
    return *object;
}

// Frees what keptForRun made, the last made first.
inline void endRun()
{
    auto& ends = detail::endsOfRun();
    while (!ends.empty()) {
        const std::function<void()> end = std::move(ends.back());
        ends.pop_back();
        end();
    }
}

// The main of a benchmark program whose run needs an `Application` object: `registerCases`
// registers its cases once the object exists.
template <class Application> int runBenchmarksWith(int argc, char** argv, void (*registerCases)())
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endRun();
    return 0;
}

// The main of a benchmark program without windows (timers and Qt SQL want an application
// object).
inline int runBenchmarks(int argc, char** argv, void (*registerCases)())
{
    return runBenchmarksWith<QCoreApplication>(argc, argv, registerCases);
}

} // namespace velmora::bench
