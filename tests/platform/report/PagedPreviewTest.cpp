// The preview that opens on its first page: the layout run a step at a time on a stack of its own,
// the pages laid out while the preview is shown or as they are asked for, errors of later pages,
// and a preview closed before its layout ended.
#include "ReportTestSupport.h"

#include "platform/report/Output.h"
#include "platform/report/PagedLayout.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/StepRunner.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

using namespace velmora;
using namespace velmora::test;
using report::PrintOutcome;
using report::StepRunner;

namespace {

// --- the step runner ----------------------------------------------------------------------

TEST(StepRunnerTest, RunsItsRoutineAStepAtATime)
{
    // Each step adds its number, so the contents show how far the routine has got and that no step
    // ran twice.
    std::vector<int> done;
    StepRunner runner([&](StepRunner& self) {
        done.push_back(1);
        self.pause();
        done.push_back(2);
        self.pause();
        done.push_back(3);
    });
    EXPECT_TRUE(done.empty()) << "nothing runs before the first resume";
    EXPECT_TRUE(runner.resume());
    EXPECT_EQ(done, std::vector<int>({1}));
    EXPECT_TRUE(runner.resume());
    EXPECT_EQ(done, std::vector<int>({1, 2}));
    // After the second pause no other follows, so this resume runs to the end and returns false.
    // True means that the routine stopped at a pause and has more to do.
    EXPECT_FALSE(runner.resume());
    EXPECT_EQ(done, std::vector<int>({1, 2, 3}));
    EXPECT_TRUE(runner.finished());
    EXPECT_FALSE(runner.resume()) << "an ended routine stays ended";
    EXPECT_EQ(done.size(), 3U);
}

// The routine throws after its pause, so the first resume succeeds and the second passes the
// exception on to its caller. The throw also ends the routine.
TEST(StepRunnerTest, AnErrorOfTheRoutineComesOutOfTheResumeThatRanIt)
{
    StepRunner runner([](StepRunner& self) {
        self.pause();
        throw std::runtime_error("página 2");
    });
    EXPECT_TRUE(runner.resume());
    EXPECT_THROW(runner.resume(), std::runtime_error);
    EXPECT_TRUE(runner.finished());
    EXPECT_NO_THROW(runner.resume()) << "the error is given once";
}

TEST(StepRunnerTest, ARunnerDestroyedMidwayUnwindsItsRoutine)
{
    // The destructor writes through a pointer to a variable outside the routine, which can still
    // be read once the routine's stack is gone.
    struct Flag
    {
        bool* set;
        ~Flag() { *set = true; }
    };
    bool destroyed = false;
    bool ranOn = false;
    {
        StepRunner runner([&](StepRunner& self) {
            // This object is alive across the pause, so only unwinding the suspended routine can
            // destroy it.
            const Flag flag{&destroyed};
            self.pause();
            ranOn = true;
        });
        runner.resume();
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed) << "the routine's objects were destroyed";
    EXPECT_FALSE(ranOn) << "nothing after the pause ran";
}

TEST(StepRunnerTest, AResumeFromInsideTheRoutineDoesNothing)
{
    int steps = 0;
    // The pointer is filled in after the runner is built. That is early enough, because the
    // routine does not start before the first resume.
    StepRunner* outer = nullptr;
    StepRunner runner([&](StepRunner& self) {
        ++steps;
        EXPECT_TRUE(self.running());
        // The nested call returns true without running anything. Had it entered the routine again,
        // steps would end above 2.
        EXPECT_TRUE(outer->resume()); // as a timer of an event loop opened by a handler would
        ++steps;
        self.pause();
    });
    outer = &runner;
    EXPECT_TRUE(runner.resume());
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(runner.running());
}

TEST(StepRunnerTest, TheRoutineHasRoomForDeepCalls)
{
    // A few hundred kilobytes of frames, as Qt's text layout or a dialog opened by a handler use.
    std::function<int(int)> down = [&](int depth) {
        // With depths 2000 down to 0 there are 2001 calls, each holding 1024 bytes, so at least 2
        // MB of stack is in use at the deepest point. The volatile buffer is read again after the
        // inner call, so it cannot be optimised away.
        volatile char frame[1024];
        frame[0] = char(depth);
        return depth == 0 ? 0 : down(depth - 1) + 1 + frame[0] * 0;
    };
    int reached = 0;
    StepRunner runner([&](StepRunner&) { reached = down(2000); });
    EXPECT_FALSE(runner.resume());
    EXPECT_EQ(reached, 2000);
}

// --- the preview of a layout in progress ---------------------------------------------------

class PagedPreviewTest : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Rows 1 to 150 belong to ALONSO and 151 to 300 to CASTRO, already in group order. The
        // dates cycle through February: row 1 falls on the 2nd, row 28 on the 1st.
        std::vector<QVariantList> rows;
        for (int i = 1; i <= kRows; ++i)
            rows.push_back({i, QDate(2024, 2, 1).addDays(i % 28),
                            i <= kRows / 2 ? QStringLiteral("ALONSO") : QStringLiteral("CASTRO"),
                            QStringLiteral("Concepto %1").arg(i, 4, 10, QLatin1Char('0')), 10.0 + i,
                            QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        table = createTable(movementsDef(), rows);
        report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
        report.bindPipeline(QStringLiteral("Movimientos"), table.get());
        // This full layout gives the page count that the tests expect. It runs before the handler
        // is attached, so detailLines is still 0 when a test begins.
        pageCount = report.render()->pageCount();
        ASSERT_GE(pageCount, 5);
        // Counts the rows laid out and fails on the chosen one. Codes start at 1, so the initial
        // failingRow of -1 matches no row.
        report.band(QStringLiteral("ppDetailBand1"))->BeforePrint = [this] {
            ++detailLines;
            if (table->FieldByName(QStringLiteral("CODIGO"))->AsInteger() == failingRow)
                throw db::EDatabaseError(QStringLiteral("Error de lectura en la fila"));
        };
        report.setDeviceType(QStringLiteral("Screen"));
    }

    // The cast is to a reference, so a dialog of another class throws std::bad_cast instead of
    // giving a null pointer.
    static report::PreviewWindow& preview(QDialog& dialog)
    {
        return dynamic_cast<report::PreviewWindow&>(dialog);
    }
    // Finds the page total by its text, since the label is reached through no accessor here. An
    // empty string means that no label starts with " de ".
    static QString total(report::PreviewWindow& preview)
    {
        for (QLabel* label : preview.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral(" de ")))
                return label->text();
        return {};
    }

