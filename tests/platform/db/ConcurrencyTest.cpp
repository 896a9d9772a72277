// Several workstations on one store, as separate processes: record locks, a lock holder that
// dies, and counters taken by many processes at once.
#include "DbFixtures.h"
#include "DbTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <csignal>

using namespace velmora;
using namespace velmora::test;

namespace {

class ConcurrencyTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, patientsDef());
        db::createTable(*db, countersDef());
    }

    std::unique_ptr<QProcess> startWorker(const QStringList& args)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(QStringLiteral(VELMORA_DB_WORKER));
        process->setArguments(QStringList{storeAddress()} + args);
        process->start();
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }
};

TEST_P(ConcurrencyTest, LockOfADeadProcessIsReleasedAtOnce)
{
    db::Table patients(*db, patientsDef());
    patients.Open();
    patients.Append();
    patients.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00001"));
    patients.Post();

    auto holder = startWorker({QStringLiteral("hold"), QStringLiteral("00001")});
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    while (!out.contains("locked") && wait.elapsed() < 10000 && holder->state() == QProcess::Running)
        if (holder->waitForReadyRead(200))
            out += holder->readAllStandardOutput();
    ASSERT_TRUE(out.contains("locked")) << holder->readAllStandardError().toStdString();

    try {
        patients.Edit();
        FAIL() << "the row is not locked";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Record locked by another user."));
    }

    ::kill(pid_t(holder->processId()), SIGKILL);
    holder->waitForFinished(5000);
    QElapsedTimer released;
    released.start();
    bool edited = false;
    while (!edited && released.elapsed() < 1000) {
        try {
            patients.Edit();
            edited = true;
        } catch (const db::EDBEngineError&) {
            QThread::msleep(10); // polling a condition with a deadline
        }
    }
    EXPECT_TRUE(edited) << "the dead holder's lock was not released within a second";
    patients.Cancel();
}

TEST_P(ConcurrencyTest, EightProcessesTakeDistinctCounterNumbers)
{
    db::Table counters(*db, countersDef());
    counters.Open();
    counters.Append();
    counters.Post(); // the counter row starts empty: the first number taken is 1

    constexpr int kProcesses = 8;
    constexpr int kEach = 200;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < kProcesses; ++i)
        workers.push_back(startWorker({QStringLiteral("count"), QString::number(kEach)}));
    QSet<qint64> numbers;
    qint64 taken = 0;
    for (auto& w : workers) {
        ASSERT_TRUE(w->waitForFinished(60000));
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
        for (const QByteArray& line : w->readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) {
                numbers.insert(line.toLongLong());
                ++taken;
            }
    }
    EXPECT_EQ(taken, kProcesses * kEach);
    EXPECT_EQ(numbers.size(), kProcesses * kEach);
    EXPECT_TRUE(numbers.contains(1));
    EXPECT_TRUE(numbers.contains(kProcesses * kEach));
}

// A record lock waited for inside a transaction: a wait that runs out is only a refusal, and the
// transaction goes on and commits everything written around it; the wait's time limit ends with it.
TEST_P(ConcurrencyTest, AWaitThatRunsOutLeavesTheTransactionUsable)
{
    const auto other = openStore(QStringLiteral("Puesto2"));
    const QString table = QStringLiteral("Pacientes");
    ASSERT_TRUE(other->lockRecord(table, 7)); // held outside any transaction
    const auto lockTimeout = [this] {
        return GetParam() == db::Engine::PostgreSQL
                   ? db->scalar(QStringLiteral("SHOW lock_timeout")).toString()
                   : QStringLiteral("0");
    };

    db->StartTransaction();
    db->exec(QStringLiteral("INSERT INTO Contadores (CODIGO_PACIENTE) VALUES (1)"));
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(db->lockRecord(table, 7, 200));
    EXPECT_GE(waited.elapsed(), 200);
    EXPECT_EQ(db->recordLockWaits(), 1);
    EXPECT_TRUE(db->lockRecord(table, 8, 200)) << "another row is free";
    EXPECT_EQ(lockTimeout(), QStringLiteral("0"));
    db->exec(QStringLiteral("INSERT INTO Contadores (CODIGO_PACIENTE) VALUES (2)"));
    db->Commit();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Contadores")).toInt(), 2);

    // Outside a transaction, once the holder lets go, the wait takes the lock.
    other->releaseRecord(table, 7);
    EXPECT_TRUE(db->lockRecord(table, 7, 200));
    EXPECT_FALSE(other->lockRecord(table, 7));
    EXPECT_EQ(lockTimeout(), QStringLiteral("0"));
    db->releaseRecord(table, 7);
    db->releaseRecord(table, 8);
}

VELMORA_ENGINE_TESTS(ConcurrencyTest);

} // namespace
