#include "platform/db/SqliteStore.h"

#include "platform/db/SpanishText.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

namespace velmora::db {

namespace {

// The byte of the lock file that writers waiting for the store hold shared. Record locks use
// offsets below 2^62 (see fileRecordLockOffset).
constexpr off_t kWaitingWritersByte = off_t(1) << 62;
// The log size (pages) past which a commit asks for a checkpoint: SQLite's own default.
constexpr int kCheckpointPages = 1000;
// How often a waiting writer looks at the store again: the lock may stand free for this long
// between two writers. For the first moments of a wait, about as long as a write holds the lock
// here, it looks again at once each time the system has let other threads run.
constexpr long kRetryNs = 100'000;
constexpr qint64 kEagerWaitNs = 2'000'000;
constexpr qint64 kEagerRetryNs = 5'000;
// How long a restart of the log waits for the write lock and for readers of the old log: it
// holds the write lock while it waits for the readers.
constexpr long kRestartWaitNs = 5'000'000;
// Kept statements; past this many, reads are prepared afresh.
constexpr size_t kMaxStatements = 256;

qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void pause(long ns)
{
    timespec t{0, ns};
    while (nanosleep(&t, &t) == -1 && errno == EINTR) {
    }
}

// Between two looks of a writer that has waited `waitedNs` for the store. A sleep is woken well
// after it asked on a busy machine, later than the lock stays taken; early in a wait the writer
// yields its processor instead, which costs the other threads nothing.
void pauseBeforeLookingAgain(qint64 waitedNs)
{
    if (waitedNs >= kEagerWaitNs) {
        pause(kRetryNs);
        return;
    }
    const qint64 until = nowNs() + kEagerRetryNs;
    do
        sched_yield();
    while (nowNs() < until);
}

bool setWaitingLock(int fd, short type)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kWaitingWritersByte;
    range.l_len = 1;
    range.l_pid = 0; // required for OFD locks
    int result = 0;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &range);
    } while (result == -1 && errno == EINTR);
    return result == 0;
}

// A value bound as Qt's SQLite driver binds it (a null text, bytes or date is null).
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        if (text.isNull())
            return sqlite3_bind_null(statement, index);
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
        if (bytes.isNull())
            return sqlite3_bind_null(statement, index);
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.isNull())
            return sqlite3_bind_null(statement, index);
        const QString text = dateTime.toString(Qt::ISODateWithMs);
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (time.isNull())
            return sqlite3_bind_null(statement, index);
        const QString text = time.toString(u"hh:mm:ss.zzz");
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                   SQLITE_TRANSIENT);
    }
    }
}

} // namespace

SqliteStore::SqliteStore(sqlite3* handle, QString databaseFile, const QString& lockFile)
    : m_handle(handle), m_databaseFile(std::move(databaseFile)), m_lockFile(lockFile)
{
    // Without the lock file writers still wait for the store, only without taking turns.
    if (!lockFile.isEmpty())
        m_turnFd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    sqlite3_busy_handler(m_handle, &SqliteStore::onBusy, this);
    sqlite3_wal_hook(m_handle, &SqliteStore::onWalCommit, this);
}

SqliteStore::~SqliteStore()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_checkpointer.joinable())
        m_checkpointer.join();
    finalizeStatements();
    sqlite3_busy_handler(m_handle, nullptr, nullptr);
    sqlite3_wal_hook(m_handle, nullptr, nullptr);
    if (m_turnFd != -1)
        ::close(m_turnFd);
}

// ---- waiting for the store ----------------------------------------------------------------------

int SqliteStore::onBusy(void* self, int count)
{
    SqliteStore& store = *static_cast<SqliteStore*>(self);
    const qint64 now = nowNs();
    if (count == 0) {
        if (!store.m_waitStarted) {
            store.m_waitStarted = true;
            store.m_waitStartNs = now;
        }
        // Marked before it is counted: a test that sees the count sees the mark.
        store.markWaiting(true);
        ++store.m_busyWaits;
    }
    const qint64 waitedMs = (now - store.m_waitStartNs) / 1'000'000;
    if (waitedMs > store.m_longestWaitMs.load())
        store.m_longestWaitMs = waitedMs;
    if (waitedMs >= store.m_busyTimeoutMs)
        return 0;
    pauseBeforeLookingAgain(now - store.m_waitStartNs);
    return 1;
}

