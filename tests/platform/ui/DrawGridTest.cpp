// The cell-colouring grid: the draw event sees the drawn row as the current record.
#include "UiTestSupport.h"

#include "platform/ui/TDrawDBGrid.h"

#include <QImage>

using namespace velmora;
using namespace velmora::test;

namespace {

class DrawGridTest : public PatientsTest
{
protected:
    void SetUp() override
    {
        PatientsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the grid would be set up on data that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        grid = std::make_unique<ui::TDrawDBGrid>();
        // DOCTOR and TODOS are not shown: the event reads them from the drawn row.
        grid->setColumns({ui::GridColumn{QStringLiteral("NOMBRE"), QStringLiteral("Nombre")},
                          ui::GridColumn{QStringLiteral("APELLIDOS"), QStringLiteral("Apellidos")}});
        grid->setDataSource(source.get());
        grid->setAlwaysShowSelection(true);
        grid->resize(400, 200);
    }
    void TearDown() override
    {
        // The grid refers to the data source of the base fixture, so it is destroyed before the
        // base takes its own things down.
        grid.reset();
        PatientsTest::TearDown();
    }

    // Returns the colour drawn in a cell, given row first and then column. The image must be a
    // grab of the whole grid.
    QColor cellColour(const QImage& image, int row, int column) const
    {
        // Three quarters across the cell's visible part, clear of its text.
        const QRect cell = grid->visualRect(grid->model()->index(row, column)) & grid->viewport()->rect();
        const QPoint inViewport = cell.topLeft() + QPoint(cell.width() * 3 / 4, cell.height() / 2);
        return image.pixelColor(grid->viewport()->mapTo(grid.get(), inViewport));
    }

    std::unique_ptr<ui::TDrawDBGrid> grid;
};

const QColor kLightRed(255, 172, 172);

TEST_P(DrawGridTest, EventReadsHiddenFieldsOfTheDrawnRowAndTheRowComesBack)
{
    QStringList seen;
    grid->OnDrawFieldCellEvent = [&](ui::TDrawDBGrid* sender, db::Field* field, QColor& colour,
                                     ui::CellFont&) {
        EXPECT_EQ(sender, grid.get());
        db::Table& table = *patients;
        seen << table.FieldByName(QStringLiteral("NOMBRE"))->AsString() + QLatin1Char('/') +
                    field->FieldName();
        if (field->FieldName() == QStringLiteral("NOMBRE") &&
            table.FieldByName(QStringLiteral("TODOS"))->AsBoolean())
            colour = kLightRed;
    };
    int scrolls = 0;
    patients->AfterScroll = [&](db::Table&) { ++scrolls; };
    int notices = 0;
    QObject::connect(source.get(), &db::DataSource::recordChanged, grid.get(), [&] { ++notices; });
    patients->Next(); // the grid stands on BLAS
    // Next itself scrolls and notifies, so both counters start again here and then count only what
    // the drawing causes.
    scrolls = 0;
    notices = 0;
    grid->setFocus();

    const QImage image = grid->grab().toImage();
    EXPECT_TRUE(seen.contains(QStringLiteral("ANA/NOMBRE")));
    EXPECT_TRUE(seen.contains(QStringLiteral("CARMEN/APELLIDOS")));
    EXPECT_TRUE(seen.contains(QStringLiteral("BLAS/NOMBRE")));
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("BLAS"));
    EXPECT_EQ(scrolls, 0) << "drawing moves no record for the window";
    EXPECT_EQ(notices, 0) << "drawing tells no control";

    // TODOS is true for ANA and CARMEN: their name cells are light red; BLAS is the current line.
    EXPECT_EQ(cellColour(image, 0, 0), kLightRed);
    EXPECT_EQ(cellColour(image, 2, 0), kLightRed);
    EXPECT_NE(cellColour(image, 0, 1), kLightRed);
    EXPECT_EQ(cellColour(image, 1, 0), grid->palette().color(QPalette::Highlight))
        << "the selected cell is always in the highlight colour";
}

