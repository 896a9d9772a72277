#pragma once

#include <QString>
#include <QVariantList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::db {

// What an SQLite statement that failed says: the engine's result code and message.
struct SqliteFailure
{
    int code = 0;
    QString message;
};

// The SQLite side of a connection, beside Qt's driver on the same handle: how it waits for
// another workstation's write, the statements it reads with, and the checkpoints of its
// write-ahead log.
//
// Waiting: SQLite keeps no queue of the writers waiting for its write lock. Its own busy handler
// sleeps longer and longer (up to 100 ms at a time), so a writer that has waited a while keeps
// missing the moments the lock is free, while newer writers, or one that writes without a pause,
// take it again and again. Here a waiting writer looks again every few microseconds for its first
// two milliseconds, giving its processor to others in between, and then about every tenth of a
// millisecond, up to the busy timeout (the lock stays free until a waiter looks again, and a
// visit's writes are many and short: a sleeping waiter woken by the system comes back later than
// the write it waited for takes), and marks that it waits (a shared lock on a byte of the store's
// lock file beside the database); a writer about to start lets the marked ones go first. Past
// the timeout the statement fails with SQLite's busy error.
//
// Commits: with `synchronous=FULL` SQLite flushes the log to the disk while it still holds the
// write lock, so every other workstation's write waits for this disk flush too. With a log, the
// connection runs with `synchronous=NORMAL` and flushes the log itself right after each commit,
// when SQLite has let the lock go and before the statement returns: a commit is on the disk
// before its caller hears of it, as with FULL, while the next writer already writes (and one
// flush may carry several workstations' commits). A flush that fails fails the statement.
//
// Checkpoints: SQLite copies the log into the database (and syncs the file) in the commit that
// crosses its threshold, which makes that one write slow. Here the commit only asks (once more
// each time the log has grown by another step), and a thread of this connection makes a passive
// checkpoint on a connection of its own, which lets writers go on meanwhile; then it restarts
// the log, which workstations that never stop writing would otherwise keep growing.
class SqliteStore
{
public:
    // `handle`: the connection Qt opened on `databaseFile`; `lockFile`: the file the waiting
    // writers mark (the record locks' file), none for a connection that does not write.
    SqliteStore(sqlite3* handle, QString databaseFile, const QString& lockFile);
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    sqlite3* handle() const { return m_handle; }

    // How long a statement waits for another connection's lock before it fails (milliseconds).
    int busyTimeout() const { return m_busyTimeoutMs; }
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }

    // Before a write that starts outside a transaction (BEGIN IMMEDIATE, or a statement that
    // writes on its own): waits while a writer of another connection waits for the store, so it
    // gets its turn first. The time spent here counts toward the busy timeout. Writers take turns
    // once the connection's settings are made (takeTurns): those wait for nobody's turn.
    void beforeWrite();
    void takeTurns() { m_takeTurns = true; }
    // Whether each commit's log is flushed by this connection after the commit (see above).
    void setFlushLogAfterCommit(bool on) { m_flushLog = on; }
    // After each statement: this connection no longer waits.
    void afterStatement();

    // How many times a statement of this connection had to wait for the store, and the longest
    // such wait; read from any thread (tests wait on the count to know a writer is waiting).
    qint64 busyWaits() const { return m_busyWaits.load(); }
    qint64 longestBusyWaitMs() const { return m_longestWaitMs.load(); }
    // How many times a write of this connection let another connection's waiting writer go first.
    qint64 yieldedWrites() const { return m_yielded.load(); }
    // How many checkpoints the connection's thread made.
    qint64 checkpoints() const { return m_checkpoints.load(); }
    // How many commits this connection flushed to the disk itself (setFlushLogAfterCommit).
    qint64 logFlushes() const { return m_logFlushes.load(); }
    // Whether a writer of another connection waits for the store now.
    bool otherWriterWaits() const;

    // Runs a SELECT (or any statement) with `values` bound in order; `eachRow` gets the statement
    // on each row. The prepared statement is kept for the next read of the same text. A failure
    // comes back as the failure, after the statement is reset.
    std::optional<SqliteFailure> read(const QString& sql, const QVariantList& values,
                                      const std::function<void(sqlite3_stmt*)>& eachRow);

    // Statements to prepare again (the store's structure changed under them) are prepared again
    // by SQLite itself; this drops every kept statement (before the connection closes).
    void finalizeStatements();

private:
    static int onBusy(void* self, int count);
    static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);
    static int onRestartBusy(void* wait, int count);
    void markWaiting(bool on);
    void requestCheckpoint();
    void runCheckpoints();

    sqlite3* m_handle;
    QString m_databaseFile;
    QString m_lockFile;
    int m_turnFd = -1; // the lock file, on a description of its own
    int m_busyTimeoutMs = 10000;
    bool m_takeTurns = false;
    bool m_flushLog = false;
    bool m_marked = false;
    bool m_waitStarted = false;
    qint64 m_waitStartNs = 0;
    std::atomic<qint64> m_busyWaits{0};
    std::atomic<qint64> m_longestWaitMs{0};
    std::atomic<qint64> m_yielded{0};

    struct Statement
    {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    std::unordered_map<QString, Statement> m_statements;

    // The checkpointing thread, started by the first request.
    std::thread m_checkpointer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_checkpointWanted = false;
    bool m_stopping = false;
    std::atomic<bool> m_checkpointerFailed{false};
    std::atomic<qint64> m_checkpoints{0};
    std::atomic<qint64> m_logFlushes{0};
    // The log's length (pages) at this connection's last commit, and when it last asked for a
    // checkpoint (0: not since the log started over).
    int m_logAtCommit = 0;
    int m_logAtCheckpoint = 0;
};

} // namespace velmora::db
