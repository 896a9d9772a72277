#pragma once

#include "platform/db/FieldType.h"
#include "platform/db/RecordLock.h"
#include "platform/db/Schema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::db {

enum class Engine { SQLite, PostgreSQL };

class SqliteStore;
struct SqliteFailure;

// One row of a read (Database::read), its columns numbered from 0.
class ResultRow
{
public:
    // The column as a field of type `type` holds it (see Database::fromSql).
    virtual QVariant value(int column, FieldType type) const = 0;
    virtual qint64 integer(int column) const = 0;

protected:
    ~ResultRow() = default;
};

// One database ("Database1", the shared data; "Database2", the workstation's local data): a
// connection to an SQLite file or a PostgreSQL server, its record locks, its transactions, and
// the SQL dialect differences between the two engines.
class Database
{
public:
    explicit Database(QString name);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // How a store is opened. ReadOnly is for examining a store without changing it: an SQLite
    // file is opened read-only and keeps its journal mode (a missing file is not created); on
    // PostgreSQL every transaction of the session is read-only, and neither the schema nor the
    // change counters are set up. Such a connection takes no record locks.
    enum class Access { ReadWrite, ReadOnly };

    // The file "velmora.sqlite3" of an SQLite store; created when missing. A folder on a network
    // file system is refused: SQLite's locks are not safe there.
    void openSqlite(const QString& filePath, Access access = Access::ReadWrite);
    // A PostgreSQL store: libpq-style "key=value" parameters (host, port, dbname, user, password).
    void openPostgres(const QString& parameters, Access access = Access::ReadWrite);
    // The shared store of a data folder: PostgreSQL when the folder holds "velmora.pgsql"
    // (its parameters), else the SQLite file "velmora.sqlite3" in it.
    void openFolder(const QString& folder, Access access = Access::ReadWrite);
    void close();
    bool isOpen() const { return m_open; }

    const QString& name() const { return m_name; }
    Engine engine() const { return m_engine; }
    QSqlDatabase connection() const;
    RecordLocker& locker();
    // The name a table's record locks are taken under.
    QString lockName(const QString& table) const;
    // The record lock of row `rowId` of `table` through this connection's locker; false when
    // another workstation holds it. With `waitMs`, another workstation's lock is waited for up to
    // that many milliseconds (on PostgreSQL in the server's queue of the lock).
    bool lockRecord(const QString& table, qint64 rowId, int waitMs = 0);
    // The record locks of `rowIds` of `table`, taken in their order up to the first row another
    // workstation holds (in one round trip on PostgreSQL); returns how many were taken, from the
    // first. Nothing is waited for. Each is given back with releaseRecord.
    size_t lockRecords(const QString& table, const std::vector<qint64>& rowIds);
    // How many times lockRecord found the lock held and waited for it; read from any thread
    // (tests wait on it to know another workstation is waiting).
    qint64 recordLockWaits() const { return m_recordLockWaits.load(); }
    // Gives a record lock back: at once outside a transaction; inside one, when it commits or
    // rolls back, so no other workstation edits a row this transaction wrote (or read under
    // the lock) before its outcome is known.
    void releaseRecord(const QString& table, qint64 rowId);

