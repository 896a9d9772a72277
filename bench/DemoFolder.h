#pragma once

// The demo folder of the benchmarks: a practice of 100,000 patients made once per run by
// tools/velmora-demo (build/bin/velmora-demo beside the benchmarks, or the program VELMORA_DEMO
// names) in VELMORA_BENCH_DATA when set, else in a temporary folder (see bench::buildOnce). The
// benchmark programs of one run share it. With VELMORA_BENCH_PGSQL set (bench/BenchStores.h) its
// store is on PostgreSQL.
#include "bench/BenchStores.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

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

    static QString storeName() { return QStringLiteral("demo-pacientes"); }

private:
    DemoFolder()
    {
        m_root = buildOnce(engineQualified(storeName()), [](const QString& root) {
            const QString data = QDir(root).filePath(QStringLiteral("datos"));
            prepareDataFolder(data, storeName());
            QString demo = qEnvironmentVariable("VELMORA_DEMO");
            if (demo.isEmpty())
                demo = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/velmora-demo"));
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(demo, {QStringLiteral("--folder"), data, QStringLiteral("--local"),
                                 QDir(root).filePath(QStringLiteral("local")), QStringLiteral("--patients"),
                                 QString::number(kPatients), QStringLiteral("--seed"), QStringLiteral("1")});
            if (!process.waitForFinished(10 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit ||
                process.exitCode() != 0)
                qFatal("cannot make the demo folder with %s", qPrintable(demo));
            if (onPostgres()) {
                db::Database store(QStringLiteral("Analyze"));
                store.openFolder(data);
                store.exec(QStringLiteral("ANALYZE"));
            }
        });
    }

    QString m_root;
};

} // namespace velmora::bench
