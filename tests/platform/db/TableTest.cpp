// The dataset cursor over both engines: navigation, positions, searches, ranges, filters,
// editing, events and errors.
#include "DbFixtures.h"
#include "DbTestSupport.h"

#include "platform/db/CursorState.h"
#include "platform/db/Errors.h"

#include <stdexcept>

using namespace velmora;
using namespace velmora::test;
using db::Table;

namespace {

// Gives each test a fresh set of three tables on the engine under test and one cursor over the
// patients table. `db` is the test's own connection; a test that needs a second workstation opens
// one with openStore() and puts its own Table over it. Most bodies add the standard patients, open
// `patients`, act on it, and then check the cursor's state or what a second reader finds in the
// store. Expected row numbers and lists depend on the exact rows of addStandardPatients().
class TableTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked about here; going on would use a `db` that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, patientsDef());
        db::createTable(*db, countersDef());
        db::createTable(*db, visitsDef());
        // The cursor is handed over closed. Tests rely on that to pick an index or hang event
        // handlers before Open, and one of them checks the closed state itself.
        patients = std::make_unique<Table>(*db, patientsDef());
    }

    // The qualifier is needed: inside the class a plain addPatients would find this member and not
    // the function of the test namespace.
    void addPatients(std::initializer_list<PatientRow> rows) { test::addPatients(*patients, rows); }

    // The rows are picked for their overlaps. Doctor PEREZ has 00001, 00003 and 00005; 2 February
    // has 00002 and 00005; 00003 has no date and 00004 no doctor; Ávila and avila differ in case
    // and accent. Changing a value here shifts the counts expected in many tests.
    void addStandardPatients()
    {
        addPatients({{"00001", "Ana", "García", "01/02/2024", "PEREZ"},
                     {"00002", "Luis", "Núñez", "02/02/2024", "LOPEZ"},
                     {"00003", "Eva", "Ávila", "", "PEREZ"},
                     {"00004", "Juan", "Zamora", "03/02/2024", ""},
                     {"00005", "Rosa", "avila", "02/02/2024", "PEREZ"}});
    }

    // Walks the cursor from its first row under whatever index, range and filter are in force, so
    // the list shows both selection and order. Blank fields come out as empty strings. The cursor
    // is left at the end, so a caller that cares about its row must put it back.
    QStringList column(Table& t, const QString& field)
    {
        QStringList out;
        t.First();
        // Works for the last row too because Next reports Eof only on the attempt to go past it,
        // not on reaching it.
        while (!t.Eof()) {
            out << t.FieldByName(field)->AsString();
            t.Next();
        }
        return out;
    }

    std::unique_ptr<Table> patients;
};

TEST_P(TableTest, NavigatesInKeyOrderWithBofAndEof)
{
    addStandardPatients();
    patients->Open();
    // Opening lands on the first row with Bof already set, without a call to First.
    EXPECT_TRUE(patients->Bof());
    EXPECT_FALSE(patients->Eof());
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00001"));
    EXPECT_EQ(patients->RecNo(), 1);
    EXPECT_EQ(patients->RecordCount(), 5);

    patients->Next();
    EXPECT_FALSE(patients->Bof());
    EXPECT_EQ(patients->RecNo(), 2);
    // Last sets Eof at once, although the cursor stands on a real row whose fields can be read.
    patients->Last();
    EXPECT_TRUE(patients->Eof());
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00005"));
    EXPECT_EQ(patients->RecNo(), 5);
    patients->Next(); // at the end: stays on the last row
    EXPECT_TRUE(patients->Eof());
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00005"));
    // One step back from the end gives 00004, which shows that the extra Next above did not leave
    // the cursor beyond 00005.
    patients->Prior();
    EXPECT_FALSE(patients->Eof());
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00004"));
    EXPECT_EQ(patients->RecNo(), 4);
    // MoveBy returns the signed number of rows really moved: from row 4 only three rows lie
    // before, so -10 is cut to -3 and the cursor stops on row 1.
    EXPECT_EQ(patients->MoveBy(-10), -3);
    EXPECT_EQ(patients->RecNo(), 1);
}

TEST_P(TableTest, EmptyTableIsBofAndEofWithNullFields)
{
    patients->Open();
    // With no rows both ends are true together, so a loop on Eof does not run even once.
    EXPECT_TRUE(patients->Bof());
    EXPECT_TRUE(patients->Eof());
    EXPECT_TRUE(patients->IsEmpty());
    EXPECT_EQ(patients->RecNo(), 0);
    EXPECT_EQ(patients->RecordCount(), 0);
    // Fields can still be looked up and read without a row; they are null instead of raising an
    // error. Only an action that needs a row, such as Delete, is refused.
    EXPECT_TRUE(patients->FieldByName(QStringLiteral("NOMBRE"))->IsNull());
    EXPECT_THROW(patients->Delete(), db::EDatabaseError);
}

TEST_P(TableTest, ClosedTableRaisesTheClosedDatasetError)
{
    // A try block is used instead of EXPECT_THROW because the text of the message is part of what
    // is checked.
    try {
        patients->First();
        FAIL() << "no error";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
}

TEST_P(TableTest, SpanishOrderAndUpperOnBothEngines)
{
    // The set separates three levels of difference: letter (n against ñ), accent (u against ú) and
    // case. Row 7 has a blank surname, to fix where blanks sort.
    addPatients({{"1", "", "Núñez", "", ""},
                 {"2", "", "nuñez", "", ""},
                 {"3", "", "Nunez", "", ""},
                 {"4", "", "Ávila", "", ""},
                 {"5", "", "avila", "", ""},
                 {"6", "", "Zamora", "", ""},
                 {"7", "", "", "", ""},
                 {"8", "", "Oliva", "", ""},
                 {"9", "", "Ñandú", "", ""}});
    patients->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    patients->Open();
    // The blank comes first on both engines, although PostgreSQL by default puts nulls last. Ñ is
    // a letter of its own between N and O, so Ñandú follows every N surname, and Nunez precedes
    // nuñez. An accent on a vowel only breaks ties: avila before Ávila, nuñez before Núñez.
    EXPECT_EQ(column(*patients, QStringLiteral("APELLIDOS")),
              (QStringList{QString(), QStringLiteral("avila"), QStringLiteral("Ávila"),
                           QStringLiteral("Nunez"), QStringLiteral("nuñez"), QStringLiteral("Núñez"),
                           QStringLiteral("Ñandú"), QStringLiteral("Oliva"), QStringLiteral("Zamora")}));

    // upper() folds ñ and accents on both engines; LIKE stays case-sensitive.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Pacientes WHERE upper(APELLIDOS) IN (?, ?)"),
                         {QStringLiteral("NÚÑEZ"), QStringLiteral("NUÑEZ")})
                  .toInt(),
              2);
    // Upper-casing keeps accents: Ávila becomes ÁVILA and matches, while avila becomes AVILA and
    // does not, hence one row.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Pacientes WHERE upper(APELLIDOS) = ?"),
                         {QStringLiteral("ÁVILA")})
                  .toInt(),
              1);
    // Only nuñez starts with a small n. SQLite's LIKE ignores the case of ASCII letters by default
    // and would also count Nunez and Núñez, giving 3.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Pacientes WHERE APELLIDOS LIKE ?"),
                         {QStringLiteral("n%")})
                  .toInt(),
              1);
}