    static constexpr int kRows = 300;
    std::unique_ptr<db::Table> table;
    report::Report report;
    int pageCount = 0;
    int detailLines = 0;
    int failingRow = -1;
};

TEST_F(PagedPreviewTest, ThePreviewOpensOnItsFirstPageBeforeTheOthersAreLaidOut)
{
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& dialog) {
        auto& shown = preview(dialog);
        EXPECT_EQ(shown.pageCount(), 1);
        EXPECT_FALSE(shown.layoutComplete());
        EXPECT_LT(detailLines, kRows / 3) << "little more than the first page's rows were laid out";
        EXPECT_EQ(total(shown), QStringLiteral(" de 1…"));
        // The page count is not known yet: the first page says so.
        const QString firstPdf = output(QStringLiteral("primera.pdf"));
        // The document is written directly, not through the save button, because saving would
        // first lay out the remaining pages and the unknown page count could not be seen.
        QFile file(firstPdf);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(report::pdfBytes(shown.document()));
        file.close();
        const QStringList first = pdfPages(firstPdf);
        EXPECT_TRUE(first.value(0).contains(QStringLiteral("Página 1 de …"))) << first.value(0).toStdString();

        // Page indexes start at 0, so asking for 2 lays out the second and third pages and no
        // more, which makes the count 3.
        shown.setCurrentPage(2); // a page not laid out yet is laid out when asked for
        EXPECT_EQ(shown.currentPage(), 2);
        EXPECT_EQ(shown.pageCount(), 3);
        EXPECT_TRUE(shown.finishLayout());
        EXPECT_TRUE(shown.layoutComplete());
        EXPECT_EQ(shown.pageCount(), pageCount);
        EXPECT_EQ(total(shown), QStringLiteral(" de %1").arg(pageCount));
        // The opening, the jump to page 3 and finishLayout() continue one layout. Starting again
        // at any of them would count some rows twice.
        EXPECT_EQ(detailLines, kRows) << "each row laid out once";
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    EXPECT_TRUE(dialogs.allUsed());
}

