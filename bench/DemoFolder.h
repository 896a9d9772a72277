#pragma once

// The demo folder of the benchmarks: a practice of 100,000 patients (or of another number, for a
// baseline: `withPatients`) made once per run by
// tools/velmora-demo (build/bin/velmora-demo beside the benchmarks, or the program VELMORA_DEMO
// names) in VELMORA_BENCH_DATA when set, else in a temporary folder (see bench::buildOnce). The
// benchmark programs of one run share it. With VELMORA_BENCH_PGSQL set (bench/BenchStores.h) its
// store is on PostgreSQL.
#include "bench/BenchStores.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <map>
#include <memory>

namespace velmora::bench {

inline constexpr int kPatients = 100000;

class DemoFolder
{
public:
    static DemoFolder& instance() { return withPatients(kPatients); }

    // A demo folder of `patients` patients, made alongside the 100,000-patient one.
    static DemoFolder& withPatients(int patients)
    {
        static std::map<int, std::unique_ptr<DemoFolder>> folders;
        std::unique_ptr<DemoFolder>& folder = folders[patients];
        if (!folder)
            folder.reset(new DemoFolder(patients));
        return *folder;
    }

    QString dataDir() const { return QDir(m_root).filePath(QStringLiteral("datos")); }
    QString localDir() const { return QDir(m_root).filePath(QStringLiteral("local")); }

    static QString storeName(int patients = kPatients)
    {
        return patients == kPatients ? QStringLiteral("demo-pacientes")
                                     : QStringLiteral("demo-pacientes-%1").arg(patients);
    }

private:
    explicit DemoFolder(int patients)
    {
        m_root = buildOnce(engineQualified(storeName(patients)), [patients](const QString& root) {
            const QString data = QDir(root).filePath(QStringLiteral("datos"));
            prepareDataFolder(data, storeName(patients));
            QString demo = qEnvironmentVariable("VELMORA_DEMO");
            if (demo.isEmpty())
                demo = QDir(QCoreApplication::applicationDirPath())
                           .filePath(QStringLiteral("../bin/velmora-demo"));
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(demo, {QStringLiteral("--folder"), data, QStringLiteral("--local"),
                                 QDir(root).filePath(QStringLiteral("local")), QStringLiteral("--patients"),
                                 QString::number(patients), QStringLiteral("--seed"), QStringLiteral("1")});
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
