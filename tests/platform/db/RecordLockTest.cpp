// Record locks between workstations: two lockers stand for two workstations (file locks belong
// to their open file description, advisory locks to their connection), and the lock_holder
// helper is a second process that takes a lock and can be killed while holding it.
#include "platform/db/RecordLock.h"
#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#ifndef VELMORA_LOCK_HOLDER
#error "VELMORA_LOCK_HOLDER must name the lock_holder executable"
#endif

using namespace velmora::db;

namespace {

// Checks that a lock taken through one locker shuts out the others, and when it becomes free
// again. The shared cases see just the LockStore interface, which hands out independent lockers,
// tells the helper process how to reach the same store and names two rows that collide on one key,
// so one test body serves lock files and PostgreSQL. Cases that depend on one engine, such as a
// terminated server session, have a fixture of their own or stand as plain tests. The last test
// compares computed keys without taking a lock.
constexpr int kReleaseDeadlineMs = 1000;
constexpr int kHolderDeadlineMs = 60000; // a deadline, not a wait: a loaded machine starts processes slowly

// Takes the lock, polling while another holder is going away; false once the deadline passes.
bool lockWithin(RecordLocker& locker, const QString& table, qint64 rowId, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The lock is tried before the deadline is looked at, so there is at least one attempt even
    // with 0 milliseconds.
    while (!locker.tryLock(table, rowId)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Starts lock_holder and waits for the line it prints: "locked" or "busy".
::testing::AssertionResult startHolder(QProcess& holder, const QStringList& arguments,
                                       const QProcessEnvironment& environment, const QByteArray& expectedLine)
{
    // The environment has to be set before start, because a running process no longer picks it up.
    holder.setProcessEnvironment(environment);
    holder.start(QStringLiteral(VELMORA_LOCK_HOLDER), arguments);
    if (!holder.waitForStarted(kHolderDeadlineMs))
        return ::testing::AssertionFailure()
               << "lock_holder did not start: " << holder.errorString().toStdString();
    const QDeadlineTimer deadline(kHolderDeadlineMs);
    QByteArray output;
    while (!output.contains('\n')) {
        // Each wait gets what is left of one common deadline, so output that arrives in pieces
        // cannot stretch the total to several times 60 seconds.
        if (!holder.waitForReadyRead(int(deadline.remainingTime())))
            return ::testing::AssertionFailure()
                   << "lock_holder printed no line; output \"" << output.toStdString() << "\", errors \""
                   << holder.readAllStandardError().toStdString() << "\"";
        output += holder.readAllStandardOutput();
    }
    // The whole output is compared, so additional text before or after the expected line is a
    // failure too.
    if (output != expectedLine + '\n')
        return ::testing::AssertionFailure()
               << "lock_holder printed \"" << output.toStdString() << "\", errors \""
               << holder.readAllStandardError().toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

// The parameters of a libpq connection string ("host=/tmp/x user=postgres dbname=velmora_test",
// values optionally in single quotes with backslash escapes).
struct PgParams
{
    QString host;
    QString port;
    QString user;
    QString password;
    QString dbname;
};

// Walks the text once with the index `at`, reading one key and value per round until just spaces
// are left. Keys that do not occur leave their field empty, and a repeated key overwrites the
// earlier value. Malformed text throws, with the key in the message but not the value.
PgParams parseConnectionString(const QString& text)
{
    PgParams params;
    qsizetype at = 0;
    const auto skipSpaces = [&] {
        while (at < text.size() && text[at].isSpace())
            ++at;
    };
    while (true) {
        skipSpaces();
        if (at == text.size())
            return params;
        QString key;
        // A key ends at "=" or at a space, so "host = x" is read like "host=x".
        while (at < text.size() && text[at] != u'=' && !text[at].isSpace())
            key += text[at++];
        skipSpaces();
        if (at == text.size() || text[at] != u'=')
            throw std::runtime_error("VELMORA_TEST_PGSQL: missing \"=\" after " + key.toStdString());
        ++at;
        // Spaces after "=" are skipped too, so an empty value in mid-text needs quotes: in "user=
        // dbname=x" the user would become "dbname=x".
        skipSpaces();
        const bool quoted = at < text.size() && text[at] == u'\'';
        if (quoted)
            ++at;
        QString value;
        while (at < text.size() && (quoted ? text[at] != u'\'' : !text[at].isSpace())) {
            // Skips the backslash and lets the next line take the following character as it is, so
            // \' does not end a quoted value. A backslash at the very end of the text stands for
            // itself.
            if (text[at] == u'\\' && at + 1 < text.size())
                ++at;
            value += text[at++];
        }
        // For a quoted value, compares the index with the end and then steps past the closing
        // quote. Reaching the end means that the quote never came. An unquoted value does not move
        // the index here.
        if (quoted && at++ == text.size())
            throw std::runtime_error("VELMORA_TEST_PGSQL: unterminated quote after " + key.toStdString());
        // An unknown key throws instead of being dropped, so a test never connects with settings
        // other than those asked for.
        if (key == QLatin1String("host"))
            params.host = value;
        else if (key == QLatin1String("port"))
            params.port = value;
        else if (key == QLatin1String("user"))
            params.user = value;
        else if (key == QLatin1String("password"))
            params.password = value;
        else if (key == QLatin1String("dbname"))
            params.dbname = value;
        else
            throw std::runtime_error("VELMORA_TEST_PGSQL: unsupported parameter " + key.toStdString());
    }
}

// One data store that several workstations share.
class LockStore
{
public:
    virtual ~LockStore() = default;
    // Each call stands for one more workstation. A locker must not outlive the store, which on
    // destruction removes the folder or connections the locker works on; the tests hold lockers in
    // locals, which go before the fixture's members.
    virtual std::unique_ptr<RecordLocker> newLocker() = 0;
    // Arguments and environment that make lock_holder lock `rowId` of `table` in this store.
    virtual QStringList holderArguments(const QString& table, qint64 rowId) const = 0;
    // Enough for a store whose arguments already say where the locks are; a store that needs
    // connection settings overrides it.
    virtual QProcessEnvironment holderEnvironment() const { return QProcessEnvironment::systemEnvironment(); }
    // Two rows of `table` whose locks share one key.
    virtual std::pair<qint64, qint64> rowsSharingALock(const QString& table) const = 0;
    // Lets a test confirm that the rows from rowsSharingALock really collide; otherwise it would
    // pass without testing anything.
    virtual bool shareALock(const QString& table, qint64 first, qint64 second) const = 0;
};

class FileLockStore final : public LockStore
{
public:
    FileLockStore()
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder: " + m_folder.errorString().toStdString());
    }

    // One fixed path per store, so its lockers and the helper process all meet in the same file.
    QString lockFilePath() const { return m_folder.filePath(QStringLiteral("velmora.locks")); }

    std::unique_ptr<RecordLocker> newLocker() override { return createFileRecordLocker(lockFilePath()); }

    QStringList holderArguments(const QString& table, qint64 rowId) const override
    {
        return {QStringLiteral("file"), lockFilePath(), table, QString::number(rowId)};
    }

    std::pair<qint64, qint64> rowsSharingALock(const QString&) const override
    {
        // The second row is 2147483653, beyond the rows below 2^31 that get keys of their own, and
        // has the same offset as row 4.
        return {4, (qint64(1) << 31) + 5};
    }

    bool shareALock(const QString& table, qint64 first, qint64 second) const override
    {
        return fileRecordLockOffset(table, first) == fileRecordLockOffset(table, second);
    }

private:
    // Deletes the folder and the lock file in it when the store is destroyed.
    QTemporaryDir m_folder;
};

class PgLockStore final : public LockStore
{
public:
    explicit PgLockStore(PgParams params) : m_params(std::move(params)) {}

    ~PgLockStore() override
    {
        // The QSqlDatabase returned in the first statement is a temporary that is gone before
        // removeDatabase runs; Qt warns when a connection is removed while a handle to it still
        // exists. Passing false keeps database() from opening a closed connection again.
        for (const QString& name : m_connections) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }

    // A new session, as a workstation of its own has.
    QString openConnection()
    {
        // Connection names are global to the process, and adding a name again replaces the old
        // connection. The counter is static so that a later store does not reuse a name.
        static int connectionCount = 0;
        const QString name = QStringLiteral("record_lock_test_%1").arg(++connectionCount);
        // Noted before the connection is opened, so the destructor removes it even if open fails
        // and this method throws.
        m_connections.push_back(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_params.host);
        // Without a port the driver's default stays in force; converting the empty text would give
        // 0.
        if (!m_params.port.isEmpty())
            db.setPort(m_params.port.toInt());
        db.setUserName(m_params.user);
        db.setPassword(m_params.password);
        db.setDatabaseName(m_params.dbname);
        if (!db.open())
            throw std::runtime_error("cannot connect to PostgreSQL: " + db.lastError().text().toStdString());
        return name;
    }

    std::unique_ptr<RecordLocker> newLocker() override
    {
        return createAdvisoryRecordLocker(openConnection());
    }

    QStringList holderArguments(const QString& table, qint64 rowId) const override
    {
        // Names no server: the connection settings go through the environment set up below.
        return {QStringLiteral("pgsql"), table, QString::number(rowId)};
    }

    QProcessEnvironment holderEnvironment() const override
    {
        // libpq reads these variables for settings that a program does not pass itself. Empty
        // parameters are left out, so an inherited variable or libpq's default still applies to
        // them.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const std::pair<const char*, QString> variables[] = {{"PGHOST", m_params.host},
                                                             {"PGPORT", m_params.port},
                                                             {"PGUSER", m_params.user},
                                                             {"PGPASSWORD", m_params.password},
                                                             {"PGDATABASE", m_params.dbname}};
        for (const auto& [name, value] : variables) {
            if (!value.isEmpty())
                environment.insert(QString::fromLatin1(name), value);
        }
        return environment;
    }

    std::pair<qint64, qint64> rowsSharingALock(const QString&) const override
    {
        // The second row is 4294967301, which does not fit into 32 bits; its advisory key equals
        // that of row 4.
        return {4, (qint64(1) << 32) + 5};
    }

    bool shareALock(const QString& table, qint64 first, qint64 second) const override
    {
        return advisoryRecordLockKey(table, first) == advisoryRecordLockKey(table, second);
    }

private:
    PgParams m_params;
    // Names of the connections this store opened and has to remove.
    std::vector<QString> m_connections;
};

enum class Engine { File, PostgreSql };

// googletest finds this overload through the argument's namespace and prints the name in failure
// messages instead of a number.
void PrintTo(Engine engine, std::ostream* out)
{
    *out << (engine == Engine::File ? "File" : "PostgreSql");
}

class RecordLockTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        // Lock files need no server, so this engine runs without looking at any environment
        // variable.
        if (GetParam() == Engine::File) {
            m_store = std::make_unique<FileLockStore>();
            return;
        }
        const QString connectionString = qEnvironmentVariable("VELMORA_TEST_PGSQL");
        if (connectionString.isEmpty()) {
            // Turns the skip into a failure, so a run that is meant to cover PostgreSQL cannot
            // pass without having reached it.
            if (qEnvironmentVariable("VELMORA_REQUIRE_PGSQL") == QLatin1String("1"))
                FAIL() << "VELMORA_REQUIRE_PGSQL=1 but VELMORA_TEST_PGSQL names no database";
            // Returns from SetUp, and googletest then leaves out the test body, so no test sees
            // the empty m_store.
            GTEST_SKIP() << "VELMORA_TEST_PGSQL is not set";
        }
        auto pgStore = std::make_unique<PgLockStore>(parseConnectionString(connectionString));
        // Taken before the move, which leaves pgStore empty. m_store owns the object; this pointer
        // merely gives access to openConnection.
        m_pgStore = pgStore.get();
        m_store = std::move(pgStore);
    }