void SqliteStore::markWaiting(bool on)
{
    if (m_turnFd == -1 || m_marked == on)
        return;
    if (setWaitingLock(m_turnFd, on ? F_RDLCK : F_UNLCK))
        m_marked = on;
}

bool SqliteStore::otherWriterWaits() const
{
    if (m_turnFd == -1)
        return false;
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kWaitingWritersByte;
    range.l_len = 1;
    range.l_pid = 0;
    if (::fcntl(m_turnFd, F_OFD_GETLK, &range) == -1)
        return false;
    return range.l_type != F_UNLCK; // another description holds it: a writer waits
}

void SqliteStore::beforeWrite()
{
    if (!m_takeTurns || !otherWriterWaits())
        return;
    ++m_yielded;
    m_waitStarted = true;
    m_waitStartNs = nowNs();
    // Only the writers already waiting go first; this one does not mark itself meanwhile, so two
    // writers letting each other go first never wait for each other. When the time runs out, the
    // write goes on and SQLite's lock decides.
    for (qint64 waited = 0; otherWriterWaits() && waited / 1'000'000 < m_busyTimeoutMs;
         waited = nowNs() - m_waitStartNs)
        pauseBeforeLookingAgain(waited);
}

void SqliteStore::afterStatement()
{
    if (m_marked)
        markWaiting(false);
    m_waitStarted = false;
}

// ---- reads --------------------------------------------------------------------------------------

std::optional<SqliteFailure> SqliteStore::read(const QString& sql, const QVariantList& values,
                                               const std::function<void(sqlite3_stmt*)>& eachRow)
{
    const auto failure = [this](int code) {
        return SqliteFailure{code, QString::fromUtf8(sqlite3_errmsg(m_handle))};
    };
    // A statement in use (a read started from inside another read's rows) is not shared: the
    // inner read prepares its own.
    Statement* kept = nullptr;
    const auto found = m_statements.find(sql);
    if (found != m_statements.end() && !found->second.inUse)
        kept = &found->second;
    sqlite3_stmt* statement = kept ? kept->statement : nullptr;
    if (!statement) {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK)
            return failure(rc);
        if (found == m_statements.end() && m_statements.size() < kMaxStatements)
            kept = &m_statements.emplace(sql, Statement{statement, false}).first->second;
    }
    struct Finish
    {
        SqliteStore& store;
        sqlite3_stmt* statement;
        Statement* kept;
        ~Finish()
        {
            // Reset at once: an unfinished statement would keep an old snapshot of the store.
            sqlite3_reset(statement);
            if (kept)
                kept->inUse = false;
            else
                sqlite3_finalize(statement);
            store.afterStatement();
        }
    } finish{*this, statement, kept};
    if (kept)
        kept->inUse = true;
    for (int i = 0; i < values.size(); ++i) {
        const int rc = bindValue(statement, i + 1, values.at(i));
        if (rc != SQLITE_OK)
            return failure(rc);
    }
    if (!sqlite3_stmt_readonly(statement) && sqlite3_get_autocommit(m_handle))
        beforeWrite();
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            eachRow(statement);
            continue;
        }
        if (rc == SQLITE_DONE)
            return std::nullopt;
        const SqliteFailure failed = failure(sqlite3_extended_errcode(m_handle));
        if (kept) { // prepared again next time
            sqlite3_reset(statement);
            finish.kept = nullptr;
            m_statements.erase(sql);
        }
        return failed;
    }
}

void SqliteStore::finalizeStatements()
{
    for (auto& [sql, kept] : m_statements)
        sqlite3_finalize(kept.statement);
    m_statements.clear();
}