    // Runs a statement with positional "?" values; the query is finished before returning
    // unless it is a SELECT whose rows the caller reads (then the caller must finish it).
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}, const QString& table = {});
    // Runs a SELECT, hands each row to `eachRow` and finishes it (the table cursors' reads). Its
    // prepared statement is kept and reused, so a repeated search costs only its binding and
    // its steps.
    void readCached(const QString& sql, const QVariantList& values, const QString& table,
                    const std::function<void(QSqlQuery&)>& eachRow);
    // Runs a SELECT and hands each row to `eachRow`, as readCached does, closer to the engine: on
    // SQLite on the connection's own handle, each column converted straight to its field's type.
    // The table cursors' reads go through it.
    void read(const QString& sql, const QVariantList& values, const QString& table,
              const std::function<void(const ResultRow&)>& eachRow);
    // A statement that changes rows. Inside a PostgreSQL transaction it runs under a savepoint,
    // so a refused write (a key violation) leaves the transaction usable, as on SQLite.
    QSqlQuery execWrite(const QString& sql, const QVariantList& values = {}, const QString& table = {});
    // execWrite with its prepared statement kept and reused as readCached keeps its reads, for the
    // writes a cursor repeats (a post, a deletion); the rows a RETURNING clause gives go to
    // `eachRow`.
    void writeCached(const QString& sql, const QVariantList& values, const QString& table,
                     const std::function<void(QSqlQuery&)>& eachRow = {});
    // Runs a statement and returns the first column of the first row (null if none).
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    bool tableExists(const QString& table);

    // Definitions of the tables the program knows, by SQL name (case-insensitive); queries use
    // them for their fields' types.
    void registerDefinition(const TableDef& def);
    // PostgreSQL: the change counters every table's trigger updates (created with the tables;
    // a store that has them in the older shape, one row per table, gets them split).
    void ensureChangeTracking();
    const TableDef* definition(const QString& table) const;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // SQLite: how long a statement waits for another workstation's write before it fails with
    // the busy error (milliseconds; 10 s unless set). A waiting writer tries again every few
    // microseconds at first and then about every tenth of a millisecond, and writers about to
    // start let the waiting ones go first (see SqliteStore).
    int busyTimeout() const;
    void setBusyTimeout(int ms);
    // SQLite: how many statements had to wait for the store, the longest wait (ms), and how many
    // writes let another workstation's waiting writer go first; read from any thread (tests wait
    // on them to know a writer is waiting). Zero on PostgreSQL.
    qint64 busyWaits() const;
    qint64 longestBusyWaitMs() const;
    qint64 yieldedWrites() const;
    // SQLite: how many times the connection's own thread copied the log into the database.
    qint64 checkpoints() const;
    // SQLite with a log: how many commits this connection flushed to the disk itself.
    qint64 logFlushes() const;

    // A stamp that changes whenever any workstation changes the table; cached rows and counts
    // are kept only while it stays the same.
    quint64 changeStamp(const QString& table);
    // While this connection holds SQLite's write lock (a transaction of its own) no other
    // connection commits, so what it reads changes only with its own writes: this names that
    // state (the transaction and the count of the connection's own changes), known without asking
    // the store. Empty when other workstations may change the store meanwhile.
    struct WritingStamp
    {
        quint64 transaction = 0;
        quint64 changes = 0;
        bool operator==(const WritingStamp&) const = default;
    };
    std::optional<WritingStamp> stampWhileWriting() const;
    void noteLocalChange() { ++m_localChanges; }

    // The last statement run with values, and the values, for tests that check query plans.
    const QString& lastSql() const { return m_lastSql; }
    const QVariantList& lastValues() const { return m_lastValues; }

    // Rows fetched from the store by datasets, for tests that check fetch economy.
    qint64 fetchedRows() const { return m_fetchedRows; }
    void countFetched(qint64 rows) { m_fetchedRows += rows; }

    // Dialect: names, stored values, and the null-first sort expressions of indexes and keysets.
    QString identifier(const QString& name) const;
    QString columnType(FieldType type, int size) const;
    QVariant toSql(FieldType type, const QVariant& value) const;
    QVariant fromSql(FieldType type, const QVariant& value) const;
    // fromSql of a value the store holds as text, the common shapes read without the general
    // parsers.
    QVariant fromStoredText(FieldType type, const QString& text) const;
    // A value typed only by its QVariant type (a parameter, a filter literal) as stored.
    QVariant toSqlByValue(const QVariant& value) const;
    QString sortExpression(const QString& column, FieldType type) const;
    // The SQL for a sort value: a sentinel literal for null, else a placeholder; appends the
    // value to `values` when a placeholder is used.
    QString sortValue(FieldType type, const QVariant& value, QVariantList& values) const;
    // "column = value" written so that the column's indexes serve it: beside the plain equality,
    // the same one on the index expression (implied by it, so the rows are the same), which lets
    // the engine seek instead of walking the table. Null is "IS NULL". Appends the bound values.
    QString indexedEquals(const QString& column, FieldType type, const QVariant& value,
                          QVariantList& values) const;
    // The values indexedEquals appends, without its text (for a statement whose text is kept).
    void indexedEqualsValues(FieldType type, const QVariant& value, QVariantList& values) const;

    [[noreturn]] void throwError(const QSqlError& error, const QString& table = {}) const;
    [[noreturn]] void throwSqliteFailure(const SqliteFailure& failure, const QString& table) const;

