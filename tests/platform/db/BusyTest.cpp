// Workstations writing to one SQLite store at once: a writer waits for another one's write and
// then succeeds, gives up with the busy error past its timeout, gets its turn before writers that
// came after it, never fails for having read an older state of the store, and the store's log is
// copied into the database by the connection's own thread.
#include "DbFixtures.h"
#include "DbTestSupport.h"

#include "platform/db/Errors.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kBusyText =
    QStringLiteral("La base de datos está ocupada por otro puesto. Inténtelo de nuevo.");

// Polls `condition` until it holds or `ms` pass; whether it held.
bool waitUntil(const std::function<bool()>& condition, int ms = 20000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1); // polling a condition with a deadline
    }
    return true;
}

// Another workstation of this process: a connection opened, used and closed on a thread of its
// own (a connection belongs to the thread that opens it). Its counters are read from the test's
// thread once it is open.
class Workstation
{
public:
    Workstation(std::function<void(db::Database&)> open, std::function<void(db::Database&)> work)
        : m_db(QStringLiteral("Puesto")), m_thread([this, open = std::move(open), work = std::move(work)] {
              try {
                  open(m_db);
                  m_opened = true;
                  work(m_db);
              } catch (const db::Exception& error) {
                  m_error = error.message();
              }
              m_opened = true;
              m_db.close();
          })
    {
    }
    ~Workstation() { join(); }

    const db::Database& db() const { return m_db; }
    bool opened() const { return m_opened.load(); }
    // Waits for the work to end; what it threw, if anything.
    QString join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    db::Database m_db;
    std::atomic<bool> m_opened{false};
    QString m_error;
    std::thread m_thread;
};

class BusyTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, countersDef());
    }

    // A workstation in another process holding the store's write lock in a transaction that
    // appends counter row `n`; it commits when its input closes.
    std::unique_ptr<QProcess> holdWriteLock(int n)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(VELMORA_DB_WORKER));
        process->setArguments({storeAddress(), QStringLiteral("write"), QString::number(n)});
        process->start();
        EXPECT_TRUE(process->waitForStarted(5000));
        QByteArray out;
        const QDeadlineTimer deadline(20000);
        while (!out.contains("writing") && !deadline.hasExpired() && process->state() == QProcess::Running)
            if (process->waitForReadyRead(200))
                out += process->readAllStandardOutput();
        EXPECT_TRUE(out.contains("writing")) << process->readAllStandardError().toStdString();
        return process;
    }

    // A workstation of this process on the store, doing `work`.
    std::unique_ptr<Workstation> workstation(std::function<void(db::Database&)> work)
    {
        const QString address = storeAddress();
        return std::make_unique<Workstation>([address](db::Database& store) { openAddress(store, address); },
                                             std::move(work));
    }

    static void letGo(QProcess& holder)
    {
        holder.closeWriteChannel();
        EXPECT_TRUE(holder.waitForFinished(20000));
        EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
    }

    static void append(db::Database& store, int n)
    {
        store.exec(QStringLiteral("INSERT INTO Contadores (CODIGO_PACIENTE) VALUES (?)"), {n});
    }

    // The counter rows in the order they were committed.
    QList<int> committed()
    {
        QList<int> rows;
        QSqlQuery query = db->exec(QStringLiteral("SELECT CODIGO_PACIENTE FROM Contadores ORDER BY %1")
                                       .arg(QLatin1String(db::kRowIdColumn)));
        while (query.next())
            rows << query.value(0).toInt();
        query.finish();
        return rows;
    }
};

TEST_P(BusyTest, AWriteWaitsForAnotherWorkstationsWriteAndThenSucceeds)
{
    auto holder = holdWriteLock(1);
    auto writer = workstation([](db::Database& store) { append(store, 2); });
    ASSERT_TRUE(waitUntil([&] { return writer->opened() && writer->db().busyWaits() > 0; }));
    letGo(*holder);
    EXPECT_EQ(writer->join(), QString());
    EXPECT_EQ(committed(), (QList<int>{1, 2}));
}

