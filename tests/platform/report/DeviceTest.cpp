// Output devices: the preview and printing from it, the printer choice, PDF and Excel files,
// graphic export of a page.
#include "ReportTestSupport.h"

#include "platform/image/Jpeg.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/IniFile.h"
#include "platform/report/Output.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "support/ScriptedDialogs.h"
#include "support/TroubledFolder.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
using report::PrintOutcome;
using report::Report;

namespace {

// Gives each test a laid-out listing of 120 movements bound to one template. The tests differ in
// the device they choose and in the answers they script for the dialogs that device opens.
class DeviceTest : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        std::vector<QVariantList> rows;
        // Row 1 is dated 2 February 2024, with 1001.25 in and 0.5 out. The remainder by 28 keeps
        // all dates inside that February. Rows 1 to 60 belong to ALONSO and the rest to CASTRO,
        // and every tenth row has a null income; the Excel test counts on these splits.
        for (int i = 1; i <= 120; ++i)
            rows.push_back({i, QDate(2024, 2, 1).addDays(i % 28),
                            i <= 60 ? QStringLiteral("ALONSO") : QStringLiteral("CASTRO"),
                            QStringLiteral("Concepto %1").arg(i, 4, 10, QLatin1Char('0')),
                            i % 10 == 0 ? QVariant() : QVariant(1000.0 + i + 0.25), QVariant(double(i) / 2),
                            QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        table = createTable(movementsDef(), rows);
        table->setIndexName(QStringLiteral("INDICE_DOCTOR"));
        report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
        report.bindPipeline(QStringLiteral("Movimientos"), table.get());
        // A full layout gives the page count that the tests compare with. At least three pages are
        // needed because they ask for page index 2 and for printed pages 2 to 3.
        pageCount = report.render()->pageCount();
        ASSERT_GE(pageCount, 3);
    }

    // Stands in for a user filling in the print dialog: it sends the dialog's printer to a PDF
    // file and returns the dialog's result code. The cast is unchecked, so call it only for a
    // QPrintDialog. `from` and `to` count from 1 and matter only with PageRange.
    static int printToPdf(QDialog& dialog, const QString& path,
                          QPrinter::PrintRange range = QPrinter::AllPages, int from = 0, int to = 0)
    {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setPrintRange(range);
        printer->setFromTo(from, to);
        return QDialog::Accepted;
    }

    // Declared before `report`, which is bound to it by raw pointer: members are destroyed in
    // reverse order, so the table outlives the report.
    std::unique_ptr<db::Table> table;
    Report report;
    int pageCount = 0;
};

// Tells whether a page picture has something dark on it. It samples every third pixel in both
// directions, so it suits pages with text, not a lone dot or hairline. A null image has no rows
// and gives false.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

TEST_F(DeviceTest, ScreenShowsAMaximisedPreviewAt100PercentAndPrintsItsCurrentPage)
{
    const QString printed = output(QStringLiteral("desde-vista.pdf"));
    ScriptedDialogs dialogs;
    // This runs while report.print() below is waiting on the preview, so the checks see the live
    // window.
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& dialog) {
        auto& preview = dynamic_cast<report::PreviewWindow&>(dialog);
        EXPECT_EQ(preview.pageCount(), 1) << "the preview opens on its first page";
        EXPECT_EQ(preview.zoom(), 100);
        EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(preview.currentPage(), 0);
        EXPECT_TRUE(hasInk(preview.shownPage()));
        // Asking for a page past the end makes the preview lay out all the remaining ones: its
        // count goes from 1 to the full number, and the current page stops at the last index.
        preview.setCurrentPage(pageCount + 5); // past the end: the last page
        EXPECT_EQ(preview.currentPage(), pageCount - 1);
        EXPECT_EQ(preview.pageCount(), pageCount);
        // Preview indexes start at 0, so this is the page that prints as "Página 2", the one
        // expected in the PDF at the end.
        preview.setCurrentPage(1);
        const QSize at100 = preview.shownPage().size();
        preview.setZoom(200);
        // Doubling the zoom doubles the width, give or take two pixels of rounding.
        EXPECT_NEAR(preview.shownPage().width(), 2 * at100.width(), 2);
        preview.setZoom(100);
        // The click opens the print dialog from inside the preview, which is why a second scripted
        // answer is registered below.
        preview.printButton()->click();
        return int(QDialog::Accepted);
    });
    dialogs.onDialog(QStringLiteral("QPrintDialog"),
                     [&](QDialog& dialog) { return printToPdf(dialog, printed, QPrinter::CurrentPage); });
    report.setDeviceType(QStringLiteral("Screen"));
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    EXPECT_TRUE(dialogs.allUsed());
    const QStringList pages = pdfPages(printed);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Página 2 de %1").arg(pageCount)));
}