TEST_P(DrawGridTest, FailingEventIsReportedAndTheRowComesBack)
{
    CapturedErrors errors;
    // An exception thrown while painting must not leave grab. The grid passes its text on to the
    // error reporting, which may happen after the drawing, so the test waits for the message.
    grid->OnDrawFieldCellEvent = [&](ui::TDrawDBGrid*, db::Field*, QColor&, ui::CellFont&) {
        throw db::EDatabaseError(QStringLiteral("fallo al dibujar"));
    };
    // Standing on the last row means that drawing the rows above has to leave it and come back,
    // even though the event fails.
    patients->Last();
    grid->grab();
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("CARMEN"));
    EXPECT_TRUE(waitFor([&] { return !errors.messages.isEmpty(); }));
    EXPECT_EQ(errors.messages.first(), QStringLiteral("fallo al dibujar"));
}

TEST_P(DrawGridTest, RowBeingEditedIsNeverLeftWhileDrawing)
{
    // The handler does nothing but has to be set, because without one the grid draws like the
    // plain grid and this test would not cover the drawing that follows the rows.
    grid->OnDrawFieldCellEvent = [&](ui::TDrawDBGrid*, db::Field*, QColor&, ui::CellFont&) {};
    patients->Edit();
    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("ANABEL"));
    grid->grab();
    EXPECT_EQ(patients->State(), db::DataSetState::Edit);
    EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("ANABEL"));
    // The store still has ANA while the field has ANABEL, so drawing neither posted the edit nor
    // dropped it.
    EXPECT_EQ(storedValue(QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ANA"));
}

TEST_P(DrawGridTest, WhileTheTableIsEditedEachLineIsDrawnFromItsOwnRow)
{
    // TODOS is true for ANA and CARMEN, false for BLAS; the line edited is the current one.
    const struct
    {
        int edited;
        QString typed;
        QStringList seen;
        bool red[3];
    } cases[] = {
        {1, QStringLiteral("BLASITO"), {"ANA", "BLASITO", "CARMEN"}, {true, false, true}},
        {0, QStringLiteral("ANITA"), {"ANITA", "BLAS", "CARMEN"}, {true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QStringList seen;
        grid->OnDrawFieldCellEvent = [&](ui::TDrawDBGrid*, db::Field* field, QColor& colour, ui::CellFont&) {
            if (field->FieldName() != QStringLiteral("NOMBRE"))
                return;
            const QString name = patients->FieldByName(QStringLiteral("NOMBRE"))->AsString();
            // A row has more than one cell and may be painted more than once, so names are kept
            // once. Both lists are sorted later, as the order of drawing is not what is tested.
            if (!seen.contains(name))
                seen << name;
            if (patients->FieldByName(QStringLiteral("TODOS"))->AsBoolean())
                colour = kLightRed;
        };
        // Going to the first row before moving makes `edited` a position counted from the top,
        // wherever the previous case ended.
        patients->First();
        patients->MoveBy(c.edited);
        patients->Edit();
        patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(c.typed);
        const QImage image = grid->grab().toImage();
        seen.sort();
        QStringList expected = c.seen;
        expected.sort();
        EXPECT_EQ(seen, expected);
        for (int row = 0; row < 3; ++row) {
            // The edited line is the current one and is drawn in the highlight colour, so its
            // entry in `red` is not compared.
            if (row != c.edited) {
                EXPECT_EQ(cellColour(image, row, 0) == kLightRed, c.red[row]) << "line " << row;
            }
        }
        EXPECT_EQ(patients->State(), db::DataSetState::Edit);
        EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), c.typed);
        // The typed name is dropped so that the next case starts from the stored names: the second
        // one expects BLAS, not BLASITO.
        patients->Cancel();
    }
}

TEST_P(DrawGridTest, WithoutTheEventItDrawsAsThePlainGrid)
{
    // The plain grid gets the same columns, source, selection setting and size, so a difference
    // between the images can come only from TDrawDBGrid's own drawing.
    ui::DBGrid plain;
    plain.setColumns(grid->columns());
    plain.setDataSource(source.get());
    plain.setAlwaysShowSelection(true);
    plain.resize(grid->size());
    EXPECT_EQ(plain.grab().toImage(), grid->grab().toImage());
}

// Tests written with TEST_P run only once their suite is instantiated, so a new parameterised
// suite needs a line like this as well.
VELMORA_ENGINE_TESTS(DrawGridTest);

} // namespace
