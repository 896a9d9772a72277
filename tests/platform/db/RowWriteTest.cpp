// Every write whole or refused: the rows stored together with a posted or deleted row are one
// write with it, and a row another workstation deleted is never written to as if it were there.
#include "DbFixtures.h"
#include "DbTestSupport.h"

#include "platform/db/Errors.h"
#include "platform/db/RowIds.h"

#include <stdexcept>

using namespace velmora;
using namespace velmora::test;
using db::Table;

namespace {

class RowWriteTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, patientsDef());
        db::createTable(*db, visitsDef());
        patients = std::make_unique<Table>(*db, patientsDef());
        visits = std::make_unique<Table>(*db, visitsDef());
        addPatients(*patients, {{"00001", "Ana", "García", "", ""},
                                {"00002", "Luis", "Núñez", "", ""},
                                {"00003", "Eva", "Ávila", "", ""}});
        patients->Open();
        visits->Open();
    }

    QVariant stored(const QString& sql, const QVariantList& values = {}) { return db->scalar(sql, values); }
    qint64 count(const QString& table)
    {
        return stored(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }
    QString code() { return patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(); }
    QString name() { return patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(); }

    // A companion row: a visit recording the patient's write.
    void recordVisit(const QString& why)
    {
        visits->Append();
        visits->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(code());
        visits->FieldByName(QStringLiteral("MOTIVO"))->setAsString(why);
        visits->Post();
    }

    std::unique_ptr<Table> patients;
    std::unique_ptr<Table> visits;
};

// The companion rows go with the row, or nothing goes: a failing companion leaves the store as
// it was, an edit in hand with its typed values, a deletion undone with the row in hand.
TEST_P(RowWriteTest, CompanionRowsAreStoredWithTheRowOrNothingIsStored)
{
    enum class Write { Insert, Update, Delete };
    const struct
    {
        const char* name;
        Write write;
        db::RowWrite seen;
    } cases[] = {{"insert", Write::Insert, db::RowWrite::Inserted},
                 {"update", Write::Update, db::RowWrite::Updated},
                 {"delete", Write::Delete, db::RowWrite::Deleted}};
    for (const auto& c : cases) {
        for (const bool fails : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fails ? ", failing" : ", sound"));
            const qint64 patientsBefore = count(QStringLiteral("Pacientes"));
            const qint64 visitsBefore = count(QStringLiteral("Visitas"));
            ASSERT_TRUE(patients->FindKey({QStringLiteral("00002")}));
            std::optional<db::RowWrite> seen;
            patients->OnRowWritten = [&](Table&, db::RowWrite write) {
                seen = write;
                recordVisit(QStringLiteral("escrito"));
                if (fails)
                    throw db::EDatabaseError(QStringLiteral("Tabla dañada"), QStringLiteral("Visitas"));
            };
            const auto write = [&] {
                switch (c.write) {
                case Write::Insert:
                    patients->Append();
                    patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))
                        ->setAsString(QStringLiteral("00009"));
                    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Nuevo"));
                    patients->Post();
                    break;
                case Write::Update:
                    patients->Edit();
                    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Cambiado"));
                    patients->Post();
                    break;
                case Write::Delete:
                    patients->Delete();
                    break;
                }
            };
            if (fails)
                EXPECT_THROW(write(), db::EDatabaseError);
            else
                write();
            patients->OnRowWritten = nullptr;
            EXPECT_EQ(seen, c.seen);
            EXPECT_FALSE(db->InTransaction());

            const qint64 rowsChange = c.write == Write::Insert ? 1 : c.write == Write::Delete ? -1 : 0;
            EXPECT_EQ(count(QStringLiteral("Pacientes")), patientsBefore + (fails ? 0 : rowsChange));
            EXPECT_EQ(count(QStringLiteral("Visitas")), visitsBefore + (fails ? 0 : 1));
            EXPECT_EQ(stored(QStringLiteral("SELECT NOMBRE FROM Pacientes WHERE CODIGO_PACIENTE = '00002'")),
                      c.write == Write::Update && !fails   ? QVariant(QStringLiteral("Cambiado"))
                      : c.write == Write::Delete && !fails ? QVariant()
                                                           : QVariant(QStringLiteral("Luis")));
            if (!fails) {
                EXPECT_EQ(patients->State(), db::DataSetState::Browse);
                // Put the row back for the next case.
                if (c.write == Write::Insert)
                    patients->Delete();
                if (c.write == Write::Delete)
                    addPatients(*patients, {{"00002", "Luis", "Núñez", "", ""}});
                if (c.write == Write::Update) {
                    patients->Edit();
                    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Luis"));
                    patients->Post();
                }
                continue;
            }
            if (c.write == Write::Delete) {
                EXPECT_EQ(patients->State(), db::DataSetState::Browse);
                EXPECT_EQ(code(), QStringLiteral("00002")) << "the row is still in hand";
                // Its lock was given back: another workstation can edit it.
                auto other = openStore(QStringLiteral("Other"));
                Table theirs(*other, patientsDef());
                theirs.Open();
                ASSERT_TRUE(theirs.FindKey({QStringLiteral("00002")}));
                theirs.Edit();
                theirs.Cancel();
                continue;
            }
            // The edit is in hand with what was typed; once mended, posting again stores it whole.
            EXPECT_EQ(patients->State(),
                      c.write == Write::Insert ? db::DataSetState::Insert : db::DataSetState::Edit);
            EXPECT_EQ(name(),
                      c.write == Write::Insert ? QStringLiteral("Nuevo") : QStringLiteral("Cambiado"));
            patients->OnRowWritten = [&](Table&, db::RowWrite) { recordVisit(QStringLiteral("otra vez")); };
            patients->Post();
            patients->OnRowWritten = nullptr;
            EXPECT_EQ(count(QStringLiteral("Visitas")), visitsBefore + 1);
            EXPECT_EQ(count(QStringLiteral("Pacientes")), patientsBefore + rowsChange);
            if (c.write == Write::Insert) {
                patients->Delete();
            } else {
                patients->Edit();
                patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Luis"));
                patients->Post();
            }
        }
    }
}

