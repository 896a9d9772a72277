#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace velmora::report {

// One printed value of a detail line, typed as it came from the data: double or qint64 for
// numbers, QDate/QDateTime/QTime, bool for check boxes, QString for text; null when empty or
// hidden. `format` is the display format it was printed with.
struct ExportCell
{
    QVariant value;
    QString format;
};

struct ExportColumn
{
    QString title; // the column header printed over the column; may be empty
    double widthMm = 0;
};

// Receives the printed detail lines of a run, for outputs that keep the data rather than the
// page (Excel). Columns are the detail band's text components in left-to-right order.
class ExportSink
{
public:
    virtual ~ExportSink() = default;
    // Once, before the first line: the columns of the report's detail band.
    virtual void columns(const std::vector<ExportColumn>& columns) = 0;
    // Each printed detail line; `level` 0 for the report's detail, 1 and deeper for sub-reports.
    virtual void row(int level, const std::vector<ExportCell>& cells) = 0;
};

} // namespace velmora::report
