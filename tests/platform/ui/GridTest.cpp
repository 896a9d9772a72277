// The data grid over a table: paging on a million rows, the current row both ways, in-place
// editing per column, and the grid in information mode.
#include "UiTestSupport.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

// Loads the table with a single INSERT ... SELECT for each engine, so a million rows cost one
// statement. Both branches build the same data: x = 12 gives code 0000012, name N12, surname A12
// and balance 6. The zero padding makes text order equal number order up to seven digits, which
// the checks on the first and last code need. Keep rows at 1 or more, because the recursive query
// yields its first row whatever the limit.
void fillPatients(db::Database& store, db::Engine engine, int rows)
{
    if (engine == db::Engine::SQLite) {
        // The count starts at 1 and x + 1 is added only while x < rows, so the last row inserted
        // is exactly x = rows.
        store
            .exec(
                QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                               "INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, SALDO) "
                               "SELECT printf('%07d', x), 'N' || x, 'A' || (x % 5000), x * 0.5 FROM c")
                    .arg(rows))
            .finish();
    } else {
        // generate_series includes both ends. lpad would cut a text longer than seven characters,
        // and 1000000 just fits.
        store
            .exec(QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, SALDO) "
                                 "SELECT lpad(x::text, 7, '0'), 'N' || x, 'A' || (x % 5000), x * 0.5 "
                                 "FROM generate_series(1, %1) x")
                      .arg(rows))
            .finish();
        // Gives the planner statistics on the rows just loaded. Without them it would plan the
        // paging queries from defaults until the server gathered its own.
        store.exec(QStringLiteral("ANALYZE Pacientes")).finish();
    }
}

QList<ui::GridColumn> codeAndName()
{
    // The order here fixes the column numbers used throughout the tests: 0 is the code, 1 the
    // name, and a column appended later is 2.
    return {ui::GridColumn{QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("Código")},
            ui::GridColumn{QStringLiteral("NOMBRE"), QStringLiteral("Nombre")}};
}

class MillionRowGridTest : public EngineTest
{
};

// Walks the grid by keyboard from the top to the last row and back, then compares the connection's
// count of fetched rows with a bound that grows with the rows shown and not with kRows.
TEST_P(MillionRowGridTest, ScrollsEndToEndReadingOnlyTheRowsItShows)
{
    constexpr int kRows = 1000000;
    db::createTable(*db, patientsDef());
    fillPatients(*db, GetParam(), kRows);
    db::Table patients(*db, patientsDef());
    db::DataSource source(&patients);
    patients.Open();

    ui::DBGrid grid;
    grid.setColumns(codeAndName());
    grid.setDataSource(&source);
    grid.resize(400, 300);
    ASSERT_TRUE(showActive(grid));
    grid.setFocus();
    // Taken once the grid is on screen, so that rows read by opening and showing it are left out
    // of the difference.
    const qint64 start = db->fetchedRows();
    // The division drops a row that is only partly visible and the + 1 puts it back: 275 pixels
    // with rows of 30 give 9 + 1 = 10.
    const int shown = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize() + 1;
    ASSERT_GT(shown, 5);

    int pages = 0;
    // Counts page keys only. The jumps with Ctrl+End and Ctrl+Home are the 2 added to pages in the
    // bound.
    auto pageDown = [&] {
        QTest::keyClick(&grid, Qt::Key_PageDown);
        ++pages;
    };
    for (int i = 0; i < 20; ++i)
        pageDown();
    // Lets queued events such as repaints run first, so that what they read and move is settled
    // before the checks.
    QApplication::processEvents();
    EXPECT_EQ(grid.tableModel()->rowCount(), kRows);
    // RecNo counts from 1 and the model's rows from 0.
    EXPECT_EQ(patients.RecNo(), grid.currentIndex().row() + 1);
    EXPECT_EQ(grid.currentIndex().row(), grid.tableModel()->currentRow());

    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().row(), kRows - 1);
    EXPECT_EQ(patients.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("1000000"));
    // Pages back from the far end too, so the reading there is measured as well as at the top.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(&grid, Qt::Key_PageUp);
        ++pages;
    }
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(patients.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString(), QStringLiteral("0000001"));

    // Rows shown, plus a page of the model at each end of what was shown and a row per move.
    const qint64 fetched = db->fetchedRows() - start;
    // With 40 page keys and, say, 10 rows shown, this is 42 * 10 + 4 model pages + 4 * 42. The
    // cast makes the product 64 bits wide, like the count it is compared with.
    const qint64 bound = qint64(pages + 2) * shown + 4 * db::TableModel::kDefaultPageSize + 4 * (pages + 2);
    RecordProperty("rows_fetched", int(fetched));
    RecordProperty("pages", pages);
    EXPECT_LT(fetched, bound) << "rows fetched: " << fetched << ", bound " << bound;
    EXPECT_LE(grid.tableModel()->cachedPages(), db::TableModel::kDefaultMaxPages);
}

