// The data layer against plain SQLite, on a table of 1,000,000 rows and one of 1,000. Each case is
// a pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline. With
// VELMORA_BENCH_PGSQL set (see bench/BenchStores.h) OpenFirst40, FindKey and EditPost run on
// PostgreSQL, the baselines on a plain libpq connection with the same statements prepared.
#include "bench/BenchMain.h"
#include "bench/BenchStores.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/db/TableModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <charconv>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using namespace velmora;

constexpr int kLargeRows = 1000000;
constexpr int kSmallRows = 1000;

// A patient-like table numbered 1..n: NUMERO is the key and the row's position plus one.
db::TableDef numbersDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Numeros");
    def.fields = {
        {QStringLiteral("NUMERO"), db::FieldType::Integer},
        {QStringLiteral("NOMBRE"), db::FieldType::String, 30},
        {QStringLiteral("APELLIDOS"), db::FieldType::String, 40},
        {QStringLiteral("FECHA"), db::FieldType::Date},
        {QStringLiteral("IMPORTE"), db::FieldType::Currency, 0, false, QStringLiteral("###,##0.00")}};
    def.primaryKey = {QStringLiteral("NUMERO")};
    return def;
}

QString storeName(int rows)
{
    return QStringLiteral("numeros-%1").arg(rows);
}

// The rows NUMERO 1..rows, written by the engine in one statement: they never pass through the
// program.
void fillNumbers(db::Database& store, int rows)
{
    db::createTable(store, numbersDef());
    if (store.engine() == db::Engine::PostgreSQL) {
        store.exec(QStringLiteral("INSERT INTO Numeros (NUMERO, NOMBRE, APELLIDOS, FECHA, IMPORTE) "
                                  "SELECT i, 'Nombre ' || (i % 977), 'Apellido ' || (i % 7919), "
                                  "date '2000-01-01' + (i % 9000), i * 1.25 FROM generate_series(1, ?) i"),
                   {rows});
        store.exec(QStringLiteral("VACUUM ANALYZE Numeros"));
        return;
    }
    store.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO Numeros (NUMERO, NOMBRE, APELLIDOS, FECHA, IMPORTE) "
                              "SELECT i, 'Nombre ' || (i % 977), 'Apellido ' || (i % 7919), "
                              "date('2000-01-01', '+' || (i % 9000) || ' days'), i * 1.25 FROM n"),
               {rows});
}

// A connection of ours to a store (built once per run, see bench::openStore).
std::unique_ptr<db::Database> openStore(int rows)
{
    auto store = std::make_unique<db::Database>(QStringLiteral("Database1"));
    bench::openStore(*store, storeName(rows), [rows](db::Database& builder) { fillNumbers(builder, rows); });
    return store;
}

// A plain sqlite3 connection to a store, for the baselines.
class RawStore
{
public:
    explicit RawStore(int rows)
    {
        openStore(rows); // built when missing
        const QByteArray file = QFile::encodeName(bench::sqliteStoreFile(storeName(rows)));
        if (sqlite3_open_v2(file.constData(), &m_handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", file.constData());
        db::registerSpanishText(m_handle); // the text columns declare the "es" collation
        sqlite3_busy_timeout(m_handle, 10000);
        exec("PRAGMA synchronous=FULL"); // a commit is on the disk before it returns, as ours
    }
    ~RawStore()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_handle);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_handle));
    }

    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &statement, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_handle));
        m_statements.push_back(statement);
        return statement;
    }

private:
    sqlite3* m_handle = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// Keys spread over the whole table, the same sequence on both sides of a case.
class KeySequence
{
public:
    int next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return int(m_state % kLargeRows) + 1;
    }

private:
    quint32 m_state = 20240201u;
};

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : 0.0;
}

void readRows(db::TableModel& model, int firstRow, int endRow)
{
    for (int row = firstRow; row < endRow; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.data(model.index(row, column)));
}

// ---- OpenFirst40: open a table and show a grid's first 40 rows ---------------------------------

void openFirst40(benchmark::State& state, int rows)
{
    const std::unique_ptr<db::Database> store = openStore(rows);
    const db::TableDef def = numbersDef();
    for (auto _ : state) {
        db::Table table(*store, def);
        table.Open();
        db::TableModel model(table);
        readRows(model, 0, 40);
    }
    // The grid takes the exact count once the event loop runs, after its first page is shown.
    db::Table table(*store, def);
    table.Open();
    QElapsedTimer timer;
    timer.start();
    benchmark::DoNotOptimize(table.RecordCount());
    state.counters["deferred_count_ms"] = double(timer.nsecsElapsed()) / 1e6;
}

