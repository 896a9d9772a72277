#pragma once

#include <QString>

namespace velmora::os {

// On SIGSEGV, SIGABRT, SIGBUS, SIGFPE or SIGILL, writes a gzip-compressed report into
// `reportFolder` ("velmora-crash-YYYYMMDD-HHMMSS-PID.txt.gz": signal, time, version, stack)
// and ends the process with the same signal, so its exit status still shows the crash.
// Everything the report needs is set up here, since almost nothing is safe inside a signal
// handler. Stack frames of the executable carry names only when it is linked with -rdynamic
// (ENABLE_EXPORTS); otherwise they show as file and offset, for addr2line.
void installCrashHandler(const QString& reportFolder, const QString& programVersion);

} // namespace velmora::os