VELMORA_ENGINE_TESTS(MillionRowGridTest);

// The tests below rely on three rows in this order: ANA (code 00001), BLAS and CARMEN, at grid
// rows 0, 1 and 2.
class GridTest : public PatientsTest
{
};

// Checks both directions: the table's Last() must move the grid, then a key and a mouse click in
// the grid must move the table.
TEST_P(GridTest, CurrentLineAndCurrentRowFollowEachOther)
{
    ui::DBGrid grid;
    grid.setColumns(codeAndName());
    grid.setDataSource(source.get());
    ASSERT_TRUE(showActive(grid));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("\u25B6"));

    patients->Last();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // The arrow belongs to the current row alone, so row 0 must lose it once the table has moved
    // to the last row.
    EXPECT_TRUE(grid.model()->headerData(0, Qt::Vertical).toString().isEmpty());

    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("BLAS"));
    // visualRect answers in viewport coordinates, hence the click on the viewport and not on the
    // grid. The grid must be on screen for the rectangle to be real.
    const QRect firstRow = grid.visualRect(grid.model()->index(0, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, firstRow.center());
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("ANA"));
}

TEST_P(GridTest, ColumnsShowTheirFormatsAndAlignment)
{
    ui::DBGrid grid;
    QList<ui::GridColumn> columns = codeAndName();
    columns.append(
        ui::GridColumn{QStringLiteral("SALDO"), QStringLiteral("Saldo"), QStringLiteral("###,##0.00")});
    grid.setColumns(columns);
    grid.setDataSource(source.get());
    // Second patient, third column: the balance of 2469 that both formats below are tried on.
    const QModelIndex saldo = grid.model()->index(1, 2);
    EXPECT_EQ(saldo.data().toString(), QStringLiteral("2,469.00"));
    // The role holds an int of combined flags, so the right-hand bit is tested instead of
    // comparing the whole value.
    EXPECT_TRUE(Qt::Alignment(saldo.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
    // The index obtained earlier is read again afterwards, so the new format has to show without
    // setting the columns anew.
    grid.setColumnDisplayFormat(2, QStringLiteral("0.0"));
    EXPECT_EQ(saldo.data().toString(), QStringLiteral("2469.0"));
    // With the source already attached, a field the table lacks is refused as soon as the columns
    // are set.
    EXPECT_THROW(grid.setColumns({ui::GridColumn{QStringLiteral("NO_EXISTE")}}), db::EDatabaseError);
}

TEST_P(GridTest, InPlaceEditingFollowsTheColumnsAndPostsWhenTheLineIsLeft)
{
    db::Field* nombre = patients->FieldByName(QStringLiteral("NOMBRE"));
    // The handler makes the path of the text visible: lower-case typing can only be stored as
    // ELENA if the editor's text went through the field's OnSetText.
    nombre->OnSetText = [](db::Field& field, const QString& text) { field.setAsString(text.toUpper()); };
    ui::DBGrid grid;
    grid.setColumns(codeAndName());
    grid.setDataSource(source.get());
    grid.setEditing(true);
    grid.setColumnReadOnly(0, true);
    ASSERT_TRUE(showActive(grid));
    grid.setFocus();

    grid.setCurrentIndex(grid.model()->index(0, 0));
    QTest::keyClicks(&grid, QStringLiteral("9"));
    EXPECT_EQ(patients->State(), db::DataSetState::Browse) << "a read-only column takes no typing";

    grid.setCurrentIndex(grid.model()->index(0, 1));
    // The key is sent to the grid, not to an editor. It must start the edit, open the editor and
    // also be its first letter, as "e" + "lena" ends up as ELENA.
    QTest::keyClicks(&grid, QStringLiteral("e"));
    EXPECT_EQ(patients->State(), db::DataSetState::Edit);
    // The grid creates its editor on demand, so the test finds it as the widget that has the
    // focus.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("lena"));
    QTest::keyClick(editor, Qt::Key_Down); // the next line: the editor is written, the row posted
    QApplication::processEvents();
    EXPECT_EQ(storedValue(QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ELENA"));
    // The store, the cursor and the display are checked apart: the row is posted, the table now
    // stands on BLAS, and the line that was left shows the new name.
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("BLAS"));
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("ELENA"));

    grid.setColumnReadOnly(1, true); // switched at run time
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(1, 1));
    QTest::keyClicks(&grid, QStringLiteral("x"));
    EXPECT_EQ(patients->State(), db::DataSetState::Browse);
}

// Reading the rows again could send the current cell back to column 0. That column is read-only
// here, so the next key typed would be lost.
TEST_P(GridTest, TheColumnTypedInStaysCurrentWhenTheLineIsPostedAndTheRowsAreReadAgain)
{
    ui::DBGrid grid;
    grid.setColumns(codeAndName());
    grid.setDataSource(source.get());
    grid.setEditing(true);
    grid.setColumnReadOnly(0, true);
    ASSERT_TRUE(showActive(grid));
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    // The first key replaces the old name instead of adding to it, which is why X and not ANAX is
    // stored.
    QTest::keyClicks(&grid, QStringLiteral("X"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Down); // the line is posted and the rows are read again
    EXPECT_EQ(storedValue(QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(), QStringLiteral("X"));
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 1));
    QTest::keyClicks(&grid, QStringLiteral("Y")); // the next line's name, not its read-only code
    EXPECT_EQ(patients->State(), db::DataSetState::Edit);
}

TEST_P(GridTest, LockedLineOpensNoEditor)
{
    // Declared before the table that uses it, so that the table is destroyed first while its
    // connection still exists.
    auto other = openStore(QStringLiteral("OtroPuesto"));
    db::Table elsewhere(*other, patientsDef());
    elsewhere.Open();
    // Both tables stand on the first row after opening, so this edit locks the very line the grid
    // is about to change.
    elsewhere.Edit();
    // Must exist before the key is typed, since it gathers the errors reported from then on.
    CapturedErrors errors;
    ui::DBGrid grid;
    grid.setColumns(codeAndName());
    grid.setDataSource(source.get());
    grid.setEditing(true);
    ASSERT_TRUE(showActive(grid));
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    QTest::keyClicks(&grid, QStringLiteral("x"));
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("Record locked by another user.")});
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "no editor opened";
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("ANA"));
}

