// The layout pass, read back from PDF output: page furniture on every page, groups and their
// totals, page numbers, long texts across pages, handlers, sub-reports, empty data, errors.
#include "ReportTestSupport.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/image/Jpeg.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"

#include <QPainter>
#include <QRegularExpression>

using namespace velmora;
using namespace velmora::test;
using report::PrintOutcome;
using report::Report;

namespace {

// movements() picks from this list with (i * 7) % 3, which equals i % 3: row 1 is BENÍTEZ, row 2
// CASTRO and row 3 ALONSO. Neighbouring rows therefore belong to different doctors, and grouping
// depends on the table's order.
const QStringList kDoctors = {QStringLiteral("ALONSO"), QStringLiteral("BENÍTEZ"), QStringLiteral("CASTRO")};

// `count` movements spread over three doctors; every fifth has no income, every fourth an
// expense, so totals must skip empty amounts.
std::vector<QVariantList> movements(int count)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        // Row 1 gets 37 + 0.25 = 37.25, row 4 gets 148, and row 5 gets no income. Amounts end in
        // quarters, which a double holds exactly, so sums do not depend on the order of adding.
        const QVariant income = i % 5 == 0 ? QVariant() : QVariant(double((i * 37) % 1000) + 0.25 * (i % 4));
        // Row 4 gets 4.5 and row 8 gets 8.5. Row 20 has an expense and no income, while rows such
        // as 5 have neither amount.
        const QVariant expense = i % 4 == 0 ? QVariant(double(i % 90) + 0.5) : QVariant();
        rows.push_back({i, QDate(2024, 1, 1).addDays(i % 60), kDoctors[(i * 7) % 3],
                        QStringLiteral("Concepto %1").arg(i, 4, 10, QLatin1Char('0')), income, expense,
                        i % 2 == 0, i % 3 == 0 ? QStringLiteral("SI") : QStringLiteral("NO"), QVariant(),
                        QVariant(), QVariant()});
    }
    return rows;
}

// Writes an expected amount with two decimals as the listing prints it, so 40 becomes "40.00" and
// can be compared with text read from the PDF.
QString money(double value)
{
    return db::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

// Shared by the layout tests: it builds a table of movements, prints a report to a PDF, and reads
// the text back page by page. Expected sums come from the database through SQL, so they do not
// rest on the report's own adding.
class RenderTest : public ReportFixture
{
protected:
    std::unique_ptr<db::Table> movementsTable(int count)
    {
        auto table = createTable(movementsDef(), movements(count));
        // The index brings each doctor's rows together. In insertion order the doctor changes on
        // every row, and the report would start a new group each time.
        table->setIndexName(QStringLiteral("INDICE_DOCTOR"));
        return table;
    }

    // Prints the loaded report to a PDF and returns its pages' text.
    QStringList printPdf(Report& report, const QString& name = QStringLiteral("salida.pdf"))
    {
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setOutputFileName(output(name));
        // EXPECT_EQ lets the helper go on after a failed print, as a function that returns a value
        // cannot use ASSERT_EQ.
        EXPECT_EQ(report.print(), PrintOutcome::Printed);
        return pdfPages(output(name));
    }

    // Sums one column for a doctor, or for the whole table when the name is empty. The column goes
    // into the SQL text because a placeholder can stand only for a value; the doctor is bound as
    // one. SUM skips NULL amounts, as the report's totals must.
    double sqlSum(const QString& column, const QString& doctor = {})
    {
        const QString where = doctor.isEmpty() ? QString() : QStringLiteral(" WHERE DOCTOR = ?");
        const QVariant v =
            store->scalar(QStringLiteral("SELECT SUM(%1) FROM Movimientos%2").arg(column, where),
                          doctor.isEmpty() ? QVariantList() : QVariantList{doctor});
        return v.toDouble();
    }
};

TEST_F(RenderTest, ListingHasItsHeadersOnEveryPageGroupTotalsAndPageNofM)
{
    auto table = movementsTable(150);
    Report report;
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    report.bindPipeline(QStringLiteral("Movimientos"), table.get());
    report.setParameter(QStringLiteral("DESDE"), QDate(2024, 1, 1));
    report.setParameter(QStringLiteral("HASTA"), QDate(2024, 2, 29));
    const QStringList pages = printPdf(report);
    ASSERT_GE(pages.size(), 3);
    // The real number of pages is the expected "de M", so the test holds whatever number of rows
    // fits on a page.
    const int m = int(pages.size());
    for (int i = 0; i < m; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains(QStringLiteral("LISTADO DE MOVIMIENTOS")));
        EXPECT_TRUE(pages[i].contains(QRegularExpression(QStringLiteral("FECHA +CONCEPTO +INGRESO +GASTO"))));
        EXPECT_TRUE(pages[i].contains(QRegularExpression(QStringLiteral("De +01/01/2024 +a +29/02/2024"))));
        // The first count checks the right number, and the second shows that no other page number
        // is printed on the same page.
        EXPECT_EQ(pages[i].count(QStringLiteral("Página %1 de %2").arg(i + 1).arg(m)), 1);
        EXPECT_EQ(pages[i].count(QStringLiteral("Página ")), 1);
    }
    const QString all = pages.join(QLatin1Char('\n'));
    // One occurrence each means that no row is lost or repeated at a page break. The zero padding
    // matters: without it "Concepto 1" would also be found in "Concepto 10".
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(all.count(QStringLiteral("Concepto %1").arg(i, 4, 10, QLatin1Char('0'))), 1) << i;
    for (const QString& doctor : kDoctors) {
        SCOPED_TRACE(doctor.toStdString());
        // Captures the two amounts on the doctor's subtotal line, income first and expense second.
        // The spaces are matched loosely because the text read from a PDF does not keep a fixed
        // gap between columns.
        const QRegularExpression line(QStringLiteral("Subtotal +%1 +([0-9,.]+) +([0-9,.]+)").arg(doctor));
        const QRegularExpressionMatch match = line.match(all);
        ASSERT_TRUE(match.hasMatch());
        EXPECT_EQ(match.captured(1), money(sqlSum(QStringLiteral("INGRESO"), doctor)));
        EXPECT_EQ(match.captured(2), money(sqlSum(QStringLiteral("GASTO"), doctor)));
        // The group header appears once per doctor, even where the group goes on to another page.
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("DOCTOR: +%1\\n").arg(doctor))), 1);
    }
    // Grand totals are looked for on the last page alone, where the summary has to end up.
    const QRegularExpressionMatch totals =
        QRegularExpression(QStringLiteral("TOTALES: +([0-9,.]+) +([0-9,.]+)")).match(pages.last());
    ASSERT_TRUE(totals.hasMatch());
    EXPECT_EQ(totals.captured(1), money(sqlSum(QStringLiteral("INGRESO"))));
    EXPECT_EQ(totals.captured(2), money(sqlSum(QStringLiteral("GASTO"))));
}