    // Advisory locks are shared by the whole database: test programs running side by side on
    // one database use table names of their own.
    static QString table(const char* name)
    {
        return QString::fromLatin1(name) + QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
    }

    std::unique_ptr<LockStore> m_store;
    // Stays null for the file engine, so only tests that run on PostgreSQL alone may use it.
    PgLockStore* m_pgStore = nullptr;
};

// The result becomes part of the test name, so it must be unique for each engine and free of
// spaces and punctuation.
std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::File ? "File" : "PostgreSql";
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordLockTest, ::testing::Values(Engine::File, Engine::PostgreSql),
                         engineName);

TEST_P(RecordLockTest, SecondWorkstationFailsWhileTheFirstHoldsAndSucceedsAfterUnlock)
{
    const QString patients = table("Pacientes");
    const auto first = m_store->newLocker();
    const auto second = m_store->newLocker();

    ASSERT_TRUE(first->tryLock(patients, 7));
    EXPECT_FALSE(second->tryLock(patients, 7));
    EXPECT_FALSE(second->tryLock(patients, 7)) << "a failed attempt must not change anything";

    first->unlock(patients, 7);
    EXPECT_TRUE(second->tryLock(patients, 7));
    // The roles have changed: had the first locker still counted the row as its own, this would
    // succeed as a retake.
    EXPECT_FALSE(first->tryLock(patients, 7));
}