TEST_F(DeviceTest, ThePreviewSavesTheReportAsPdfOrItsPageAsJpeg)
{
    ScriptedDialogs dialogs;
    // The two saves use the file answers registered below in order: "copia" has no extension and
    // becomes copia.pdf with the whole report, while the .jpg name saves only the page then shown,
    // index 2.
    dialogs.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& dialog) {
        auto& preview = dynamic_cast<report::PreviewWindow&>(dialog);
        preview.saveButton()->click();
        preview.setCurrentPage(2);
        preview.saveButton()->click();
        return int(QDialog::Accepted);
    });
    dialogs.onFile(output(QStringLiteral("copia")));
    dialogs.onFile(output(QStringLiteral("pagina3.jpg")));
    report.setDeviceType(QStringLiteral("Screen"));
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    EXPECT_EQ(pdfPages(output(QStringLiteral("copia.pdf"))).size(), pageCount);
    QFile jpeg(output(QStringLiteral("pagina3.jpg")));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_FALSE(image::readJpeg(jpeg.readAll()).isNull());
}

TEST_F(DeviceTest, PaperSizeAndOrientationReachThePdf)
{
    writeDatos(QStringLiteral("Apaisado.rtm"), R"({"format": "velmora-report", "version": 1,
        "page": {"size": "A4", "orientation": "landscape"},
        "bands": {"detail": {"height": 10, "components": [
          {"type": "label", "text": "Listado apaisado", "x": 200, "y": 0, "width": 70, "height": 6}]}}})");
    writeDatos(QStringLiteral("Media.rtm"), R"({"format": "velmora-report", "version": 1,
        "page": {"size": "A5", "margins": {"left": 6.35, "top": 6.35, "right": 6.35, "bottom": 0.35}},
        "bands": {"detail": {"height": 10, "components": [
          {"type": "label", "text": "Certificado", "x": 0, "y": 0, "width": 50, "height": 6}]}}})");
    // What pdfinfo and the page text must show for each template.
    struct Case
    {
        const char* name;
        const char* paper;
        bool landscape;
        const char* text;
    };
    for (const Case& c : {Case{"Apaisado.rtm", "A4", true, "Listado apaisado"},
                          Case{"Media.rtm", "A5", false, "Certificado"}}) {
        SCOPED_TRACE(c.name);
        Report other;
        other.loadTemplate(QString::fromUtf8(c.name));
        other.setDeviceType(QStringLiteral("PDFFile"));
        // Both cases write the same file, so each must be checked before the next one replaces it.
        other.setOutputFileName(output(QStringLiteral("papel.pdf")));
        EXPECT_EQ(other.print(), PrintOutcome::Printed);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {output(QStringLiteral("papel.pdf"))});
        // Also false when pdfinfo cannot be started, so a machine without it fails here and not at
        // the pattern below.
        ASSERT_TRUE(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // Matches a line such as "Page size: 595.276 x 841.89 pts (A4)". The paper name does not
        // tell the orientation, so that is judged by whether the width exceeds the height.
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts \\((\\w+)\\)"))
                .match(text);
        ASSERT_TRUE(size.hasMatch()) << text.toStdString();
        EXPECT_EQ(size.captured(3), QString::fromLatin1(c.paper));
        EXPECT_EQ(size.captured(1).toDouble() > size.captured(2).toDouble(), c.landscape);
        const QStringList pages = pdfPages(output(QStringLiteral("papel.pdf")));
        ASSERT_EQ(pages.size(), 1); // no pipeline: the detail prints once
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(c.text)));
    }
}

