// A full backup of the demo folder's shared store (100,000 patients) against the raw work it
// cannot avoid. Each case is a pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours /
// baseline.
//
// Ours: copia::hacerCopia, "&Completa", as the window runs it: one backup-API snapshot of the
// store into a temporary file, its integrity check, its other files and the manifest into a
// level-9 zip archive written to a temporary name and renamed. Baseline: sqlite3_backup of the
// store into a temporary file on plain sqlite3 connections, then that file alone into a level-9
// zip archive with libzip.
#include "bench/BenchMain.h"
#include "bench/DemoFolder.h"
#include "core/CopiaSeguridad.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zip.h>

namespace {

using namespace velmora;
using bench::DemoFolder;

void backupOurs(benchmark::State& state)
{
    db::Database store(QStringLiteral("Database1"));
    store.openFolder(DemoFolder::instance().dataDir());
    QTemporaryDir dir;
    for (auto _ : state) {
        const QString archive = dir.filePath(QStringLiteral("copia.zip"));
        copia::hacerCopia({DemoFolder::instance().dataDir(), &store, {}}, copia::Tipo::Completa, archive);
        state.PauseTiming();
        state.counters["zip_mb"] = double(QFileInfo(archive).size()) / (1024 * 1024);
        QFile::remove(archive);
        state.ResumeTiming();
    }
}

void backupBaseline(benchmark::State& state)
{
    const QByteArray source =
        QFile::encodeName(QDir(DemoFolder::instance().dataDir()).filePath(QStringLiteral("velmora.sqlite3")));
    QTemporaryDir dir;
    const QByteArray copy = QFile::encodeName(dir.filePath(QStringLiteral("copia.sqlite3")));
    const QByteArray archive = QFile::encodeName(dir.filePath(QStringLiteral("copia.zip")));
    for (auto _ : state) {
        sqlite3* from = nullptr;
        sqlite3* to = nullptr;
        sqlite3_open_v2(source.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(copy.constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE)
            qFatal("backup failed");
        sqlite3_backup_finish(backup);
        sqlite3_close(to);
        sqlite3_close(from);

        int code = 0;
        zip_t* zip = zip_open(archive.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        zip_source_t* file = zip_source_file(zip, copy.constData(), 0, -1);
        const zip_int64_t index = zip_file_add(zip, "velmora.sqlite3", file, 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        if (zip_close(zip) != 0)
            qFatal("zip failed");
        state.PauseTiming();
        QFile::remove(QFile::decodeName(copy));
        QFile::remove(QFile::decodeName(archive));
        state.ResumeTiming();
    }
}

void registerCases()
{
    // The baseline is SQLite's own copy: the case runs on SQLite only.
    if (!bench::onPostgres())
        for (auto* b : {benchmark::RegisterBenchmark("BackupDemoFolder/Ours", backupOurs),
                        benchmark::RegisterBenchmark("BackupDemoFolder/Baseline", backupBaseline)})
            b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runBenchmarks(argc, argv, registerCases);
}
