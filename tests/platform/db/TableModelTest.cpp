// The grid model over a table on both engines: rows in the table's order read by pages, bounded
// fetching and memory on a large table, following the table's current row, and resets when the
// table or its conditions change.
#include "DbFixtures.h"
#include "DbTestSupport.h"

#include "platform/db/Errors.h"
#include "platform/db/TableModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <functional>

using namespace velmora;
using namespace velmora::test;
using db::Table;
using db::TableModel;

namespace {

// Waits for `done`, running the event loop, for at most five seconds.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A table of numbered rows: NUMERO 1..n is both the key and the row's position plus one.
db::TableDef numbersDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Numeros");
    def.fields = {{QStringLiteral("NUMERO"), FieldType::Integer},
                  {QStringLiteral("NOMBRE"), FieldType::String, 30},
                  {QStringLiteral("IMPORTE"), FieldType::Currency, 0, false, QStringLiteral("###,##0.00")}};
    def.primaryKey = {QStringLiteral("NUMERO")};
    return def;
}

class TableModelTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::createTable(*db, patientsDef());
        patients = std::make_unique<Table>(*db, patientsDef());
    }

    void addPatients(std::initializer_list<PatientRow> rows) { test::addPatients(*patients, rows); }

    // Nine patients with blanks, accents and "ñ", so every order has nulls and ties.
    void addStandardPatients()
    {
        addPatients({{"00001", "Ana", "García", "01/02/2024", "PEREZ"},
                     {"00002", "Luis", "Núñez", "02/02/2024", "LOPEZ"},
                     {"00003", "Eva", "Ávila", "", "PEREZ"},
                     {"00004", "Juan", "Zamora", "03/02/2024", ""},
                     {"00005", "Rosa", "avila", "02/02/2024", "PEREZ"},
                     {"00006", "Pilar", "Ñandú", "", ""},
                     {"00007", "Olga", "Oliva", "01/02/2024", "LOPEZ"},
                     {"00008", "Blas", "Nunez", "05/02/2024", "PEREZ"},
                     {"00009", "Marta", "", "02/02/2024", "LOPEZ"}});
    }

    // The table's own walk in its order (moves the table).
    static QStringList tableColumn(Table& table, const QString& field)
    {
        QStringList out;
        table.First();
        while (!table.Eof()) {
            out << table.FieldByName(field)->AsString();
            table.Next();
        }
        return out;
    }

    static QStringList modelColumn(TableModel& model, const QString& field)
    {
        model.completeCount();
        const int column = int(model.columns().indexOf(field));
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row, column), Qt::EditRole).toString();
        return out;
    }

    // The numbered table with `rows` rows, built by one statement.
    std::unique_ptr<Table> numbers(int rows)
    {
        db::createTable(*db, numbersDef());
        const QString select =
            GetParam() == db::Engine::SQLite
                ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < ?) SELECT i, 'Nombre ' || i, i * 1.5 FROM n")
                : QStringLiteral(
                      "SELECT i, 'Nombre ' || i, i * 1.5 FROM generate_series(1, CAST(? AS INTEGER)) i");
        db->exec(QStringLiteral("INSERT INTO Numeros (NUMERO, NOMBRE, IMPORTE) ") + select, {rows});
        auto table = std::make_unique<Table>(*db, numbersDef());
        table->Open();
        return table;
    }

    // A large table on SQLite; a smaller one on a server, where each page is a round trip.
    int largeRowCount() const { return GetParam() == db::Engine::SQLite ? 1000000 : 200000; }

    std::unique_ptr<Table> patients;
};

// ---- order and display ----------------------------------------------------------------------