TEST_F(DeviceTest, PrinterAsksForThePrinterAndPrintsTheChosenPages)
{
    const QString printed = output(QStringLiteral("impresora.pdf"));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("QPrintDialog"), [&](QDialog& dialog) {
        auto& print = static_cast<QPrintDialog&>(dialog);
        // Checked before the dialog is answered: the report must already have passed its paper
        // size and document name to the printer.
        EXPECT_EQ(print.printer()->pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(print.printer()->docName(), QStringLiteral("Listado de movimientos"));
        // The range counts from 1, unlike the preview's page index, so 2 to 3 must give the pages
        // labelled 2 and 3.
        return printToPdf(dialog, printed, QPrinter::PageRange, 2, 3);
    });
    report.setDeviceType(QStringLiteral("Printer"));
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    const QStringList pages = pdfPages(printed);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Página 2 de %1").arg(pageCount)));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Página 3 de %1").arg(pageCount)));
}

TEST_F(DeviceTest, CancellingThePrinterOrTheFileNamePrintsNothing)
{
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("QPrintDialog"), [](QDialog&) { return int(QDialog::Rejected); });
    // One answer for each of the two file devices. No output file name was set, so both have to
    // ask for one.
    dialogs.onFile(QString());
    dialogs.onFile(QString());
    int details = 0;
    report.band(QStringLiteral("ppDetailBand1"))->BeforePrint = [&] { ++details; };
    for (const char* device : {"Printer", "PDFFile", "ExcelFile"}) {
        report.setDeviceType(QString::fromLatin1(device));
        EXPECT_EQ(report.print(), PrintOutcome::Cancelled) << device;
    }
    EXPECT_TRUE(dialogs.allUsed());
    // The render in SetUp() came before this handler was attached, so only layout work started by
    // the cancelled prints could raise the count.
    EXPECT_EQ(details, 0); // nothing was even laid out
    EXPECT_TRUE(QDir(folder.path(QString()))
                    .entryList({QStringLiteral("*.pdf"), QStringLiteral("*.xlsx")})
                    .isEmpty());
}

TEST_F(DeviceTest, PdfFileAsksForANameWhenNoneIsGivenAndCompressesItsStreams)
{
    ScriptedDialogs dialogs;
    // The name is given without an extension; the device adds ".pdf", as the path read below
    // shows.
    dialogs.onFile(output(QStringLiteral("movimientos")));
    report.setDeviceType(QStringLiteral("PDFFile"));
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    const QString written = output(QStringLiteral("movimientos.pdf"));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.contains("/FlateDecode"));
    EXPECT_FALSE(bytes.contains("Concepto")); // page contents are compressed, not plain
    EXPECT_EQ(pdfPages(written).size(), pageCount);
}

TEST_F(DeviceTest, APdfThatCannotBeWrittenIsAnErrorAndLeavesNoFile)
{
    report.setDeviceType(QStringLiteral("PDFFile"));
    // The parent folder does not exist. The device must throw, not create the folder or return an
    // outcome that looks like a cancelled print.
    report.setOutputFileName(output(QStringLiteral("no-existe/listado.pdf")));
    EXPECT_THROW(report.print(), os::EWriteError);
    EXPECT_FALSE(QFile::exists(output(QStringLiteral("no-existe/listado.pdf"))));
}