TEST_P(TableTest, BlankTextIsStoredAsNull)
{
    // Only the code and the surname have text; the first name and the date are given as empty
    // strings, and both must be found by IS NULL.
    addPatients({{"1", "", "X", "", ""}});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Pacientes WHERE NOMBRE IS NULL")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Pacientes WHERE FECHA_ALTA IS NULL")).toInt(),
              1);
}

TEST_P(TableTest, FindKeyOnPrimaryAndSecondaryIndexesAndMissKeepsPosition)
{
    addStandardPatients();
    patients->Open();
    EXPECT_TRUE(patients->FindKey({QStringLiteral("00003")}));
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Eva"));
    EXPECT_EQ(patients->RecNo(), 3);

    // A miss returns false and leaves the cursor on 00003, so the name read next is still Eva's.
    EXPECT_FALSE(patients->FindKey({QStringLiteral("99999")}));
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Eva"));

    // The index is changed while the table is open, and the searches that follow take their values
    // as keys of the new index.
    patients->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    EXPECT_TRUE(patients->FindKey({QStringLiteral("Núñez")})); // fewer values than the index has fields
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00002"));
    EXPECT_FALSE(patients->FindKey({QStringLiteral("nuñez")})); // keys are exact

    // No surname starts with M, so the cursor goes to the first one at or after it: past García,
    // onto Núñez.
    patients->FindNearest({QStringLiteral("M")});
    EXPECT_EQ(patients->FieldByName(QStringLiteral("APELLIDOS"))->AsString(), QStringLiteral("Núñez"));

    patients->setIndexName(QStringLiteral("INDICE_FECHA"));
    // Two patients, 00002 and 00005, have this date; the search stops at the first of them in
    // index order.
    EXPECT_TRUE(patients->FindKey({QDate(2024, 2, 2)}));
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00002"));
    EXPECT_TRUE(patients->FindKey({QVariant()})); // a blank key finds the blank row
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00003"));
    // An unknown index name is refused by the setter itself, not at the next read.
    EXPECT_THROW(patients->setIndexName(QStringLiteral("NO_EXISTE")), db::EDatabaseError);
}

TEST_P(TableTest, RangeOnKeyPrefixAndSearchesHonourIt)
{
    addStandardPatients();
    patients->setIndexName(QStringLiteral("INDICE_FECHA"));
    patients->Open();
    // The same value as start and end selects every row with that date: 00002 and 00005.
    patients->SetRange({QDate(2024, 2, 2)}, {QDate(2024, 2, 2)});
    EXPECT_EQ(patients->RecordCount(), 2);
    EXPECT_EQ(column(*patients, QStringLiteral("CODIGO_PACIENTE")),
              (QStringList{QStringLiteral("00002"), QStringLiteral("00005")}));
    // Patient 00001 exists but is dated 1 February, so it lies outside the range and Locate must
    // not reach it.
    EXPECT_FALSE(patients->Locate(QStringLiteral("CODIGO_PACIENTE"), {QStringLiteral("00001")}));
    EXPECT_TRUE(patients->Locate(QStringLiteral("NOMBRE"), {QStringLiteral("ROSA")}, db::CaseInsensitive));
    // Row numbers count within the range: 00002 is row 1 and Rosa's 00005 is row 2, though she is
    // fifth in the whole table.
    EXPECT_EQ(patients->RecNo(), 2);
    patients->CancelRange();
    EXPECT_EQ(patients->RecordCount(), 5);
}

// One filter text and the patient codes it must let through, in primary key order because the test
// sets no other index.
struct FilterCase
{
    const char* filter;
    QStringList codes;
};

