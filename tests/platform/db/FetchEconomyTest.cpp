// A window's usual moves on a large table fetch only the rows they show.
#include "DbFixtures.h"
#include "DbTestSupport.h"

#include "platform/db/Errors.h"

using namespace velmora;
using namespace velmora::test;

namespace {

class FetchEconomyTest : public EngineTest
{
};

TEST_P(FetchEconomyTest, UsualMovesOn200000RowsFetchFewRows)
{
    constexpr int kRows = 200000;
    db::createTable(*db, patientsDef());
    if (GetParam() == db::Engine::SQLite) {
        // The recursion counts x from 1 to kRows. Codes are padded to six digits so that text
        // order equals number order; row 777 becomes '000777', 'N777', 'A777', 17 February 2024
        // and 'D17'. The PostgreSQL branch below builds the same rows.
        db->exec(
              QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                             "INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, FECHA_ALTA, DOCTOR) "
                             "SELECT printf('%06d', x), 'N' || x, 'A' || (x % 5000), date('2024-01-01', '+' "
                             "|| (x % 365) "
                             "|| ' days'), 'D' || (x % 20) FROM c")
                  .arg(kRows))
            .finish();
    } else {
        db->exec(
              QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, FECHA_ALTA, DOCTOR) "
                             "SELECT lpad(x::text, 6, '0'), 'N' || x, 'A' || (x % 5000), date '2024-01-01' + "
                             "(x % 365), 'D' || (x % 20) FROM generate_series(1, %1) x")
                  .arg(kRows))
            .finish();
        // Right after a bulk insert the planner may have no statistics for the table; gathering
        // them now keeps its choice of plan from depending on when the server would do it.
        db->exec(QStringLiteral("ANALYZE Pacientes")).finish();
    }
    db::Table patients(*db, patientsDef());
    // Read after loading, so the difference taken at the end covers the cursor's work alone.
    const qint64 before = db->fetchedRows();

    patients.Open();
    patients.First();
    for (int i = 0; i < 50; ++i)
        patients.Next();
    // First stands on record 1, so 50 steps lead to 51. From the end, 200000 - 50 gives the 199950
    // checked below, a position the cursor must know without having walked there.
    EXPECT_EQ(patients.RecNo(), 51);
    patients.Last();
    for (int i = 0; i < 50; ++i)
        patients.Prior();
    EXPECT_EQ(patients.RecNo(), kRows - 50);
    EXPECT_EQ(patients.RecordCount(), kRows);

    patients.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    // One value for an index on two fields, so this searches by the leading field. A777 is shared
    // by 40 rows, 200000 / 5000, and the cursor must land on one of them.
    ASSERT_TRUE(patients.FindKey({QStringLiteral("A777")}));
    EXPECT_EQ(patients.FieldByName(QStringLiteral("APELLIDOS"))->AsString(), QStringLiteral("A777"));

    patients.setIndexName(QStringLiteral("INDICE_FECHA"));
    patients.SetRange({QDate(2024, 3, 1)}, {QDate(2024, 3, 1)});
    // 1 March 2024 is 60 days after 1 January, so the range holds the rows with x % 365 = 60,
    // which are 548.
    EXPECT_GT(patients.RecordCount(), 500);
    EXPECT_EQ(patients.FieldByName(QStringLiteral("FECHA_ALTA"))->AsDate(), QDate(2024, 3, 1));
    patients.CancelRange();

    patients.setIndexName(QString());
    // The codes are text, and the fixed six digits make the comparison agree with number order, so
    // the bounds take in exactly ten rows, '100000' to '100009'.
    patients.setFilter(QStringLiteral("(CODIGO_PACIENTE>='100000') AND (CODIGO_PACIENTE<='100009')"));
    patients.setFiltered(true);
    int seen = 0;
    for (patients.First(); !patients.Eof(); patients.Next())
        ++seen;
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(patients.RecordCount(), 10);

    const qint64 fetched = db->fetchedRows() - before;
    // The limit is 1% of the table. A single full read, be it for the last row, a count or the
    // filter, would exceed it a hundredfold.
    EXPECT_LT(fetched, 2000) << "rows fetched: " << fetched;
}