TEST_P(RecordLockTest, TableNamesAreCaseInsensitive)
{
    const auto first = m_store->newLocker();
    const auto second = m_store->newLocker();

    ASSERT_TRUE(first->tryLock(table("Pacientes"), 3));
    EXPECT_FALSE(second->tryLock(table("PACIENTES"), 3));
    // Unlocks with a third spelling: a locker that looked up its held rows by exact name would not
    // find this one, and the next line would fail.
    first->unlock(table("pacientes"), 3);
    EXPECT_TRUE(second->tryLock(table("PACIENTES"), 3));
}

TEST_P(RecordLockTest, DifferentRowsAndTablesDoNotConflict)
{
    struct Case
    {
        const char* heldTable;
        qint64 heldRow;
        const char* otherTable;
        qint64 otherRow;
    };
    // Pairs that are close to each other: neighbouring rows, the same row in two tables, the ends
    // 0 and 2147483647, and a table name that begins with the other one.
    const Case cases[] = {
        {"Pacientes", 1, "Pacientes", 2},          {"Pacientes", 1, "Citas", 1},
        {"Pacientes", 0, "Pacientes", 2147483647}, {"Pacientes", 2147483647, "Citas", 2147483647},
        {"Pacientes", 1, "Pacientes2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.heldTable) + "/" + std::to_string(c.heldRow) + " vs " + c.otherTable +
                     "/" + std::to_string(c.otherRow));
        // New lockers for each case: their destructors release the locks at the end of the round,
        // so no case blocks the next.
        const auto first = m_store->newLocker();
        const auto second = m_store->newLocker();
        ASSERT_TRUE(first->tryLock(table(c.heldTable), c.heldRow));
        EXPECT_TRUE(second->tryLock(table(c.otherTable), c.otherRow));
    }
}