// An insert whose companion fails gives its auto-increment number back: the next post draws it
// again and no number is skipped or given twice.
TEST_P(RowWriteTest, AnInsertUndoneGivesItsNumberBack)
{
    visits->OnRowWritten = [](Table&, db::RowWrite) {
        throw db::EDatabaseError(QStringLiteral("Tabla dañada"), QStringLiteral("Visitas"));
    };
    visits->Append();
    visits->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00001"));
    EXPECT_THROW(visits->Post(), db::EDatabaseError);
    EXPECT_TRUE(visits->FieldByName(QStringLiteral("NUMERO"))->IsNull());
    visits->OnRowWritten = nullptr;
    visits->Post();
    EXPECT_EQ(visits->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1);
}

// On SQLite an insert the store refuses gives its auto-increment number back too, and a number
// drawn and the row that carries it are one commit.
TEST_P(RowWriteTest, AnInsertTheStoreRefusesGivesItsNumberBack)
{
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL draws the number in a statement of its own";
    // A row stored under the number the counter gives next: the insert meets its key.
    db->exec(
        QStringLiteral("INSERT INTO Visitas (CODIGO_PACIENTE, NUMERO, MOTIVO) VALUES ('00001', 1, 'antes')"));
    visits->Refresh();
    visits->Append();
    visits->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00001"));
    EXPECT_THROW(visits->Post(), db::EDBEngineError);
    ASSERT_EQ(visits->State(), db::DataSetState::Insert);
    EXPECT_TRUE(visits->FieldByName(QStringLiteral("NUMERO"))->IsNull());

    visits->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00002"));
    const qint64 flushes = db->logFlushes();
    visits->Post();
    EXPECT_EQ(visits->FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 1)
        << "the refused insert kept its number";
    EXPECT_EQ(db->logFlushes() - flushes, 1) << "the number and its row were not one commit";
}