// Past its timeout a statement, or the start of a transaction, gives up with the busy error and
// leaves the store as it was; once the other write ends, the same connection writes again.
TEST_P(BusyTest, AWriteThatWaitsPastTheTimeoutGivesUpWithTheBusyError)
{
    db->setBusyTimeout(200);
    auto holder = holdWriteLock(1);
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"an insert", [this] { append(*db, 2); }},
        {"a transaction", [this] { db->StartTransaction(); }},
    };
    for (const auto& [what, write] : writes) {
        QElapsedTimer waited;
        waited.start();
        try {
            write();
            ADD_FAILURE() << what << " did not wait for the other workstation";
        } catch (const db::EDBEngineError& error) {
            EXPECT_EQ(error.code(), db::EDBEngineError::Code::Busy) << what;
            EXPECT_EQ(error.message(), kBusyText) << what;
        }
        EXPECT_GE(waited.elapsed(), 200) << what;
        EXPECT_FALSE(db->InTransaction()) << what;
    }
    letGo(*holder);
    append(*db, 3);
    EXPECT_EQ(committed(), (QList<int>{1, 3}));
}

// A writer that waits goes before a writer that came after it started waiting, however short the
// latecomer's pauses: the latecomer lets it go first.
TEST_P(BusyTest, AWaitingWriterGoesBeforeLaterWriters)
{
    std::atomic<int> stage{0}; // which workstations write now
    const auto after = [&stage](int n) { waitUntil([&] { return stage.load() >= n; }); };
    auto first = workstation([&](db::Database& store) {
        after(1);
        append(store, 2);
    });
    auto later = workstation([&](db::Database& store) {
        after(2);
        store.StartTransaction(); // a transaction takes its turn as a single write does
        append(store, 3);
        store.Commit();
    });
    auto latest = workstation([&](db::Database& store) {
        after(2);
        append(store, 4);
    });
    ASSERT_TRUE(waitUntil([&] { return first->opened() && later->opened() && latest->opened(); }));
    auto holder = holdWriteLock(1);
    stage = 1;
    ASSERT_TRUE(waitUntil([&] { return first->db().busyWaits() > 0; }));
    stage = 2;
    ASSERT_TRUE(
        waitUntil([&] { return later->db().yieldedWrites() > 0 && latest->db().yieldedWrites() > 0; }));
    letGo(*holder);
    EXPECT_EQ(first->join(), QString());
    EXPECT_EQ(later->join(), QString());
    EXPECT_EQ(latest->join(), QString());
    const QList<int> rows = committed();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.mid(0, 2), (QList<int>{1, 2}));
}

// A statement that writes on its own reads the store first; another workstation that commits in
// between must not make it fail (SQLite's "snapshot too old to write on" is waited out).
TEST_P(BusyTest, AWriteOfItsOwnRacingAnotherWriterNeverFails)
{
    db::Table counters(*db, countersDef());
    counters.Open();
    counters.Append();
    counters.Post();
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    // Takes numbers from the counter row without a pause, as the counters' takers do.
    auto taker = workstation([&](db::Database& store) {
        db::Table row(store, countersDef());
        row.Open();
        db::Field* number = row.FieldByName(QStringLiteral("CODIGO_PACIENTE"));
        while (!stop.load()) {
            row.Edit();
            number->setAsInteger(number->AsInteger() + 1);
            row.Post();
            ++taken;
        }
    });
    ASSERT_TRUE(waitUntil([&] { return taken.load() > 0; }));
    db->setBusyTimeout(60000); // only a snapshot error could end a write early
    for (int i = 0; i < 100; ++i) {
        const QString sql =
            i % 2 ? QStringLiteral("INSERT INTO Contadores (FACTURA) VALUES (?)")
                  : QStringLiteral("UPDATE Contadores SET FACTURA = ? WHERE FACTURA IS NOT NULL");
        try {
            db->exec(sql, {i});
            counters.Refresh(); // a fresh read of the store before the next write
        } catch (const db::EDBEngineError& error) {
            stop = true;
            FAIL() << "write " << i << ": " << error.message().toStdString();
        }
    }
    stop = true;
    EXPECT_EQ(taker->join(), QString());
}