TEST_P(TableModelTest, ShowsTheTablesOrderWhateverTheOrderPagesAreRead)
{
    addStandardPatients();
    struct ReadOrder
    {
        const char* name;
        std::vector<int> rows;
    };
    const std::vector<ReadOrder> readOrders = {
        {"forward", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"backward", {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"jumps", {5, 0, 8, 3, 7, 1, 6, 2, 4}},
    };
    for (const char* index : {"", "INDICE_APELLIDOS", "INDICE_FECHA", "INDICE_DOCTOR"}) {
        patients->setIndexName(QString::fromLatin1(index));
        patients->Open();
        const QStringList expected = tableColumn(*patients, QStringLiteral("CODIGO_PACIENTE"));
        ASSERT_EQ(expected.size(), 9);
        for (const ReadOrder& order : readOrders) {
            SCOPED_TRACE(std::string(index) + " " + order.name);
            TableModel model(*patients);
            model.setPaging(2, 2); // small pages and few kept: every way of reaching a page is used
            model.completeCount();
            ASSERT_EQ(model.rowCount(), 9);
            for (int row : order.rows)
                EXPECT_EQ(model.data(model.index(row, 0)).toString(), expected.at(row)) << "row " << row;
            EXPECT_LE(model.cachedPages(), 2);
        }
        patients->Close();
    }
}

TEST_P(TableModelTest, DisplayTextFollowsTheFieldFormatsAndHeadersTheirLabels)
{
    addPatients({{"00001", "Ana", "García", "01/02/2024", "PEREZ"}});
    patients->Open();
    patients->Edit();
    patients->FieldByName(QStringLiteral("SALDO"))->setAsFloat(1234567.5);
    patients->FieldByName(QStringLiteral("TODOS"))->setAsBoolean(true);
    patients->Post();

    TableModel model(*patients);
    EXPECT_EQ(model.columnCount(), int(patientsDef().fields.size()));
    model.setColumns({QStringLiteral("SALDO"), QStringLiteral("fecha_alta"), QStringLiteral("TODOS"),
                      QStringLiteral("NOTAS")});
    ASSERT_EQ(model.columnCount(), 4);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1,234,567.50"));
    EXPECT_DOUBLE_EQ(model.data(model.index(0, 0), Qt::EditRole).toDouble(), 1234567.5);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("01/02/2024"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("True"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QString()); // blank memo
    EXPECT_FALSE(model.data(model.index(0, 3), Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0)).isValid()); // past the last row

    // A format or label set by a window later is what the grid shows.
    patients->FieldByName(QStringLiteral("SALDO"))->DisplayFormat = QStringLiteral("0.0");
    patients->FieldByName(QStringLiteral("FECHA_ALTA"))->DisplayFormat = QStringLiteral("yyyy");
    patients->FieldByName(QStringLiteral("SALDO"))->DisplayLabel = QStringLiteral("Saldo pendiente");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1234567.5"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("2024"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Saldo pendiente"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("FECHA_ALTA"));

    EXPECT_THROW(model.setColumns({QStringLiteral("NO_EXISTE")}), db::EDatabaseError);
    patients->addCalculatedField(QStringLiteral("EDAD_TEXTO"), FieldType::String, 10);
    EXPECT_THROW(model.setColumns({QStringLiteral("EDAD_TEXTO")}), db::EDatabaseError);
    EXPECT_EQ(model.columnCount(), 4); // a refused list leaves the columns as they were
}

// ---- scale --------------------------------------------------------------------------------

TEST_P(TableModelTest, ScrollingALargeTableEndToEndFetchesEachRowOnceInBoundedMemory)
{
    const int total = largeRowCount();
    std::unique_ptr<Table> table = numbers(total);
    TableModel model(*table);
    const int page = model.pageSize();

    // The first page shows before the count is taken.
    EXPECT_FALSE(model.countKnown());
    EXPECT_EQ(model.rowCount(), page);
    EXPECT_TRUE(waitFor([&] { return model.countKnown(); }));
    ASSERT_EQ(model.rowCount(), total);

    // Forward, one row after another, as a grid scrolled down to the end reads them.
    qint64 before = db->fetchedRows();
    int wrong = 0;
    for (int row = 0; row < total; ++row)
        if (model.data(model.index(row, 0), Qt::EditRole).toLongLong() != row + 1)
            ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(db->fetchedRows() - before, total); // each row once; the first page was read already
    EXPECT_LE(model.cachedPages(), model.maxPages());
    EXPECT_EQ(model.data(model.index(total - 1, 2)).toString(),
              db::formatFloat(QStringLiteral("###,##0.00"), total * 1.5));

    // And back up to the top.
    before = db->fetchedRows();
    for (int row = total - 1; row >= 0; --row)
        if (model.data(model.index(row, 0), Qt::EditRole).toLongLong() != row + 1)
            ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(db->fetchedRows() - before, total);
    EXPECT_LE(model.cachedPages(), model.maxPages());

    // A grid that shows the first hundred pages reads those and nothing more.
    TableModel fresh(*table);
    fresh.completeCount();
    before = db->fetchedRows();
    for (int row = 0; row < 100 * page; ++row)
        fresh.data(fresh.index(row, 1));
    EXPECT_LE(db->fetchedRows() - before, 100 * page);
}