TEST_P(RecordLockTest, RetakingAHeldLockSucceedsAndOneUnlockReleasesIt)
{
    const QString patients = table("Pacientes");
    const auto first = m_store->newLocker();
    const auto second = m_store->newLocker();

    ASSERT_TRUE(first->tryLock(patients, 5));
    // PostgreSQL counts repeated session locks on one key and wants as many unlocks. The locker
    // therefore must not leave a second level behind on the server when it is asked for a row it
    // already holds.
    ASSERT_TRUE(first->tryLock(patients, 5));
    first->unlock(patients, 5);
    EXPECT_TRUE(second->tryLock(patients, 5)) << "a lock taken twice must not need two unlocks";
}

TEST_P(RecordLockTest, UnlockingARowNotHeldLeavesTheHolderAlone)
{
    const QString patients = table("Pacientes");
    const auto holder = m_store->newLocker();
    const auto other = m_store->newLocker();
    const auto third = m_store->newLocker();

    ASSERT_TRUE(holder->tryLock(patients, 9));
    ASSERT_FALSE(other->tryLock(patients, 9));
    other->unlock(patients, 9);
    other->unlockAll();
    // A third locker does the check, because the holder itself would succeed by retaking its own
    // lock, even if the other one had freed it.
    EXPECT_FALSE(third->tryLock(patients, 9));
}

TEST_P(RecordLockTest, UnlockAllReleasesEveryHeldLock)
{
    const QString patients = table("Pacientes");
    const QString visits = table("Citas");
    const auto first = m_store->newLocker();
    const auto second = m_store->newLocker();

    ASSERT_TRUE(first->tryLock(patients, 1));
    ASSERT_TRUE(first->tryLock(patients, 2));
    ASSERT_TRUE(first->tryLock(visits, 1));
    first->unlockAll();

    EXPECT_TRUE(second->tryLock(patients, 1));
    EXPECT_TRUE(second->tryLock(patients, 2));
    EXPECT_TRUE(second->tryLock(visits, 1));
    // Frees the rows again, because the next line would otherwise meet the second locker's own
    // lock.
    second->unlockAll();
    EXPECT_TRUE(first->tryLock(patients, 1)) << "the locker stays usable after unlockAll";
}

TEST_P(RecordLockTest, DestroyingTheLockerReleasesItsLocks)
{
    const QString patients = table("Pacientes");
    auto first = m_store->newLocker();
    const auto second = m_store->newLocker();

    ASSERT_TRUE(first->tryLock(patients, 1));
    ASSERT_TRUE(first->tryLock(patients, 2));
    // With PostgreSQL the store keeps the connection open, so the release has to come from the
    // locker's destructor and not from the end of the session.
    first.reset();

    EXPECT_TRUE(second->tryLock(patients, 1));
    EXPECT_TRUE(second->tryLock(patients, 2));
}