TEST_F(RenderTest, HandlersRunOncePerPrintedBandAndChangeWhatPrints)
{
    auto table = movementsTable(150);
    Report report;
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    report.bindPipeline(QStringLiteral("Movimientos"), table.get());
    int headers = 0, details = 0, groupHeaders = 0, groupFooters = 0, footers = 0, summaries = 0, texts = 0;
    QStringList hiddenConcepts;
    // The header prints once per page and in page order, so its counter is also the page number.
    // The caption is set before the band prints and appears on that same page.
    report.band(QStringLiteral("ppHeaderBand1"))->BeforePrint = [&] {
        ++headers;
        report.component(QStringLiteral("ppLabel1"))
            ->setCaption(QStringLiteral("MOVIMIENTOS HOJA %1").arg(headers));
    };
    report.band(QStringLiteral("ppDetailBand1"))->BeforePrint = [&] {
        ++details;
        // Lines with an expense are left out of the listing (their amounts still count).
        const bool withExpense = !table->FieldByName(QStringLiteral("GASTO"))->IsNull();
        // The handler sets the visibility both ways, so each row decides for itself whether it is
        // printed.
        report.band(QStringLiteral("ppDetailBand1"))->setVisible(!withExpense);
        if (withExpense)
            hiddenConcepts << table->FieldByName(QStringLiteral("CONCEPTO"))->AsString();
    };
    report.component(QStringLiteral("ppDBText2"))->BeforePrint = [&] { ++texts; };
    report.band(QStringLiteral("ppGroupHeaderBand1"))->BeforePrint = [&] {
        ++groupHeaders;
        // The C++ escape leaves one backslash in the caption, which must reach the paper as an
        // ordinary character.
        report.component(QStringLiteral("ppLabelDoctor"))->setCaption(QStringLiteral("Dr.\\Dra.:"));
    };
    report.band(QStringLiteral("ppGroupFooterBand1"))->BeforePrint = [&] { ++groupFooters; };
    report.band(QStringLiteral("ppFooterBand1"))->BeforePrint = [&] { ++footers; };
    report.band(QStringLiteral("ppSummaryBand1"))->BeforePrint = [&] { ++summaries; };

    const QStringList pages = printPdf(report);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(details, 150);
    // The detail handler runs 150 times because it is what decides to hide a row; the text's
    // handler runs for the 150 - 37 = 113 rows that stay visible.
    EXPECT_EQ(texts, 150 - hiddenConcepts.size()); // component handlers run only in printed bands
    EXPECT_EQ(headers, pages.size());
    EXPECT_EQ(footers, pages.size());
    EXPECT_EQ(groupHeaders, 3);
    EXPECT_EQ(groupFooters, 3);
    EXPECT_EQ(summaries, 1);
    const QString all = pages.join(QLatin1Char('\n'));
    // Expenses fall on multiples of 4, and 148 = 37 * 4 is the last one up to 150.
    EXPECT_EQ(hiddenConcepts.size(), 37);
    for (const QString& hidden : hiddenConcepts)
        EXPECT_FALSE(all.contains(hidden)) << hidden.toStdString();
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("MOVIMIENTOS HOJA %1").arg(i + 1)));
    EXPECT_EQ(all.count(QStringLiteral("Dr.\\Dra.:")), 3);
    const QRegularExpressionMatch totals =
        QRegularExpression(QStringLiteral("TOTALES: +([0-9,.]+) +([0-9,.]+)")).match(all);
    ASSERT_TRUE(totals.hasMatch());
    // Each row with an expense was hidden, so this total comes wholly from lines that were not
    // printed.
    EXPECT_EQ(totals.captured(2), money(sqlSum(QStringLiteral("GASTO"))));
}