TEST_P(TableTest, FiltersSelectTheExpectedRowsWithBlanks)
{
    addStandardPatients();
    patients->Open();
    // Dates are compared as dates in day/month/year form: from 02/02/2024 on there are 00002,
    // 00004 and 00005, and with doctor PEREZ only 00005 is left, since the blank date of 00003
    // does not pass. An empty literal matches a blank field. A doubled quote stands for one quote
    // inside the literal, so the last two cases are plain text that no name equals.
    const std::vector<FilterCase> cases = {
        {"(DOCTOR='PEREZ')", {"00001", "00003", "00005"}},
        {"DOCTOR<>'PEREZ'", {"00002", "00004"}}, // the blank doctor passes
        {"(FECHA_ALTA>='02/02/2024') AND (DOCTOR='PEREZ')", {"00005"}},
        {"(FECHA_ALTA>='02/02/2024')and(DOCTOR='PEREZ')", {"00005"}},
        {"(DOCTOR='LOPEZ') OR (DOCTOR='')", {"00002", "00004"}},
        {"NOMBRE='O''Brien'", {}},
        {"NOMBRE='''; DROP TABLE Pacientes; --'", {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        // The text is set while filtering is off, and turning it on applies it; the loop turns it
        // off again so that the next case starts from all rows.
        patients->setFilter(QString::fromUtf8(c.filter));
        patients->setFiltered(true);
        EXPECT_EQ(column(*patients, QStringLiteral("CODIGO_PACIENTE")), c.codes);
        EXPECT_EQ(patients->RecordCount(), c.codes.size());
        patients->setFiltered(false);
    }
    // All five rows are back once filtering is off, which also shows that the literal holding SQL
    // text was only compared and not run.
    EXPECT_EQ(patients->RecordCount(), 5);
    // Filtering is on for the next two checks, so a new text is examined inside setFilter. An
    // unclosed bracket is a database error, a day that does not exist a conversion error.
    patients->setFiltered(true);
    EXPECT_THROW(patients->setFilter(QStringLiteral("(DOCTOR='X'")), db::EDatabaseError);
    EXPECT_THROW(patients->setFilter(QStringLiteral("FECHA_ALTA='31/02/2024'")), db::EConvertError);
}

TEST_P(TableTest, EditPostAndFieldRules)
{
    addStandardPatients();
    patients->Open();
    // The pointer is kept through Edit and Post and read again afterwards; the field object stays
    // the same and shows the value of the current row.
    db::Field* name = patients->FieldByName(QStringLiteral("NOMBRE"));
    EXPECT_THROW(name->setAsString(QStringLiteral("x")), db::EDatabaseError); // browse state

    int changes = 0;
    // One assignment must give exactly one call, also when the text assigned is too long for the
    // column.
    name->OnChange = [&](db::Field&) { ++changes; };
    patients->Edit();
    EXPECT_EQ(patients->State(), db::DataSetState::Edit);
    name->setAsString(QStringLiteral("Ana María de los Ángeles Fernández del Olmo")); // longer than 30
    EXPECT_EQ(changes, 1);
    patients->FieldByName(QStringLiteral("SALDO"))->setAsString(QStringLiteral("1234.5"));
    patients->Post();
    EXPECT_EQ(patients->State(), db::DataSetState::Browse);
    // The limit of 30 counts characters, not bytes: the kept text ends at "Ferná", its thirtieth
    // character, although its accented letters take two bytes each in UTF-8.
    EXPECT_EQ(name->AsString(), QStringLiteral("Ana María de los Ángeles Ferná"));
    // DisplayText formats the number, grouping thousands and padding to two decimals: 1234.5 shows
    // as 1,234.50.
    EXPECT_EQ(patients->FieldByName(QStringLiteral("SALDO"))->DisplayText(), QStringLiteral("1,234.50"));

    // A second connection reads the name to prove that the cut text is what was stored, not just
    // what the first cursor shows. It opens on the first row, the one edited.
    auto other = openStore();
    Table second(*other, patientsDef());
    second.Open();
    EXPECT_EQ(second.FieldByName(QStringLiteral("NOMBRE"))->AsString(),
              QStringLiteral("Ana María de los Ángeles Ferná"));

    // A refused value must leave the field as it was and the edit open, which is why a Cancel is
    // still needed at the end.
    patients->Edit();
    EXPECT_THROW(patients->FieldByName(QStringLiteral("EDAD"))->setAsString(QStringLiteral("doce")),
                 db::EConvertError);
    try {
        patients->FieldByName(QStringLiteral("FECHA_ALTA"))->setText(QStringLiteral("31/02/2024"));
        FAIL() << "no conversion error";
    } catch (const db::EConvertError& e) {
        // The message quotes the rejected text, so it is compared whole.
        EXPECT_EQ(e.message(), QStringLiteral("'31/02/2024' is not a valid date"));
        EXPECT_STREQ(e.className(), "EConvertError");
    }
    EXPECT_EQ(patients->FieldByName(QStringLiteral("FECHA_ALTA"))->AsDate(), QDate(2024, 2, 1)); // kept
    patients->Cancel();
}

TEST_P(TableTest, LeavingAModifiedRowPostsItAndAnUntouchedInsertIsDropped)
{
    addStandardPatients();
    patients->Open();
    // There is no Post in this test: moving off a row with changes is what writes it.
    patients->Edit();
    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Anabel"));
    patients->Next();
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT NOMBRE FROM Pacientes WHERE CODIGO_PACIENTE='00001'")).toString(),
        QStringLiteral("Anabel"));
    // Nothing is assigned to the new row, so First drops it instead of posting it; the count stays
    // at 5 and no error about a missing key arises.
    patients->Insert();
    patients->First();
    EXPECT_EQ(patients->RecordCount(), 5);
}

TEST_P(TableTest, KeyViolationHasTheEngineText)
{
    addStandardPatients();
    patients->Open();
    patients->Insert();
    patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00002"));
    // Both engines must give the same text, class name and table name for a duplicate key, so that
    // callers need not know which engine raised it.
    try {
        patients->Post();
        FAIL() << "no error";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Key violation"));
        EXPECT_STREQ(e.className(), "EDBEngineError");
        EXPECT_EQ(e.tableName(), QStringLiteral("Pacientes"));
    }
    // A failed Post keeps the cursor in Insert with the values typed, so they can be corrected;
    // giving up takes an explicit Cancel.
    EXPECT_EQ(patients->State(), db::DataSetState::Insert);
    patients->Cancel();
    EXPECT_EQ(patients->RecordCount(), 5);
}

TEST_P(TableTest, PostErrorAbortEndsSilentlyAndCanDiscardTheNewRow)
{
    addStandardPatients();
    patients->Open();
    QString seen;
    // The handler runs while Post is failing. It discards the new row itself and then chooses
    // Abort, which turns the key violation into an EAbort for the caller.
    patients->OnPostError = [&](Table& t, const db::EDatabaseError& e, db::DataAction& action) {
        seen = e.message();
        t.Cancel();
        action = db::DataAction::Abort;
    };
    patients->Insert();
    patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00001"));
    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Duplicada"));
    EXPECT_THROW(patients->Post(), db::EAbort);
    EXPECT_EQ(seen, QStringLiteral("Key violation"));
    // The Cancel inside the handler has already taken the cursor back to Browse, unlike a failed
    // Post without a handler, which stays in Insert.
    EXPECT_EQ(patients->State(), db::DataSetState::Browse);
    // The row that already had the code keeps its own name: the refused insert must not have
    // overwritten it.
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT NOMBRE FROM Pacientes WHERE CODIGO_PACIENTE='00001'")).toString(),
        QStringLiteral("Ana"));
}

