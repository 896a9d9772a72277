// The change stamp of a table: it moves when another workstation's change is committed, and on
// PostgreSQL the counters behind it let writers of one table work at once.
#include "DbFixtures.h"
#include "DbTestSupport.h"

#include "platform/db/Errors.h"

using namespace velmora;
using namespace velmora::test;

namespace {

class ChangeStampTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, patientsDef());
    }

    static qint64 serverProcess(db::Database& store)
    {
        return store.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    }

    // Another workstation whose server process counts in a different slot from `first`'s (two
    // processes may share one; these two must not, for the test to show they do not wait).
    std::unique_ptr<db::Database> openStoreApartFrom(db::Database& first)
    {
        for (int tries = 0; tries < 20; ++tries) {
            auto store = openStore();
            if (serverProcess(*store) % 64 != serverProcess(first) % 64)
                return store;
        }
        ADD_FAILURE() << "no server process in another slot";
        return nullptr;
    }

    qint64 slotColumns()
    {
        return db
            ->scalar(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND table_name = 'velmora_changes' AND column_name = "
                                    "'slot'"))
            .toLongLong();
    }
};

TEST_P(ChangeStampTest, MovesWhenAnotherWorkstationsChangeIsCommittedNotBefore)
{
    const QString table = patientsDef().name;
    auto writer = openStore();
    db::Table patients(*writer, patientsDef());
    const quint64 before = db->changeStamp(table);

    writer->StartTransaction();
    addPatients(patients, {{"00001", "Ana", "García", "", ""}});
    EXPECT_EQ(db->changeStamp(table), before); // nothing committed yet
    writer->Commit();
    const quint64 first = db->changeStamp(table);
    EXPECT_NE(first, before);
    EXPECT_EQ(db->changeStamp(table), first); // read again, nothing new

    addPatients(patients, {{"00002", "Luis", "Núñez", "", ""}});
    const quint64 second = db->changeStamp(table);
    EXPECT_NE(second, first);
    EXPECT_NE(second, before);
}