// A row another workstation deleted meanwhile (with a deletion of many rows, which takes no record
// locks) is never written to as if it were there: the edit, the post of an edit and the deletion
// are refused with the engine's "Record/Key deleted." error, and the cursor shows what is stored.
TEST_P(RowWriteTest, ARowAnotherWorkstationDeletedIsRefusedAndTheCursorShowsWhatIsStored)
{
    enum class Step { EditStarted, EditUnchanged, Edit, Delete };
    const struct
    {
        const char* name;
        Step step;
        const char* row;  // the row in hand, deleted elsewhere
        const char* next; // where the cursor stands afterwards
    } cases[] = {{"post of an edit", Step::EditStarted, "00002", "00003"},
                 {"post of the last row", Step::EditStarted, "00003", "00002"},
                 {"post of an edit that changed nothing", Step::EditUnchanged, "00002", "00003"},
                 {"start of an edit", Step::Edit, "00002", "00003"},
                 {"deletion", Step::Delete, "00002", "00003"}};
    auto other = openStore(QStringLiteral("Other"));
    Table theirs(*other, patientsDef());
    const auto deleteElsewhere = [&](const QString& condition, const QVariantList& values) {
        other
            ->execWrite(QStringLiteral("DELETE FROM Pacientes WHERE ") + condition, values,
                        QStringLiteral("Pacientes"))
            .finish();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deleteElsewhere(QStringLiteral("CODIGO_PACIENTE <> '00001'"), {});
        addPatients(theirs, {{"00002", "Luis", "Núñez", "", ""}, {"00003", "Eva", "Ávila", "", ""}});
        ASSERT_TRUE(patients->FindKey({QString::fromLatin1(c.row)}));
        if (c.step == Step::EditStarted || c.step == Step::EditUnchanged)
            patients->Edit();
        if (c.step == Step::EditStarted)
            patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Escrito"));
        deleteElsewhere(QStringLiteral("CODIGO_PACIENTE = ?"), {QString::fromLatin1(c.row)});
        try {
            if (c.step == Step::Delete)
                patients->Delete();
            else if (c.step == Step::Edit)
                patients->Edit();
            else
                patients->Post();
            ADD_FAILURE() << "the write went through";
        } catch (const db::EDBEngineError& error) {
            EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordChanged);
            EXPECT_EQ(error.message(), QStringLiteral("Record/Key deleted."));
            EXPECT_EQ(error.tableName(), QStringLiteral("Pacientes"));
        }
        EXPECT_EQ(patients->State(), db::DataSetState::Browse);
        EXPECT_EQ(code(), QString::fromLatin1(c.next));
        EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Pacientes WHERE CODIGO_PACIENTE = ?"),
                         {QString::fromLatin1(c.row)})
                      .toLongLong(),
                  0)
            << "nothing was written back";
        EXPECT_EQ(
            stored(QStringLiteral("SELECT COUNT(*) FROM Pacientes WHERE NOMBRE = 'Escrito'")).toLongLong(),
            0);
        // The cursor moves on as usual, and no lock is left behind.
        patients->First();
        EXPECT_EQ(code(), QStringLiteral("00001"));
        patients->Edit();
        patients->Cancel();
    }
}