TEST_P(FetchEconomyTest, KeysetReadsOnSeveralColumnsSearchTheIndex)
{
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "plans are checked on SQLite";
    db::createTable(*db, patientsDef());
    // The remainders create ties: rows 1 and 64 both get 'A1' and 'N1', so reading on needs the
    // primary key after the two index fields to avoid skipping or repeating a row.
    db->exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100) "
                            "INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS) "
                            "SELECT printf('%03d', x), 'N' || (x % 7), 'A' || (x % 9) FROM c"))
        .finish();
    db::Table patients(*db, patientsDef());
    patients.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    patients.Open();
    // Past the rows fetched with the first read, the cursor reads on from the last row's key.
    for (int i = 0; i < 40; ++i)
        patients.Next();
    const QString sql = db->lastSql();
    // Makes sure the statement is a continuation read, with a comparison against the last key, and
    // not the first read, whose plan would prove nothing here.
    ASSERT_TRUE(sql.contains(QStringLiteral(" > "))) << sql.toStdString();
    QSqlQuery plan = db->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, db->lastValues());
    QString text;
    while (plan.next())
        text += plan.value(3).toString() + QLatin1Char('\n');
    // A search of the index (not a scan from its start) and no sort.
    EXPECT_TRUE(text.contains(QStringLiteral("SEARCH Pacientes USING INDEX pacientes__indice_apellidos")))
        << text.toStdString() << sql.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << text.toStdString();
}

// A range whose two ends agree on the leading fields seeks the index on all of them: bounded on
// the first field only, a charge's range over doctor, patient and date read every line of the
// doctor. The rows are those of the plain comparison, whatever the ends share.
TEST_P(FetchEconomyTest, ARangeWhoseEndsShareLeadingFieldsSeeksThemAll)
{
    db::createTable(*db, patientsDef());
    constexpr int kRows = 2000;
    // This gives 400 rows per surname, so a range that seeks on the surname alone reads far more
    // than the few rows it returns. The inner arg() fills in the row count before the outer one
    // puts the SELECT into the INSERT.
    db->exec(QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS) %1")
                 .arg(GetParam() == db::Engine::SQLite
                          ? QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                           "WHERE x < %1) SELECT printf('%04d', x), 'N' || x, 'A' || (x % 5) "
                                           "FROM c")
                                .arg(kRows)
                          : QStringLiteral("SELECT lpad(x::text, 4, '0'), 'N' || x, 'A' || (x % 5) "
                                           "FROM generate_series(1, %1) x")
                                .arg(kRows)))
        .finish();
    db::Table patients(*db, patientsDef());
    patients.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    patients.Open();

    struct Caso
    {
        QVariantList start;
        QVariantList end;
    };
    const auto s = [](const char* text) { return QVariant(QString::fromLatin1(text)); };
    const Caso casos[] = {
        {{s("A3"), s("N1003")}, {s("A3"), s("N1013")}}, // the first field shared
        {{s("A3"), s("N1003")}, {s("A3"), s("N1003")}}, // every field shared
        {{s("A3")}, {s("A3"), s("N1013")}},             // one end shorter
        {{s("A3")}, {s("A3")}},
        {{s("A1"), s("N5")}, {s("A2"), s("N3")}}, // nothing shared
    };
    // Within the bounds, comparing each end on as many fields as it has.
    const auto inRange = [](const QStringList& row, const QVariantList& bound, bool start) {
        // The first field that differs decides. For the start bound {A3, N1003}, row {A3, N1008}
        // ties on the surname and passes on the name. With no difference the row is inside, so
        // {A3} as both bounds takes in the 400 rows of A3.
        for (qsizetype i = 0; i < bound.size(); ++i) {
            const int c = QString::compare(row.at(i), bound.at(i).toString());
            if (c != 0)
                return start ? c > 0 : c < 0;
        }
        return true;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QVariant(c.start).toStringList().join(u',').toStdString() + " .. " +
                     QVariant(c.end).toStringList().join(u',').toStdString());
        int expected = 0;
        // Counts the expected rows from the same formulas as the INSERT above; the two must change
        // together. The names compare as text, so N1013 comes before N102.
        for (int x = 1; x <= kRows; ++x) {
            const QStringList row{QStringLiteral("A%1").arg(x % 5), QStringLiteral("N%1").arg(x)};
            expected += inRange(row, c.start, true) && inRange(row, c.end, false) ? 1 : 0;
        }
        patients.SetRange(c.start, c.end);
        int seen = 0;
        for (patients.First(); !patients.Eof(); patients.Next())
            ++seen;
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(patients.RecordCount(), expected);
    }

    if (GetParam() != db::Engine::SQLite)
        return; // plans are checked on SQLite
    // Set again because the loop ended on a range whose ends share nothing, which could not show
    // the seek on both fields.
    patients.SetRange({s("A3"), s("N1003")}, {s("A3"), s("N1013")});
    patients.First();
    QSqlQuery plan = db->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + db->lastSql(), db->lastValues());
    QString text;
    while (plan.next())
        text += plan.value(3).toString() + QLatin1Char('\n');
    // <expr> is SQLite's name for an index column built on an expression. Equality on the first
    // and a bound on the second lets the seek go straight to N1003, N1008 and N1013 instead of the
    // 400 rows of A3.
    EXPECT_TRUE(text.contains(QStringLiteral("USING INDEX pacientes__indice_apellidos (<expr>=? AND <expr>>")))
        << text.toStdString() << db->lastSql().toStdString();
}

