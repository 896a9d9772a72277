// Free SQL queries: the windows' dialect, parameters, results kept by id or in memory, master
// parameters.
#include "DbFixtures.h"
#include "DbTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/RowExists.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Runs Query and rowExists against a small patients table, as parameterised tests. SetUp stores
// five rows through a Table; each test then opens its own query on the same database and compares
// rows, cursor positions or thrown errors. The expected counts and orders rest on exactly these
// five rows, so changing one of them affects several tests at once.
class QueryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before db is dereferenced.
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, patientsDef());
        db::createTable(*db, visitsDef());
        db::Table patients(*db, patientsDef());
        patients.Open();
        // Two surnames differ in accent and case (Núñez, nuñez) and one holds an apostrophe; the
        // search and quoting tests depend on these spellings.
        const char* rows[][3] = {{"00001", "Ana", "García"},
                                 {"00002", "Luis", "Núñez"},
                                 {"00003", "Eva", "O'Brien"},
                                 {"00004", "Juan", "Zamora"},
                                 {"00005", "Rosa", "nuñez"}};
        for (const auto& r : rows) {
            patients.Append();
            patients.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QString::fromUtf8(r[0]));
            patients.FieldByName(QStringLiteral("NOMBRE"))->setAsString(QString::fromUtf8(r[1]));
            patients.FieldByName(QStringLiteral("APELLIDOS"))->setAsString(QString::fromUtf8(r[2]));
            patients.FieldByName(QStringLiteral("TODOS"))->setAsBoolean(r[0][4] != '3');
            patients.Post();
        }
    }

    // Reads from the first row to Eof and leaves the cursor there, so a caller that needs a
    // position must move the query again.
    static QStringList column(db::Query& q, const QString& field)
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(field)->AsString();
        return out;
    }
};

