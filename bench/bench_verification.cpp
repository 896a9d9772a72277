// The verification of the demo folder's stores (100,000 patients) against SQLite's own integrity
// check of them. Each case is a pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours /
// baseline.
//
// Ours: every check of the verification list, every switch on (83 tables, 53 indexes), on new
// connections as the verification window makes them. Baseline: "PRAGMA integrity_check" of the
// whole shared store and of the local store, stepped to its last row on plain sqlite3
// connections opened for it.
#include "bench/BenchMain.h"
#include "bench/DemoFolder.h"
#include "core/DataFolder.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "core/VerificacionBD.h"
#include "platform/db/Database.h"
#include "platform/db/SpanishText.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace velmora;
using bench::DemoFolder;

QString sharedFile()
{
    return QDir(DemoFolder::instance().dataDir()).filePath(QStringLiteral("velmora.sqlite3"));
}

QString localFile()
{
    return QDir(DemoFolder::instance().localDir()).filePath(QLatin1String(kLocalStoreFile));
}

void verifyOurs(benchmark::State& state)
{
    ModoAudiometria = ModoDental = ModoCertificados = QStringLiteral("SI");
    const std::vector<const TablaVerificada*> tablas = tablasAVerificar();
    const AbrirBaseDatos abrir = [](const QString& base) {
        auto db = std::make_unique<db::Database>(base);
        db->openSqlite(base == QLatin1String(kSharedDatabase) ? sharedFile() : localFile());
        return db;
    };
    const std::atomic<bool> cancelada{false};
    int checks = 0;
    int failures = 0;
    for (auto _ : state) {
        checks = 0;
        failures = 0;
        verificarBasesDatos(
            tablas, abrir, cancelada, [&](const Comprobacion&) { ++checks; },
            [&](const QString&) { ++failures; });
    }
    if (failures)
        state.SkipWithError("the demo folder failed its verification");
    state.counters["checks"] = checks;
}

void integrityCheck(const QString& file)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open %s", qPrintable(file));
    // The indexes sort text by the store's own collation, which the check compares with.
    db::registerSpanishText(handle);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const char* line = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (qstrcmp(line, "ok") != 0)
            qFatal("%s: %s", qPrintable(file), line);
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
}

void verifyBaseline(benchmark::State& state)
{
    const QString shared = sharedFile();
    const QString local = localFile();
    for (auto _ : state) {
        integrityCheck(shared);
        integrityCheck(local);
    }
}

void registerCases()
{
    for (auto* b : {benchmark::RegisterBenchmark("VerifyDemoFolder/Ours", verifyOurs),
                    benchmark::RegisterBenchmark("VerifyDemoFolder/Baseline", verifyBaseline)})
        b->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runBenchmarks(argc, argv, registerCases);
}