TEST_F(RenderTest, ADisplayFormatSetByTheWindowIsUsed)
{
    auto table = movementsTable(4);
    Report report;
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    report.bindPipeline(QStringLiteral("Movimientos"), table.get());
    // The row, subtotal and total of the income get three decimals. The expense components are
    // left alone and keep their two, which is why the totals line below mixes 371.500 with 4.50.
    for (const char* name : {"ppDBText3", "ppSubtotalIngreso", "ppTotalIngreso"})
        report.component(QString::fromLatin1(name))->setDisplayFormat(QStringLiteral("###,###,##0.000"));
    const QString all = printPdf(report).join(QLatin1Char('\n'));
    // Row 1: income 37.25; the four rows' incomes 37.25 + 74.5 + 111.75 + 148 = 371.5; one expense, 4.5.
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Concepto 0001 +37\\.250"))));
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("TOTALES: +371\\.500 +4\\.50"))));
}

TEST_F(RenderTest, ALongMemoBreaksAcrossPagesWithoutLosingALine)
{
    QStringList lines;
    for (int i = 1; i <= 260; ++i) {
        QString line = QStringLiteral("Línea %1 de la historia").arg(i, 4, 10, QLatin1Char('0'));
        // Five lines qualify, 50, 100, 150, 200 and 250, and each gets the phrase six times. That
        // gives the 30 occurrences of "relevantes" counted further down.
        if (i % 50 == 0) // some lines are long enough to wrap
            line +=
                QStringLiteral(": ") + QStringLiteral("exploración sin hallazgos relevantes, ").repeated(6);
        lines << line;
    }
    auto table = createTable(
        historyDef(), {{1, QStringLiteral("GARCÍA PÉREZ, ANA"), lines.join(QLatin1Char('\n')), QVariant()}});
    Report report;
    report.loadTemplate(QStringLiteral("Impreso Historia.rtm"));
    report.bindPipeline(QStringLiteral("Historia"), table.get());
    const QStringList pages = printPdf(report);
    ASSERT_GE(pages.size(), 4);
    const int m = int(pages.size());
    // indexOf() can return 0 for the first marker, so the comparison has to start below it.
    qsizetype previous = -1;
    const QString all = pages.join(QLatin1Char('\n'));
    for (int i = 1; i <= 260; ++i) {
        const QString marker = QStringLiteral("Línea %1 de la historia").arg(i, 4, 10, QLatin1Char('0'));
        // A count of one rules out lines lost or printed twice at a break, and the growing
        // position rules out lines out of order.
        EXPECT_EQ(all.count(marker), 1) << i;
        const qsizetype at = all.indexOf(marker);
        EXPECT_GT(at, previous) << i;
        previous = at;
    }
    // The wrapped continuation of a long line keeps its words.
    EXPECT_EQ(all.count(QStringLiteral("relevantes")), 5 * 6);
    // The patient's name and the page number belong to each page, also to those that hold nothing
    // but the continued memo.
    for (int i = 0; i < m; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("GARCÍA PÉREZ, ANA"))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(m))) << i;
    }
    // The label under the memo moves down with it, after its last line.
    EXPECT_EQ(all.count(QStringLiteral("FIN DEL TEXTO")), 1);
    // If the memo ended on the page before, the second search gives -1 and the label's position is
    // still greater, so the check allows the label to stand alone on the last page.
    EXPECT_GT(pages.last().indexOf(QStringLiteral("FIN DEL TEXTO")),
              pages.last().indexOf(QStringLiteral("Línea 0260")));
    EXPECT_EQ(pages.first().count(QStringLiteral("HISTORIA CLÍNICA")), 1); // the title, first page only
    EXPECT_EQ(all.count(QStringLiteral("HISTORIA CLÍNICA")), 1);
}

TEST_F(RenderTest, ALongRichTextBreaksBetweenLinesWithoutLosingAny)
{
    QString html;
    // The bold number and the italic word split each paragraph into several pieces of text. The
    // marker below is plain, so it is found only if the pieces print side by side on one line and
    // in order.
    for (int i = 1; i <= 220; ++i)
        html += QStringLiteral("<p>Párrafo <b>%1</b> del informe con <i>formato</i></p>")
                    .arg(i, 3, 10, QLatin1Char('0'));
    // Here the plain memo is left empty and the HTML goes in the last column, the reverse of the
    // plain text test.
    auto table = createTable(historyDef(), {{1, QStringLiteral("RUIZ, LUIS"), QVariant(), html}});
    Report report;
    report.loadTemplate(QStringLiteral("Impreso Historia Formato.rtm"));
    report.bindPipeline(QStringLiteral("Historia"), table.get());
    const QStringList pages = printPdf(report);
    ASSERT_GE(pages.size(), 3);
    const QString all = pages.join(QLatin1Char('\n'));
    qsizetype previous = -1;
    for (int i = 1; i <= 220; ++i) {
        const QString marker =
            QStringLiteral("Párrafo %1 del informe con formato").arg(i, 3, 10, QLatin1Char('0'));
        // As with the plain memo, each paragraph must appear exactly once and after the one before
        // it. The three-digit number keeps one marker from matching inside another.
        EXPECT_EQ(all.count(marker), 1) << i;
        const qsizetype at = all.indexOf(marker);
        EXPECT_GT(at, previous) << i;
        previous = at;
    }
    EXPECT_EQ(all.count(QStringLiteral("FIN DEL TEXTO")), 1);
}

