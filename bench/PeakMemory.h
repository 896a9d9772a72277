#pragma once

// Resident memory of the benchmark process (Linux): what a case adds to it at its peak.
#include <QByteArray>
#include <QFile>

namespace velmora::bench {

// A field of /proc/self/status in megabytes ("VmRSS:" now, "VmHWM:" the peak since the last
// startPeak()).
inline double statusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts measuring the peak of resident memory again; returns the resident memory now.
inline double startPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusMb("VmRSS:");
}

// How far resident memory rose above `before` at its peak since startPeak().
inline double peakGrowthMb(double before)
{
    return statusMb("VmHWM:") - before;
}

} // namespace velmora::bench
