/*
 * Streams report lines into an .xlsx workbook through libxlsxwriter. The constructor opens the
 * workbook on an AtomicFile's temporary name, columns() may write a title row, row() appends one
 * line per call, and finish() closes the workbook and commits the file. m_nextRow is the cursor
 * they share; the library runs in constant-memory mode, which needs rows in ascending order, so it
 * only moves forward. Errors end in fail() as a ReportError, except disk errors met while closing,
 * which are handed to the AtomicFile.
 */
#include "platform/report/ExcelExport.h"

#include "platform/os/AtomicFile.h"
#include "platform/report/ReportError.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <xlsxwriter.h>

namespace velmora::report {

namespace {

constexpr quint32 kMaxRows = 1048576; // rows in one Excel sheet

// The pointer taken from the result with constData() is valid only until the end of the calling
// expression, so keep the QByteArray in a variable when it is needed for longer.
QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// The error numbers a failing disk leaves behind when the library's writes fail.
bool diskError(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EROFS:
    case EACCES:
    case EPERM:
        return true;
    default:
        return false;
    }
}

} // namespace

// Only date and time formats are translated: "hh:nn" becomes "hh:mm", and a capital N also becomes
// a lowercase m. A number format passes through unchanged.
QString excelNumberFormat(const QString& displayFormat, bool date)
{
    if (!date)
        return displayFormat;
    // Our date formats use "nn" for minutes; Excel reads "mm" after hours as minutes.
    QString out;
    for (int i = 0; i < displayFormat.size(); ++i) {
        const QChar c = displayFormat.at(i);
        out += c.toLower() == QLatin1Char('n') ? QLatin1Char('m') : c;
    }
    return out;
}

ExcelExport::ExcelExport(QString fileName, const QString& sheetName) : m_fileName(std::move(fileName))
{
    // The library writes the file by name only when the workbook closes: it writes the
    // temporary file, created now so that a folder that cannot take the file shows at once.
    m_file = std::make_unique<os::AtomicFile>(m_fileName);
    lxw_workbook_options options = {};
    // The library keeps just the current row in memory and flushes the earlier ones, so a row
    // already passed cannot be written again.
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(m_file->temporaryFileName());
    m_workbook = workbook_new_opt(path.constData(), &options);
    if (!m_workbook)
        fail(QStringLiteral("no se puede crear"));
    // Excel limits a sheet name to 31 characters, and the library refuses a longer one.
    m_sheet = workbook_add_worksheet(m_workbook, utf8(sheetName.left(31)).constData());
    m_titleFormat = workbook_add_format(m_workbook);
    format_set_bold(m_titleFormat);
}

ExcelExport::~ExcelExport()
{
    // Not finished: an error stopped the report. Close the library's handles; the temporary
    // file goes with m_file.
    if (m_workbook)
        workbook_close(m_workbook);
}

void ExcelExport::fail(const QString& reason) const
{
    throw ReportError(
        QStringLiteral("No se puede escribir el fichero Excel «%1»: %2").arg(m_fileName, reason));
}

// Gives one shared format per distinct code, so a long report does not add a format for each cell.
// The workbook owns the formats; m_formats only points at them. Null means the default cell
// format, used for numbers without a format. A date without one gets dd/mm/yyyy, because Excel
// would otherwise show its serial number.
lxw_format* ExcelExport::numberFormat(const QString& format, bool date)
{
    const QString code =
        excelNumberFormat(format.isEmpty() && date ? QStringLiteral("dd/mm/yyyy") : format, date);
    if (code.isEmpty())
        return nullptr;
    auto it = m_formats.find(code);
    if (it != m_formats.end())
        return *it;
    lxw_format* f = workbook_add_format(m_workbook);
    format_set_num_format(f, utf8(code).constData());
    m_formats.insert(code, f);
    return f;
}

// A column 40 mm wide gets 20 characters and one of 10 mm gets the minimum of 8. When no column
// has a title, no title row is written and the first line goes into row 0.
void ExcelExport::columns(const std::vector<ExportColumn>& columns)
{
    bool anyTitle = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        // About two millimetres per character of the default font.
        worksheet_set_column(m_sheet, lxw_col_t(i), lxw_col_t(i), std::max(8.0, columns[i].widthMm / 2.0),
                             nullptr);
        anyTitle = anyTitle || !columns[i].title.isEmpty();
    }
    if (!anyTitle)
        return;
    for (size_t i = 0; i < columns.size(); ++i)
        if (!columns[i].title.isEmpty())
            worksheet_write_string(m_sheet, m_nextRow, lxw_col_t(i), utf8(columns[i].title).constData(),
                                   m_titleFormat);
    ++m_nextRow;
}

void ExcelExport::row(int level, const std::vector<ExportCell>& cells)
{
    (void)level;
    // Rows count from 0, so 1048575 is the last one that fits; a title row uses up one of them.
    if (m_nextRow >= kMaxRows)
        fail(QStringLiteral("el listado tiene más filas de las que caben en una hoja"));
    for (size_t i = 0; i < cells.size(); ++i) {
        const QVariant& v = cells[i].value;
        // The cell stays empty, but the index still advances, so later values keep their own
        // columns.
        if (v.isNull())
            continue;
        const lxw_col_t col = lxw_col_t(i);
        lxw_error error = LXW_NO_ERROR;
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            error = worksheet_write_number(m_sheet, m_nextRow, col, v.toDouble(),
                                           numberFormat(cells[i].format, false));
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            lxw_datetime when = {dt.date().year(), dt.date().month(),  dt.date().day(),
                                 dt.time().hour(), dt.time().minute(), double(dt.time().second())};
            error =
                worksheet_write_datetime(m_sheet, m_nextRow, col, &when, numberFormat(cells[i].format, true));
            break;
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            // Excel holds a time as a fraction of a day: 06:00 is 21600000 / 86400000 = 0.25.
            const double fraction = t.msecsSinceStartOfDay() / 86400000.0;
            const QString format = cells[i].format.isEmpty() ? QStringLiteral("hh:nn") : cells[i].format;
            error = worksheet_write_number(m_sheet, m_nextRow, col, fraction, numberFormat(format, true));
            break;
        }
        case QMetaType::Bool:
            error = worksheet_write_boolean(m_sheet, m_nextRow, col, v.toBool(), nullptr);
            break;
        default:
            error = worksheet_write_string(m_sheet, m_nextRow, col, utf8(v.toString()).constData(), nullptr);
            break;
        }
        if (error != LXW_NO_ERROR)
            fail(QString::fromUtf8(lxw_strerror(error)));
    }
    ++m_nextRow;
}

void ExcelExport::finish()
{
    // workbook_close() frees the workbook even when it reports an error, so the member is cleared
    // first to keep the destructor from closing it again.
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    // Cleared so that a number left by an earlier call is not taken for the cause of this failure.
    errno = 0;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        // A full or failing disk is told in the file's own terms; anything else in the library's.
        if (diskError(errno))
            m_file->fail(errno);
        m_file->discard();
        fail(QString::fromUtf8(lxw_strerror(error)));
    }
    m_file->commit();
}

} // namespace velmora::report
