#pragma once

// The mains of the benchmark programs: the library's arguments, a Qt application object for the
// run, the cases registered, run and shut down.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace velmora::bench {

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
    return 0;
}

// The main of a benchmark program without windows (timers and Qt SQL want an application
// object).
inline int runBenchmarks(int argc, char** argv, void (*registerCases)())
{
    return runBenchmarksWith<QCoreApplication>(argc, argv, registerCases);
}

} // namespace velmora::bench