// A statement of the workstation's own that changes rows (a routine's UPDATE, outside any
// cursor) moves the stamp too: the cursors of that connection read the rows again.
TEST_P(ChangeStampTest, MovesWithTheWorkstationsOwnStatements)
{
    db::Table patients(*db, patientsDef());
    addPatients(patients, {{"00001", "Ana", "García", "", ""},
                           {"00002", "Luis", "Núñez", "", ""},
                           {"00003", "Eva", "Ávila", "", ""}});
    patients.Open();
    patients.First();
    const quint64 before = patients.changeStamp();
    db->execWrite(QStringLiteral("UPDATE Pacientes SET NOMBRE = 'Luisa' WHERE CODIGO_PACIENTE = '00002'"), {},
                  QStringLiteral("Pacientes"))
        .finish();
    EXPECT_NE(patients.changeStamp(), before);
    patients.Next(); // the row after the first, read before the change
    EXPECT_EQ(patients.FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Luisa"));
    db->execWrite(QStringLiteral("DELETE FROM Pacientes WHERE CODIGO_PACIENTE = '00003'"), {},
                  QStringLiteral("Pacientes"))
        .finish();
    EXPECT_EQ(patients.RecordCount(), 2);
}

// Inside a write transaction the stamp moves with the connection's own writes; once it ends,
// other workstations' commits move it again.
TEST_P(ChangeStampTest, ATransactionsStampMovesWithItsWritesAndOthersCommitsAfterIt)
{
    const QString table = patientsDef().name;
    db::Table patients(*db, patientsDef());
    auto other = openStore();
    db::Table otherPatients(*other, patientsDef());

    db->StartTransaction();
    const quint64 begun = db->changeStamp(table);
    EXPECT_EQ(db->changeStamp(table), begun) << "nothing written";
    addPatients(patients, {{"00001", "Ana", "García", "", ""}});
    const quint64 written = db->changeStamp(table);
    EXPECT_NE(written, begun) << "its own write";
    db->Commit();
    const quint64 committed = db->changeStamp(table);

    addPatients(otherPatients, {{"00002", "Luis", "Núñez", "", ""}});
    const quint64 afterOther = db->changeStamp(table);
    EXPECT_NE(afterOther, committed) << "another workstation's commit after the transaction";
    EXPECT_EQ(db->changeStamp(table), afterOther);
}

TEST_P(ChangeStampTest, WritersOfOneTableDoNotWaitForEachOthersCommit)
{
    if (GetParam() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has one writer at a time";
    const QString table = patientsDef().name;
    auto first = openStore();
    auto second = openStoreApartFrom(*first);
    ASSERT_TRUE(second);
    // A write that had to wait for the first workstation's commit fails instead of hanging.
    second->exec(QStringLiteral("SET lock_timeout = 5000"));
    db::Table firstPatients(*first, patientsDef());
    db::Table secondPatients(*second, patientsDef());
    const quint64 before = db->changeStamp(table);

    first->StartTransaction();
    addPatients(firstPatients, {{"00001", "Ana", "García", "", ""}});
    addPatients(secondPatients, {{"00002", "Luis", "Núñez", "", ""}}); // committed on its own
    const quint64 afterSecond = db->changeStamp(table);
    EXPECT_NE(afterSecond, before);
    first->Commit();
    EXPECT_NE(db->changeStamp(table), afterSecond);

    db::Table reader(*db, patientsDef());
    reader.Open();
    EXPECT_EQ(reader.RecordCount(), 2);
}

TEST_P(ChangeStampTest, AStoreWithOneCounterRowPerTableIsSplitWhenOpened)
{
    if (GetParam() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "the counters are PostgreSQL's";
    const QString table = patientsDef().name;
    // The counters as an older store has them: one row per table, every writer bumping it.
    db->exec(QStringLiteral("DROP TABLE velmora_changes"));
    db->exec(
        QStringLiteral("CREATE TABLE velmora_changes (tbl VARCHAR(100) PRIMARY KEY, n BIGINT NOT NULL)"));
    db->exec(QStringLiteral("INSERT INTO velmora_changes (tbl, n) VALUES ('pacientes', 7)"));
    db->exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION velmora_note_change() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "INSERT INTO velmora_changes(tbl, n) VALUES (TG_TABLE_NAME, 1) "
        "ON CONFLICT (tbl) DO UPDATE SET n = velmora_changes.n + 1; RETURN NULL; END $$"));
    ASSERT_EQ(slotColumns(), 0);
    db::Table patients(*db, patientsDef());
    addPatients(patients, {{"00001", "Ana", "García", "", ""}}); // counted in the older shape
    const quint64 before = db->changeStamp(table);

    auto opened = openStore();
    EXPECT_EQ(slotColumns(), 1);
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT n FROM velmora_changes WHERE tbl = 'pacientes'")).toLongLong(), 8);
    EXPECT_EQ(db->changeStamp(table), before); // the split alone is no change

    db::Table otherPatients(*opened, patientsDef());
    addPatients(otherPatients, {{"00002", "Luis", "Núñez", "", ""}});
    const quint64 afterOther = db->changeStamp(table);
    EXPECT_NE(afterOther, before);
    auto reader = openStore(); // opening again changes nothing
    const quint64 seen = reader->changeStamp(table);
    addPatients(patients, {{"00003", "Eva", "Ávila", "", ""}}); // the connection open before the split
    EXPECT_NE(reader->changeStamp(table), seen);
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT sum(n) FROM velmora_changes WHERE tbl = 'pacientes'")).toLongLong(),
        10);

    // The split counters let two writers of the table work at once.
    auto apart = openStoreApartFrom(*opened);
    ASSERT_TRUE(apart);
    apart->exec(QStringLiteral("SET lock_timeout = 5000"));
    db::Table apartPatients(*apart, patientsDef());
    opened->StartTransaction();
    addPatients(otherPatients, {{"00004", "Juan", "Zamora", "", ""}});
    EXPECT_NO_THROW(addPatients(apartPatients, {{"00005", "Rosa", "Ávila", "", ""}}));
    opened->Commit();
    db::Table all(*reader, patientsDef());
    all.Open();
    EXPECT_EQ(all.RecordCount(), 5);
}

} // namespace

VELMORA_ENGINE_TESTS(ChangeStampTest);
