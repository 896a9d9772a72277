// A long master-detail report in one pass: 2,000 pages with groups, a sub-report per master
// row and a handler that re-ranges the detail table for each master row.
#include "ReportTestSupport.h"

#include "platform/db/Field.h"
#include "platform/report/Report.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace velmora;
using namespace velmora::test;
using report::PrintOutcome;
using report::Report;

namespace {

constexpr int kSeries = 2000; // one page each: the group starts a new page
constexpr int kBudgetsPerSeries = 3;
constexpr int kLinesPerBudget = 4;

class AcceptanceTest : public ReportFixture
{
};

TEST_F(AcceptanceTest, TwoThousandPagesInOnePassWithExactTotalsAndOneHandlerRunPerBand)
{
    std::vector<QVariantList> headerRows;
    std::vector<QVariantList> lineRows;
    for (int s = 1; s <= kSeries; ++s) {
        const QString series = QStringLiteral("S%1").arg(s, 4, 10, QLatin1Char('0'));
        for (int b = 1; b <= kBudgetsPerSeries; ++b) {
            const QString number = QStringLiteral("%1-%2").arg(series).arg(b);
            double total = 0;
            for (int l = 1; l <= kLinesPerBudget; ++l) {
                // Quantities cycle through 1, 2 and 3. For s = 1, b = 1, l = 1 the quantity is 1 +
                // 2 % 3 = 3, the price is 51 / 100 + 0.05 = 0.56 and the amount is 1.68. The added
                // 0.05 keeps every price above zero.
                const int quantity = 1 + (s + l) % 3;
                const double price = double((s * 31 + b * 7 + l * 13) % 9000) / 100.0 + 0.05;
                const double amount = quantity * price;
                total += amount;
                lineRows.push_back(
                    {number, l, QStringLiteral("Concepto %1").arg(l), quantity, price, amount});
            }
            headerRows.push_back({number, series, QDate(2024, 1, 1).addDays(s % 300),
                                  QStringLiteral("Paciente %1").arg(b), total});
        }
    }
    auto headers = createTable(headersDef(), headerRows);
    headers->setIndexName(QStringLiteral("INDICE_GRUPO"));
    auto lines = createTable(linesDef(), lineRows);

    Report report;
    report.loadTemplate(QStringLiteral("Resumen Presupuestos.rtm"));
    report.bindPipeline(QStringLiteral("Cabeceras"), headers.get());
    report.bindPipeline(QStringLiteral("Lineas"), lines.get());
    report.setDrillDownsExpanded(true);
    int masters = 0, details = 0, pageHeaders = 0, groupFooters = 0;
    qint64 rangedRows = 0;
    // Runs before each master band prints and narrows the shared detail table to that budget's
    // number, so the sub-report that follows finds only its own lines. RecordCount() is read after
    // SetRange() because it must give the ranged count, 4 here, which also goes into the caption.
    report.band(QStringLiteral("ppDetailBand1"))->BeforePrint = [&] {
        ++masters;
        const QString number = headers->FieldByName(QStringLiteral("NUMERO"))->AsString();
        lines->SetRange({number}, {number});
        const qint64 count = lines->RecordCount();
        rangedRows += count;
        report.component(QStringLiteral("ppLabelLineas"))->setCaption(QStringLiteral("%1 líneas").arg(count));
    };
    report.band(QStringLiteral("ppSubDetalle"))->BeforePrint = [&] { ++details; };
    report.band(QStringLiteral("ppHeaderBand1"))->BeforePrint = [&] { ++pageHeaders; };
    report.band(QStringLiteral("ppGroupFooterBand1"))->BeforePrint = [&] { ++groupFooters; };
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setOutputFileName(output(QStringLiteral("resumen.pdf")));

    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(report.print(), PrintOutcome::Printed);
    std::cout << "2,000-page report to PDF in " << timer.elapsed() << " ms\n";

    const QStringList pages = pdfPages(output(QStringLiteral("resumen.pdf")));
    ASSERT_EQ(pages.size(), kSeries);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Página 2000 de 2000")));
    // The label includes the word before the number, so page 1 is not also found in "Página 11 de
    // 2000". Finding each label exactly once on its own page shows that numbering and total are
    // right throughout.
    for (int i = 0; i < kSeries; ++i)
        ASSERT_EQ(pages[i].count(QStringLiteral("Página %1 de 2000").arg(i + 1)), 1) << i;

    // Each handler ran once per printed band.
    EXPECT_EQ(masters, kSeries * kBudgetsPerSeries);
    // 2000 series x 3 budgets x 4 lines = 24,000 detail bands. A second layout pass that ran the
    // handlers again would raise this count and the others.
    EXPECT_EQ(details, kSeries * kBudgetsPerSeries * kLinesPerBudget);
    EXPECT_EQ(rangedRows, details);
    EXPECT_EQ(pageHeaders, kSeries);
    EXPECT_EQ(groupFooters, kSeries);

    // Every series total equals SQL's sum over the same lines.
    QHash<QString, double> sums;
    // The expected totals come from the database, not from the `total` computed above, so the
    // report is compared with the rows as they were stored.
    QSqlQuery query(store->connection());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT c.GRUPO, SUM(l.IMPORTE) FROM Lineas l "
                                          "JOIN Cabeceras c ON c.NUMERO = l.NUMERO GROUP BY c.GRUPO")));
    while (query.next())
        sums.insert(query.value(0).toString(), query.value(1).toDouble());
    query.finish();
    // Needed before the lookups below: QHash::value() gives 0 for a missing key, which would hide
    // a series absent from the query.
    ASSERT_EQ(sums.size(), kSeries);
    const QRegularExpression total(QStringLiteral("Total líneas de la serie +(S[0-9]{4}) +([0-9,.]+)"));
    int checked = 0;
    for (const QString& page : pages) {
        const QRegularExpressionMatch m = total.match(page);
        ASSERT_TRUE(m.hasMatch());
        // Compares formatted text, so grouping and the two decimals must match as well as the sum.
        EXPECT_EQ(m.captured(2), db::formatFloat(QStringLiteral("###,###,##0.00"), sums.value(m.captured(1))))
            << m.captured(1).toStdString();
        // One caption per budget, hence three on each page; a range left over from another master
        // would change the number in it.
        EXPECT_EQ(page.count(QStringLiteral("4 líneas")), kBudgetsPerSeries);
        ++checked;
    }
    EXPECT_EQ(checked, kSeries);
    // The range of the last budget is still set on the table at this point.
    lines->CancelRange();
}

} // namespace
