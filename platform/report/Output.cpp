/*
 * Turns a laid-out document into a PDF, in a file or in memory, or sends it to a printer.
 * writePdf() and pdfBytes() share drawPdf() and differ in the device they give it and in how they
 * report failure. printWithDialog() runs choosePrinter() and then printPages(), which reads the
 * page range the dialog left in the QPrinter. PDF and printer both take their paper from
 * pageLayout().
 */
#include "platform/report/Output.h"

#include "platform/os/AtomicFile.h"
#include "platform/report/ReportError.h"
#include "platform/ui/DialogRunner.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace velmora::report {

namespace {

// The size is given upright and the orientation separately: a page of 297 x 210 mm becomes 210 x
// 297 with Landscape. A square page counts as portrait. The margins are zero because the pages
// carry their own.
QPageLayout pageLayout(const PageSetup& page)
{
    const QPageSize size(QSizeF(std::min(page.width, page.height), std::max(page.width, page.height)),
                         QPageSize::Millimeter, page.sizeName, QPageSize::FuzzyMatch);
    return QPageLayout(size, page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

namespace {

// Draws every page as a PDF into `device`; false when the drawing failed.
bool drawPdf(const RenderedDocument& doc, QIODevice& device)
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setPageLayout(pageLayout(doc.page()));
    writer.setTitle(doc.documentName());
    writer.setCreator(QStringLiteral("Velmora"));
    QPainter painter;
    bool drawn = painter.begin(&writer);
    for (int i = 0; drawn && i < doc.pageCount(); ++i) {
        // The writer starts on its first page, so a new one is asked for only from the second page
        // on.
        drawn = i == 0 || writer.newPage();
        if (drawn)
            doc.paintPage(painter, i);
    }
    // Ending writes the PDF's last part.
    if (painter.isActive())
        drawn = painter.end() && drawn;
    return drawn;
}

} // namespace

void writePdf(const RenderedDocument& doc, const QString& fileName)
{
    os::AtomicFile file(fileName);
    const bool drawn = drawPdf(doc, file.device());
    // A failed write is the cause to report (commit() names it); otherwise the drawing failed.
    if (!drawn && !file.failed())
        throw ReportError(QStringLiteral("No se puede escribir el fichero PDF «%1».").arg(fileName));
    file.commit();
}

QByteArray pdfBytes(const RenderedDocument& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!drawPdf(doc, buffer))
        throw ReportError(
            QStringLiteral("No se puede componer el documento PDF «%1».").arg(doc.documentName()));
    buffer.close();
    return bytes;
}

bool choosePrinter(QPrinter& printer, const PageSetup& page, const QString& documentName, int pageCount,
                   QWidget* parent)
{
    // The whole sheet is the drawing area: pages carry their own margins.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(page));
    printer.setDocName(documentName);
    printer.setCreator(QStringLiteral("Velmora"));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    // With an unknown page count the range stays open up to 9999, and the current-page choice
    // below is off.
    dialog.setMinMax(1, pageCount > 0 ? pageCount : 9999);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, pageCount > 0);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return ui::DialogRunner::exec(dialog) == QDialog::Accepted;
}

void printPages(const RenderedDocument& doc, QPrinter& printer, int currentPage)
{
    int first = 0;
    int last = doc.pageCount() - 1;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        // The dialog counts pages from 1, the document from 0: pages 3 to 5 become 2 to 4. An end
        // before the start prints the start page alone, and a start of 0 means no range was given,
        // so everything is printed.
        if (printer.fromPage() > 0) {
            first = std::max(first, printer.fromPage() - 1);
            last = std::min(last, std::max(printer.toPage(), printer.fromPage()) - 1);
        }
        break;
    case QPrinter::CurrentPage:
        first = last = std::clamp(currentPage, 0, last);
        break;
    default:
        break;
    }
    // A range that starts past the end, such as page 12 of 10 (first 11, last 9), leaves before
    // the painter begins, so no print job is started.
    if (first > last)
        return;
    // Set here too, for a printer that did not come through choosePrinter().
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("No se puede imprimir en «%1».").arg(printer.printerName()));
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        doc.paintPage(painter, i);
    }
    painter.end();
}

bool printWithDialog(const RenderedDocument& doc, QWidget* parent, int currentPage)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, doc.page(), doc.documentName(), doc.pageCount(), parent))
        return false;
    // The result tells that the dialog was accepted, even if the chosen range held no page.
    printPages(doc, printer, currentPage);
    return true;
}

} // namespace velmora::report
