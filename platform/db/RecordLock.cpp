#include "platform/db/RecordLock.h"

#include "platform/db/Errors.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velmora::db {

bool RecordLocker::waitForLock(const QString& table, qint64 rowId, int waitMs, bool)
{
    const QDeadlineTimer deadline(std::max(waitMs, 0));
    // Pauses of 1, 2, 4, then 8 ms: a row is usually held for one short transaction.
    for (int pause = 1;; pause = std::min(pause * 2, 8)) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(pause, left)));
        if (tryLock(table, rowId))
            return true;
    }
}

size_t RecordLocker::tryLockRows(const QString& table, const std::vector<qint64>& rowIds)
{
    size_t taken = 0;
    try {
        while (taken < rowIds.size() && tryLock(table, rowIds[taken]))
            ++taken;
    } catch (...) {
        for (size_t i = 0; i < taken; ++i) {
            try {
                unlock(table, rowIds[i]);
            } catch (const Exception&) {
                // The failure that stopped the takes is the one to report.
            }
        }
        throw;
    }
    return taken;
}

void RecordLocker::unlockRows(const QString& table, const std::vector<qint64>& rowIds)
{
    for (const qint64 rowId : rowIds)
        unlock(table, rowId);
}

namespace {

quint32 fnv1a32(const QByteArray& bytes)
{
    quint32 hash = 2166136261u;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

quint32 tableHash(const QString& table)
{
    return fnv1a32(table.toLower().toUtf8());
}

constexpr quint64 kLow31Bits = (quint64(1) << 31) - 1;

// Row ids below 2^31 keep their value; the high bits of others are folded in.
quint64 rowBits31(qint64 rowId)
{
    const auto bits = static_cast<quint64>(rowId);
    return (bits ^ (bits >> 31) ^ (bits >> 62)) & kLow31Bits;
}

qint32 rowBits32(qint64 rowId)
{
    const auto bits = static_cast<quint64>(rowId);
    return static_cast<qint32>(static_cast<quint32>(bits ^ (bits >> 32)));
}

// A row as the locker knows it: the table name is case-insensitive.
using RowRef = std::pair<QString, qint64>;

RowRef rowRef(const QString& table, qint64 rowId)
{
    return {table.toLower(), rowId};
}

// The rows a locker holds and the system lock each one uses. Two rows may share a key (see the
// header); the system lock is taken for the first and released with the last, so unlocking
// one row never frees another row this locker still holds.
template <typename Key> class HeldLocks
{
public:
    bool holds(const RowRef& row) const { return m_keyOfRow.contains(row); }
    bool holdsKey(const Key& key) const { return m_rowsOfKey.contains(key); }
    // How many held rows use `key`.
    int rowsOfKey(const Key& key) const
    {
        const auto it = m_rowsOfKey.find(key);
        return it == m_rowsOfKey.end() ? 0 : it->second;
    }

    void add(const RowRef& row, const Key& key)
    {
        m_keyOfRow.emplace(row, key);
        ++m_rowsOfKey[key];
    }

    // The key of a held row, and whether that row is the last one using it.
    std::optional<std::pair<Key, bool>> find(const RowRef& row) const
    {
        const auto it = m_keyOfRow.find(row);
        if (it == m_keyOfRow.end())
            return std::nullopt;
        return std::pair{it->second, m_rowsOfKey.at(it->second) == 1};
    }

    void remove(const RowRef& row)
    {
        const auto it = m_keyOfRow.find(row);
        if (it == m_keyOfRow.end())
            return;
        if (--m_rowsOfKey[it->second] == 0)
            m_rowsOfKey.erase(it->second);
        m_keyOfRow.erase(it);
    }

    std::vector<Key> keys() const
    {
        std::vector<Key> result;
        for (const auto& [key, rows] : m_rowsOfKey)
            result.push_back(key);
        return result;
    }

    void clear()
    {
        m_keyOfRow.clear();
        m_rowsOfKey.clear();
    }

private:
    std::map<RowRef, Key> m_keyOfRow;
    std::map<Key, int> m_rowsOfKey;
};

// Open-file-description locks: they belong to this locker's own descriptor, so two lockers
// conflict whether they live in one process or two, and closing the descriptor (also when the
// process dies) releases them all.
class FileRecordLocker final : public RecordLocker
{
public:
    FileRecordLocker(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    ~FileRecordLocker() override { ::close(m_fd); }

    FileRecordLocker(const FileRecordLocker&) = delete;
    FileRecordLocker& operator=(const FileRecordLocker&) = delete;

    bool tryLock(const QString& table, qint64 rowId) override
    {
        const RowRef row = rowRef(table, rowId);
        if (m_held.holds(row))
            return true;
        const quint64 offset = fileRecordLockOffset(table, rowId);
        if (!m_held.holdsKey(offset) && !setLock(F_WRLCK, offset, 1)) {
            const int error = errno;
            if (error == EAGAIN || error == EACCES)
                return false;
            throw lockError(
                QStringLiteral("No se puede bloquear el registro %1 de la tabla %2").arg(rowId).arg(table),
                error, table);
        }
        m_held.add(row, offset);
        return true;
    }

    void unlock(const QString& table, qint64 rowId) override
    {
        const RowRef row = rowRef(table, rowId);
        const auto held = m_held.find(row);
        if (!held)
            return;
        const auto [offset, lastUser] = *held;
        if (lastUser && !setLock(F_UNLCK, offset, 1))
            throw lockError(
                QStringLiteral("No se puede desbloquear el registro %1 de la tabla %2").arg(rowId).arg(table),
                errno, table);
        m_held.remove(row);
    }

    void unlockAll() override
    {
        // The descriptor is this locker's alone, so one range over the whole file covers
        // exactly the locks it holds.
        if (!setLock(F_UNLCK, 0, 0))
            throw lockError(QStringLiteral("No se pueden desbloquear los registros"), errno, {});
        m_held.clear();
    }

private:
    // Non-blocking: a lock held by another description fails at once with EAGAIN or EACCES.
    bool setLock(short type, quint64 offset, off_t length)
    {
        struct flock range = {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = static_cast<off_t>(offset);
        range.l_len = length;
        range.l_pid = 0; // required for OFD locks
        int result = 0;
        do {
            result = ::fcntl(m_fd, F_OFD_SETLK, &range);
        } while (result == -1 && errno == EINTR);
        return result == 0;
    }

    EDBEngineError lockError(const QString& what, int error, const QString& table) const
    {
        return EDBEngineError(EDBEngineError::Code::Other,
                              QStringLiteral("%1 (fichero de bloqueos \"%2\"): %3")
                                  .arg(what, m_path, QString::fromLocal8Bit(std::strerror(error))),
                              table);
    }

    QString m_path;
    int m_fd;
    HeldLocks<quint64> m_held;
};

// Session advisory locks of PostgreSQL: they stack when taken twice, so the held set makes a
// second take of a held row a no-op. Only the keys taken here are released, never with
// pg_advisory_unlock_all, which would also drop locks other code holds on the connection.
class AdvisoryRecordLocker final : public RecordLocker
{
public:
    explicit AdvisoryRecordLocker(QString connectionName) : m_connectionName(std::move(connectionName)) {}

    ~AdvisoryRecordLocker() override
    {
        // The connection outlives the locker: give the locks back unless the session is gone.
        if (m_held.keys().empty() || !QSqlDatabase::database(m_connectionName, false).isOpen())
            return;
        try {
            unlockAll();
        } catch (const EDBEngineError&) {
            // The connection broke: the server dropped the session's locks with it.
        }
    }

    AdvisoryRecordLocker(const AdvisoryRecordLocker&) = delete;
    AdvisoryRecordLocker& operator=(const AdvisoryRecordLocker&) = delete;

    bool tryLock(const QString& table, qint64 rowId) override
    {
        const RowRef row = rowRef(table, rowId);
        if (m_held.holds(row))
            return true;
        const AdvisoryLockKey key = advisoryRecordLockKey(table, rowId);
        if (!m_held.holdsKey(key) &&
            !callLockFunction(m_lockStatement,
                              "SELECT pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer))", key,
                              table))
            return false;
        m_held.add(row, key);
        return true;
    }

    // The server queues the wait (pg_advisory_lock) and ends it after `waitMs` through
    // lock_timeout, set for this wait alone: inside the caller's transaction under a savepoint
    // that is rolled back afterwards (a session lock outlives the rollback), else in a
    // transaction of its own. A wait that times out, or that the server ends to break a
    // deadlock, leaves the caller's transaction as it was.
    bool waitForLock(const QString& table, qint64 rowId, int waitMs, bool inTransaction) override
    {
        const RowRef row = rowRef(table, rowId);
        if (m_held.holds(row))
            return true;
        const AdvisoryLockKey key = advisoryRecordLockKey(table, rowId);
        if (m_held.holdsKey(key)) {
            m_held.add(row, key);
            return true;
        }
        if (waitMs <= 0)
            return false;
        execute(inTransaction ? "SAVEPOINT velmora_lock" : "BEGIN", table);
        bool taken = false;
        try {
            QSqlQuery& limit =
                prepared(m_timeoutStatement, "SELECT set_config('lock_timeout', ?, true)", table);
            limit.bindValue(0, QStringLiteral("%1ms").arg(waitMs));
            if (!limit.exec())
                statementFailed(m_timeoutStatement, table);
            limit.finish();
            QSqlQuery& wait = prepared(
                m_waitStatement, "SELECT pg_advisory_lock(CAST(? AS integer), CAST(? AS integer))", table);
            wait.bindValue(0, key.tableKey);
            wait.bindValue(1, key.rowKey);
            taken = wait.exec();
            // lock_not_available: the time ran out; deadlock_detected: the server chose this wait
            // to break a cycle. Either way the other holder keeps the row.
            const QString state = wait.lastError().nativeErrorCode();
            if (!taken && state != QLatin1String("55P03") && state != QLatin1String("40P01"))
                statementFailed(m_waitStatement, table);
            wait.finish();
        } catch (...) {
            try {
                endWait(inTransaction, table);
            } catch (const EDBEngineError&) {
                // The first failure is the one to report.
            }
            throw;
        }
        if (taken)
            m_held.add(row, key);
        endWait(inTransaction, table);
        return taken;
    }

    void unlock(const QString& table, qint64 rowId) override
    {
        const RowRef row = rowRef(table, rowId);
        const auto held = m_held.find(row);
        if (!held)
            return;
        const auto [key, lastUser] = *held;
        if (lastUser)
            releaseKey(key, table);
        m_held.remove(row);
    }

    void unlockAll() override
    {
        for (const AdvisoryLockKey& key : m_held.keys())
            releaseKey(key, {});
        m_held.clear();
    }

    // One statement takes the keys not held yet, in the rows' order, and stops at the first one
    // another session holds: no lock after it is taken even for a moment.
    size_t tryLockRows(const QString& table, const std::vector<qint64>& rowIds) override
    {
        // Each row's place among the keys to take; -1 when this locker holds its key already.
        std::vector<AdvisoryLockKey> keys;
        std::map<AdvisoryLockKey, int> placeOfKey;
        std::vector<int> place(rowIds.size(), -1);
        for (size_t i = 0; i < rowIds.size(); ++i) {
            const AdvisoryLockKey key = advisoryRecordLockKey(table, rowIds[i]);
            if (m_held.holds(rowRef(table, rowIds[i])) || m_held.holdsKey(key))
                continue;
            const auto [it, added] = placeOfKey.emplace(key, int(keys.size()));
            if (added)
                keys.push_back(key);
            place[i] = it->second;
        }
        const int takenKeys = keys.empty() ? 0 : lockKeys(keys, table);
        size_t taken = 0;
        for (; taken < rowIds.size() && place[taken] < takenKeys; ++taken) {
            const RowRef row = rowRef(table, rowIds[taken]);
            if (!m_held.holds(row))
                m_held.add(row, advisoryRecordLockKey(table, rowIds[taken]));
        }
        return taken;
    }

    void unlockRows(const QString& table, const std::vector<qint64>& rowIds) override
    {
        // The rows held, each once, and the keys no other held row uses once they go.
        std::set<RowRef> rows;
        std::map<AdvisoryLockKey, int> goingOfKey;
        for (const qint64 rowId : rowIds) {
            const RowRef row = rowRef(table, rowId);
            const auto held = m_held.find(row);
            if (held && rows.insert(row).second)
                ++goingOfKey[held->first];
        }
        std::vector<AdvisoryLockKey> keys;
        for (const auto& [key, going] : goingOfKey)
            if (going == m_held.rowsOfKey(key))
                keys.push_back(key);
        if (!keys.empty())
            releaseKeys(keys, table);
        for (const RowRef& row : rows)
            m_held.remove(row);
    }

private:
    // The row parts of `keys` (all of one table) as a PostgreSQL integer array literal.
    static QString rowKeyArray(const std::vector<AdvisoryLockKey>& keys)
    {
        QStringList parts;
        parts.reserve(qsizetype(keys.size()));
        for (const AdvisoryLockKey& key : keys)
            parts << QString::number(key.rowKey);
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }

    // Takes `keys` (of one table) in order up to the first one another session holds; returns
    // how many it took. Each step of the recursion takes the next key only when the previous
    // one was taken; past the last key the array gives null, and the lock function, strict,
    // is not called.
    int lockKeys(const std::vector<AdvisoryLockKey>& keys, const QString& table)
    {
        QSqlQuery& query =
            prepared(m_lockRowsStatement,
                     "WITH RECURSIVE taken(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM taken "
                     "WHERE n < cardinality(CAST(? AS integer[])) AND "
                     "pg_try_advisory_lock(CAST(? AS integer), (CAST(? AS integer[]))[n + 1])) "
                     "SELECT max(n) FROM taken",
                     table);
        const QString array = rowKeyArray(keys);
        query.bindValue(0, array);
        query.bindValue(1, keys.front().tableKey);
        query.bindValue(2, array);
        if (!query.exec() || !query.next())
            statementFailed(m_lockRowsStatement, table);
        const int taken = query.value(0).toInt();
        query.finish();
        return taken;
    }

    void releaseKeys(const std::vector<AdvisoryLockKey>& keys, const QString& table)
    {
        QSqlQuery& query = prepared(m_unlockRowsStatement,
                                    "SELECT count(pg_advisory_unlock(CAST(? AS integer), k)) "
                                    "FROM unnest(CAST(? AS integer[])) AS keys(k)",
                                    table);
        query.bindValue(0, keys.front().tableKey);
        query.bindValue(1, rowKeyArray(keys));
        if (!query.exec() || !query.next())
            statementFailed(m_unlockRowsStatement, table);
        query.finish();
    }

    void releaseKey(const AdvisoryLockKey& key, const QString& table)
    {
        // False means the session no longer held it; nothing is left to release then.
        callLockFunction(m_unlockStatement,
                         "SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))", key, table);
    }

    // Puts back the lock_timeout of before the wait and closes the wait's savepoint or
    // transaction; a lock the wait took stays (session locks ignore rollbacks).
    void endWait(bool inTransaction, const QString& table)
    {
        if (inTransaction) {
            execute("ROLLBACK TO SAVEPOINT velmora_lock", table);
            execute("RELEASE SAVEPOINT velmora_lock", table);
        } else {
            execute("ROLLBACK", table);
        }
    }

    QSqlDatabase openConnection(const QString& table)
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (!db.isOpen()) // also after the driver saw the connection break
            connectionLost(QStringLiteral("la conexión \"%1\" está cerrada").arg(m_connectionName), table);
        return db;
    }

    // A statement without values, sent as it is.
    void execute(const char* sql, const QString& table)
    {
        QSqlQuery query(openConnection(table));
        if (!query.exec(QString::fromLatin1(sql)))
            lockFunctionFailed(query.lastError(), table);
    }

    // The statement kept in `query`, prepared on first use.
    QSqlQuery& prepared(std::optional<QSqlQuery>& query, const char* sql, const QString& table)
    {
        const QSqlDatabase db = openConnection(table);
        if (!query) {
            query.emplace(db);
            query->setForwardOnly(true);
            if (!query->prepare(QString::fromLatin1(sql)))
                statementFailed(query, table);
        }
        return *query;
    }

    // A kept statement failed: it is prepared again next time.
    [[noreturn]] void statementFailed(std::optional<QSqlQuery>& query, const QString& table)
    {
        const QSqlError error = query->lastError();
        query.reset();
        lockFunctionFailed(error, table);
    }

    // The lock statements are prepared once per connection and kept in `statement`: an edit
    // takes and gives back a lock, and a fresh statement costs the server three round trips.
    bool callLockFunction(std::optional<QSqlQuery>& statement, const char* sql, const AdvisoryLockKey& key,
                          const QString& table)
    {
        QSqlQuery& query = prepared(statement, sql, table);
        query.bindValue(0, key.tableKey);
        query.bindValue(1, key.rowKey);
        if (!query.exec() || !query.next())
            statementFailed(statement, table);
        const bool result = query.value(0).toBool();
        query.finish();
        return result;
    }

    [[noreturn]] void lockFunctionFailed(const QSqlError& error, const QString& table)
    {
        if (!sessionLost(error))
            // The session and its locks live on (say, the statement ran inside a failed
            // transaction): report it as it is and keep the held set true to the server.
            throw EDBEngineError(
                EDBEngineError::Code::Other,
                QStringLiteral("No se puede bloquear ni desbloquear el registro de la tabla %1: %2")
                    .arg(table, serverText(error)),
                table);
        connectionLost(serverText(error), table);
    }

    // A failure with no SQLSTATE (the driver saw the socket close), a connection exception
    // (class 08) or a server shutdown of the session (57P01..57P03) ends the session.
    static bool sessionLost(const QSqlError& error)
    {
        const QString state = error.nativeErrorCode();
        return state.isEmpty() || state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
               state == QLatin1String("57P02") || state == QLatin1String("57P03");
    }

    // The server's text on one line, without the empty "()" the driver appends when the
    // failure has no SQLSTATE.
    static QString serverText(const QSqlError& error)
    {
        QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        if (text.endsWith(QLatin1String("()")))
            text.chop(2);
        return text.simplified();
    }

    [[noreturn]] void connectionLost(const QString& detail, const QString& table)
    {
        // A failed statement on this connection means the session, and every lock it held on
        // the server, may be gone: forget them all so no later call trusts a stale lock.
        m_held.clear();
        throw EDBEngineError(EDBEngineError::Code::ConnectionLost,
                             QStringLiteral("Se ha perdido la conexión con la base de datos: %1").arg(detail),
                             table);
    }

    QString m_connectionName;
    HeldLocks<AdvisoryLockKey> m_held;
    std::optional<QSqlQuery> m_lockStatement;
    std::optional<QSqlQuery> m_unlockStatement;
    std::optional<QSqlQuery> m_timeoutStatement;
    std::optional<QSqlQuery> m_waitStatement;
    std::optional<QSqlQuery> m_lockRowsStatement;
    std::optional<QSqlQuery> m_unlockRowsStatement;
};

} // namespace

quint64 fileRecordLockOffset(const QString& table, qint64 rowId)
{
    return (quint64(tableHash(table)) & kLow31Bits) << 31 | rowBits31(rowId);
}

AdvisoryLockKey advisoryRecordLockKey(const QString& table, qint64 rowId)
{
    return {static_cast<qint32>(tableHash(table)), rowBits32(rowId)};
}

std::unique_ptr<RecordLocker> createFileRecordLocker(const QString& lockFilePath)
{
    const int fd = ::open(QFile::encodeName(lockFilePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd == -1) {
        const int error = errno;
        throw EFOpenError(QStringLiteral("No se puede abrir el fichero de bloqueos \"%1\": %2")
                              .arg(lockFilePath, QString::fromLocal8Bit(std::strerror(error))),
                          lockFilePath);
    }
    return std::make_unique<FileRecordLocker>(lockFilePath, fd);
}

std::unique_ptr<RecordLocker> createAdvisoryRecordLocker(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        throw EDBEngineError(
            EDBEngineError::Code::Other,
            QStringLiteral("No existe la conexión \"%1\" para los bloqueos de registro").arg(connectionName));
    const QString driver = QSqlDatabase::database(connectionName, false).driverName();
    if (driver != QLatin1String("QPSQL"))
        throw EDBEngineError(EDBEngineError::Code::Other,
                             QStringLiteral("La conexión \"%1\" (%2) no es de PostgreSQL: no admite bloqueos "
                                            "de registro por sesión")
                                 .arg(connectionName, driver));
    return std::make_unique<AdvisoryRecordLocker>(connectionName);
}

} // namespace velmora::db