TEST_F(RenderTest, AReportWithNoRowsDoesWhatTheCallerChose)
{
    // One row for each choice: what print() returns, whether a file is left behind, and the texts
    // expected on its single page.
    struct Case
    {
        report::NoDataAction action;
        PrintOutcome outcome;
        bool file;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {report::NoDataAction::PrintEmptyReport,
         PrintOutcome::Printed,
         true,
         {QStringLiteral("LISTADO DE MOVIMIENTOS"), QStringLiteral("TOTALES:"),
          QStringLiteral("Página 1 de 1")}},
        {report::NoDataAction::PrintMessage,
         PrintOutcome::Printed,
         true,
         {QStringLiteral("No existen datos para elaborar el Listado"), QStringLiteral("Página 1 de 1")}},
        {report::NoDataAction::PrintNothing, PrintOutcome::NoData, false, {}},
    };
    // A count of 0 gives an open table with no rows. The three cases share it, since printing adds
    // nothing to it.
    auto table = movementsTable(0);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        Report report;
        report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
        report.bindPipeline(QStringLiteral("Movimientos"), table.get());
        // The message is passed in each case, but it is expected on paper only with PrintMessage.
        report.setNoDataAction(c.action, QStringLiteral("No existen datos para elaborar el Listado"));
        int details = 0;
        report.band(QStringLiteral("ppDetailBand1"))->BeforePrint = [&] { ++details; };
        // Each case writes to its own file, so one left by an earlier case cannot satisfy or spoil
        // the check that the file exists.
        const QString name = QStringLiteral("vacio%1.pdf").arg(++n);
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setOutputFileName(output(name));
        EXPECT_EQ(report.print(), c.outcome);
        EXPECT_EQ(details, 0);
        EXPECT_EQ(QFile::exists(output(name)), c.file);
        // PrintNothing leaves no PDF to read, so the page checks are skipped.
        if (!c.file)
            continue;
        const QStringList pages = pdfPages(output(name));
        ASSERT_EQ(pages.size(), 1);
        for (const QString& text : c.expected)
            EXPECT_TRUE(pages[0].contains(text)) << text.toStdString();
        // Without rows there is no group, so even the empty report prints no doctor header.
        EXPECT_FALSE(pages[0].contains(QStringLiteral("DOCTOR:")));
    }
}

TEST_F(RenderTest, ASubReportPrintsEachMastersLinesOnlyWhenExpanded)
{
    auto headers = createTable(
        headersDef(),
        {{QStringLiteral("P0001"), QStringLiteral("A"), QDate(2024, 3, 1), QStringLiteral("Ana"), 150.0},
         {QStringLiteral("P0002"), QStringLiteral("A"), QDate(2024, 3, 2), QStringLiteral("Luis"), 0.0},
         {QStringLiteral("P0003"), QStringLiteral("B"), QDate(2024, 3, 3), QStringLiteral("Eva"), 40.0}});
    // Orders the budgets by series, which the report groups by: A takes the first page and B the
    // second.
    headers->setIndexName(QStringLiteral("INDICE_GRUPO"));
    auto lines =
        createTable(linesDef(), {{QStringLiteral("P0001"), 1, QStringLiteral("Limpieza"), 1, 50.0, 50.0},
                                 {QStringLiteral("P0001"), 2, QStringLiteral("Empaste"), 2, 50.0, 100.0},
                                 {QStringLiteral("P0003"), 1, QStringLiteral("Revisión"), 1, 40.0, 40.0}});
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded);
        // A new report for each pass keeps the handler and the switch of one from reaching the
        // other; the two tables are shared.
        Report report;
        report.loadTemplate(QStringLiteral("Resumen Presupuestos.rtm"));
        report.bindPipeline(QStringLiteral("Cabeceras"), headers.get());
        report.bindPipeline(QStringLiteral("Lineas"), lines.get());
        report.setDrillDownsExpanded(expanded);
        report.band(QStringLiteral("ppDetailBand1"))->BeforePrint = [&] {
            const QString number = headers->FieldByName(QStringLiteral("NUMERO"))->AsString();
            // The handler runs for each budget before its band and sub-report print. Narrowing the
            // lines here gives both the record count for the caption and the rows the sub-report
            // will print: two for P0001, none for P0002 and one for P0003.
            lines->SetRange({number}, {number});
            report.component(QStringLiteral("ppLabelLineas"))
                ->setCaption(QStringLiteral("%1 líneas").arg(lines->RecordCount()));
            report.component(QStringLiteral("ppLabelPaciente"))
                ->setCaption(headers->FieldByName(QStringLiteral("PACIENTE"))->AsString());
        };
        const QStringList pages =
            printPdf(report, expanded ? QStringLiteral("abierto.pdf") : QStringLiteral("cerrado.pdf"));
        ASSERT_EQ(pages.size(), 2); // one page per series
        EXPECT_TRUE(pages[0].contains(
            QRegularExpression(QStringLiteral("P0001 +01/03/2024 +Ana +2 líneas +150.00"))));
        EXPECT_TRUE(
            pages[0].contains(QRegularExpression(QStringLiteral("P0002 +02/03/2024 +Luis +0 líneas +0.00"))));
        EXPECT_TRUE(
            pages[1].contains(QRegularExpression(QStringLiteral("P0003 +03/03/2024 +Eva +1 líneas +40.00"))));
        // Compared with the switch, so the line must be missing in the first pass and present in
        // the second.
        EXPECT_EQ(pages[0].contains(QRegularExpression(QStringLiteral("Empaste +2 +50.00 +100.00"))),
                  expanded);
        EXPECT_EQ(pages[1].contains(QRegularExpression(QStringLiteral("Revisión +1 +40.00 +40.00"))),
                  expanded);
        if (expanded) {
            // Each budget's own subtotal, an empty line part for the one without lines.
            EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Total líneas: +150.00"))));
            // P0002 has no lines, yet its sub-report still prints its summary, with a total of
            // 0.00.
            EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Total líneas: +0.00"))));
            // The series total sums the lines the sub-reports printed.
            EXPECT_TRUE(
                pages[0].contains(QRegularExpression(QStringLiteral("Total líneas de la serie +A +150.00"))));
            EXPECT_TRUE(
                pages[1].contains(QRegularExpression(QStringLiteral("Total líneas de la serie +B +40.00"))));
        } else {
            // "Concepto" is looked for as a heading of the lines, so a collapsed report must not
            // print even the sub-report's headings.
            EXPECT_FALSE(pages[0].contains(QStringLiteral("Concepto")));
        }
        // The grand total adds the budgets' own amounts, 150 + 0 + 40 = 190, so it is the same in
        // both passes. The series totals above add lines and need the sub-reports open.
        EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Totales\\.\\.\\. +190.00"))));
        EXPECT_TRUE(pages[1].contains(QStringLiteral("Página 2 de 2")));
        // The range set for the last budget would otherwise stay on the shared table and go into
        // the next pass.
        lines->CancelRange();
    }
}

