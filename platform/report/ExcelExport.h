#pragma once

#include "platform/report/ExportSink.h"

#include <QHash>
#include <QString>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace velmora::os {
class AtomicFile;
}

namespace velmora::report {

// An Excel workbook of a report's printed detail lines (libxlsxwriter, rows written as they
// come, so memory stays flat): the column titles in the first row, then one row per printed
// detail line with its values typed (numbers as numbers, dates as dates) in their display
// formats. The workbook is written under a temporary name and replaces the file only when
// finish() succeeds; until then, and after any failure, an older file stays as it was.
class ExcelExport : public ExportSink
{
public:
    explicit ExcelExport(QString fileName, const QString& sheetName = QStringLiteral("Informe"));
    ~ExcelExport() override;
    ExcelExport(const ExcelExport&) = delete;
    ExcelExport& operator=(const ExcelExport&) = delete;

    void columns(const std::vector<ExportColumn>& columns) override;
    void row(int level, const std::vector<ExportCell>& cells) override;
    void finish(); // throws os::EWriteError when the file cannot be written, ReportError otherwise

private:
    lxw_format* numberFormat(const QString& format, bool date);
    [[noreturn]] void fail(const QString& reason) const;

    QString m_fileName;
    std::unique_ptr<os::AtomicFile> m_file;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_titleFormat = nullptr;
    QHash<QString, lxw_format*> m_formats;
    quint32 m_nextRow = 0;
};

// A display format ("###,##0.00", "dd/mm/yyyy", "hh:nn") as an Excel number format.
QString excelNumberFormat(const QString& displayFormat, bool date);

} // namespace velmora::report
