#pragma once

#include "platform/report/RenderedDocument.h"

class QPrinter;
class QWidget;

namespace velmora::report {

// Writes every page to a PDF file (QPdfWriter: fonts embedded, streams compressed). The file
// appears complete or not at all; throws ReportError when it cannot be written.
void writePdf(const RenderedDocument& doc, const QString& fileName);

// The printer choice dialog for a document of `page` paper: the printer, the pages (`pageCount`
// when known, else 0) and the copies. False when the person cancels.
bool choosePrinter(QPrinter& printer, const PageSetup& page, const QString& documentName, int pageCount,
                   QWidget* parent);

// Prints the pages the printer's range selects (all, a range, or `currentPage` for the
// current-page choice). Throws ReportError when the printer cannot start.
void printPages(const RenderedDocument& doc, QPrinter& printer, int currentPage = 0);

// The printer choice dialog, then printing. False when the person cancels.
bool printWithDialog(const RenderedDocument& doc, QWidget* parent, int currentPage = 0);

} // namespace velmora::report