// A row id is given once in the store's life: when another workstation deletes the last row
// (alone, or with every row) and stores a new one, the new row gets a number never given before,
// so the post of an edit, a deletion or a bookmark that held the deleted row is refused and
// never lands on the new row.
TEST_P(RowWriteTest, TheIdOfADeletedLastRowIsNeverGivenAgain)
{
    enum class Step { Post, Delete, Bookmark };
    const struct
    {
        const char* name;
        Step step;
        const char* deleted; // which rows the other workstation deletes
    } cases[] = {{"post of an edit", Step::Post, "CODIGO_PACIENTE = '00003'"},
                 {"deletion", Step::Delete, "CODIGO_PACIENTE = '00003'"},
                 {"bookmark", Step::Bookmark, "CODIGO_PACIENTE = '00003'"},
                 {"post of an edit, every row deleted", Step::Post, "1 = 1"}};
    auto other = openStore(QStringLiteral("Other"));
    Table theirs(*other, patientsDef());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        other->execWrite(QStringLiteral("DELETE FROM Pacientes"), {}, QStringLiteral("Pacientes")).finish();
        addPatients(theirs, {{"00001", "Ana", "García", "", ""},
                             {"00002", "Luis", "Núñez", "", ""},
                             {"00003", "Eva", "Ávila", "", ""}});
        patients->Close();
        patients->Open();
        ASSERT_TRUE(patients->FindKey({QStringLiteral("00003")}));
        const qint64 held = patients->currentRowId();
        ASSERT_EQ(held, stored(QStringLiteral("SELECT MAX(vrow_id) FROM Pacientes")).toLongLong())
            << "the row in hand is the last row";
        const db::Bookmark bookmark = patients->GetBookmark();
        if (c.step == Step::Post) {
            patients->Edit();
            patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Escrito"));
        }
        other
            ->execWrite(QStringLiteral("DELETE FROM Pacientes WHERE ") + QLatin1String(c.deleted), {},
                        QStringLiteral("Pacientes"))
            .finish();
        addPatients(theirs, {{"00009", "Juan", "Zapata", "", ""}});
        const qint64 given =
            stored(QStringLiteral("SELECT vrow_id FROM Pacientes WHERE CODIGO_PACIENTE = '00009'"))
                .toLongLong();
        EXPECT_GT(given, held) << "a number given before is not given again";
        try {
            if (c.step == Step::Post)
                patients->Post();
            else if (c.step == Step::Delete)
                patients->Delete();
            else
                patients->GotoBookmark(bookmark);
            ADD_FAILURE() << "the write or the move went through";
        } catch (const db::EDBEngineError& error) {
            EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordChanged);
            EXPECT_EQ(error.message(), QStringLiteral("Record/Key deleted."));
        }
        if (c.step != Step::Bookmark) {
            EXPECT_NE(patients->currentRowId(), held) << "the cursor left the deleted row";
        }
        EXPECT_EQ(patients->State(), db::DataSetState::Browse);
        EXPECT_EQ(
            stored(QStringLiteral("SELECT NOMBRE FROM Pacientes WHERE CODIGO_PACIENTE = '00009'")).toString(),
            QStringLiteral("Juan"))
            << "the new row is untouched";
        EXPECT_EQ(
            stored(QStringLiteral("SELECT COUNT(*) FROM Pacientes WHERE NOMBRE = 'Escrito'")).toLongLong(),
            0);
    }
}