TEST_F(PagedPreviewTest, ThePreviewLaysTheRestOutWhileItIsShownAndSavesThemAll)
{
    const QString pdf = output(QStringLiteral("vista.pdf"));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& dialog) {
        auto& shown = preview(dialog);
        // qWaitFor() keeps the event loop running for up to 20 seconds, and the preview advances
        // its layout from there. The test itself asks for no page.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.layoutComplete(); }, 20000));
        EXPECT_EQ(shown.pageCount(), pageCount);
        EXPECT_EQ(total(shown), QStringLiteral(" de %1").arg(pageCount));
        shown.saveButton()->click();
        return int(QDialog::Accepted);
    });
    // Registered before print(), because the save button is clicked while that call is still
    // running.
    dialogs.onFile(pdf);
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    EXPECT_TRUE(dialogs.allUsed());
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), pageCount);
    // Even the first page, which showed "…" while the layout was going on, must carry the final
    // count in the saved file.
    for (int i = 0; i < pageCount; ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(pageCount))) << i;
    EXPECT_EQ(detailLines, kRows);
}

TEST_F(PagedPreviewTest, SavingFromThePreviewFirstLaysEveryPageOut)
{
    const QString pdf = output(QStringLiteral("guardado.pdf"));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& dialog) {
        // The click comes at once, with no wait for the layout, so the button has to finish the
        // remaining pages before it writes.
        preview(dialog).saveButton()->click();
        return int(QDialog::Accepted);
    });
    dialogs.onFile(pdf);
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), pageCount);
    // arg() replaces both %1 markers with the same number, so this is the last page of the last
    // page count.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Página %1 de %1").arg(pageCount)));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("TOTALES:")));
}

TEST_F(PagedPreviewTest, AnErrorOnALaterPageClosesThePreviewAndReachesTheCaller)
{
    // Row 290 of 300 lies well past the first page, so the preview opens before the error occurs.
    failingRow = kRows - 10;
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& dialog) {
        auto& shown = preview(dialog);
        EXPECT_FALSE(shown.finishLayout());
        EXPECT_EQ(shown.result(), int(QDialog::Rejected));
        EXPECT_TRUE(shown.layoutError());
        EXPECT_FALSE(shown.finishLayout()) << "nothing more is laid out";
        return shown.result();
    });
    // The exception has to cross the layout's own stack and the dialog before it leaves print().
    // It is caught by hand so that its message can be compared as well as its type.
    try {
        report.print();
        ADD_FAILURE() << "the error was swallowed";
    } catch (const db::EDatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Error de lectura en la fila"));
    }
    EXPECT_TRUE(dialogs.allUsed());
}

TEST_F(PagedPreviewTest, AnErrorOnTheFirstPageShowsNoPreview)
{
    // Row 3 is on the first page, which is laid out before the dialog opens, so print() throws
    // with nothing shown.
    failingRow = 3;
    ScriptedDialogs dialogs; // no preview expected
    EXPECT_THROW(report.print(), db::EDatabaseError);
    EXPECT_TRUE(dialogs.seen().isEmpty());
}

TEST_F(PagedPreviewTest, APreviewClosedEarlyLaysNothingMoreOutAndPutsTheRowBack)
{
    table->First();
    // First() and 41 steps put the table on its 42nd row, a place that neither the start nor the
    // end of a layout would leave it on by chance.
    for (int i = 0; i < 41; ++i)
        table->Next();
    const int current = table->FieldByName(QStringLiteral("CODIGO"))->AsInteger();
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog&) { return int(QDialog::Accepted); });
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    EXPECT_LT(detailLines, kRows / 2);
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), current);

    // The report prints whole afterwards.
    detailLines = 0;
    EXPECT_EQ(report.render()->pageCount(), pageCount);
    EXPECT_EQ(detailLines, kRows);
}

TEST_F(PagedPreviewTest, APagedLayoutOfNoRowsUnderPrintNothingHasNoDocument)
{
    // Codes start at 1, so the filter leaves the table open but without rows.
    table->setFilter(QStringLiteral("CODIGO<0"));
    table->setFiltered(true);
    report.setNoDataAction(report::NoDataAction::PrintNothing);
    // With nothing to print, the layout is complete as soon as it is built and its document is
    // null. print() reports the same state as NoData, so a caller must check for null before using
    // the document.
    const report::PagedLayout layout(report);
    EXPECT_EQ(layout.document(), nullptr);
    EXPECT_TRUE(layout.complete());
    ScriptedDialogs dialogs; // no preview expected
    EXPECT_EQ(report.print(), PrintOutcome::NoData);
}

} // namespace