// The PDF of a laid-out document in memory is the whole document, as a file would hold it.
TEST_F(DeviceTest, ALaidOutDocumentGivesItsPdfInMemory)
{
    const std::unique_ptr<report::RenderedDocument> doc = report.render();
    ASSERT_TRUE(doc);
    const QByteArray bytes = report::pdfBytes(*doc);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Trimmed because a line end may follow the closing marker. The marker shows that the bytes
    // run to the end of the PDF.
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    const QString written = output(QStringLiteral("memoria.pdf"));
    os::writeFileAtomically(written, bytes);
    const QStringList pages = pdfPages(written);
    ASSERT_EQ(pages.size(), pageCount);
    // The first and last movements are both looked for, so a document cut short at either end
    // would fail.
    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Concepto 0001")) &&
                all.contains(QStringLiteral("Concepto 0120")));
}

// The cells of each row of the first sheet: column letter to (type attribute, text).
struct Cell
{
    // The cell's "t" attribute; empty when the cell has none, which in this format means a number.
    QString type;
    // The cell's "s" attribute, an index into the formats of styles.xml.
    QString style;
    QString text;
};
// Reads the sheet's XML with patterns made for this test's output, not as a general parser. A cell
// like <c r="C2" s="1"><v>1001.25</v></c> is stored under "C" with style "1", no type and text
// "1001.25". A self-closing cell does not match the pattern, so its column is missing from the
// row, and callers can use contains() to find empty cells.
std::vector<QHash<QString, Cell>> sheetRows(const QString& xlsx)
{
    const QString xml = zipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    std::vector<QHash<QString, Cell>> rows;
    const QRegularExpression rowPattern(QStringLiteral("<row [^>]*>(.*?)</row>"));
    const QRegularExpression cellPattern(
        QStringLiteral("<c r=\"([A-Z]+)[0-9]+\"((?: [a-z]+=\"[^\"]*\")*)>(.*?)</c>"));
    const QRegularExpression attr(QStringLiteral(" ([a-z]+)=\"([^\"]*)\""));
    for (auto r = rowPattern.globalMatch(xml); r.hasNext();) {
        const QString content = r.next().captured(1);
        QHash<QString, Cell> row;
        for (auto c = cellPattern.globalMatch(content); c.hasNext();) {
            const auto m = c.next();
            Cell cell;
            for (auto a = attr.globalMatch(m.captured(2)); a.hasNext();) {
                const auto am = a.next();
                if (am.captured(1) == QLatin1String("t"))
                    cell.type = am.captured(2);
                if (am.captured(1) == QLatin1String("s"))
                    cell.style = am.captured(2);
            }
            // Dropping the inner tags leaves the bare value, whichever element holds it.
            cell.text = QString(m.captured(3)).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
            row.insert(m.captured(1), cell);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(DeviceTest, ExcelFileHasOneRowPerDetailLineWithTypedValues)
{
    // The handler sets the visibility on every row, not only when hiding, because the setting
    // stays on the component from one row to the next.
    report.component(QStringLiteral("ppDBText4"))->BeforePrint = [&] {
        // Hidden on rows of the second doctor: their cells stay empty.
        report.component(QStringLiteral("ppDBText4"))
            ->setVisible(table->FieldByName(QStringLiteral("DOCTOR"))->AsString() == QLatin1String("ALONSO"));
    };
    report.setDeviceType(QStringLiteral("ExcelFile"));
    report.setOutputFileName(output(QStringLiteral("movimientos.xlsx")));
    EXPECT_EQ(report.print(), PrintOutcome::Printed);
    const auto rows = sheetRows(output(QStringLiteral("movimientos.xlsx")));
    // One title row and 120 movements: the column header is repeated on the printed pages but must
    // appear once in the sheet.
    ASSERT_EQ(rows.size(), 1u + 120u);
    // Titles from the column header over each column.
    EXPECT_EQ(rows[0].value(QStringLiteral("A")).text, QStringLiteral("FECHA"));
    EXPECT_EQ(rows[0].value(QStringLiteral("B")).text, QStringLiteral("CONCEPTO"));
    EXPECT_EQ(rows[0].value(QStringLiteral("C")).text, QStringLiteral("INGRESO"));
    EXPECT_EQ(rows[0].value(QStringLiteral("D")).text, QStringLiteral("GASTO"));
    // Movement 1: ALONSO, 02/02/2024, 1001.25, 0.5.
    QHash<QString, Cell> first;
    // Starts after the titles and finds movement 1 by its text, since the doctor index, not the
    // insertion order, decides where it lands. The message uses i + 1 because sheet rows count
    // from 1.
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].value(QStringLiteral("B")).text.isEmpty()) << "row " << i + 1;
        if (rows[i].value(QStringLiteral("B")).text == QLatin1String("Concepto 0001"))
            first = rows[i];
    }
    EXPECT_EQ(first.value(QStringLiteral("B")).text, QStringLiteral("Concepto 0001"));
    EXPECT_TRUE(first.value(QStringLiteral("B")).type == QLatin1String("s") ||
                first.value(QStringLiteral("B")).type == QLatin1String("inlineStr"));
    for (const char* column : {"A", "C", "D"}) {
        EXPECT_EQ(first.value(QString::fromLatin1(column)).type, QString()) << column; // a number
        // Without a style the date would show as a bare day count and the amounts without their
        // format.
        EXPECT_FALSE(first.value(QString::fromLatin1(column)).style.isEmpty()) << column;
    }
    EXPECT_EQ(first.value(QStringLiteral("C")).text.toDouble(), 1001.25);
    EXPECT_EQ(first.value(QStringLiteral("D")).text.toDouble(), 0.5);
    // Excel stores a date as days since 30 December 1899, so 2 February 2024 is 45324.
    EXPECT_EQ(first.value(QStringLiteral("A")).text.toDouble(),
              QDate(1899, 12, 30).daysTo(QDate(2024, 2, 2)));
    int emptyIncome = 0;
    int emptyExpense = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        // A column missing from the row counts as empty. Movements 10, 20, up to 120 give 12
        // without income, and movements 61 to 120 give 60 with the expense hidden.
        emptyIncome += rows[i].contains(QStringLiteral("C")) ? 0 : 1;
        emptyExpense += rows[i].contains(QStringLiteral("D")) ? 0 : 1;
    }
    EXPECT_EQ(emptyIncome, 12);  // every tenth movement has no income
    EXPECT_EQ(emptyExpense, 60); // hidden for the second doctor
    const QString styles =
        zipEntry(output(QStringLiteral("movimientos.xlsx")), QStringLiteral("xl/styles.xml"));
    // The number formats must reach the workbook as formats, so that the cells keep real numbers
    // and dates behind them.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"###,###,##0.00\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"dd/mm/yyyy\"")));
}