TEST_P(TableModelTest, AJumpReadsFromTheNearestRowOfKnownPosition)
{
    const int total = largeRowCount();
    std::unique_ptr<Table> table = numbers(total);
    TableModel model(*table);
    model.completeCount();
    const int page = model.pageSize();

    // Near the end: read from the end, never from the start.
    const int nearEnd = total - total / 4;
    qint64 before = db->fetchedRows();
    EXPECT_EQ(model.data(model.index(nearEnd, 0), Qt::EditRole).toLongLong(), nearEnd + 1);
    EXPECT_LE(db->fetchedRows() - before, total - nearEnd + page);

    // A few pages above a cached page: read from that page.
    const int above = nearEnd - 5 * page;
    before = db->fetchedRows();
    EXPECT_EQ(model.data(model.index(above, 0), Qt::EditRole).toLongLong(), above + 1);
    EXPECT_LE(db->fetchedRows() - before, 6 * page);

    // Where the table stands: read around its current row.
    const int middle = total / 2;
    ASSERT_TRUE(table->FindKey({middle + 1}));
    EXPECT_EQ(model.currentRow(), middle);
    before = db->fetchedRows();
    for (int row = middle - 3; row <= middle + 3; ++row)
        EXPECT_EQ(model.data(model.index(row, 0), Qt::EditRole).toLongLong(), row + 1);
    EXPECT_LE(db->fetchedRows() - before, 2 * page);
}

TEST_P(TableModelTest, AGridViewReadsOnlyTheRowsItShows)
{
    const int total = largeRowCount();
    std::unique_ptr<Table> table = numbers(total);
    TableModel model(*table);
    const qint64 before = db->fetchedRows();
    QTableView view;
    view.resize(800, 600);
    view.setModel(&model);
    view.show();
    ASSERT_TRUE(waitFor([&] { return model.countKnown(); }));
    view.grab(); // paints what is visible
    EXPECT_EQ(model.data(view.indexAt(QPoint(2, 2)), Qt::EditRole).toLongLong(), 1);

    // Dragging the scroll bar to the bottom shows the last rows, read from the end.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.grab();
    const QModelIndex bottom = view.indexAt(QPoint(2, view.viewport()->height() - 2));
    EXPECT_EQ(bottom.row(), total - 1);
    EXPECT_EQ(model.data(bottom, Qt::EditRole).toLongLong(), total);
    EXPECT_LE(db->fetchedRows() - before, 3 * model.pageSize());
}

TEST_P(TableModelTest, ATableStandingBeyondTheFirstPageIsCountedAtOnce)
{
    const int total = largeRowCount();
    std::unique_ptr<Table> table = numbers(total);
    ASSERT_TRUE(table->FindKey({total - 10}));
    TableModel model(*table);
    EXPECT_TRUE(model.countKnown());
    EXPECT_EQ(model.rowCount(), total);
    EXPECT_EQ(model.currentRow(), total - 11);
    EXPECT_EQ(model.data(model.index(total - 11, 0), Qt::EditRole).toLongLong(), total - 10);

    // A table shorter than a page needs no count either.
    table->SetRange({5}, {9});
    EXPECT_TRUE(model.countKnown());
    EXPECT_EQ(model.rowCount(), 5);
}

// ---- following the table ------------------------------------------------------------------