TEST_P(RecordLockTest, RowIdsOutsideTheInt32RangeCanBeLocked)
{
    const QString patients = table("Pacientes");
    // A negative id, 2147483648 as the first above the int32 range, a larger one and the greatest
    // qint64. Such rows may share a key with others, but two lockers must still meet on the same
    // row.
    for (const qint64 row :
         {qint64(-1), qint64(1) << 31, qint64(1) << 40, std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(row);
        const auto first = m_store->newLocker();
        const auto second = m_store->newLocker();
        ASSERT_TRUE(first->tryLock(patients, row));
        EXPECT_FALSE(second->tryLock(patients, row));
        first->unlock(patients, row);
        EXPECT_TRUE(second->tryLock(patients, row));
    }
}

TEST_P(RecordLockTest, RowsSharingALockKeepItUntilBothAreReleased)
{
    const QString patients = table("Pacientes");
    const auto [row, rowWithSameLock] = m_store->rowsSharingALock(patients);
    ASSERT_TRUE(m_store->shareALock(patients, row, rowWithSameLock));
    const auto first = m_store->newLocker();
    const auto second = m_store->newLocker();

    ASSERT_TRUE(first->tryLock(patients, row));
    ASSERT_TRUE(first->tryLock(patients, rowWithSameLock));
    first->unlock(patients, row);
    // Both rows rest on one underlying lock, which may go only with the last of them. After
    // unlocking the first row, one user is left and the second workstation must still be refused.
    EXPECT_FALSE(second->tryLock(patients, rowWithSameLock)) << "unlocking one row freed the other";
    first->unlock(patients, rowWithSameLock);
    EXPECT_TRUE(second->tryLock(patients, rowWithSameLock));
}

TEST_P(RecordLockTest, SeveralRowsAreTakenInOrderUpToTheFirstOneHeldElsewhere)
{
    const QString patients = table("Pacientes");
    const auto first = m_store->newLocker();
    const auto holder = m_store->newLocker();
    const auto third = m_store->newLocker();
    ASSERT_TRUE(holder->tryLock(patients, 3));
    ASSERT_TRUE(first->tryLock(patients, 1));

    // Row 1 is held by the taker already, and row 2 is named twice.
    EXPECT_EQ(first->tryLockRows(patients, {1, 2, 2, 3, 4, 5}), 3u);
    // The 3 counts entries of the list, not new locks: row 1, row 2 and the repeated 2 come before
    // row 3, which the holder has. The rows taken before that point stay locked; a caller that
    // wants all or nothing has to release them itself.
    for (const qint64 row : {1, 2})
        EXPECT_FALSE(third->tryLock(patients, row)) << row;
    for (const qint64 row : {4, 5}) {
        EXPECT_TRUE(third->tryLock(patients, row)) << "row " << row << " after the held one was taken";
        // Rows 4 and 5 must be free again for the complete run at the end of this test.
        third->unlock(patients, row);
    }
    // Zero means success for an empty list but refusal for {3}, so a caller has to compare the
    // result with the size of the list.
    EXPECT_EQ(first->tryLockRows(patients, {}), 0u);
    EXPECT_EQ(first->tryLockRows(patients, {3}), 0u);

    // Row 1 was taken twice and row 2 named twice, yet one unlock frees each. Row 9 was never held
    // and is passed over.
    first->unlockRows(patients, {1, 2, 9});
    for (const qint64 row : {1, 2})
        EXPECT_TRUE(third->tryLock(patients, row)) << row;
    holder->unlock(patients, 3);
    EXPECT_EQ(first->tryLockRows(patients, {3, 4, 5}), 3u);
    // Tries the last row of the list, to show that a full count means the locks are really held.
    EXPECT_FALSE(third->tryLock(patients, 5));
}

TEST_P(RecordLockTest, RowsSharingALockTakenTogetherKeepItUntilBothAreReleased)
{
    const QString patients = table("Pacientes");
    const auto [row, rowWithSameLock] = m_store->rowsSharingALock(patients);
    const auto first = m_store->newLocker();
    const auto second = m_store->newLocker();

    // Both rows count, although there is just one key to lock behind them.
    ASSERT_EQ(first->tryLockRows(patients, {row, rowWithSameLock}), 2u);
    first->unlockRows(patients, {row});
    EXPECT_FALSE(second->tryLock(patients, rowWithSameLock)) << "unlocking one row freed the other";
    first->unlockRows(patients, {rowWithSameLock});
    EXPECT_TRUE(second->tryLock(patients, rowWithSameLock));
    // Nobody asked for `row` itself, but the second locker holds its key through the other row. So
    // 7 is taken, `row` is refused, and the result is 1.
    EXPECT_EQ(first->tryLockRows(patients, {7, row}), 1u);
}

TEST_P(RecordLockTest, AnotherProcessCannotTakeALockThisProcessHolds)
{
    const QString patients = table("Pacientes");
    const auto locker = m_store->newLocker();
    ASSERT_TRUE(locker->tryLock(patients, 11));

    QProcess holder;
    ASSERT_TRUE(
        startHolder(holder, m_store->holderArguments(patients, 11), m_store->holderEnvironment(), "busy"));
    // A refused helper ends by itself, so its input does not have to be closed first; exit code 2
    // marks the refusal.
    ASSERT_TRUE(holder.waitForFinished(kHolderDeadlineMs));
    EXPECT_EQ(holder.exitCode(), 2);
}

TEST_P(RecordLockTest, LockOfAKilledProcessIsReleasedAtOnce)
{
    const QString patients = table("Pacientes");
    QProcess holder;
    // The helper's line arrives once it has the lock, so waiting for "locked" rules out that the
    // attempt below comes too early.
    ASSERT_TRUE(
        startHolder(holder, m_store->holderArguments(patients, 12), m_store->holderEnvironment(), "locked"));
    const auto locker = m_store->newLocker();
    EXPECT_FALSE(locker->tryLock(patients, 12));

    // SIGKILL cannot be handled, so the helper gets no chance to unlock: the release has to come
    // from the system closing its file or from the server noticing the closed connection.
    ASSERT_EQ(::kill(pid_t(holder.processId()), SIGKILL), 0);
    // kill returns before the process is fully gone, so the first attempts may still be refused;
    // hence the polling.
    EXPECT_TRUE(lockWithin(*locker, patients, 12, kReleaseDeadlineMs))
        << "the lock was still held " << kReleaseDeadlineMs << " ms after its process died";
    ASSERT_TRUE(holder.waitForFinished(kHolderDeadlineMs));
    // Confirms that the helper died from the signal and had not ended normally, which would have
    // released the lock in another way.
    EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);
}