// ---- FindKey: a key search on 1,000,000 rows ----------------------------------------------------

void findKeyOurs(benchmark::State& state)
{
    const std::unique_ptr<db::Database> store = openStore(kLargeRows);
    db::Table table(*store, numbersDef());
    table.Open();
    KeySequence keys;
    for (auto _ : state) {
        if (!table.FindKey({keys.next()})) {
            state.SkipWithError("key not found");
            break;
        }
    }
}

void findKeyBaseline(benchmark::State& state)
{
    RawStore raw(kLargeRows);
    // The key's index is on the null-first sort expression; search by that expression.
    sqlite3_stmt* find = raw.prepare("SELECT vrow_id, NUMERO, NOMBRE, APELLIDOS, FECHA, IMPORTE FROM Numeros "
                                     "WHERE coalesce(NUMERO,-9e999) = ?");
    KeySequence keys;
    for (auto _ : state) {
        sqlite3_bind_int64(find, 1, keys.next());
        if (sqlite3_step(find) != SQLITE_ROW) {
            state.SkipWithError("key not found");
            break;
        }
        benchmark::DoNotOptimize(sqlite3_column_int64(find, 0));
        benchmark::DoNotOptimize(sqlite3_column_int64(find, 1));
        benchmark::DoNotOptimize(sqlite3_column_text(find, 2));
        benchmark::DoNotOptimize(sqlite3_column_text(find, 3));
        benchmark::DoNotOptimize(sqlite3_column_text(find, 4));
        benchmark::DoNotOptimize(sqlite3_column_double(find, 5));
        sqlite3_reset(find);
    }
}

// ---- LocateKey: Locate and Lookup by the key field on 1,000,000 rows, against the key search ----

void locateKeyOurs(benchmark::State& state)
{
    const std::unique_ptr<db::Database> store = openStore(kLargeRows);
    db::Table table(*store, numbersDef());
    table.Open();
    const QString field = QStringLiteral("NUMERO");
    KeySequence keys;
    for (auto _ : state) {
        if (!table.Locate(field, {keys.next()})) {
            state.SkipWithError("key not found");
            break;
        }
    }
}

void lookupKeyOurs(benchmark::State& state)
{
    const std::unique_ptr<db::Database> store = openStore(kLargeRows);
    db::Table table(*store, numbersDef());
    table.Open();
    const QString field = QStringLiteral("NUMERO");
    const QString result = QStringLiteral("APELLIDOS");
    KeySequence keys;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Lookup(field, {keys.next()}, result));
}

// ---- EditPost: change one field of one row ------------------------------------------------------

void editPostOurs(benchmark::State& state)
{
    const std::unique_ptr<db::Database> store = openStore(kLargeRows);
    db::Table table(*store, numbersDef());
    table.Open();
    if (!table.FindKey({kLargeRows / 2})) {
        state.SkipWithError("key not found");
        return;
    }
    db::Field* amount = table.FieldByName(QStringLiteral("IMPORTE"));
    double value = 0.0;
    for (auto _ : state) {
        table.Edit(); // takes the record lock and reads the row again
        amount->setAsFloat(value += 1.0);
        table.Post();
    }
}

void editPostBaseline(benchmark::State& state)
{
    RawStore raw(kLargeRows);
    sqlite3_stmt* find = raw.prepare("SELECT vrow_id FROM Numeros WHERE coalesce(NUMERO,-9e999) = ?");
    sqlite3_bind_int64(find, 1, kLargeRows / 2);
    if (sqlite3_step(find) != SQLITE_ROW) {
        state.SkipWithError("key not found");
        return;
    }
    const sqlite3_int64 rowId = sqlite3_column_int64(find, 0);
    sqlite3_reset(find);
    sqlite3_stmt* update = raw.prepare("UPDATE Numeros SET IMPORTE = ? WHERE vrow_id = ?");
    double value = 0.0;
    for (auto _ : state) {
        sqlite3_bind_double(update, 1, value += 1.0);
        sqlite3_bind_int64(update, 2, rowId);
        if (sqlite3_step(update) != SQLITE_DONE) {
            state.SkipWithError("update failed");
            break;
        }
        sqlite3_reset(update);
    }
}