TEST_F(DeviceTest, AnExcelFileThatCannotBeWrittenIsAnErrorAndLeavesNothing)
{
    report.setDeviceType(QStringLiteral("ExcelFile"));
    report.setOutputFileName(output(QStringLiteral("no-existe/listado.xlsx")));
    EXPECT_THROW(report.print(), os::EWriteError);
    // The missing folder itself must not have been created along the way.
    EXPECT_FALSE(QDir(output(QStringLiteral("no-existe"))).exists());
}

TEST_F(DeviceTest, APageExportsAsAJpegPicture)
{
    std::unique_ptr<report::RenderedDocument> doc = report.render();
    const QString path = output(QStringLiteral("pagina.jpg"));
    // Page index 1 at 50 dots per inch. A4 is 210 x 297 mm, so the picture should measure about
    // 413 x 585 pixels, as checked below.
    doc->savePageAsJpeg(1, path, 50);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage picture = image::readJpeg(file.readAll());
    ASSERT_FALSE(picture.isNull());
    EXPECT_NEAR(picture.width(), 210 / 25.4 * 50, 1);
    EXPECT_NEAR(picture.height(), 297 / 25.4 * 50, 1);
    EXPECT_TRUE(hasInk(picture));
    // Valid indexes end at pageCount - 1, so pageCount is the first one out of range.
    EXPECT_THROW(doc->savePageAsJpeg(pageCount, output(QStringLiteral("fuera.jpg"))), report::ReportError);
}