TEST_P(TableTest, EventsRunInOrder)
{
    QStringList events;
    // The place to give a new row its initial values: assigning fields is allowed here because the
    // cursor is already inserting.
    patients->OnNewRecord = [&](Table& t) {
        events << QStringLiteral("OnNewRecord");
        t.FieldByName(QStringLiteral("TODOS"))->setAsBoolean(true);
        t.FieldByName(QStringLiteral("FECHA_ALTA"))->setAsDate(QDate(2024, 5, 6));
    };
    patients->BeforeInsert = [&](Table&) { events << QStringLiteral("BeforeInsert"); };
    patients->BeforePost = [&](Table&) { events << QStringLiteral("BeforePost"); };
    patients->AfterPost = [&](Table&) { events << QStringLiteral("AfterPost"); };
    patients->BeforeDelete = [&](Table&) { events << QStringLiteral("BeforeDelete"); };
    patients->AfterDelete = [&](Table&) { events << QStringLiteral("AfterDelete"); };
    patients->Open();
    patients->Insert();
    // The handler has finished by the time Insert returns, so its values can be read at once.
    EXPECT_TRUE(patients->FieldByName(QStringLiteral("TODOS"))->AsBoolean());
    patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("7"));
    patients->Post();
    // Dates turn to text day first: 6 May 2024 reads 06/05/2024. The value also shows that what
    // OnNewRecord set went through the post.
    EXPECT_EQ(patients->FieldByName(QStringLiteral("FECHA_ALTA"))->AsString(), QStringLiteral("06/05/2024"));
    patients->Delete();
    // BeforeInsert comes before OnNewRecord, and each Before event precedes its After partner; the
    // single list shared by the handlers records the order across them.
    EXPECT_EQ(events, (QStringList{QStringLiteral("BeforeInsert"), QStringLiteral("OnNewRecord"),
                                   QStringLiteral("BeforePost"), QStringLiteral("AfterPost"),
                                   QStringLiteral("BeforeDelete"), QStringLiteral("AfterDelete")}));
}

TEST_P(TableTest, DeleteMovesToTheNextRowOrTheNewLast)
{
    addStandardPatients();
    patients->Open();
    patients->FindKey({QStringLiteral("00003")});
    patients->Delete();
    // The row after the deleted one moves up into its place: 00004 was row 4 and is now row 3.
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00004"));
    EXPECT_EQ(patients->RecNo(), 3);
    patients->Last();
    patients->Delete();
    // Deleting the last row leaves nothing to move up, so the cursor falls back to 00004, the new
    // last row, with Eof set. Rows 00001, 00002 and 00004 remain.
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00004"));
    EXPECT_TRUE(patients->Eof());
    EXPECT_EQ(patients->RecordCount(), 3);
}

TEST_P(TableTest, RecordLockedByAnotherWorkstation)
{
    addStandardPatients();
    patients->Open();
    // Locks are held between connections, so the second cursor needs its own; openStore gives one
    // to the same data.
    auto other = openStore();
    Table second(*other, patientsDef());
    second.Open();

    // Edit takes the lock at once, before any field is changed or posted.
    patients->Edit();
    // Runs the same check for Edit (0) and Delete (1): both need the lock and must fail alike.
    for (auto action : {0, 1}) {
        try {
            if (action == 0)
                second.Edit();
            else
                second.Delete();
            FAIL() << "no lock error";
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Record locked by another user."));
            // EDBEngineError also reports key violations; the code tells the causes apart without
            // comparing texts.
            EXPECT_EQ(e.code(), db::EDBEngineError::Code::RecordLocked);
        }
    }
    // A refused edit must not leave the second cursor half in Edit.
    EXPECT_EQ(second.State(), db::DataSetState::Browse);
    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Anita"));
    patients->Post();

    // Released by the post; the other workstation's edit starts from the stored row.
    second.Edit();
    EXPECT_EQ(second.FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Anita"));
    // Gives back the lock that this edit took.
    second.Cancel();
}

// AfterEdit reads the row as the edit read it again under its lock; when it refuses the edit, the
// edit is cancelled and the lock given back at once.
TEST_P(TableTest, AfterEditSeesTheStoredRowAndARefusalGivesTheLockBack)
{
    addStandardPatients();
    patients->Open();
    auto other = openStore();
    Table second(*other, patientsDef());
    second.Open();
    // The other workstation changes the row after `patients` has read it, so the first cursor now
    // holds the old name, Ana.
    second.Edit();
    second.FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Anita"));
    second.Post();

    QString vista;
    // Notes the name it sees and then refuses the edit by throwing. The exception is not a
    // database error, so the test also shows that it leaves Edit with its own type.
    patients->AfterEdit = [&vista](Table& t) {
        vista = t.FieldByName(QStringLiteral("NOMBRE"))->AsString();
        throw std::runtime_error("rehusada");
    };
    EXPECT_THROW(patients->Edit(), std::runtime_error);
    EXPECT_EQ(vista, QStringLiteral("Anita")) << "the stored row, not the copy read before";
    EXPECT_EQ(patients->State(), db::DataSetState::Browse);
    // The fresh copy read for the edit stays in the cursor even though the edit was refused.
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Anita"));
    second.Edit(); // the lock was given back
    second.Cancel();

    // Without the handler the same row can be edited again, so the refusal left nothing behind in
    // this cursor either.
    patients->AfterEdit = nullptr;
    patients->Edit();
    EXPECT_EQ(patients->State(), db::DataSetState::Edit);
    patients->Cancel();
}

// Inside a transaction a record lock is kept until the transaction ends, whether the edit began
// before it or in it and whether it was posted or cancelled; the other workstation then sees the
// outcome, never a row whose new values are not yet committed.
TEST_P(TableTest, LocksUsedInATransactionLastUntilItEnds)
{
    // One way through a transaction: where the edit starts, whether it is posted or cancelled, and
    // how the transaction ends.
    struct Case
    {
        const char* name;
        bool editBeforeTransaction;
        bool post;
        bool commit;
        // The first name that the other workstation must find once the transaction is over. It is
        // Anita only where the edit was posted and the transaction committed.
        const char* storedAfterwards;
    };
    const Case cases[] = {
        {"edit and post, commit", false, true, true, "Anita"},
        {"edit and post, roll back", false, true, false, "Ana"},
        {"edit begun before, post inside, commit", true, true, true, "Anita"},
        {"edit and cancel, commit", false, false, true, "Ana"},
    };
    addStandardPatients();
    patients->Open();
    auto other = openStore();
    Table second(*other, patientsDef());
    second.Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        patients->First();
        if (c.editBeforeTransaction)
            patients->Edit();
        db->StartTransaction();
        // In the case that began its edit earlier this is a second Edit on the same row, which has
        // to carry on with the edit already open.
        patients->Edit();
        patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Anita"));
        if (c.post)
            patients->Post();
        else
            patients->Cancel();
        second.First();
        // The edit is over by now, posted or cancelled, yet the row must still be locked: the
        // transaction has not ended.
        EXPECT_THROW(second.Edit(), db::EDBEngineError) << "the row is free before the outcome";
        EXPECT_EQ(second.State(), db::DataSetState::Browse);
        if (c.commit)
            db->Commit();
        else
            db->Rollback();
        // Succeeds only because the end of the transaction gave the lock back, and it reads the
        // stored row afresh.
        second.Edit();
        EXPECT_EQ(second.FieldByName(QStringLiteral("NOMBRE"))->AsString(),
                  QString::fromUtf8(c.storedAfterwards));
        // Puts the name back to Ana, so that every case starts from the same data.
        second.FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Ana"));
        second.Post();
        // The row has just been written by the other connection; the first cursor reads it again
        // before the next case.
        patients->Refresh();
    }
}

