#pragma once

#include "platform/report/RenderedDocument.h"

#include <QByteArray>

class QPrinter;
class QWidget;

namespace velmora::report {

// Writes every page to a PDF file (QPdfWriter: fonts embedded, streams compressed) through an
// AtomicFile: the file appears complete or not at all, and an older file of that name stays as
// it was on failure. Throws os::EWriteError when the file cannot be written, ReportError when
// the PDF cannot be drawn.
void writePdf(const RenderedDocument& doc, const QString& fileName);

// The same PDF held in memory, for a caller that sends exactly the document it laid out (and may
// also write those bytes to a file). Throws ReportError when the PDF cannot be drawn.
QByteArray pdfBytes(const RenderedDocument& doc);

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