TEST_P(QueryTest, RowExistsComparesTheStoredValueExactly)
{
    db::Table patients(*db, patientsDef());
    struct Case
    {
        const char* field;
        const char* value;
        bool exists;
    };
    // "0002" is the tail of a stored code and NUÑEZ differs from a stored surname in case only:
    // neither a partial nor a case-insensitive match may count.
    const Case cases[] = {
        {"CODIGO_PACIENTE", "00002", true},
        {"CODIGO_PACIENTE", "00009", false},
        {"CODIGO_PACIENTE", "0002", false},
        {"APELLIDOS", "nuñez", true},
        {"APELLIDOS", "NUÑEZ", false},
        {"APELLIDOS", "O'Brien", true},
        {"APELLIDOS", "'; DROP TABLE Pacientes; --", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::rowExists(patients, QString::fromLatin1(c.field), QString::fromUtf8(c.value)), c.exists)
            << c.field << " = " << c.value;
    // All five rows are still there, so the text with DROP TABLE was compared as a value and not
    // run.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Pacientes")).toInt(), 5);
}

TEST_P(QueryTest, SearchWithParameterAndSpanishUpperKeepsRowsById)
{
    db::Query q(*db, QStringLiteral("CPacientes"));
    q.setSQL(QStringLiteral("SELECT * FROM Pacientes WHERE UPPER(APELLIDOS) LIKE :TEXTO ORDER BY NOMBRE"));
    // The engine's UPPER must turn ú and ñ into the same capitals as Qt does. Rosa's nuñez becomes
    // NUÑEZ, without the accent on the U, so Luis is the single match.
    q.ParamByName(QStringLiteral("TEXTO"))->setAsString(QStringLiteral("%NÚÑEZ%").toUpper());
    q.Open();
    EXPECT_EQ(column(q, QStringLiteral("NOMBRE")), QStringList{QStringLiteral("Luis")});
    q.Close();
    q.ParamByName(QStringLiteral("TEXTO"))->setAsString(QStringLiteral("%O'BRIEN%"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00003"));
    q.Close();
    q.ParamByName(QStringLiteral("TEXTO"))->setAsString(QStringLiteral("'; DROP TABLE Pacientes; --"));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(db->tableExists(QStringLiteral("Pacientes")));
}

TEST_P(QueryTest, NavigationPositionsAndReadOnly)
{
    db::Query q(*db, QStringLiteral("Q"));
    q.setSQL(QStringLiteral("SELECT * FROM Pacientes"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(),
              QStringLiteral("00001")); // key order
    // RecNo counts from 1, and Last makes Eof true while the cursor still stands on row 5; Prior
    // therefore lands on row 4, not on 5.
    q.Last();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 5);
    q.Prior();
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("00004"));
    EXPECT_THROW(q.Edit(), db::EDatabaseError);
    EXPECT_THROW(q.FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("x")),
                 db::EDatabaseError);
    // Lookup reads row 2 without moving the cursor, which the RecNo of 4 afterwards confirms.
    EXPECT_EQ(
        q.Lookup(QStringLiteral("CODIGO_PACIENTE"), {QStringLiteral("00002")}, QStringLiteral("NOMBRE")),
        QVariant(QStringLiteral("Luis")));
    EXPECT_EQ(q.RecNo(), 4);
}

TEST_P(QueryTest, DialectWithDoubleQuotedTextAndBooleansAndDeclaredFields)
{
    db::Query q(*db, QStringLiteral("Q"));
    q.addField(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String, 20);
    q.addField(QStringLiteral("NOMBRE"), db::FieldType::String, 30);
    q.setSQL(QStringLiteral("SELECT * FROM Pacientes WHERE TODOS = False OR NOMBRE = \"Rosa\""));
    q.Open();
    EXPECT_EQ(column(q, QStringLiteral("CODIGO_PACIENTE")),
              (QStringList{QStringLiteral("00003"), QStringLiteral("00005")}));
    EXPECT_EQ(q.FindField(QStringLiteral("APELLIDOS")), nullptr); // not declared, not reachable
}

TEST_P(QueryTest, AggregatesAreMaterialisedAndExecSqlChangesRows)
{
    db::Query update(*db, QStringLiteral("U"));
    // Codes are compared as text; their leading zeros keep that in numeric order, so the limit
    // 00002 covers two rows.
    update.setSQL(QStringLiteral("UPDATE Pacientes SET DOCTOR = :DOCTOR WHERE CODIGO_PACIENTE <= :HASTA"));
    update.ParamByName(QStringLiteral("DOCTOR"))->setAsString(QStringLiteral("PEREZ"));
    update.ParamByName(QStringLiteral("HASTA"))->setAsString(QStringLiteral("00002"));
    update.ExecSQL();
    EXPECT_EQ(update.RowsAffected(), 2);

    db::Query q(*db, QStringLiteral("Q"));
    // Three patients still have no DOCTOR and form the first group with N = 3; the two updated
    // rows form the PEREZ group.
    q.setSQL(QStringLiteral("SELECT DOCTOR, COUNT(*) AS N FROM Pacientes GROUP BY DOCTOR ORDER BY N DESC"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsInteger(), 3);
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOCTOR"))->AsString(), QStringLiteral("PEREZ"));
    EXPECT_THROW(q.FieldByName(QStringLiteral("NOPE")), db::EDatabaseError);

    db::Query missing(*db, QStringLiteral("M"));
    // The parameter NADIE never gets a value, and Open must refuse that instead of returning an
    // empty result.
    missing.setSQL(QStringLiteral("SELECT * FROM Pacientes WHERE NOMBRE = :NADIE"));
    EXPECT_THROW(missing.Open(), db::EDatabaseError);
}

TEST_P(QueryTest, MasterSourceFillsParametersAndFollowsTheMaster)
{
    db::Table visits(*db, visitsDef());
    visits.Open();
    // One visit for 00001 and two for 00002, so the count tells which patient the query follows.
    for (const char* code : {"00001", "00002", "00002"}) {
        visits.Append();
        visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QString::fromLatin1(code));
        visits.Post();
    }
    db::Table patients(*db, patientsDef());
    patients.Open();
    db::DataSource source(&patients);
    db::Query q(*db, QStringLiteral("CVisitas"));
    // The parameter bears the name of a field of the master, whose current row supplies the value.
    q.setSQL(QStringLiteral("SELECT * FROM Visitas WHERE CODIGO_PACIENTE = :CODIGO_PACIENTE"));
    q.setMasterSource(&source);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    // Moving the master is enough: q is neither closed nor reopened here, yet its count goes from
    // 1 to 2.
    patients.Next();
    EXPECT_EQ(q.RecordCount(), 2);
}

VELMORA_ENGINE_TESTS(QueryTest);

} // namespace