TEST_P(TableTest, NulCharactersNeverReachTheStore)
{
    addStandardPatients();
    patients->Open();
    patients->Edit();
    // The NUL sits in the middle of the text and is taken out, with what follows it kept: "An",
    // NUL, "a" is stored as "Ana". PostgreSQL text cannot hold a NUL at all.
    patients->FieldByName(QStringLiteral("NOMBRE"))
        ->setAsString(QStringLiteral("An") + QChar(0) + QStringLiteral("a"));
    patients->FieldByName(QStringLiteral("NOTAS"))->setAsString(QString(QChar(0)));
    patients->Post();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Ana"));
    EXPECT_TRUE(patients->FieldByName(QStringLiteral("NOTAS"))->IsNull()) << "nothing but NUL is blank";
    // The same holds for a value bound to a query: without its NUL it is "García" and finds
    // patient 00001.
    const QString conNul = QStringLiteral("Gar") + QChar(0) + QStringLiteral("cía");
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT CODIGO_PACIENTE FROM Pacientes WHERE APELLIDOS = ?"), {conNul})
            .toString(),
        QStringLiteral("00001"));
}

// A routine that changes a shared cursor's conditions leaves them as it found them, however it
// ends; the row too when it asks.
TEST_P(TableTest, CursorStateIsBackWhateverWayTheRoutineEnds)
{
    addStandardPatients();
    patients->setIndexName(QStringLiteral("INDICE_DOCTOR"));
    patients->Open();
    // The range leaves 00001, 00003 and 00005, and the filter then takes out Eva's 00003. Last
    // therefore stands on 00005, the row to be kept.
    patients->SetRange({QStringLiteral("PEREZ")}, {QStringLiteral("PEREZ")});
    patients->setFilter(QStringLiteral("NOMBRE <> 'Eva'"));
    patients->setFiltered(true);
    patients->Last();
    const qint64 row = patients->currentRowId();
    // Collects everything that must come back as one list, so a single comparison covers index,
    // filter, range and the rows they select. Reading the rows moves the cursor.
    const auto conditions = [&] {
        return QStringList{patients->IndexName(), patients->Filter(), patients->Filtered() ? "on" : "off",
                           patients->rangeActive() ? patients->rangeStart().value(0).toString() : "none",
                           column(*patients, QStringLiteral("CODIGO_PACIENTE")).join(',')};
    };
    const QStringList before = conditions();
    // conditions() has walked the cursor, so it is set on the expected row again.
    patients->Last();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the routine fails" : "the routine ends");
        try {
            // Has to be a named local: its destructor restores the cursor, at the end of the block
            // or while an exception unwinds it. Changes made before this line would be taken as
            // the state to restore.
            const db::CursorState state(*patients, db::CursorState::KeepRow);
            patients->setFiltered(false);
            patients->setIndexName(QStringLiteral("INDICE_FECHA"));
            patients->SetRange({QDate(2024, 2, 2)}, {QDate(2024, 2, 2)});
            patients->First();
            // In the failing pass this edit is still open when the exception leaves, so the state
            // object must end it as well.
            patients->Edit();
            if (fails)
                throw std::runtime_error("falla");
            patients->Cancel();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(patients->State(), db::DataSetState::Browse);
        // Checked before conditions(), which moves the cursor and would hide a wrong row.
        EXPECT_EQ(patients->currentRowId(), row);
        EXPECT_EQ(conditions(), before);
        // Puts the cursor back on its row for the second pass.
        patients->Last();
    }
}