// Locate and Lookup by a field that an index starts with seek that index, whatever order the
// cursor shows, and find exactly the rows the plain equality finds.
TEST_P(FetchEconomyTest, LocateAndLookupByAnIndexedFieldSearchItsIndex)
{
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "plans are checked on SQLite";
    db::createTable(*db, patientsDef());
    db->exec(QStringLiteral(
                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
                 "INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, FECHA_ALTA, DOCTOR) "
                 "SELECT printf('%04d', x), 'N' || x, 'A' || (x % 300), date('2024-01-01', '+' || "
                 "(x % 365) || ' days'), CASE WHEN x % 50 = 0 THEN NULL ELSE 'D' || (x % 20) END FROM c"))
        .finish();
    db::Table patients(*db, patientsDef());
    patients.setIndexName(QStringLiteral("INDICE_APELLIDOS")); // an order other than the searched one
    patients.Open();

    struct Caso
    {
        const char* campo;
        QVariant valor;
        const char* codigo; // the first row in the cursor's order, empty when none
        const char* indice; // the index the plan must seek
    };
    // The expected code follows the cursor's text order by surname and name. Doctor D7 has rows 7,
    // 27, 47 and so on; the least surname as text is A107, and among its rows N1007 sorts before
    // N107, so the answer is 1007. For 3 January 2024, row 732 with A132 comes before row 2 with
    // A2.
    const Caso casos[] = {
        {"CODIGO_PACIENTE", QStringLiteral("1234"), "1234", "pacientes__pk"},
        {"CODIGO_PACIENTE", QStringLiteral("9999"), "", "pacientes__pk"},
        {"FECHA_ALTA", QDate(2024, 1, 3), "0732", "pacientes__indice_fecha"},
        {"DOCTOR", QStringLiteral("D7"), "1007", "pacientes__indice_doctor"},
    };
    auto plan = [this] {
        // Explains the latest statement, so the lambda must run straight after the call under
        // test, before another statement takes its place.
        QSqlQuery q = db->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + db->lastSql(), db->lastValues());
        QString text;
        while (q.next())
            text += q.value(3).toString() + QLatin1Char('\n');
        return text;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " = " + c.valor.toString().toStdString());
        const QString campo = QString::fromLatin1(c.campo);
        const bool hallado = patients.Locate(campo, {c.valor});
        // An empty codigo starts with the terminating zero, which marks a case without a match.
        EXPECT_EQ(hallado, *c.codigo != 0);
        if (hallado) {
            EXPECT_EQ(patients.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(),
                      QLatin1String(c.codigo));
        }
        const QString seek = QStringLiteral("SEARCH Pacientes USING INDEX %1").arg(QLatin1String(c.indice));
        EXPECT_TRUE(plan().contains(seek)) << plan().toStdString() << db->lastSql().toStdString();

        const QVariant codigo = patients.Lookup(campo, {c.valor}, QStringLiteral("CODIGO_PACIENTE"));
        EXPECT_EQ(codigo.toString(), QLatin1String(c.codigo));
        EXPECT_TRUE(plan().contains(seek)) << plan().toStdString() << db->lastSql().toStdString();
    }

    // Null and a field no index starts with are still found, by the plain comparison.
    ASSERT_TRUE(patients.Locate(QStringLiteral("DOCTOR"), {QVariant()}));
    // In SQL a comparison with = is not true for null, so the search needs a null test to reach
    // these rows, which are the multiples of 50.
    EXPECT_TRUE(patients.FieldByName(QStringLiteral("DOCTOR"))->IsNull());
    ASSERT_TRUE(patients.Locate(QStringLiteral("NOMBRE"), {QStringLiteral("N77")}));
    EXPECT_EQ(patients.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("0077"));
}

VELMORA_ENGINE_TESTS(FetchEconomyTest);

} // namespace
