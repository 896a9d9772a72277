#pragma once

// The demo folder of the benchmarks: a practice of 100,000 patients made once per run by
// tools/velmora-demo (build/bin/velmora-demo beside the benchmarks, or the program VELMORA_DEMO
// names) in VELMORA_BENCH_DATA when set, else in a temporary folder. The benchmark programs of one
// run share it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace velmora::bench {

inline constexpr int kPatients = 100000;

class DemoFolder
{
public:
    static DemoFolder& instance()
    {
        static DemoFolder folder;
        return folder;
    }

    QString dataDir() const { return QDir(m_root).filePath(QStringLiteral("datos")); }
    QString localDir() const { return QDir(m_root).filePath(QStringLiteral("local")); }

private:
    DemoFolder()
    {
        QString base = qEnvironmentVariable("VELMORA_BENCH_DATA");
        if (base.isEmpty()) {
            m_temporary = std::make_unique<QTemporaryDir>();
            base = m_temporary->path();
        }
        m_root = QDir(base).filePath(QStringLiteral("demo-pacientes"));
        const QString ready = m_root + QStringLiteral(".ready");
        if (QFile::exists(ready))
            return;
        QDir(m_root).removeRecursively();
        QString demo = qEnvironmentVariable("VELMORA_DEMO");
        if (demo.isEmpty())
            demo =
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/velmora-demo"));
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(demo, {QStringLiteral("--folder"), dataDir(), QStringLiteral("--local"), localDir(),
                             QStringLiteral("--patients"), QString::number(kPatients),
                             QStringLiteral("--seed"), QStringLiteral("1")});
        if (!process.waitForFinished(10 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            qFatal("cannot make the demo folder with %s", qPrintable(demo));
        QFile marker(ready);
        if (!marker.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(ready));
    }

    QString m_root;
    std::unique_ptr<QTemporaryDir> m_temporary;
};

} // namespace velmora::bench