// After a rollback the cursors a unit of work named are back in step with what is stored; a
// guard inside an open transaction joins it and leaves the outcome to the outer one.
TEST_P(TableTest, TransactionGuardPutsItsCursorsBackInStep)
{
    addStandardPatients();
    patients->Open();
    patients->FindKey({QStringLiteral("00002")});
    const qint64 row = patients->currentRowId();
    try {
        // Names the cursors to bring back in step. If it is destroyed without a commit, as happens
        // here, the transaction is rolled back.
        db::TransactionGuard unit(*db, {patients.get()});
        patients->Edit();
        patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Luisito"));
        patients->Post();
        // Moves the cursor to a row that the rollback will remove, so finding it on 00002 later
        // proves that its position was restored.
        patients->Append();
        patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00009"));
        patients->Post();
        {
            // A transaction is already open, so this guard joins it; its commit must not make
            // anything final.
            db::TransactionGuard inner(*db, {patients.get()});
            EXPECT_TRUE(inner.joined());
            patients->Edit();
            inner.commit();
        }
        EXPECT_TRUE(db->InTransaction()) << "the inner guard left the transaction to the outer one";
        // Leaves the block before the outer guard is committed, which makes its destructor undo
        // the changed name and the added row.
        throw std::runtime_error("falla");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(patients->State(), db::DataSetState::Browse);
    EXPECT_EQ(patients->currentRowId(), row);
    // Luis and not Luisito: the cursor has read the row again and does not show its copy from
    // inside the transaction.
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Luis"));
    EXPECT_EQ(patients->RecordCount(), 5);
    // The rows written in the transaction are free again for another workstation.
    auto other = openStore();
    Table second(*other, patientsDef());
    second.Open();
    second.FindKey({QStringLiteral("00002")});
    second.Edit();
    second.Cancel();
}

TEST_P(TableTest, AutoIncrementIsTableWideAndNeverReused)
{
    Table visits(*db, visitsDef());
    visits.Open();
    QList<qint64> numbers;
    // Code 1 comes twice, so the numbers 1, 2, 3 show one count for the whole table and not one
    // for each patient.
    for (const char* code : {"1", "2", "1"}) {
        visits.Append();
        visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QString::fromLatin1(code));
        visits.Post();
        // Read after Post, from the row as it was stored.
        numbers << visits.FieldByName(QStringLiteral("NUMERO"))->AsInteger();
    }
    EXPECT_EQ(numbers, (QList<qint64>{1, 2, 3}));
    visits.Last();
    visits.Delete();
    visits.Append();
    visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("3"));
    visits.Post();
    // Three numbers were given and one row has since been deleted; the next is still 4, so the
    // deleted number does not come back.
    EXPECT_EQ(visits.FieldByName(QStringLiteral("NUMERO"))->AsInteger(), 4);
    visits.Edit();
    // The number belongs to the table: assigning it is refused even while the row is being edited.
    EXPECT_THROW(visits.FieldByName(QStringLiteral("NUMERO"))->setAsInteger(9), db::EDatabaseError);
    visits.Cancel();
}

// Visits of patients 00001 and twice 00002, appended through `visits` (left open).
void addVisits(Table& visits)
{
    visits.Open();
    // 00003 is left without visits on purpose: the master-detail test needs a patient whose detail
    // is empty.
    for (const char* code : {"00001", "00002", "00002"}) {
        visits.Append();
        visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QString::fromLatin1(code));
        visits.Post();
    }
}

TEST_P(TableTest, MasterDetailFollowsTheMasterRow)
{
    addStandardPatients();
    Table visits(*db, visitsDef());
    addVisits(visits);
    patients->Open();
    db::DataSource source(patients.get());
    // Links the visits to the patient code of the master's current row. Nothing else is called on
    // `visits` when the master moves, yet its count follows: 1 for 00001, 2 for 00002, none for
    // 00003.
    visits.setMasterSource(&source, QStringLiteral("CODIGO_PACIENTE"));
    EXPECT_EQ(visits.RecordCount(), 1);
    patients->Next();
    EXPECT_EQ(visits.RecordCount(), 2);
    patients->Next();
    EXPECT_TRUE(visits.IsEmpty());
    // A null source ends the link, and all three visits can be seen again.
    visits.setMasterSource(nullptr);
    EXPECT_EQ(visits.RecordCount(), 3);
}