// Cases for PostgreSQL alone.
class AdvisoryRecordLockTest : public RecordLockTest
{
};

// Instantiated for PostgreSQL alone, so m_pgStore is set in these tests. The cases of the base
// fixture do not run again, since each belongs to the fixture it names.
INSTANTIATE_TEST_SUITE_P(Engines, AdvisoryRecordLockTest, ::testing::Values(Engine::PostgreSql), engineName);

TEST_P(AdvisoryRecordLockTest, UnlockAllKeepsAdvisoryLocksTakenByOtherCode)
{
    // The other code and the locker use the same session on purpose. The server records advisory
    // locks per session and cannot tell the two apart, so pg_advisory_unlock_all would free both.
    const QString connection = m_pgStore->openConnection();
    constexpr qint64 otherKey = 424242;
    {
        QSqlQuery query(QSqlDatabase::database(connection, false));
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(otherKey)))
            << query.lastError().text().toStdString();
    }
    const auto locker = createAdvisoryRecordLocker(connection);
    ASSERT_TRUE(locker->tryLock(table("Pacientes"), 1));
    locker->unlockAll();

    // First shows that unlockAll did release the locker's own row; without that, the check below
    // would prove little.
    const auto other = m_store->newLocker();
    EXPECT_TRUE(other->tryLock(table("Pacientes"), 1));
    // Needs a session of its own, because the one that holds the key would be granted it again.
    const QString otherConnection = m_pgStore->openConnection();
    QSqlQuery query(QSqlDatabase::database(otherConnection, false));
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(otherKey)) && query.next())
        << query.lastError().text().toStdString();
    EXPECT_FALSE(query.value(0).toBool()) << "unlockAll released a lock it did not take";
}