TEST_F(RenderTest, AQueryFeedsAListingLikeATable)
{
    auto table = movementsTable(90);
    db::Query query(*store, QStringLiteral("CMovimientos"));
    // The ORDER BY does here what the index does for a table: without it the doctors would
    // alternate and each group would break after one row.
    query.setSQL(QStringLiteral("SELECT * FROM Movimientos WHERE CODIGO > :DESDE ORDER BY DOCTOR, CODIGO"));
    // The parameter gets its value before Open(), which runs the statement with it.
    query.ParamByName(QStringLiteral("DESDE"))->setAsInteger(30);
    query.Open();
    Report report;
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    report.bindPipeline(QStringLiteral("Movimientos"), &query);
    const QString all = printPdf(report).join(QLatin1Char('\n'));
    // The condition is strict, so code 30 stays out and 31 is the first one in. Checking both
    // sides of the limit shows that the parameter was applied.
    EXPECT_FALSE(all.contains(QStringLiteral("Concepto 0030")));
    EXPECT_TRUE(all.contains(QStringLiteral("Concepto 0031")));
    for (const QString& doctor : kDoctors) {
        // The limit is written out in this SQL, so the expected value does not pass through the
        // query under test.
        const double expected =
            store
                ->scalar(
                    QStringLiteral("SELECT SUM(INGRESO) FROM Movimientos WHERE CODIGO > 30 AND DOCTOR = ?"),
                    {doctor})
                .toDouble();
        // The amount is escaped because its point would match any character in a pattern. The
        // space at the end closes the number, so a longer amount that begins with the same digits
        // does not match.
        EXPECT_TRUE(all.contains(QRegularExpression(
            QStringLiteral("Subtotal +%1 +%2 ").arg(doctor, QRegularExpression::escape(money(expected))))))
            << doctor.toStdString();
    }
}

TEST_F(RenderTest, ADetailLinkedToItsMasterFollowsEachMasterRow)
{
    std::vector<QVariantList> headerRows;
    std::vector<QVariantList> lineRows;
    for (int h = 1; h <= 40; ++h) {
        const QString number = QStringLiteral("P%1").arg(h, 4, 10, QLatin1Char('0'));
        headerRows.push_back({number, h <= 20 ? QStringLiteral("A") : QStringLiteral("B"), QDate(2024, 4, 1),
                              QStringLiteral("Paciente %1").arg(h), 0.0});
        // Budget h has h % 5 lines: P0004 has four, while P0005 and each later multiple of five
        // have none. The master must move past empty details without keeping the previous budget's
        // lines.
        for (int l = 1; l <= h % 5; ++l)
            lineRows.push_back(
                {number, l, QStringLiteral("Línea %1 de %2").arg(l).arg(number), 1, 10.0 * l, 10.0 * l});
    }
    auto headers = createTable(headersDef(), headerRows);
    headers->setIndexName(QStringLiteral("INDICE_GRUPO"));
    auto lines = createTable(linesDef(), lineRows);
    // This source tells the lines table which budget is current, so no handler has to set a range
    // as in the previous sub-report test.
    db::DataSource source(headers.get());
    lines->setMasterSource(&source, QStringLiteral("NUMERO"));

    Report report;
    report.loadTemplate(QStringLiteral("Resumen Presupuestos.rtm"));
    report.bindPipeline(QStringLiteral("Cabeceras"), headers.get());
    report.bindPipeline(QStringLiteral("Lineas"), lines.get());
    report.setDrillDownsExpanded(true);
    const QStringList pages = printPdf(report);
    ASSERT_GE(pages.size(), 2);
    // Lays the report out a second time just to save its first page as a picture; the checks use
    // the text from the PDF.
    savePagePng(*report.render(), 0, QStringLiteral("maestro-detalle-1"), folder.path(QStringLiteral("png")));
    const QString all = pages.join(QLatin1Char('\n'));
    // Each line must appear once in the whole output. A link that stayed on an earlier budget
    // would repeat some lines and lose others.
    for (const QVariantList& line : lineRows)
        EXPECT_EQ(all.count(line[2].toString() + QLatin1Char(' ')), 1) << line[2].toString().toStdString();
    // Series totals: A holds budgets 1..20, B 21..40; each budget h has lines 10, 20, .. 10 * (h % 5).
    auto seriesTotal = [](int from, int to) {
        // A budget with n lines of 10, 20 up to 10 * n adds 10 * n * (n + 1) / 2: 10, 30, 60 and
        // 100 for n from 1 to 4. Five budgets in a row make 200, so each series of twenty totals
        // 800.
        double sum = 0;
        for (int h = from; h <= to; ++h)
            sum += 10.0 * (h % 5) * (h % 5 + 1) / 2;
        return sum;
    };
    EXPECT_TRUE(
        all.contains(QRegularExpression(QStringLiteral("Total líneas de la serie +A +%1")
                                            .arg(QRegularExpression::escape(money(seriesTotal(1, 20)))))));
    EXPECT_TRUE(
        all.contains(QRegularExpression(QStringLiteral("Total líneas de la serie +B +%1")
                                            .arg(QRegularExpression::escape(money(seriesTotal(21, 40)))))));
    // The source was declared after the lines table and is destroyed first, so the table has to
    // let go of it while it still exists.
    lines->setMasterSource(nullptr);
}

