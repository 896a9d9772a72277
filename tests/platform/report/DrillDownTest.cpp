// Drill-down sub-reports in the preview: collapsed rows are marked on the page, a click on one
// lays the report out again with that row's lines open, and the other rows stay collapsed.
#include "ReportTestSupport.h"

#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
using report::PrintOutcome;
using report::Report;

namespace {

// Gives each test three budgets and a report bound to them, with the lines table following the
// current budget by its number. P0001 has two lines, P0002 one and P0003 none, so the texts
// Limpieza, Empaste and Revisión tell which budget was opened.
class DrillDownTest : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        headers = createTable(
            headersDef(),
            {{QStringLiteral("P0001"), QStringLiteral("A"), QDate(2024, 3, 1), QStringLiteral("Ana"), 150.0},
             {QStringLiteral("P0002"), QStringLiteral("A"), QDate(2024, 3, 2), QStringLiteral("Luis"), 40.0},
             {QStringLiteral("P0003"), QStringLiteral("A"), QDate(2024, 3, 3), QStringLiteral("Eva"), 0.0}});
        lines = createTable(linesDef(),
                            {{QStringLiteral("P0001"), 1, QStringLiteral("Limpieza"), 1, 50.0, 50.0},
                             {QStringLiteral("P0001"), 2, QStringLiteral("Empaste"), 2, 50.0, 100.0},
                             {QStringLiteral("P0002"), 1, QStringLiteral("Revisión"), 1, 40.0, 40.0}});
        source = std::make_unique<db::DataSource>(headers.get());
        // The link narrows the lines to those whose NUMERO equals the current budget's, so the
        // sub-report needs no handler to pick its rows.
        lines->setMasterSource(source.get(), QStringLiteral("NUMERO"));
        report.loadTemplate(QStringLiteral("Resumen Presupuestos.rtm"));
        report.bindPipeline(QStringLiteral("Cabeceras"), headers.get());
        report.bindPipeline(QStringLiteral("Lineas"), lines.get());
    }

    // Members are destroyed in reverse order of declaration, so the source goes before the lines
    // table. Unlinking here keeps that table from pointing at a destroyed source.
    void TearDown() override { lines->setMasterSource(nullptr); }

    // The preview's pages as a PDF's text, saved through its "Guardar" button.
    QString shown(report::PreviewWindow& preview, const QString& name)
    {
        // The script expects the file dialog that the save button opens and answers it with the
        // output path; allUsed() then proves that the click did open one.
        ScriptedDialogs dialogs;
        dialogs.onFile(output(name));
        preview.saveButton()->click();
        EXPECT_TRUE(dialogs.allUsed());
        return pdfPages(output(name)).join(QLatin1Char('\n'));
    }

    std::unique_ptr<db::Table> headers;
    std::unique_ptr<db::Table> lines;
    std::unique_ptr<db::DataSource> source;
    Report report;
};

TEST_F(DrillDownTest, AClickOnACollapsedRowOpensItsLinesAndOnlyThose)
{
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& dialog) {
        auto& preview = dynamic_cast<report::PreviewWindow&>(dialog);
        const std::vector<report::DrillDownSpot> spots = preview.document().drillDowns(0);
        EXPECT_EQ(spots.size(), 3u);
        // EXPECT_EQ goes on after a failure, and the code below indexes spots 0 to 2. An ASSERT
        // macro cannot be used here, because it returns void from a lambda that returns int.
        if (spots.size() != 3)
            return int(QDialog::Accepted);
        const QString before = shown(preview, QStringLiteral("cerrado.pdf"));
        EXPECT_FALSE(before.contains(QStringLiteral("Limpieza")));
        EXPECT_FALSE(before.contains(QStringLiteral("Revisión")));

        // Rows are the master rows in order; a click below the last one opens nothing.
        EXPECT_LT(spots[0].rect.bottom(), spots[1].rect.bottom());
        EXPECT_FALSE(preview.openDrillDownAt(spots[2].rect.bottomLeft() + QPointF(100, 3000)));

        // A real click on the second budget's row.
        preview.show();
        // A simulated click needs a window that is really on screen. viewPoint() then turns the
        // row's centre from page coordinates into the view's.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
        QTest::mouseClick(preview.pageView(), Qt::LeftButton, {}, preview.viewPoint(spots[1].rect.center()));
        const QString after = shown(preview, QStringLiteral("abierto.pdf"));
        EXPECT_TRUE(after.contains(QRegularExpression(QStringLiteral("Revisión +1 +40.00 +40.00"))))
            << after.toStdString();
        EXPECT_FALSE(after.contains(QStringLiteral("Limpieza")));
        EXPECT_TRUE(after.contains(QRegularExpression(QStringLiteral("P0003 +03/03/2024"))));
        // Opening a row lays the page out again, so the spots are read afresh: the rectangles
        // taken earlier belong to the old layout.
        const std::vector<report::DrillDownSpot> left = preview.document().drillDowns(0);
        EXPECT_EQ(left.size(), 2u);
        if (left.size() != 2)
            return int(QDialog::Accepted);
        // Occurrences count the master rows from 0 and keep their numbers when another row opens:
        // with row 1 open, 0 and 2 are left, not 0 and 1.
        EXPECT_EQ(left[0].occurrence, 0);
        EXPECT_EQ(left[1].occurrence, 2);

        // The first one too: both open, the third stays collapsed.
        EXPECT_TRUE(preview.openDrillDownAt(left[0].rect.center()));
        const QString both = shown(preview, QStringLiteral("dos.pdf"));
        EXPECT_TRUE(both.contains(QRegularExpression(QStringLiteral("Empaste +2 +50.00 +100.00"))));
        EXPECT_TRUE(both.contains(QStringLiteral("Revisión")));
        EXPECT_EQ(preview.document().drillDowns(0).size(), 1u);
        return int(QDialog::Accepted);
    });
    // On this device print() opens the preview, so the callback above runs inside the print() call
    // below.
    report.setDeviceType(QStringLiteral("Screen"));
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    EXPECT_TRUE(dialogs.allUsed());
}

TEST_F(DrillDownTest, ExpandedOrOnFileNoRowIsMarkedAndThePrintedLinesFollowTheSwitch)
{
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded);
        report.setDrillDownsExpanded(expanded);
        const auto doc = report.render();
        // A collapsed layout marks its three master rows; an expanded one has nothing left to
        // click.
        EXPECT_EQ(doc->drillDowns(0).size(), expanded ? 0u : 3u);
        report.setDeviceType(QStringLiteral("PDFFile"));
        const QString pdf = output(expanded ? QStringLiteral("todo.pdf") : QStringLiteral("nada.pdf"));
        report.setOutputFileName(pdf);
        ASSERT_EQ(report.print(), PrintOutcome::Printed);
        const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
        // Comparing with the switch covers both passes: the line must be absent when it is false
        // and present when it is true.
        EXPECT_EQ(text.contains(QStringLiteral("Empaste")), expanded);
        EXPECT_EQ(text.contains(QStringLiteral("Revisión")), expanded);
    }
    // A row opened by a click is forgotten when every row is collapsed again.
    report.openDrillDown({QRectF(), 0, 1});
    // The spot was made by hand with an empty rectangle, and the row is found again by the same
    // pair 0 and 1, so the open state does not depend on a place on the page.
    EXPECT_TRUE(report.drillDownRowOpen(0, 1));
    report.setDrillDownsExpanded(false);
    EXPECT_FALSE(report.drillDownRowOpen(0, 1));
}

} // namespace