using Trouble = TroubledFolder::Trouble;

// Takes its parameter through WithParamInterface because DeviceTest already brings in the test
// base class; TestWithParam would add a second one.
class WritersOnATroubledDisk : public DeviceTest, public ::testing::WithParamInterface<Trouble>
{
};

// Every file the program writes, on a full or read-only disk: the write is reported as an error
// naming the file, and the file written before stays as it was.
TEST_P(WritersOnATroubledDisk, ReportTheErrorAndKeepTheOldFile)
{
    TroubledFolder disk(output(QStringLiteral("disco")));
    // Turns a thrown error into its message, so that writers that throw and writers that return an
    // error can be checked alike. An empty string means nothing was thrown; exceptions not derived
    // from db::Exception pass through and fail the test.
    auto errorOf = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const db::Exception& e) {
            return e.message();
        }
        return QString();
    };
    // Drops the outcome of print(): if the device returned without throwing, the message is empty
    // and the check for the path fails.
    auto print = [&](const char* device, const QString& path) {
        return errorOf([&] {
            report.setDeviceType(QString::fromLatin1(device));
            report.setOutputFileName(path);
            report.print();
        });
    };
    // Each writer takes the target path and returns the error text, empty on success. IniFile
    // reports through save() and its out parameter, the others through exceptions.
    const struct
    {
        const char* name;
        std::function<QString(const QString&)> write;
    } writers[] = {
        {"Sistema.ini",
         [](const QString& path) {
             os::IniFile ini(path);
             ini.writeString(QStringLiteral("Sesion"), QStringLiteral("VERIFICACION"), QStringLiteral("SI"));
             QString error;
             return ini.save(&error) ? QString() : error;
         }},
        {"listado.pdf", [&](const QString& path) { return print("PDFFile", path); }},
        {"listado.xlsx", [&](const QString& path) { return print("ExcelFile", path); }},
        {"pagina.jpg",
         [&](const QString& path) { return errorOf([&] { report.render()->savePageAsJpeg(0, path); }); }},
    };
    const QByteArray old = "anterior";
    // The old files must be in place before the disk is troubled, because afterwards they could
    // not be written.
    for (const auto& writer : writers)
        writeFile(disk.filePath(QString::fromLatin1(writer.name)), old);
    QString why;
    // Where the machine cannot produce this trouble, the test is skipped with the reason instead
    // of failing.
    if (!disk.make(GetParam(), &why))
        GTEST_SKIP() << why.toStdString();
    // Listed after make(), so anything it put in the folder counts as already there. Hidden files
    // are included to catch temporary files with a leading dot.
    const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);

    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        const QString path = disk.filePath(QString::fromLatin1(writer.name));
        const QString error = writer.write(path);
        // The message must quote the full path that was asked for, not the name of some temporary
        // file.
        EXPECT_TRUE(error.contains(QStringLiteral("«%1»").arg(path))) << error.toStdString();
        // A writer that opened the target directly would have emptied it before failing; the old
        // content must still be there.
        EXPECT_EQ(readFile(path), old);
    }
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Disks, WritersOnATroubledDisk, ::testing::Values(Trouble::Full, Trouble::ReadOnly),
                         [](const ::testing::TestParamInfo<Trouble>& info) {
                             // These become part of the test names, which must be unique. A
                             // further Trouble value would need its own name here, or it would
                             // also be called ReadOnly.
                             return std::string(info.param == Trouble::Full ? "Full" : "ReadOnly");
                         });

} // namespace