TEST_P(TableModelTest, FollowsTheTablesCurrentRowAndMovesTheTableToARow)
{
    addStandardPatients();
    patients->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    patients->Open();
    TableModel model(*patients);
    model.setPaging(2, 2);
    model.completeCount();
    QSignalSpy spy(&model, &TableModel::currentRowChanged);
    EXPECT_EQ(model.currentRow(), 0);

    // The table moves: the model tells which row to select.
    patients->Next();
    EXPECT_EQ(model.currentRow(), 1);
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toInt(), 1);
    ASSERT_TRUE(patients->Locate(QStringLiteral("CODIGO_PACIENTE"), {QStringLiteral("00004")}));
    EXPECT_EQ(model.currentRow(), patients->RecNo() - 1);
    EXPECT_EQ(spy.last().at(0).toInt(), model.currentRow());
    EXPECT_EQ(model.data(model.index(model.currentRow(), 0)).toString(), QStringLiteral("00004"));
    patients->Last();
    EXPECT_EQ(model.currentRow(), 8);
    patients->Insert(); // a new row is on no row of the grid
    EXPECT_EQ(model.currentRow(), -1);
    patients->Cancel();
    EXPECT_EQ(model.currentRow(), 8);

    // The grid picks a row: the table stands on it.
    for (int row : {3, 0, 7, 5}) {
        model.gotoRow(row);
        EXPECT_EQ(patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(),
                  model.data(model.index(row, 0)).toString());
        EXPECT_EQ(patients->RecNo(), row + 1);
        EXPECT_EQ(model.currentRow(), row);
        EXPECT_EQ(spy.last().at(0).toInt(), row);
    }
    EXPECT_THROW(model.gotoRow(9), db::EDatabaseError);
    EXPECT_EQ(model.currentRow(), 5);
}

TEST_P(TableModelTest, AnotherWorkstationsChangesAreSeenOnceTheModelNoticesTheStamp)
{
    addStandardPatients();
    patients->Open();
    TableModel model(*patients);
    model.setPaging(2, 2);
    model.completeCount();
    ASSERT_EQ(model.rowCount(), 9);
    QSignalSpy resets(&model, &TableModel::modelReset);

    auto other = openStore();
    Table second(*other, patientsDef());
    second.Open();
    second.Append();
    second.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00000"));
    second.Post();

    EXPECT_EQ(model.rowCount(), 9); // nothing noticed yet
    EXPECT_TRUE(model.checkForChanges());
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(modelColumn(model, QStringLiteral("CODIGO_PACIENTE")).value(0), QStringLiteral("00000"));
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_FALSE(model.checkForChanges()); // nothing new

    // A page read notices a change too, and resets from the event loop, never inside data().
    model.data(model.index(9, 0));
    ASSERT_TRUE(second.FindKey({QStringLiteral("00001")}));
    second.Delete();
    const int resetsBefore = int(resets.size());
    model.data(model.index(4, 0)); // a page not cached: read now, reset queued
    EXPECT_EQ(resets.size(), resetsBefore);
    ASSERT_TRUE(waitFor([&] { return resets.size() > resetsBefore; }));
    EXPECT_EQ(modelColumn(model, QStringLiteral("CODIGO_PACIENTE")),
              tableColumn(*patients, QStringLiteral("CODIGO_PACIENTE")));
    EXPECT_EQ(model.rowCount(), 9);

    // A row the grid still shows but another workstation deleted cannot be stood on.
    ASSERT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("00003"));
    ASSERT_TRUE(second.FindKey({QStringLiteral("00003")}));
    second.Delete();
    const int resetsBeforeGoto = int(resets.size());
    EXPECT_THROW(model.gotoRow(2), db::EDBEngineError);
    ASSERT_TRUE(waitFor([&] { return resets.size() > resetsBeforeGoto; }));
    model.completeCount();
    EXPECT_EQ(model.rowCount(), 8);
}