TEST_F(RenderTest, TheMainPipelineIsBackOnTheRowTheWindowHad)
{
    auto table = movementsTable(40);
    table->First();
    // Nine rows on from the first is the tenth in doctor order. Printing walks the table to its
    // end, so finding the same row afterwards proves that the position was put back.
    table->MoveBy(9);
    const QString before = table->FieldByName(QStringLiteral("CONCEPTO"))->AsString();
    Report report;
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    report.bindPipeline(QStringLiteral("Movimientos"), table.get());
    printPdf(report);
    EXPECT_EQ(table->FieldByName(QStringLiteral("CONCEPTO"))->AsString(), before);
}

// Adds what the component catalogue needs: a movements table, a one-row record with text, HTML and
// a photo, and a count of the calls to each named handler. prepare() gives a report these together
// with its parameters, so each test starts from a report that can print.
class CatalogueTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        table = movementsTable(60);
        QImage photo(40, 20, QImage::Format_RGB32);
        photo.fill(QColor(250, 200, 0));
        const QByteArray jpeg = image::writeJpeg(photo, 95);
        // A copy of the movements definition under another name gives a second table with the same
        // columns, kept apart from the movements.
        db::TableDef fichas = movementsDef();
        fichas.name = QStringLiteral("Fichas");
        ficha = createTable(fichas);
        // The detail sub-report prints the current row of its own pipeline.
        ficha->Append();
        ficha->FieldByName(QStringLiteral("CODIGO"))->setAsInteger(1);
        ficha->FieldByName(QStringLiteral("NOTAS"))->setAsString(QStringLiteral("Notas de la ficha"));
        ficha->FieldByName(QStringLiteral("INFORME"))
            ->setAsString(QStringLiteral("<p>Informe <b>con formato</b></p>"));
        ficha->FieldByName(QStringLiteral("FOTO"))->setAsBytes(jpeg);
        // Post() stores the appended row and leaves the table on it, where the sub-report will
        // read it.
        ficha->Post();
    }

    // Loads the template first and then supplies what it asks for: two pipelines, three handlers
    // by name and four parameters. The handlers only count, so they do not alter the page.
    void prepare(Report& report)
    {
        report.loadTemplate(QStringLiteral("Catalogo Componentes.rtm"));
        report.bindPipeline(QStringLiteral("Movimientos"), table.get());
        report.bindPipeline(QStringLiteral("Ficha"), ficha.get());
        for (const char* name :
             {"ppHeaderBand1BeforePrint", "ppDetailBand1BeforePrint", "ppFooterBand1BeforePrint"})
            report.setHandler(QString::fromLatin1(name),
                              [this, name] { ++calls[QString::fromLatin1(name)]; });
        // Purple does not occur among the other colours checked, so finding it on the page
        // identifies the logo.
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(QColor(128, 0, 128));
        report.setParameter(QStringLiteral("LOGO"), logo);
        report.setParameter(QStringLiteral("TITULO"), QStringLiteral("Informe de prueba"));
        report.setParameter(QStringLiteral("DESDE"), QDate(2024, 5, 6));
    }

    std::unique_ptr<db::Table> table;
    std::unique_ptr<db::Table> ficha;
    // A name that was never called reads as 0, both through value() and when operator[] first adds
    // one to it.
    QHash<QString, int> calls;
};