// ---- AppendRow: one new row, committed, in a table whose row ids are never given twice --------
// Ours: the table as the program makes it (AUTOINCREMENT row id, its indexes and change
// tracking); the baseline: the same table with a plain row id, which SQLite may give again.
// Both insert through plain sqlite3, one statement and commit per row: the difference is the cost
// of counting past every id ever given.

const char* const kAltasContador = "AltasContador";
const char* const kAltasSinContador = "AltasSinContador";

db::TableDef altasDef()
{
    db::TableDef def = numbersDef();
    def.name = QString::fromLatin1(kAltasContador);
    return def;
}

// Makes both tables in the small store, once: the baseline's is a copy of everything the
// program's holds (table, indexes, triggers) with the row id's AUTOINCREMENT taken out.
void makeAltasTables()
{
    const std::unique_ptr<db::Database> store = openStore(kSmallRows);
    if (store
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"),
                     {QString::fromLatin1(kAltasSinContador)})
            .toInt() > 0)
        return;
    db::createTable(*store, altasDef());
    QSqlQuery objects = store->exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND "
                                                   "sql IS NOT NULL ORDER BY type = 'table' DESC"),
                                    {QString::fromLatin1(kAltasContador)});
    QStringList copies;
    while (objects.next()) {
        QString sql = objects.value(0).toString();
        sql.replace(QStringLiteral(" AUTOINCREMENT"), QString(), Qt::CaseInsensitive);
        sql.replace(QString::fromLatin1(kAltasContador), QString::fromLatin1(kAltasSinContador),
                    Qt::CaseInsensitive);
        copies << sql;
    }
    objects.finish();
    for (const QString& sql : copies)
        store->exec(sql);
}

void appendRow(benchmark::State& state, const char* table)
{
    makeAltasTables();
    RawStore raw(kSmallRows);
    const QByteArray insert = QByteArray("INSERT INTO ") + QByteArray(table) +
                              " (NUMERO, NOMBRE, APELLIDOS, FECHA, IMPORTE) VALUES (?, 'Nombre', "
                              "'Apellido', '2024-03-15', 1.25)";
    const QByteArray highest = QByteArray("SELECT coalesce(max(NUMERO), 0) FROM ") + QByteArray(table);
    sqlite3_stmt* last = raw.prepare(highest.constData());
    sqlite3_step(last);
    sqlite3_int64 numero = sqlite3_column_int64(last, 0);
    sqlite3_stmt* append = raw.prepare(insert.constData());
    for (auto _ : state) {
        sqlite3_bind_int64(append, 1, ++numero);
        if (sqlite3_step(append) != SQLITE_DONE) {
            state.SkipWithError("insert failed");
            break;
        }
        sqlite3_reset(append);
    }
}

// ---- The PostgreSQL baselines: the same statements on a plain libpq connection -----------------

// A key as the text libpq sends.
class KeyText
{
public:
    const char* operator()(int key)
    {
        *std::to_chars(m_text, m_text + sizeof m_text - 1, key).ptr = '\0';
        return m_text;
    }

private:
    char m_text[16] = {};
};

void findKeyBaselinePostgres(benchmark::State& state)
{
    openStore(kLargeRows); // built when missing
    bench::RawPostgres raw(storeName(kLargeRows));
    // The key's index is on the null-first sort expression; search by that expression.
    raw.prepare("find",
                "SELECT vrow_id, NUMERO, NOMBRE, APELLIDOS, FECHA, IMPORTE FROM Numeros "
                "WHERE coalesce(NUMERO::float8,'-Infinity'::float8) = $1::float8",
                1);
    KeySequence keys;
    KeyText text;
    for (auto _ : state) {
        const bench::Result found = raw.run("find", {text(keys.next())});
        if (PQntuples(found.get()) != 1) {
            state.SkipWithError("key not found");
            break;
        }
        for (int column = 0; column < 6; ++column)
            benchmark::DoNotOptimize(PQgetvalue(found.get(), 0, column));
    }
}

void editPostBaselinePostgres(benchmark::State& state)
{
    openStore(kLargeRows); // built when missing
    bench::RawPostgres raw(storeName(kLargeRows));
    raw.prepare("find", "SELECT vrow_id FROM Numeros WHERE coalesce(NUMERO::float8,'-Infinity'::float8) = $1",
                1);
    KeyText text;
    const bench::Result found = raw.run("find", {text(kLargeRows / 2)});
    if (PQntuples(found.get()) != 1) {
        state.SkipWithError("key not found");
        return;
    }
    const QByteArray rowId(PQgetvalue(found.get(), 0, 0));
    raw.prepare("update", "UPDATE Numeros SET IMPORTE = $1 WHERE vrow_id = $2", 2);
    int value = 0;
    for (auto _ : state) {
        const bench::Result updated = raw.run("update", {text(++value), rowId.constData()});
        benchmark::DoNotOptimize(PQcmdTuples(updated.get()));
    }
}

