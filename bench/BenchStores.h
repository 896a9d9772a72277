#pragma once

// What the benchmark programs share: the engine they run on, the stores they build once per run,
// and a plain libpq connection for the PostgreSQL baselines.
//
// The engine comes from the environment: VELMORA_BENCH_PGSQL holds libpq connection parameters
// ("host=... dbname=...") to run on PostgreSQL; without it the programs run on SQLite. bench/run
// sets it for its PostgreSQL pass. Each store then lives in a schema of its own, named after it.

#include <QString>
#include <QStringList>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace velmora::db {
class Database;
}

namespace velmora::bench {

// The libpq parameters of VELMORA_BENCH_PGSQL; empty when the programs run on SQLite.
QString postgresParameters();
inline bool onPostgres()
{
    return !postgresParameters().isEmpty();
}
// "SQLite" or "PostgreSQL".
QString engineName();

// The folder the benchmark processes of one run share (VELMORA_BENCH_DATA, which bench/run sets),
// else a temporary folder kept for the life of the process.
QString sharedFolder();

// A store or folder name of the shared folder, kept apart per engine ("agenda" stays "agenda" on
// SQLite and becomes "agenda-pgsql" on PostgreSQL).
QString engineQualified(const QString& name);

// The path of `name` in the shared folder, built by `build` the first time a process of the run
// asks for it (a "<name>.ready" marker tells the later ones). `build` receives the path and
// starts from nothing: what a half-finished earlier build left there is removed first.
QString buildOnce(const QString& name, const std::function<void(const QString& path)>& build);

// PostgreSQL: the schema a store named `name` lives in, and the parameters that open it.
QString schemaOf(const QString& name);
QString postgresStore(const QString& name);
// Drops the store's schema with everything in it (a store left by an earlier run).
void dropPostgresStore(const QString& name);

// A new, empty data folder `folder` for the store `name`: on PostgreSQL its "velmora.pgsql" names
// the store's schema, emptied first. createDataFolder then builds the shared store in it.
void prepareDataFolder(const QString& folder, const QString& name);

// A store of a benchmark's own: the SQLite file "<name>.sqlite3" of the shared folder, or the
// schema of `name` on PostgreSQL. The first process of the run that opens it builds it with
// `fill`, which receives a connection to the new, empty store.
void openStore(db::Database& database, const QString& name, const std::function<void(db::Database&)>& fill);
// The SQLite file of the store `name` (for the SQLite baselines).
QString sqliteStoreFile(const QString& name);

// A result freed when it goes.
struct ResultDeleter
{
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A plain libpq connection to the store `name`, for the baselines: prepared statements, results
// read in text form, nothing of ours in between.
class RawPostgres
{
public:
    explicit RawPostgres(const QString& name);
    ~RawPostgres();
    RawPostgres(const RawPostgres&) = delete;
    RawPostgres& operator=(const RawPostgres&) = delete;

    // Prepares `sql` ($1, $2, ... placeholders) under `statement`.
    void prepare(const char* statement, const char* sql, int parameters);
    // Runs a prepared statement with its parameters as text. A failed statement ends the
    // program with the server's message.
    Result run(const char* statement, const std::vector<const char*>& values);
    void exec(const char* sql);

private:
    PGconn* m_connection = nullptr;
};

} // namespace velmora::bench
