#pragma once

#include <QString>
#include <compare>
#include <memory>
#include <vector>

namespace velmora::db {

// Record locks shared by every workstation on one data store. A lock belongs to its locker
// (one per database connection): another locker, in this process or another, cannot take it
// until it is released. A lock of a process that died is released by the system at once.
// A locker is used from one thread, the one of its connection.
class RecordLocker
{
public:
    virtual ~RecordLocker() = default;
    // Takes the lock of row `rowId` of `table` (case-insensitive name); false when another
    // locker holds it. Taking a lock this locker already holds succeeds.
    virtual bool tryLock(const QString& table, qint64 rowId) = 0;
    // Called when tryLock failed: waits up to `waitMs` milliseconds for the other locker to give
    // the lock up and takes it; false when it is still held then. `inTransaction` says whether the
    // connection is inside a transaction, which a wait that fails leaves as usable as before.
    // This default tries again after short pauses.
    virtual bool waitForLock(const QString& table, qint64 rowId, int waitMs, bool inTransaction);
    virtual void unlock(const QString& table, qint64 rowId) = 0;
    virtual void unlockAll() = 0;
    // Takes the locks of `rowIds` of `table` in their order and stops at the first row another
    // locker holds, whose lock and those after it are not taken; returns how many it took (all
    // of them: rowIds.size()). This default takes them one by one; when a take throws, the
    // locks this call took are given back first.
    virtual size_t tryLockRows(const QString& table, const std::vector<qint64>& rowIds);
    // Gives back the locks of `rowIds` of `table`. This default gives them back one by one.
    virtual void unlockRows(const QString& table, const std::vector<qint64>& rowIds);
};

// SQLite stores: Linux open-file-description locks (F_OFD_SETLK) on `lockFilePath`, one byte
// range per row. Throws EFOpenError when the file cannot be opened or created.
std::unique_ptr<RecordLocker> createFileRecordLocker(const QString& lockFilePath);

// PostgreSQL stores: session advisory locks on the named Qt connection (the one that writes).
// A wait for a lock queues on the server, so the lock goes to the first waiter the moment its
// holder lets it go. The locks of several rows are taken, or given back, in one statement.
// Throws EDBEngineError when no such connection exists or it is not a PostgreSQL one. A lock
// call on a lost connection throws EDBEngineError with Code::ConnectionLost and forgets every
// lock held, since the server drops a session's locks with the session; a statement that fails
// while the session lives (inside a failed transaction) throws Code::Other and forgets nothing.
// Destroying the locker releases the locks it holds on a connection that is still open.
std::unique_ptr<RecordLocker> createAdvisoryRecordLocker(const QString& connectionName);

// The lock key of a row, the same on every workstation (exposed for tests and diagnostics).
// Table names are hashed with 32-bit FNV-1a over the UTF-8 of the lower-case name. Row ids
// 0..2^31-1 map to distinct keys within a table; other ids fold their high bits into the key,
// so two such rows may share one lock (a spurious conflict, never two holders of one row).

// Byte offset in the lock file: (hash & 0x7fffffff) << 31 | row bits, below 2^62.
quint64 fileRecordLockOffset(const QString& table, qint64 rowId);

// Key of pg_try_advisory_lock(int4, int4): the table hash and the row id as int32. Other
// advisory locks on the same database should use the single bigint form, a key space of its own.
struct AdvisoryLockKey
{
    qint32 tableKey = 0;
    qint32 rowKey = 0;
    auto operator<=>(const AdvisoryLockKey&) const = default;
};
AdvisoryLockKey advisoryRecordLockKey(const QString& table, qint64 rowId);

} // namespace velmora::db