// Passes only for an EDBEngineError with the code ConnectionLost whose text goes on after the
// fixed prefix. An exception of another type leaves this function and googletest reports it as a
// failure of the test.
void expectConnectionLost(const std::function<void()>& operation)
{
    try {
        operation();
        ADD_FAILURE() << "no error on a lost connection";
    } catch (const EDBEngineError& error) {
        EXPECT_EQ(error.code(), EDBEngineError::Code::ConnectionLost) << error.what();
        const QString prefix = QStringLiteral("Se ha perdido la conexión con la base de datos: ");
        EXPECT_TRUE(error.message().startsWith(prefix)) << error.what();
        EXPECT_GT(error.message().size(), prefix.size()) << "the reason is missing";
    }
}

TEST_P(AdvisoryRecordLockTest, LostConnectionThrowsConnectionLostAndForgetsItsLocks)
{
    const QString patients = table("Pacientes");
    struct Case
    {
        const char* operation;
        std::function<void(RecordLocker&)> run;
    };
    // Each operation has to notice the loss by itself, so each gets a new connection and locker
    // below. tryLock uses row 2 because row 1 is already held by the locker.
    const Case cases[] = {
        {"tryLock of another row", [&](RecordLocker& locker) { locker.tryLock(patients, 2); }},
        {"unlock", [&](RecordLocker& locker) { locker.unlock(patients, 1); }},
        {"unlockAll", [&](RecordLocker& locker) { locker.unlockAll(); }},
    };
    // Stays connected through all rounds: it ends the other sessions and so cannot be one of them.
    const QString admin = m_pgStore->openConnection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const QString connection = m_pgStore->openConnection();
        const auto locker = createAdvisoryRecordLocker(connection);
        ASSERT_TRUE(locker->tryLock(patients, 1));

        // The process id must be asked over the locker's own connection, because pg_backend_pid
        // names the session that runs the query.
        QSqlQuery pidQuery(QSqlDatabase::database(connection, false));
        ASSERT_TRUE(pidQuery.exec(QStringLiteral("SELECT pg_backend_pid()")) && pidQuery.next());
        const int backendPid = pidQuery.value(0).toInt();
        pidQuery.finish();
        QSqlQuery terminate(QSqlDatabase::database(admin, false));
        // With the second argument the server waits up to 3000 ms for the session to end, and true
        // means that it has ended. Without it the call returns once the signal is sent, and the
        // steps below could still find the old session and its locks.
        ASSERT_TRUE(
            terminate.prepare(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer), 3000)")));
        terminate.addBindValue(backendPid);
        ASSERT_TRUE(terminate.exec() && terminate.next()) << terminate.lastError().text().toStdString();
        ASSERT_TRUE(terminate.value(0).toBool());

        expectConnectionLost([&] { c.run(*locker); });

        // The server dropped the session's locks: another workstation takes the row, and the
        // broken locker asks the server again instead of trusting a lock it no longer has.
        const auto other = m_store->newLocker();
        EXPECT_TRUE(other->tryLock(patients, 1));
        expectConnectionLost([&] { locker->tryLock(patients, 1); });
    }
}

TEST_P(AdvisoryRecordLockTest, FailedTransactionIsNotALostConnectionAndKeepsTheLocks)
{
    const QString patients = table("Pacientes");
    const QString connection = m_pgStore->openConnection();
    const auto locker = createAdvisoryRecordLocker(connection);
    ASSERT_TRUE(locker->tryLock(patients, 1));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // Starts a transaction on the locker's own connection, so the locker's next statement becomes
    // part of it.
    ASSERT_TRUE(db.transaction());
    {
        QSqlQuery failing(db);
        // After an error PostgreSQL rejects further statements until the transaction is rolled
        // back. The unlock below is therefore refused although the connection works.
        ASSERT_FALSE(failing.exec(QStringLiteral("SELECT * FROM no_such_table")));
    }

    try {
        locker->unlock(patients, 1);
        ADD_FAILURE() << "unlock inside a failed transaction reported success";
    } catch (const EDBEngineError& error) {
        // The code must differ from ConnectionLost, since that one stands for locks the server has
        // dropped, and here they still exist.
        EXPECT_EQ(error.code(), EDBEngineError::Code::Other) << error.what();
    }
    // Makes the connection usable again. Session-level advisory locks do not belong to the
    // transaction, so the rollback does not release them.
    ASSERT_TRUE(db.rollback());

    // The session still holds the lock and the locker still knows it: unlocking now frees it.
    const auto other = m_store->newLocker();
    EXPECT_FALSE(other->tryLock(patients, 1));
    locker->unlock(patients, 1);
    EXPECT_TRUE(other->tryLock(patients, 1));
}