// A table an earlier version made, its row id declared without AUTOINCREMENT in a store that has
// no AUTOINCREMENT table at all, is found and changed in place: its rows, ids and index stay,
// the store stays sound, and from then on no id is given twice.
TEST_P(RowWriteTest, AnOlderTableStopsGivingIdsAgainAndKeepsItsRows)
{
    if (GetParam() != db::Engine::SQLite) {
        EXPECT_EQ(db::tablesReusingRowIds(*db), QStringList());
        return;
    }
    db::Database old(QStringLiteral("Old"));
    old.openSqlite(folder.path(QStringLiteral("old.sqlite3")));
    old.exec(QStringLiteral(
        "CREATE TABLE Citas (vrow_id INTEGER PRIMARY KEY, HORA VARCHAR(5), NOTAS VARCHAR(40))"));
    old.exec(QStringLiteral("CREATE INDEX citas__hora ON Citas (coalesce(HORA,''))"));
    for (const char* hour : {"09:00", "09:30", "10:00"})
        old.exec(QStringLiteral("INSERT INTO Citas (HORA) VALUES (?)"), {QString::fromLatin1(hour)});
    old.exec(QStringLiteral("DELETE FROM Citas WHERE HORA = '10:00'"));
    old.exec(QStringLiteral("INSERT INTO Citas (HORA) VALUES ('11:00')"));
    ASSERT_EQ(old.scalar(QStringLiteral("SELECT vrow_id FROM Citas WHERE HORA = '11:00'")).toLongLong(), 3)
        << "the old declaration gives the deleted last row's id again";
    ASSERT_EQ(db::tablesReusingRowIds(old), QStringList{QStringLiteral("Citas")});

    db::keepRowIdsUnique(old);
    EXPECT_EQ(db::tablesReusingRowIds(old), QStringList());
    EXPECT_EQ(
        old.scalar(QStringLiteral("SELECT group_concat(vrow_id || ' ' || HORA, ', ') FROM Citas")).toString(),
        QStringLiteral("1 09:00, 2 09:30, 3 11:00"));
    EXPECT_TRUE(db::indexExists(old, QStringLiteral("citas__hora")));
    EXPECT_EQ(old.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    old.exec(QStringLiteral("DELETE FROM Citas WHERE HORA = '11:00'"));
    old.exec(QStringLiteral("INSERT INTO Citas (HORA) VALUES ('12:00')"));
    EXPECT_EQ(old.scalar(QStringLiteral("SELECT vrow_id FROM Citas WHERE HORA = '12:00'")).toLongLong(), 4);

    // Another connection opened on the changed store gives no id twice either.
    db::Database other(QStringLiteral("OldOther"));
    other.openSqlite(folder.path(QStringLiteral("old.sqlite3")));
    other.exec(QStringLiteral("DELETE FROM Citas WHERE HORA = '12:00'"));
    other.exec(QStringLiteral("INSERT INTO Citas (HORA) VALUES ('13:00')"));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT vrow_id FROM Citas WHERE HORA = '13:00'")).toLongLong(), 5);
}

// A post writes the fields its edit changed: a field another workstation wrote meanwhile (a
// statement of its own takes no record lock) keeps that workstation's value.
TEST_P(RowWriteTest, APostWritesTheFieldsItChangedAndKeepsWhatOthersWrote)
{
    const struct
    {
        const char* name;
        const char* field; // changed by this edit, none for an edit that changed nothing
        QVariant value;
        const char* theirField; // written by the other workstation during the edit
    } cases[] = {
        {"a name", "NOMBRE", QStringLiteral("Ana María"), "APELLIDOS"},
        {"a note where there was none", "NOTAS", QStringLiteral("Alergia"), "NOMBRE"},
        {"a surname emptied", "APELLIDOS", QVariant(), "NOMBRE"},
        {"nothing", nullptr, QVariant(), "APELLIDOS"},
    };
    auto other = openStore(QStringLiteral("Other"));
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        ASSERT_TRUE(patients->FindKey({QStringLiteral("00001")}));
        const QString field = c.field ? QString::fromLatin1(c.field) : QString();
        const QString theirField = QString::fromLatin1(c.theirField);
        const QString theirValue = QStringLiteral("Suyo %1").arg(round);
        patients->Edit();
        if (c.field)
            patients->FieldByName(field)->setValue(c.value);
        other
            ->execWrite(
                QStringLiteral("UPDATE Pacientes SET %1 = ? WHERE CODIGO_PACIENTE = '00001'").arg(theirField),
                {theirValue}, QStringLiteral("Pacientes"))
            .finish();
        patients->Post();
        const auto storedField = [&](const QString& name) {
            return stored(
                QStringLiteral("SELECT %1 FROM Pacientes WHERE CODIGO_PACIENTE = '00001'").arg(name));
        };
        EXPECT_EQ(storedField(theirField).toString(), theirValue);
        EXPECT_EQ(patients->FieldByName(theirField)->AsString(), theirValue)
            << "the cursor shows what is stored";
        if (c.field) {
            EXPECT_EQ(storedField(field).isNull(), c.value.isNull());
            EXPECT_EQ(storedField(field).toString(), c.value.toString());
        }
    }
    EXPECT_EQ(count(QStringLiteral("Pacientes")), 3);
}

VELMORA_ENGINE_TESTS(RowWriteTest);

// Only the engine's "deleted" error says the row is gone: a locked row, a key violation or any
// other error is still a failure of the write to report.
TEST(RecordDeletedTest, OnlyTheDeletedErrorSaysTheRowIsGone)
{
    EXPECT_TRUE(db::isRecordDeleted(db::EDBEngineError::recordDeleted(QStringLiteral("Pacientes"))));
    EXPECT_FALSE(db::isRecordDeleted(db::EDBEngineError::recordLocked(QStringLiteral("Pacientes"))));
    EXPECT_FALSE(db::isRecordDeleted(
        db::EDBEngineError::keyViolation(QStringLiteral("Pacientes"), QStringLiteral("CODIGO_PACIENTE"))));
    EXPECT_FALSE(db::isRecordDeleted(db::EDatabaseError(QStringLiteral("Record/Key deleted."))));
    EXPECT_FALSE(db::isRecordDeleted(std::runtime_error("Record/Key deleted.")));
}

} // namespace