// A master source destroyed while the link stands takes the link with it: the detail's next
// read selects every row again.
TEST_P(TableTest, AMasterSourceThatGoesEndsTheLink)
{
    addStandardPatients();
    Table visits(*db, visitsDef());
    addVisits(visits);
    patients->Open();
    // Kept on the heap so that it can be destroyed while `visits`, which was given only a plain
    // pointer to it, is still in use.
    auto source = std::make_unique<db::DataSource>(patients.get());
    visits.setMasterSource(source.get(), QStringLiteral("CODIGO_PACIENTE"));
    EXPECT_EQ(column(visits, QStringLiteral("CODIGO_PACIENTE")), QStringList{QStringLiteral("00001")});
    source.reset();
    EXPECT_EQ(column(visits, QStringLiteral("CODIGO_PACIENTE")),
              (QStringList{QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00002")}));
}

TEST_P(TableTest, LookupAndCalculatedFieldsNeverMoveTheLookedUpTable)
{
    addStandardPatients();
    Table visits(*db, visitsDef());
    patients->Open();
    // Parks the looked-up table on 00004, while the visit will refer to 00002; a look-up that
    // moved this cursor would show.
    patients->FindKey({QStringLiteral("00004")});
    // Takes the visit's patient code, finds it in the patients' own code field and shows that
    // patient's first name.
    visits.addLookupField(QStringLiteral("LNOMBRE"), FieldType::String, 30, QStringLiteral("CODIGO_PACIENTE"),
                          patients.get(), QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"));
    visits.addCalculatedField(QStringLiteral("SEÑALADA"), FieldType::Boolean);
    // Works out the field from another of the same row: it is true when the visit has a reason
    // written in MOTIVO.
    visits.OnCalcFields = [](Table& t) {
        t.FieldByName(QStringLiteral("SEÑALADA"))
            ->setAsBoolean(!t.FieldByName(QStringLiteral("MOTIVO"))->IsNull());
    };
    visits.Open();
    visits.Append();
    visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00002"));
    // The name is there as soon as the code is assigned, before the row is posted.
    EXPECT_EQ(visits.FieldByName(QStringLiteral("LNOMBRE"))->AsString(), QStringLiteral("Luis"));
    visits.FieldByName(QStringLiteral("MOTIVO"))->setAsString(QStringLiteral("Revisión"));
    visits.Post();
    EXPECT_TRUE(visits.FieldByName(QStringLiteral("SEÑALADA"))->AsBoolean());
    EXPECT_EQ(visits.FieldByName(QStringLiteral("LNOMBRE"))->AsString(), QStringLiteral("Luis"));
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00004"));
    // The assignment that OnCalcFields makes is refused here, outside the handler.
    EXPECT_THROW(visits.FieldByName(QStringLiteral("SEÑALADA"))->setAsBoolean(false), db::EDatabaseError);
}

// Look-up fields that read one table by the same key are read with one row per move; each
// still gets its own value, and all of them none when no row has the key.
TEST_P(TableTest, LookUpFieldsOfOneTableAndKeyAreReadTogether)
{
    addStandardPatients();
    Table visits(*db, visitsDef());
    patients->Open();
    // Every field added here has the same table and the same key and differs only in the result it
    // takes, which is what allows one read to serve all three.
    const auto lookup = [&](const char* name, const char* result) {
        visits.addLookupField(QString::fromLatin1(name), FieldType::String, 40, QStringLiteral("CODIGO_PACIENTE"),
                              patients.get(), QStringLiteral("CODIGO_PACIENTE"), QString::fromLatin1(result));
    };
    lookup("LNOMBRE", "NOMBRE");
    lookup("LAPELLIDOS", "APELLIDOS");
    lookup("LDOCTOR", "DOCTOR");
    visits.Open();
    // 00009 belongs to no patient: its visit can be stored, and its look-ups find nothing.
    for (const char* code : {"00002", "00003", "00009"}) {
        visits.Append();
        visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QString::fromLatin1(code));
        visits.Post();
    }

    struct Caso
    {
        const char* code;
        const char* nombre; // null: no patient has the code
        const char* apellidos;
        const char* doctor;
    };
    const Caso casos[] = {
        {"00002", "Luis", "Núñez", "LOPEZ"},
        {"00003", "Eva", "Ávila", "PEREZ"},
        {"00009", nullptr, nullptr, nullptr},
    };
    visits.First();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.code);
        ASSERT_FALSE(visits.Eof());
        // Stops the test if the rows do not come in the order of the cases, since each would then
        // be checked against another's values.
        ASSERT_EQ(visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QLatin1String(c.code));
        const auto expectField = [&](const char* field, const char* value) {
            db::Field* f = visits.FieldByName(QString::fromLatin1(field));
            // A missing patient must give null, not an empty text; AsString alone would not tell
            // them apart.
            if (!value)
                EXPECT_TRUE(f->IsNull()) << field;
            else
                EXPECT_EQ(f->AsString(), QString::fromUtf8(value)) << field;
        };
        expectField("LNOMBRE", c.nombre);
        expectField("LAPELLIDOS", c.apellidos);
        expectField("LDOCTOR", c.doctor);
        // The counter belongs to the connection, so the difference covers all that Refresh reads.
        // One visit and one patient make 2; a read for each look-up field would make 4.
        const qint64 before = db->fetchedRows();
        visits.Refresh();
        EXPECT_LE(db->fetchedRows() - before, 2) << "the visit's row and its patient's, once";
        visits.Next();
    }
}

// Inside a write transaction of its own, a look-up asked again for a key (as a look-up field is
// at every change of its dataset's fields) is read once while nothing is written: on SQLite no
// other workstation can commit meanwhile. A write of the connection's own, or the end of the
// transaction, reads it afresh. On PostgreSQL other workstations' commits show at once: every
// look-up reads.
TEST_P(TableTest, ALookUpInsideAWriteTransactionIsReadOnceWhileNothingIsWritten)
{
    addStandardPatients();
    patients->Open();
    // Asks for a first name through Lookup, which returns the value without being a move of the
    // cursor. A miss ends up as an empty string.
    const auto name = [&](const char* code) {
        return patients->Lookup(QStringLiteral("CODIGO_PACIENTE"), {QString::fromLatin1(code)},
                                QStringLiteral("NOMBRE"))
            .toString();
    };
    const bool sqlite = GetParam() == db::Engine::SQLite;

    db->StartTransaction();
    qint64 before = db->fetchedRows();
    // Five look-ups here and two below make seven over two keys. SQLite reads one row for each
    // key, 2 in all; PostgreSQL reads every time, 7.
    for (const char* code : {"00002", "00003", "00002", "00003", "00002"})
        name(code);
    EXPECT_EQ(name("00002"), QStringLiteral("Luis"));
    EXPECT_EQ(name("00003"), QStringLiteral("Eva"));
    EXPECT_EQ(db->fetchedRows() - before, sqlite ? 2 : 7) << "each key read once";

    // Writes past the cursor, straight through the connection, so what was remembered has to be
    // dropped by the connection's own write and not only by a Post.
    db->execWrite(QStringLiteral("UPDATE Pacientes SET NOMBRE = 'Luisa' WHERE CODIGO_PACIENTE = '00002'"), {},
                  QStringLiteral("Pacientes"))
        .finish();
    EXPECT_EQ(name("00002"), QStringLiteral("Luisa")) << "the transaction's own write";
    // Asked before the row exists, so that the next check proves a remembered miss is dropped too.
    EXPECT_TRUE(name("00009").isEmpty());
    addPatients({{"00009", "Irene", "Sanz", "", ""}});
    EXPECT_EQ(name("00009"), QStringLiteral("Irene")) << "a row the transaction added";
    db->Commit();

    // Asked once after the commit and again after the other workstation's change: a value kept
    // from this call would show as the old Eva.
    EXPECT_EQ(name("00003"), QStringLiteral("Eva"));
    auto other = openStore();
    other->execWrite(QStringLiteral("UPDATE Pacientes SET NOMBRE = 'Eva María' WHERE CODIGO_PACIENTE = '00003'"))
        .finish();
    EXPECT_EQ(name("00003"), QStringLiteral("Eva María")) << "another workstation's commit after ours";
    db->StartTransaction();
    EXPECT_EQ(name("00003"), QStringLiteral("Eva María")) << "the next transaction";
    db->Rollback();
}

// A table is there by its name in any case, also one another workstation has just made; a name
// nothing has is not.
TEST_P(TableTest, ATableIsThereByItsNameInAnyCase)
{
    // Opened beside `db`, which is in use already, so `Hecha` is a table made after the first
    // connection was set up.
    auto other = openStore();
    db::TableDef made = countersDef();
    made.name = QStringLiteral("Hecha");
    db::createTable(*other, made);
    // Only case is overlooked: the name with a blank at its end is another name and is not found.
    const struct
    {
        const char* name;
        bool there;
    } cases[] = {{"Pacientes", true}, {"PACIENTES", true}, {"pacientes", true}, {"Hecha", true},
                 {"HECHA", true},     {"Nadie", false},    {"Pacientes ", false}};
    for (const auto& c : cases)
        EXPECT_EQ(db->tableExists(QString::fromLatin1(c.name)), c.there) << c.name;
}

TEST_P(TableTest, ChangesOfAnotherWorkstationAreSeenOnTheNextMove)
{
    addStandardPatients();
    patients->Open();
    EXPECT_EQ(patients->RecordCount(), 5);
    auto other = openStore();
    Table second(*other, patientsDef());
    second.Open();
    second.Append();
    second.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00000"));
    second.Post();
    // The count is asked again without any move or refresh and already includes the row the other
    // workstation posted.
    EXPECT_EQ(patients->RecordCount(), 6);
    // 00000 sorts before every other code, so First must land on the new row and not on the one it
    // started from.
    patients->First();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00000"));
}

TEST_P(TableTest, BookmarksAndControlsNotifications)
{
    addStandardPatients();
    patients->Open();
    db::DataSource source(patients.get());
    int notices = 0;
    QObject::connect(&source, &db::DataSource::recordChanged, [&] { ++notices; });
    patients->Next();
    EXPECT_EQ(notices, 1);
    // Marks 00002, to come back to after the moves below.
    const db::Bookmark mark = patients->GetBookmark();
    // While the controls are disabled the moves send no notice; enabling them again sends a single
    // one for all, so the count goes from 1 to 2.
    patients->DisableControls();
    patients->Last();
    patients->First();
    EXPECT_EQ(notices, 1);
    patients->GotoBookmark(mark);
    patients->EnableControls();
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00002"));
}

TEST_P(TableTest, DigitLeadingColumnsAndTheWindowsDialect)
{
    addStandardPatients();
    // rewriteSql lets this text run on either engine: it has a column name that starts with a
    // digit and texts in double quotes, which standard SQL would read as names.
    db->exec(db::rewriteSql(*db, QStringLiteral("UPDATE Pacientes SET 125AD = 40, NOTAS = \"SI\" WHERE "
                                                "CODIGO_PACIENTE = \"00001\"")));
    patients->Open();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("125AD"))->AsInteger(), 40);
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOTAS"))->AsString(), QStringLiteral("SI"));
}