// ---- ScrollMemory: resident memory after a grid scrolled end to end ------------------------------

void scrollMemory(benchmark::State& state, int rows)
{
    malloc_trim(0);
    const double before = residentMegabytes();
    for (auto _ : state) {
        const std::unique_ptr<db::Database> store = openStore(rows);
        db::Table table(*store, numbersDef());
        table.Open();
        db::TableModel model(table);
        model.completeCount();
        readRows(model, 0, model.rowCount());
        // Measured while the grid is still open, as a person would leave it.
        const double after = residentMegabytes();
        state.counters["rss_mb"] = after;
        state.counters["rss_growth_mb"] = after - before;
        state.counters["rows_fetched"] = double(store->fetchedRows());
    }
}

// ---- GridPage: the cost of the next page while scrolling page by page ---------------------------

void gridPage(benchmark::State& state, bool lastPages)
{
    constexpr int kWindow = 256; // pages read in a row before starting over
    const std::unique_ptr<db::Database> store = openStore(kLargeRows);
    db::Table table(*store, numbersDef());
    table.Open();
    std::unique_ptr<db::TableModel> model;
    int page = 0;
    int endPage = 0;
    auto restart = [&] {
        model = std::make_unique<db::TableModel>(table);
        model->completeCount();
        const int size = model->pageSize();
        const int pages = (model->rowCount() + size - 1) / size;
        page = lastPages ? pages - kWindow : 1;
        endPage = page + kWindow;
        readRows(*model, (page - 1) * size, page * size); // the page scrolling comes from
    };
    restart();
    for (auto _ : state) {
        if (page == endPage) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        const int size = model->pageSize();
        readRows(*model, page * size, (page + 1) * size);
        ++page;
    }
}

void registerCases()
{
    // Timed cases repeat, and bench/run compares medians: one slow moment does not decide a ratio.
    auto timed = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
    };
    const bool postgres = bench::onPostgres();
    timed(benchmark::RegisterBenchmark("OpenFirst40/Ours", openFirst40, kLargeRows));
    timed(benchmark::RegisterBenchmark("OpenFirst40/Baseline", openFirst40, kSmallRows));
    timed(benchmark::RegisterBenchmark("FindKey/Ours", findKeyOurs));
    timed(benchmark::RegisterBenchmark("FindKey/Baseline",
                                       postgres ? findKeyBaselinePostgres : findKeyBaseline));
    // A Locate reads the whole row and moves the cursor: compared with the key search reading it.
    timed(benchmark::RegisterBenchmark("LocateKey/Ours", locateKeyOurs));
    timed(benchmark::RegisterBenchmark("LocateKey/Baseline",
                                       postgres ? findKeyBaselinePostgres : findKeyBaseline));
    timed(benchmark::RegisterBenchmark("LookupKey/Ours", lookupKeyOurs));
    timed(benchmark::RegisterBenchmark("LookupKey/Baseline",
                                       postgres ? findKeyBaselinePostgres : findKeyBaseline));
    timed(benchmark::RegisterBenchmark("EditPost/Ours", editPostOurs));
    timed(benchmark::RegisterBenchmark("EditPost/Baseline",
                                       postgres ? editPostBaselinePostgres : editPostBaseline));
    if (postgres)
        return; // the cases below measure the SQLite store only
    timed(benchmark::RegisterBenchmark("AppendRow/Ours", appendRow, kAltasContador));
    timed(benchmark::RegisterBenchmark("AppendRow/Baseline", appendRow, kAltasSinContador));
    // Memory is measured once, in a process of its own (bench/run starts one per benchmark).
    benchmark::RegisterBenchmark("ScrollMemory/Ours", scrollMemory, kLargeRows)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ScrollMemory/Baseline", scrollMemory, kSmallRows)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    timed(benchmark::RegisterBenchmark("GridPage/Ours", gridPage, true));
    timed(benchmark::RegisterBenchmark("GridPage/Baseline", gridPage, false));
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runBenchmarks(argc, argv, registerCases);
}