TEST_F(CatalogueTest, EveryComponentPrints)
{
    Report report;
    prepare(report);
    const QStringList pages = printPdf(report);
    ASSERT_GE(pages.size(), 2);
    const QString all = pages.join(QLatin1Char('\n'));
    // The texts come from parameters, from the template and from the record. "Informe con formato"
    // is stored with a bold tag in the middle, so finding it shows that the markup was applied and
    // not printed. The accents make fromUtf8() necessary.
    for (const char* text :
         {"Informe de prueba", "Desde:", "06/05/2024", "CATÁLOGO DE COMPONENTES",
          "Texto enriquecido e inclinado.", "Clínica Velmora", "Calle Mayor, 1", "Revisado",
          "Notas de la ficha", "Informe con formato", "Movimientos:", "Media de ingresos:"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(all.contains(db::formatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime::currentDateTime())));
    const int m = int(pages.size());
    // Page numbers are printed in three forms, and each has to agree with the real count on every
    // page.
    for (int i = 0; i < m; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Hoja %1").arg(i + 1)));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("%1 hojas").arg(m)));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(m)));
    }
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Movimientos: +60\\n"))));
    // The detail handler runs once per movement, 60 times; the header and footer handlers run once
    // per page.
    EXPECT_EQ(calls.value(QStringLiteral("ppDetailBand1BeforePrint")), 60);
    EXPECT_EQ(calls.value(QStringLiteral("ppHeaderBand1BeforePrint")), m);
    EXPECT_EQ(calls.value(QStringLiteral("ppFooterBand1BeforePrint")), m);
}

TEST_F(CatalogueTest, PicturesShapesAndCheckBoxesAppearOnThePage)
{
    Report report;
    prepare(report);
    // Rendered without printing, as colours have to be checked on a picture and not in a PDF's
    // text.
    std::unique_ptr<report::RenderedDocument> doc = report.render();
    ASSERT_TRUE(doc);
    const QString png =
        savePagePng(*doc, 0, QStringLiteral("catalogo-1"), folder.path(QStringLiteral("png")));
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    // The pictures have 100 dots per inch, so a millimetre is about 3.94 pixels.
    const double dotsPerMm = 100 / 25.4;
    // Takes millimetres from the corner of the sheet. The callers add 10 to the template's own
    // coordinates for the margin: x 172 in the header is 182 mm on the sheet, which falls on pixel
    // 717.
    auto pixel = [&](double xMm, double yMm) {
        return page.pixelColor(qRound(xMm * dotsPerMm), qRound(yMm * dotsPerMm));
    };
    // Each channel may differ by less than 40, which leaves room for scaling and image compression
    // but still tells the tested colours apart.
    auto near = [](const QColor& c, int r, int g, int b) {
        return qAbs(c.red() - r) < 40 && qAbs(c.green() - g) < 40 && qAbs(c.blue() - b) < 40;
    };
    // The template's BMP picture: red on its left half, blue on its right (page header, x 170..190).
    EXPECT_TRUE(near(pixel(10 + 172, 10 + 3), 0xc8, 0x1e, 0x1e)) << pixel(182, 13).name().toStdString();
    EXPECT_TRUE(near(pixel(10 + 188, 10 + 3), 0x1e, 0x3c, 0xc8)) << pixel(198, 13).name().toStdString();
    // The logo parameter, centred in its 30 x 12 mm box under the title (purple).
    EXPECT_TRUE(near(pixel(10 + 15, 10 + 16 + 14), 128, 0, 128)) << pixel(25, 40).name().toStdString();
    // The column header's grey background.
    EXPECT_TRUE(near(pixel(10 + 60, 10 + 16 + 20 + 0.5), 0xdd, 0xdd, 0xdd));
    // The summary on the last page: the ellipse's green fill, the ticked check box's tick.
    const QImage last(savePagePng(*doc, doc->pageCount() - 1, QStringLiteral("catalogo-ultima"),
                                  folder.path(QStringLiteral("png"))));
    ASSERT_FALSE(last.isNull());
    // How far down the ellipse lies depends on what printed above it, so a whole column of pixels
    // 115 mm from the left edge is searched, every second one, until green is found.
    bool green = false;
    for (int y = 0; y < last.height() && !green; y += 2)
        green = near(last.pixelColor(qRound((10 + 105) * dotsPerMm), y), 0x3c, 0x8c, 0x3c);
    EXPECT_TRUE(green);
}

TEST_F(CatalogueTest, AHandlerTheProgramDoesNotHaveStopsThePrintBeforeAnyOutput)
{
    Report report;
    prepare(report);
    // An empty handler takes back the one that prepare() set, which leaves the report as if the
    // program had never supplied it.
    report.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), nullptr);
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setOutputFileName(output(QStringLiteral("nunca.pdf")));
    try {
        report.print();
        FAIL() << "no error";
    } catch (const report::ReportError& e) {
        // The message has to name the handler, its place in the template and the template itself,
        // enough to find the entry that asks for it.
        EXPECT_TRUE(e.message().contains(QStringLiteral("ppDetailBand1BeforePrint"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("bands.detail.beforePrint"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Catalogo Componentes.rtm"))) << e.what();
    }
    // No file was created and the page header's handler never ran, so the handlers are checked
    // before the layout begins.
    EXPECT_FALSE(QFile::exists(output(QStringLiteral("nunca.pdf"))));
    EXPECT_EQ(calls.value(QStringLiteral("ppHeaderBand1BeforePrint")), 0);
}

TEST_F(RenderTest, PicturesComeFromAFileBesideTheTemplateOrOneTheWindowLoads)
{
    // Makes a JPEG of a single colour, so one pixel at the centre of a picture is enough to tell
    // which one was drawn there.
    auto jpegOf = [](QColor colour) {
        QImage picture(30, 30, QImage::Format_RGB32);
        picture.fill(colour);
        return image::writeJpeg(picture, 95);
    };
    // The picture must be in place before loadTemplate(), which fails when a file the template
    // names is absent, as the end of this test shows.
    writeDatos(QStringLiteral("sello.jpg"), jpegOf(QColor(0, 160, 0)));
    // The first image names its file and the second has none, so the second stays empty until the
    // program loads a picture into it.
    writeDatos(QStringLiteral("Imagenes.rtm"), R"({"format": "velmora-report", "version": 1,
        "bands": {"detail": {"height": 40, "components": [
          {"type": "image", "name": "ppSello", "file": "sello.jpg", "x": 0, "y": 0, "width": 30, "height": 30},
          {"type": "image", "name": "ppExploracion", "x": 40, "y": 0, "width": 30, "height": 30}]}}})");
    const QString exploration = output(QStringLiteral("exploracion.jpg"));
    {
        // The inner block closes the file, so its bytes are on disk before loadPicture() reads it.
        QFile file(exploration);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpegOf(QColor(0, 0, 200)));
    }
    Report report;
    report.loadTemplate(QStringLiteral("Imagenes.rtm"));
    // A failed load throws and leaves the component usable: the next call loads the right picture
    // into it.
    EXPECT_THROW(
        report.component(QStringLiteral("ppExploracion"))->loadPicture(output(QStringLiteral("no.jpg"))),
        report::ReportError);
    report.component(QStringLiteral("ppExploracion"))->loadPicture(exploration);
    std::unique_ptr<report::RenderedDocument> doc = report.render();
    const QImage page = doc->pageImage(0, 100);
    const double dotsPerMm = 100 / 25.4;
    // Each box is 30 mm wide. With the 10 mm margin the first one's centre is at 10 + 15, and the
    // second, which starts at 40, has its centre at 10 + 40 + 15.
    const QColor file = page.pixelColor(qRound((10 + 15) * dotsPerMm), qRound((10 + 15) * dotsPerMm));
    const QColor loaded = page.pixelColor(qRound((10 + 55) * dotsPerMm), qRound((10 + 15) * dotsPerMm));
    // The limits are loose because JPEG does not keep colours exactly: green was written as 160
    // and blue as 200.
    EXPECT_GT(file.green(), 120) << file.name().toStdString();
    EXPECT_LT(file.red(), 60);
    EXPECT_GT(loaded.blue(), 150) << loaded.name().toStdString();
    EXPECT_LT(loaded.green(), 60);

    // A picture file the template names that is not there: the template cannot load.
    QFile::remove(datos(QStringLiteral("sello.jpg")));
    try {
        report.loadTemplate(QStringLiteral("Imagenes.rtm"));
        FAIL() << "no error";
    } catch (const report::TemplateError& e) {
        // The location is a path into the template's JSON, with components counted from 0, so it
        // points at the first image's "file" entry.
        EXPECT_EQ(e.location(), QStringLiteral("bands.detail.components[0].file"));
        EXPECT_TRUE(e.message().contains(datos(QStringLiteral("sello.jpg")))) << e.what();
    }
}

TEST_F(RenderTest, BindingErrorsNameTheTemplateAndPrintNothing)
{
    auto table = movementsTable(3);
    // This table is built but never opened, which is the state the second case needs.
    auto closed = std::make_unique<db::Table>(*store, headersDef());
    // The template is valid and loads without error; its field does not exist in the movements
    // table, which can be noticed only once the data is bound.
    writeDatos(QStringLiteral("Campo Malo.rtm"),
               R"({"format": "velmora-report", "version": 1, "pipeline": "Movimientos",
        "bands": {"detail": {"height": 5, "components": [
          {"type": "dbText", "field": "IMPORTE_TOTAL", "x": 0, "y": 0, "width": 20, "height": 5}]}}})");
    // A null pipeline stands for one that was not bound. The expected text is the part of the
    // message that is particular to the case.
    struct Case
    {
        const char* what;
        const char* templateName;
        db::Dataset* pipeline;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"pipeline not bound", "Listado Movimientos.rtm", nullptr, "«Movimientos»"},
        {"dataset closed", "Listado Movimientos.rtm", closed.get(), "no está abierto"},
        {"unknown field", "Campo Malo.rtm", table.get(), "«IMPORTE_TOTAL»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report report;
        report.loadTemplate(QString::fromUtf8(c.templateName));
        report.bindPipeline(QStringLiteral("Movimientos"), c.pipeline);
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setOutputFileName(output(QStringLiteral("nada.pdf")));
        // Loading and binding succeed in the three cases and the error comes from print().
        // ADD_FAILURE() does not leave the test, so one case that fails to throw does not hide the
        // next.
        try {
            report.print();
            ADD_FAILURE() << "no error";
        } catch (const report::ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.templateName))) << e.what();
        }
        // The three cases share this file name, so a file left by any of them would be noticed
        // here.
        EXPECT_FALSE(QFile::exists(output(QStringLiteral("nada.pdf"))));
    }
}

TEST_F(RenderTest, AMissingOrMalformedTemplatePrintsNothing)
{
    auto table = movementsTable(3);
    // The JSON stops after a key, so the file can be opened but not parsed. The other name in the
    // loop has no file at all.
    writeDatos(QStringLiteral("Roto.rtm"), "{ \"format\": ");
    for (const char* name : {"No Existe.rtm", "Roto.rtm"}) {
        SCOPED_TRACE(name);
        Report report;
        // A pipeline can be bound before a template is loaded, so the errors below are due to the
        // template and not to missing data.
        report.bindPipeline(QStringLiteral("Movimientos"), table.get());
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setOutputFileName(output(QStringLiteral("nada.pdf")));
        EXPECT_THROW(report.loadTemplate(QString::fromUtf8(name)), report::TemplateError);
        // After the failed load the report has no template to print, so print() must throw too
        // instead of writing an empty file.
        EXPECT_THROW(report.print(), report::ReportError);
        EXPECT_FALSE(QFile::exists(output(QStringLiteral("nada.pdf"))));
    }
}

} // namespace