TEST_P(TableTest, SchemaDifferencesAreReported)
{
    // The stream after the check prints the differences found, so a failure says what does not
    // match.
    EXPECT_TRUE(db::tableDifferences(*db, patientsDef()).isEmpty())
        << db::tableDifferences(*db, patientsDef()).join(QLatin1Char('\n')).toStdString();
    // Alters only a copy of the definition; the table in the store stays as it was created, and
    // the report compares the two.
    db::TableDef changed = patientsDef();
    changed.fields.push_back({QStringLiteral("NUEVO"), FieldType::String, 10});
    // Field 1 is NOMBRE, as the check for a line starting with Pacientes.NOMBRE shows; its size no
    // longer agrees with the 30 characters stored.
    changed.fields[1].size = 50;
    changed.indexes.push_back({QStringLiteral("INDICE_NUEVO"), {QStringLiteral("NUEVO")}});
    const QStringList diff = db::tableDifferences(*db, changed);
    EXPECT_TRUE(diff.contains(QStringLiteral("Pacientes: falta el campo NUEVO")));
    EXPECT_TRUE(diff.contains(QStringLiteral("Pacientes: falta el índice INDICE_NUEVO")));
    // Only the start of the line is checked, so the wording of a size difference can change
    // without breaking the test.
    EXPECT_TRUE(std::any_of(diff.begin(), diff.end(), [](const QString& l) {
        return l.startsWith("Pacientes.NOMBRE");
    })) << diff.join(QLatin1Char('\n')).toStdString();
    db::TableDef missing = patientsDef();
    missing.name = QStringLiteral("NoExiste");
    // A table that is not there gives one line, not one more for each of its fields and indexes.
    EXPECT_EQ(db::tableDifferences(*db, missing), QStringList{QStringLiteral("Falta la tabla NoExiste")});
}

TEST_P(TableTest, TransactionRollbackUndoesEveryPostOfTheSequence)
{
    addStandardPatients();
    patients->Open();
    db->StartTransaction();
    // The call itself does not nest; joining an open transaction is what TransactionGuard does.
    EXPECT_THROW(db->StartTransaction(), db::EDatabaseError);
    patients->FindKey({QStringLiteral("00001")});
    patients->Edit();
    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Cambiada"));
    patients->Post();
    patients->Append();
    patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00002"));
    // PostgreSQL refuses all further statements in a transaction after an error unless it returns
    // to a savepoint, so a refused post must be kept from spoiling the rest. The row stays in
    // Insert, which lets the next line correct its code.
    EXPECT_THROW(patients->Post(), db::EDBEngineError); // refused, and the transaction goes on
    patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00009"));
    patients->Post();
    EXPECT_EQ(patients->RecordCount(), 6);
    db->Rollback();
    EXPECT_FALSE(db->InTransaction());
    // The cursor was last on 00009, which the rollback removed, so it is placed on a stored row
    // before reading.
    patients->First();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Ana"));
    EXPECT_EQ(patients->RecordCount(), 5);

    db->StartTransaction();
    patients->Edit();
    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("Confirmada"));
    patients->Post();
    db->Commit();
    // A connection opened after the commit can see only what was really stored.
    auto other = openStore();
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT NOMBRE FROM Pacientes WHERE CODIGO_PACIENTE = '00001'"))
                  .toString(),
              QStringLiteral("Confirmada"));
}

TEST_P(TableTest, RetryAfterAPostErrorWritesOnceTheCauseIsMended)
{
    addStandardPatients();
    patients->Open();
    int calls = 0;
    // Corrects the duplicate code in the row still being inserted and asks for another try.
    // Choosing Retry without removing the cause would only meet the same error again.
    patients->OnPostError = [&](db::Table& t, const db::EDatabaseError&, db::DataAction& action) {
        ++calls;
        t.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00010"));
        action = db::DataAction::Retry;
    };
    patients->Insert();
    patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00001"));
    // Returns normally: the first attempt fails on 00001, the handler changes the code to 00010,
    // and the second attempt writes it. One handler call and a count of 5 + 1 = 6 show that it was
    // written once.
    patients->Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00010"));
    EXPECT_EQ(patients->RecordCount(), 6);
}

// A TEST_P body runs only for the parameters its suite is instantiated with; here that parameter
// is the engine, which a body can read with GetParam().
VELMORA_ENGINE_TESTS(TableTest);

} // namespace