// The commit that fills the log past its limit does not copy it into the database itself: the
// connection's own thread does, soon after.
TEST_P(BusyTest, TheLogIsCopiedIntoTheDatabaseByAThreadOfTheConnection)
{
    db->exec(QStringLiteral("CREATE TABLE Relleno (DATOS BLOB)"));
    const QString file = folder.dataDir() + QStringLiteral("/velmora.sqlite3");
    const qint64 before = QFileInfo(file).size();
    constexpr int kRows = 1200; // a 4 KB page each: past the 1,000 pages that ask for a copy
    for (int i = 0; i < kRows; ++i)
        db->exec(QStringLiteral("INSERT INTO Relleno VALUES (zeroblob(4000))"));
    // The database file grows only when the log is copied into it.
    EXPECT_TRUE(waitUntil([&] {
        return db->checkpoints() > 0 && QFileInfo(file).size() >= before + 300 * 4000;
    })) << "the log was not copied into the database";
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Relleno")).toInt(), kRows);
}

// A commit reaches the disk before its statement returns: SQLite writes the log without waiting
// for the disk, and the connection flushes it once the write lock is free. Reads and rolled-back
// writes flush nothing.
TEST_P(BusyTest, EveryCommitIsFlushedBeforeItsStatementReturns)
{
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 1) << "NORMAL: the connection flushes";
    struct Case
    {
        const char* what;
        std::function<void()> act;
        qint64 flushes;
    };
    const Case cases[] = {
        {"a write of its own", [&] { append(*db, 1); }, 1},
        {"a transaction of three writes",
         [&] {
             const qint64 before = db->logFlushes();
             db->StartTransaction();
             for (int n : {2, 3, 4})
                 append(*db, n);
             EXPECT_EQ(db->logFlushes(), before) << "flushed before the commit";
             db->Commit();
         },
         1},
        {"a read", [&] { committed(); }, 0},
        {"a rolled-back transaction",
         [&] {
             db->StartTransaction();
             append(*db, 5);
             db->Rollback();
         },
         0},
    };
    for (const Case& c : cases) {
        const qint64 before = db->logFlushes();
        c.act();
        EXPECT_EQ(db->logFlushes() - before, c.flushes) << c.what;
    }
    EXPECT_EQ(committed(), (QList<int>{1, 2, 3, 4}));
}

// Writes that never stop still let the log start over once it is copied: it stays near the
// length that asks for a copy instead of growing with every write.
TEST_P(BusyTest, TheLogStartsOverWhileWritesGoOn)
{
    db->exec(QStringLiteral("CREATE TABLE Relleno (DATOS BLOB)"));
    const QString log = folder.dataDir() + QStringLiteral("/velmora.sqlite3-wal");
    constexpr int kRows = 6000; // rows of 4 KB: many times the log length that asks for a copy
    qint64 longest = 0;
    for (int i = 0; i < kRows; ++i) {
        db->exec(QStringLiteral("INSERT INTO Relleno VALUES (zeroblob(4000))"));
        longest = std::max(longest, QFileInfo(log).size());
    }
    // Each write adds about three pages to the log: left alone it grows to about 18,000 pages. A
    // restart or two that a busy machine delays still keeps it well under half of that.
    EXPECT_LT(longest, qint64(9000) * 4120) << "the log grew to " << longest << " bytes";
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Relleno")).toInt(), kRows);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, BusyTest, ::testing::Values(db::Engine::SQLite), engineName);

} // namespace
