#pragma once

#include "bench/BenchMain.h"

#include <QApplication>

namespace velmora::bench {

// The main of a window benchmark program, on the offscreen platform unless another is named:
// `registerCases` registers its cases.
inline int runWindowBenchmarks(int argc, char** argv, void (*registerCases)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksWith<QApplication>(argc, argv, registerCases);
}

} // namespace velmora::bench
