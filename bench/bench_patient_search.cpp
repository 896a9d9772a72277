// The patient search over the demo folder's 100,000 patients against the same SQL run straight on
// SQLite. Each case is a pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// Ours: a surname search as the dialog's "Buscar" runs it (the query CPacientes rewritten and
// opened, the matching rows' ids kept in key order) and the first seven rows the result list
// shows. Baseline: the statement the search stands for, "SELECT * FROM Pacientes WHERE
// UPPER(APELLIDOS) LIKE '%GAR%'", with the pattern bound, stepped to its last row on a plain
// sqlite3 connection with the same text functions (UPPER of every letter, the "es" collation the
// columns declare) and the same case-sensitive LIKE.
//
// The demo folder is made once per run (bench/DemoFolder.h). With VELMORA_BENCH_PGSQL set its store
// is on PostgreSQL and the baseline runs the statement on a plain libpq connection.
#include "bench/BenchMain.h"
#include "bench/DemoFolder.h"
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

using namespace velmora;
using bench::DemoFolder;

constexpr int kRowsShown = 7; // the result list's visible rows

// The surname fragments searched: a common start, an ending most Spanish surnames share, a rare
// one, and the empty text, which lists every patient.
struct Fragment
{
    const char* caseName;
    const char* text;
};
constexpr Fragment kFragments[] = {
    {"SurnameGar", "gar"}, {"SurnameEz", "ez"}, {"SurnameRare", "ñalv"}, {"EveryPatient", ""}};

// The data module and query module of a run over the demo folder.
struct Run
{
    Run()
    {
        DemoFolder& folder = DemoFolder::instance();
        auto shared = std::make_unique<db::Database>(QStringLiteral("Database1"));
        shared->openFolder(folder.dataDir());
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(folder.localDir()).filePath(QString::fromLatin1(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(std::move(shared), std::move(local));
        consultas = std::make_unique<TConsultas>(*datos);
    }

    std::unique_ptr<TDatos> datos;
    std::unique_ptr<TConsultas> consultas;
};

void searchOurs(benchmark::State& state, const char* fragment)
{
    Run run;
    db::Query& pacientes = *run.consultas->CPacientes;
    db::Field* codigo = run.consultas->CPacientesCODIGO_PACIENTE;
    db::Field* nombre = run.consultas->CPacientesNOMBRE;
    db::Field* apellidos = run.consultas->CPacientesAPELLIDOS;
    const QString texto = QString::fromUtf8(fragment);
    qint64 found = 0;
    for (auto _ : state) {
        found = buscarPacientes(*run.datos, *run.consultas, OpcionBusqueda::Apellidos, texto).filas;
        pacientes.First();
        for (int i = 0; i < kRowsShown && !pacientes.Eof(); ++i, pacientes.Next()) {
            benchmark::DoNotOptimize(codigo->AsString());
            benchmark::DoNotOptimize(nombre->AsString());
            benchmark::DoNotOptimize(apellidos->AsString());
        }
    }
    state.counters["rows_found"] = double(found);
}

void searchBaseline(benchmark::State& state, const char* fragment)
{
    const QByteArray file =
        QFile::encodeName(QDir(DemoFolder::instance().dataDir()).filePath(QStringLiteral("velmora.sqlite3")));
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", file.constData());
    db::registerSpanishText(handle);
    sqlite3_exec(handle, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT * FROM Pacientes WHERE UPPER(APELLIDOS) LIKE ? ESCAPE '\\'", -1,
                           &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    int columns[3] = {-1, -1, -1};
    const char* wanted[3] = {"CODIGO_PACIENTE", "NOMBRE", "APELLIDOS"};
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        for (int w = 0; w < 3; ++w)
            if (qstricmp(sqlite3_column_name(statement, i), wanted[w]) == 0)
                columns[w] = i;
    const QByteArray pattern =
        (QLatin1Char('%') + db::spanishUpper(QString::fromUtf8(fragment)) + QLatin1Char('%')).toUtf8();
    qint64 found = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column : columns)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
            ++found;
        }
    }
    state.counters["rows_found"] = double(found);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
}

// The same statement on a plain libpq connection, every row of the result read.
void searchBaselinePostgres(benchmark::State& state, const char* fragment)
{
    DemoFolder::instance(); // made when missing
    bench::RawPostgres raw(DemoFolder::storeName());
    raw.prepare("search", "SELECT * FROM Pacientes WHERE UPPER(APELLIDOS) LIKE $1 ESCAPE '\\'", 1);
    const QByteArray pattern =
        (QLatin1Char('%') + db::spanishUpper(QString::fromUtf8(fragment)) + QLatin1Char('%')).toUtf8();
    qint64 found = 0;
    for (auto _ : state) {
        const bench::Result rows = raw.run("search", {pattern.constData()});
        const int columns[3] = {PQfnumber(rows.get(), "codigo_paciente"), PQfnumber(rows.get(), "nombre"),
                                PQfnumber(rows.get(), "apellidos")};
        found = PQntuples(rows.get());
        for (int row = 0; row < found; ++row)
            for (int column : columns)
                benchmark::DoNotOptimize(PQgetvalue(rows.get(), row, column));
    }
    state.counters["rows_found"] = double(found);
}

void registerCases()
{
    for (const Fragment& f : kFragments) {
        const std::string name = f.caseName;
        for (auto* benchmark : {benchmark::RegisterBenchmark((name + "/Ours").c_str(), searchOurs, f.text),
                                benchmark::RegisterBenchmark(
                                    (name + "/Baseline").c_str(),
                                    bench::onPostgres() ? searchBaselinePostgres : searchBaseline, f.text)})
            benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runBenchmarks(argc, argv, registerCases);
}