private:
    // PostgreSQL: the shape of the store's change counters.
    enum class ChangeCounters { None, PerTable, PerSlot };
    ChangeCounters changeCounters();
    void applySqliteSettings(Access access);
    void releaseLocksOfTransaction();
    // SQLite: whether `query` (prepared) changes the store.
    bool writes(const QSqlQuery& query) const;
    // Runs `query` (prepared and bound); on SQLite a write outside a transaction first lets the
    // writers of other workstations that wait for the store go first.
    bool run(QSqlQuery& query, bool changes);

    QString m_name;
    QString m_connectionName;
    QString m_schema; // PostgreSQL: the schema named by the "search_path" parameter
    Engine m_engine = Engine::SQLite;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_inTransaction = false;
    bool m_changeTracking = false;
    std::unique_ptr<RecordLocker> m_locker;
    std::vector<std::pair<QString, qint64>> m_locksToRelease; // released when the transaction ends
    std::atomic<qint64> m_recordLockWaits{0};
    quint64 m_localChanges = 0;
    quint64 m_transactionsBegun = 0;
    // SQLite: the last data_version read, and the write transaction it was read in (0: none).
    quint64 m_dataVersion = 0;
    quint64 m_versionRead = 0;
    QHash<QString, TableDef> m_definitions;
    qint64 m_fetchedRows = 0;
    QString m_lastSql;
    QVariantList m_lastValues;
    struct CachedStatement
    {
        std::unique_ptr<QSqlQuery> query;
        bool writes = false; // SQLite: the statement changes the store
    };
    std::unordered_map<QString, CachedStatement> m_statements; // prepared statements of readCached
    std::unique_ptr<SqliteStore> m_sqlite;                     // SQLite: the engine's side of the connection
};

class Table;

// A change of several rows that must not stop half way (one unit of work): the transaction is
// rolled back when the guard goes, unless it was committed. After a rollback the cursors named
// in `cursors` are put back in step with what is stored: an edit in progress is dropped (its
// record lock goes with the transaction), what they read in the transaction is forgotten, and
// each stands again on the row it stood on when the guard began (the nearest one when that row
// is gone). A failed rollback is not reported: the error that ended the work is the one to report.
//
// A guard made while its database is already in a transaction joins it: the outer guard commits
// or rolls back; the inner one only drops its cursors' edits when its own work fails.
//
//     db::TransactionGuard transaccion(*datos.Database1, {datos.CosteConsulta, datos.Cajas});
//     ... // writes through the cursors
//     transaccion.commit();
class TransactionGuard
{
public:
    explicit TransactionGuard(Database& db, std::initializer_list<Table*> cursors = {});
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Whether this guard joined a transaction that was already open.
    bool joined() const { return m_joined; }
    void commit();
    // Rolls back now unless committed, and puts the cursors back in step, so the caller reads
    // stored data before the guard goes; a failure is not reported.
    void rollback();

private:
    struct Cursor
    {
        Table* table;
        qint64 rowId; // the row it stood on when the guard began; 0 for none
    };
    void cancelEdits();

    Database& m_db;
    bool m_joined = false;
    bool m_finished = false;
    std::vector<Cursor> m_cursors;
};

// The record lock of one row held for a scope: taken when the guard is made, given back when it
// goes (inside a transaction, when the transaction ends: see Database::releaseRecord). A lock of
// the whole table is the lock of row kWholeTable, which no row has: a routine that must decide
// alone whether a table is empty (a one-row table created on first use) takes it in its
// transaction. Another workstation's lock is waited for up to `waitMs` milliseconds (such locks
// last one short transaction; see Database::lockRecord), then the guard throws EDBEngineError
// "Record locked by another user.".
//
//     db::TransactionGuard transaccion(db);
//     db::RecordLockGuard tabla(db, QStringLiteral("Indicativos"), db::RecordLockGuard::kWholeTable,
//                               db::RecordLockGuard::kEspera);
//     ... // create the row when the table is empty, else edit it
//     transaccion.commit();
class RecordLockGuard
{
public:
    static constexpr qint64 kWholeTable = 0;
    static constexpr int kEspera = 3000; // a usual wait for another workstation's short transaction

    RecordLockGuard(Database& db, const QString& table, qint64 rowId, int waitMs = 0);
    ~RecordLockGuard();
    RecordLockGuard(const RecordLockGuard&) = delete;
    RecordLockGuard& operator=(const RecordLockGuard&) = delete;

private:
    Database& m_db;
    QString m_table;
    qint64 m_rowId;
};

// Statement texts the windows write in the old engine's dialect ("SI" in double quotes, True
// and False, columns that start with a digit) rewritten for the connected engine. Named
// parameters (":NAME") are kept.
QString rewriteSql(const Database& db, const QString& sql);

} // namespace velmora::db