TEST_P(TableModelTest, OrderRangeFilterMasterAndEditsResetTheRows)
{
    addStandardPatients();
    db::createTable(*db, visitsDef());
    Table visits(*db, visitsDef());
    visits.Open();
    for (const char* code : {"00001", "00001", "00002", "00002", "00003"}) {
        visits.Append();
        visits.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QString::fromLatin1(code));
        visits.FieldByName(QStringLiteral("MOTIVO"))
            ->setAsString(QStringLiteral("Revisión ") + QString::fromLatin1(code));
        visits.Post();
    }
    visits.Close();
    patients->Open();
    TableModel model(*patients);
    model.setPaging(2, 2);
    QSignalSpy resets(&model, &TableModel::modelReset);

    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    auto field = [&](const char* name) { return patients->FieldByName(QString::fromLatin1(name)); };
    const std::vector<Step> steps = {
        {"order", [&] { patients->setIndexName(QStringLiteral("INDICE_FECHA")); }},
        {"range", [&] { patients->SetRange({QDate(2024, 2, 1)}, {QDate(2024, 2, 1)}); }},
        // As many rows as before: only the rows themselves tell the ranges apart.
        {"other range, same count", [&] { patients->SetRange({QDate(2024, 2, 3)}, {QDate(2024, 2, 5)}); }},
        {"no range", [&] { patients->CancelRange(); }},
        {"filter",
         [&] {
             patients->setFilter(QStringLiteral("DOCTOR='PEREZ'"));
             patients->setFiltered(true);
         }},
        {"other filter",
         [&] { patients->setFilter(QStringLiteral("(DOCTOR='LOPEZ') and (NOMBRE<>'Luis')")); }},
        {"no filter", [&] { patients->setFiltered(false); }},
        {"post",
         [&] {
             patients->First();
             patients->Edit();
             field("FECHA_ALTA")->setAsDate(QDate(2030, 1, 1)); // moves the row to the end
             patients->Post();
         }},
        {"delete",
         [&] {
             patients->First();
             patients->Delete();
         }},
        {"insert",
         [&] {
             patients->Append();
             field("CODIGO_PACIENTE")->setAsString(QStringLiteral("00010"));
             patients->Post();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const qsizetype resetsBefore = resets.size();
        step.change();
        EXPECT_GT(resets.size(), resetsBefore);
        const QStringList shown = modelColumn(model, QStringLiteral("CODIGO_PACIENTE"));
        EXPECT_EQ(shown, tableColumn(*patients, QStringLiteral("CODIGO_PACIENTE")));
        EXPECT_EQ(model.currentRow(), patients->RecNo() - 1);
    }

    // A detail table follows its master row, also to a master row with as many details.
    patients->setIndexName(QString());
    db::DataSource master(patients.get());
    visits.setMasterSource(&master, QStringLiteral("CODIGO_PACIENTE"));
    visits.Open();
    TableModel details(visits);
    details.setColumns({QStringLiteral("MOTIVO")});
    const std::vector<std::pair<const char*, int>> masterRows = {{"00002", 2}, {"00001", 2}, {"00003", 1}};
    for (const auto& [code, visitCount] : masterRows) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(patients->FindKey({QString::fromLatin1(code)}));
        const QString motive = QStringLiteral("Revisión ") + QString::fromLatin1(code);
        EXPECT_EQ(modelColumn(details, QStringLiteral("MOTIVO")), QStringList(qsizetype(visitCount), motive));
    }

    // A closed table shows no rows.
    patients->Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.currentRow(), -1);
}

TEST_P(TableModelTest, AFailedReadIsReportedOnceAndNeverThrownToTheView)
{
    addStandardPatients();
    patients->Open();
    TableModel model(*patients);
    model.setPaging(2, 2);
    model.completeCount();
    ASSERT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("00001"));
    QSignalSpy failures(&model, &TableModel::fetchFailed);

    auto other = openStore();
    other->exec(QStringLiteral("DROP TABLE Pacientes"));
    for (int row = 2; row < 9; ++row)
        EXPECT_FALSE(model.data(model.index(row, 0)).isValid());
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("00001")); // still cached
}

TEST_P(TableModelTest, OutlivingItsTableLeavesAnEmptyModel)
{
    addStandardPatients();
    patients->Open();
    TableModel model(*patients);
    ASSERT_EQ(model.rowCount(), 9);
    patients.reset();
    EXPECT_EQ(model.table(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
    EXPECT_FALSE(model.checkForChanges());
}

VELMORA_ENGINE_TESTS(TableModelTest);

} // namespace