TEST_P(GridTest, GridStillScrollsInInformationMode)
{
    ui::FormBase form(QStringLiteral("Prueba"));
    auto* layout = new QVBoxLayout(&form);
    auto* grid = new ui::DBGrid(&form);
    grid->setColumns(codeAndName());
    grid->setDataSource(source.get());
    auto* borrar = new ui::FunctionKeyButton(QStringLiteral("Borrar"), QKeySequence(Qt::Key_F9), &form);
    layout->addWidget(grid);
    layout->addWidget(borrar);
    int deletions = 0;
    // intercept returns true when the information mode has used up the click. The early return
    // then keeps the real action, here the counter, from running.
    QObject::connect(borrar, &QPushButton::clicked, &form, [&] {
        if (ui::InformationMode::intercept(borrar, QStringLiteral("Botón utilizado para borrar.")))
            return;
        ++deletions;
    });
    ASSERT_TRUE(showActive(form));
    ui::InformationMode::setOn(true);
    grid->setFocus();
    // The key goes to the grid although F9 belongs to the button, as it would with a person
    // working in the list.
    QTest::keyClick(grid, Qt::Key_F9);
    EXPECT_EQ(deletions, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("CARMEN"));
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

VELMORA_ENGINE_TESTS(GridTest);

} // namespace
