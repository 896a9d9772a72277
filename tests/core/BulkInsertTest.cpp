// Fast appends of many rows: batches and their remainder, values given as text, auto-increment
// numbers that datasets continue, and rows that do not fit.
#include "platform/db/DbTestSupport.h"

#include "core/BulkInsert.h"
#include "platform/db/Errors.h"

using namespace velmora;
using namespace velmora::test;
using db::FieldType;

namespace {

db::TableDef linesDef()
{
    // The key joins NUMERO with AUTO, so rows may share a NUMERO as long as their AUTO differs.
    // Several tests below add "A" more than once and depend on this.
    db::TableDef def;
    def.name = QStringLiteral("Lineas");
    def.fields = {
        {QStringLiteral("NUMERO"), FieldType::String, 10}, {QStringLiteral("AUTO"), FieldType::AutoInc},
        {QStringLiteral("FECHA"), FieldType::Date},        {QStringLiteral("PRECIO"), FieldType::Currency},
        {QStringLiteral("HECHO"), FieldType::Boolean},
    };
    def.primaryKey = {QStringLiteral("NUMERO"), QStringLiteral("AUTO")};
    return def;
}

class BulkInsertTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp ends that function but not this one, so the
        // outcome is checked here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, linesDef());
    }

    qint64 rows() { return db->scalar(QStringLiteral("SELECT count(*) FROM Lineas")).toLongLong(); }
};

TEST_P(BulkInsertTest, RowsOfFullBatchesAndTheRemainderAllArriveWithTheirValues)
{
    const int count = 1037; // several full statements and a partial one
    db->StartTransaction();
    BulkInsert insert(*db, linesDef(), {QStringLiteral("NUMERO"), QStringLiteral("PRECIO")});
    // The text is padded to five digits, so i = 1037 gives "01037" with a price of 518.5, the row
    // looked up at the end.
    for (int i = 1; i <= count; ++i)
        insert.add({QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), i * 0.5});
    // Called before Commit so that the rows still waiting in the partial batch belong to the same
    // transaction.
    insert.finish();
    db->Commit();
    EXPECT_EQ(insert.rowCount(), count);
    EXPECT_EQ(rows(), count);
    // The prices add up to 0.5 * (1 + 2 + ... + 1037) = 0.5 * 1037 * 1038 / 2 = 269101.5. A lost
    // or repeated batch would change the sum.
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT sum(PRECIO) FROM Lineas")).toDouble(),
                     0.5 * count * (count + 1) / 2);
    EXPECT_DOUBLE_EQ(
        db->scalar(QStringLiteral("SELECT PRECIO FROM Lineas WHERE NUMERO = '01037'")).toDouble(), 518.5);
}

TEST_P(BulkInsertTest, TextValuesAreReadAsTheFieldsTypes)
{
    BulkInsert insert(*db, linesDef(),
                      {QStringLiteral("NUMERO"), QStringLiteral("FECHA"), QStringLiteral("HECHO")});
    // The day comes first: "01/02/2024" must be read as 1 February, not 2 January.
    insert.add({QStringLiteral("A"), QStringLiteral("01/02/2024"), QStringLiteral("True")});
    // A null string in a date column has to arrive as a null field, not as a conversion error.
    insert.add({QStringLiteral("B"), QString(), QStringLiteral("False")});
    insert.finish();
    db::Table table(*db, linesDef());
    table.Open();
    // AUTO was not among the given columns, so the rows are numbered in the order they were added:
    // A gets 1 and B gets 2.
    ASSERT_TRUE(table.FindKey({QStringLiteral("A"), 1}));
    EXPECT_EQ(table.FieldByName(QStringLiteral("FECHA"))->AsDate(), QDate(2024, 2, 1));
    EXPECT_TRUE(table.FieldByName(QStringLiteral("HECHO"))->AsBoolean());
    ASSERT_TRUE(table.FindKey({QStringLiteral("B"), 2}));
    EXPECT_TRUE(table.FieldByName(QStringLiteral("FECHA"))->IsNull());
    EXPECT_FALSE(table.FieldByName(QStringLiteral("HECHO"))->AsBoolean());
}

TEST_P(BulkInsertTest, AutoIncrementNumbersContinueInTheDataset)
{
    {
        BulkInsert insert(*db, linesDef(), {QStringLiteral("NUMERO"), QStringLiteral("AUTO")});
        insert.add({QStringLiteral("A"), QVariant()});
        insert.add({QStringLiteral("A"), 7}); // a given number moves the counter past it
        insert.add({QStringLiteral("A"), QVariant()});
        insert.finish();
    }
    db::Table table(*db, linesDef());
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("NUMERO"))->setAsString(QStringLiteral("B"));
    table.Post();
    // The insert used 1, 7 and 8, so the row posted through the dataset must take 9. A counter
    // left behind would hand out a number already present.
    EXPECT_EQ(table.FieldByName(QStringLiteral("AUTO"))->AsInteger(), 9);
    QList<qint64> numbers;
    QSqlQuery q = db->exec(QStringLiteral("SELECT AUTO FROM Lineas ORDER BY AUTO"));
    while (q.next())
        numbers << q.value(0).toLongLong();
    q.finish();
    EXPECT_EQ(numbers, (QList<qint64>{1, 7, 8, 9}));
}

TEST_P(BulkInsertTest, TextLongerThanItsFieldIsRefusedAndTheRowIsNotKept)
{
    BulkInsert insert(*db, linesDef(), {QStringLiteral("NUMERO")});
    // Ten characters fill NUMERO exactly and are accepted; the eleventh in the next call is what
    // gets refused.
    insert.add({QStringLiteral("0123456789")});
    EXPECT_THROW(insert.add({QStringLiteral("0123456789X")}), db::EDatabaseError);
    EXPECT_THROW(insert.add({QStringLiteral("A"), QStringLiteral("B")}),
                 db::EDatabaseError); // two values for one column
    // The two refused calls leave the insert usable: finish still writes the one good row.
    insert.finish();
    EXPECT_EQ(rows(), 1);
}

TEST_P(BulkInsertTest, ADuplicateKeyIsAKeyViolation)
{
    BulkInsert insert(*db, linesDef(), {QStringLiteral("NUMERO"), QStringLiteral("AUTO")});
    insert.add({QStringLiteral("A"), 1});
    insert.add({QStringLiteral("A"), 1});
    try {
        // Both add calls stand outside the try, so the duplicate is expected to surface here, when
        // the pending rows are sent.
        insert.finish();
        FAIL() << "no error";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.code(), db::EDBEngineError::Code::KeyViolation);
    }
}

VELMORA_ENGINE_TESTS(BulkInsertTest);

} // namespace