TEST(AdvisoryRecordLocker, RefusesConnectionsThatAreMissingOrNotPostgreSql)
{
    const QString sqliteConnection = QStringLiteral("record_lock_test_sqlite");
    // The connection is registered but not opened here. The chained call keeps no handle, so it
    // can be removed at the end.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), sqliteConnection)
        .setDatabaseName(QStringLiteral(":memory:"));
    for (const QString& name : {QStringLiteral("record_lock_test_missing"), sqliteConnection}) {
        SCOPED_TRACE(name.toStdString());
        try {
            createAdvisoryRecordLocker(name);
            ADD_FAILURE() << "no error";
        } catch (const EDBEngineError& error) {
            EXPECT_EQ(error.code(), EDBEngineError::Code::Other);
            // The message has to name the connection, so that the user of a wrong name can tell
            // which one was refused.
            EXPECT_TRUE(error.message().contains(name)) << error.what();
        }
    }
    QSqlDatabase::removeDatabase(sqliteConnection);
}

TEST(FileRecordLocker, LockFileThatCannotBeCreatedThrowsEFOpenError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The parent folder does not exist, so the lock file cannot be created in it.
    const QString path = folder.filePath(QStringLiteral("missing-folder/velmora.locks"));
    try {
        // The error must come when the locker is created, not at the first tryLock.
        createFileRecordLocker(path);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.fileName(), path);
        EXPECT_TRUE(error.message().contains(path)) << error.what();
    }
}

TEST(FileRecordLocker, ProgramsStartedWhileHoldingLocksDoNotInheritThem)
{
    FileLockStore store;
    auto first = store.newLocker();
    const auto second = store.newLocker();
    ASSERT_TRUE(first->tryLock(QStringLiteral("Pacientes"), 1));

    // A program started now (here the helper, holding a lock of its own) must not keep the
    // locker's file description, and with it its locks, alive.
    QProcess program;
    // The helper locks a row of another table, so its own lock cannot be what refuses the second
    // locker below.
    ASSERT_TRUE(startHolder(program, store.holderArguments(QStringLiteral("Citas"), 1),
                            store.holderEnvironment(), "locked"));
    // The helper must still be running at this point: once it had ended, a file description it had
    // inherited would be closed and the check would prove nothing.
    first.reset();
    EXPECT_TRUE(second->tryLock(QStringLiteral("Pacientes"), 1));

    program.closeWriteChannel(); // the helper ends when its input closes
    EXPECT_TRUE(program.waitForFinished(kHolderDeadlineMs));
}

TEST(RecordLockKeys, RowsBelowTwoToThe31AndTablesMapToDistinctKeys)
{
    const char* const tables[] = {"Pacientes", "Citas", "Facturas", "Historial", "Pacientes2", "125AD"};
    // Both ends of the range, and values next to or on byte boundaries, where a key built from too
    // few bits would repeat.
    const qint64 rows[] = {0, 1, 2, 255, 256, 65536, 2147483646, 2147483647};
    std::set<quint64> offsets;
    std::set<AdvisoryLockKey> advisoryKeys;
    for (const char* name : tables) {
        const QString tableName = QString::fromLatin1(name);
        for (const qint64 row : rows) {
            SCOPED_TRACE(std::string(name) + "/" + std::to_string(row));
            const quint64 offset = fileRecordLockOffset(tableName, row);
            // File offsets are signed 64-bit numbers, so staying below 2^62 keeps each of them
            // positive with room to spare.
            EXPECT_LT(offset, quint64(1) << 62);
            // The row number goes into the low bits of the table's offset for row 0: 2147483647
            // fills bits 0 to 30, and row 256 sets bit 8 alone.
            EXPECT_EQ(offset, fileRecordLockOffset(tableName, 0) | quint64(row));
            EXPECT_EQ(offset, fileRecordLockOffset(tableName.toUpper(), row));
            offsets.insert(offset);

            const AdvisoryLockKey key = advisoryRecordLockKey(tableName, row);
            // In this range the row number is used unchanged, so two rows of one table cannot
            // collide.
            EXPECT_EQ(key.rowKey, row);
            EXPECT_EQ(key, advisoryRecordLockKey(tableName.toLower(), row));
            advisoryKeys.insert(key);
        }
    }
    // Six tables times eight rows make 48 pairs. The sets drop duplicates, so a single collision
    // would leave fewer than 48 entries.
    const size_t pairs = std::size(tables) * std::size(rows);
    EXPECT_EQ(offsets.size(), pairs);
    EXPECT_EQ(advisoryKeys.size(), pairs);
}

} // namespace