// ---- checkpoints --------------------------------------------------------------------------------

int SqliteStore::onWalCommit(void* self, sqlite3* db, const char* name, int pages)
{
    SqliteStore& store = *static_cast<SqliteStore*>(self);
    // Called once the commit is in the log and the write lock is free.
    if (store.m_flushLog) {
        sqlite3_file* log = nullptr;
        if (sqlite3_file_control(db, name, SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
            !log->pMethods)
            return SQLITE_IOERR_FSYNC;
        const int flushed = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
        if (flushed != SQLITE_OK)
            return flushed;
        ++store.m_logFlushes;
    }
    // A log shorter than at the last commit has started over.
    if (pages < store.m_logAtCommit)
        store.m_logAtCheckpoint = 0;
    store.m_logAtCommit = pages;
    if (pages < kCheckpointPages)
        return SQLITE_OK;
    // A log that cannot start over yet stays long: checkpointing it at every commit would copy a
    // few pages and wait for the disk twice each time. Once more when it has grown by another step.
    if (store.m_logAtCheckpoint > 0 && pages - store.m_logAtCheckpoint < kCheckpointPages)
        return SQLITE_OK;
    store.m_logAtCheckpoint = pages;
    if (store.m_checkpointerFailed.load()) // no connection of its own: the commit checkpoints, as SQLite does
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else
        store.requestCheckpoint();
    return SQLITE_OK;
}

namespace {

// The restart of the log waiting for the write lock: marked as a waiting writer on a description
// of the lock file of its own, so writers about to start let it go first.
struct RestartWait
{
    int turnFd = -1;
    bool marked = false;
    void unmark()
    {
        if (marked)
            setWaitingLock(turnFd, F_UNLCK);
        marked = false;
    }
};

} // namespace

int SqliteStore::onRestartBusy(void* wait, int count)
{
    auto& restart = *static_cast<RestartWait*>(wait);
    if (count == 0 && restart.turnFd != -1 && !restart.marked)
        restart.marked = setWaitingLock(restart.turnFd, F_RDLCK);
    if (count * kRetryNs >= kRestartWaitNs)
        return 0;
    pause(kRetryNs);
    return 1;
}

void SqliteStore::requestCheckpoint()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_checkpointWanted = true;
        if (!m_checkpointer.joinable())
            m_checkpointer = std::thread([this] { runCheckpoints(); });
    }
    m_wake.notify_one();
}

void SqliteStore::runCheckpoints()
{
    sqlite3* connection = nullptr;
    const QByteArray file = QFile::encodeName(m_databaseFile);
    if (sqlite3_open_v2(file.constData(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(connection);
        m_checkpointerFailed = true;
        return;
    }
    registerSpanishText(connection); // the schema's collation, should SQLite read the schema
    // A checkpoint flushes the log before it copies and the database after, whatever the mode.
    sqlite3_exec(connection, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    RestartWait restart;
    if (!m_lockFile.isEmpty())
        restart.turnFd = ::open(QFile::encodeName(m_lockFile).constData(), O_RDWR | O_CLOEXEC);
    sqlite3_busy_handler(connection, &SqliteStore::onRestartBusy, &restart);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_checkpointWanted || m_stopping; });
        if (m_stopping)
            break;
        m_checkpointWanted = false;
        lock.unlock();
        // Passive: copies what no reader still needs and waits for nobody; writers go on.
        int logged = 0;
        sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, nullptr);
        // With workstations writing all the time the log never finds the moment to start over on
        // its own: it would grow for as long as they write, and every flush would also change the
        // file's length. Once most of it is copied, a restart takes the write lock to copy the few
        // pages written since and waits a moment for readers of the old log; past that it gives
        // up until the next checkpoint.
        if (logged > 0) {
            sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            restart.unmark();
        }
        ++m_checkpoints;
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(connection);
    if (restart.turnFd != -1)
        ::close(restart.turnFd);
}

} // namespace velmora::db
