/*
 * Collects rows as one flat list of converted values and writes them as multi-row INSERTs. The
 * constructor fixes the column order, the batch size and the starting auto-increment numbers;
 * add() converts and queues a row, calling flush() when a batch is full; finish() writes the
 * remainder and stores the counters. The numbers are handed out from memory, so the stored counter
 * does not move until finish() runs.
 */
#include "core/BulkInsert.h"

#include "platform/db/Errors.h"

#include <QSqlError>

namespace velmora {

namespace {

// Bound values per statement, below every engine's limit.
constexpr int kMaxValuesPerStatement = 900;
constexpr int kMaxRowsPerStatement = 200;

} // namespace

BulkInsert::BulkInsert(db::Database& database, const db::TableDef& def, const QStringList& fields)
    : m_db(database), m_def(def)
{
    if (fields.isEmpty()) {
        // The pointers refer to the fields of m_def, the object's own copy, so the caller's
        // definition need not outlive this object. They would dangle if m_def were changed later.
        for (const db::FieldDef& f : m_def.fields)
            m_columns.push_back(&f);
    } else {
        for (const QString& name : fields) {
            const db::FieldDef* f = m_def.field(name);
            if (!f)
                throw db::EDatabaseError(QStringLiteral("%1 no tiene el campo %2").arg(m_def.name, name),
                                         m_def.name, name);
            m_columns.push_back(f);
        }
    }
    // Auto-increment fields the rows do not give are numbered all the same, as a dataset does.
    m_givenColumns = int(m_columns.size());
    // Appended after the given columns, so a position at or above m_givenColumns means that the
    // caller supplies no value for it.
    for (const db::FieldDef& f : m_def.fields)
        if (f.type == db::FieldType::AutoInc &&
            std::find(m_columns.begin(), m_columns.end(), &f) == m_columns.end())
            m_columns.push_back(&f);
    // With 12 columns a batch is 900 / 12 = 75 rows; with 3 the division gives 300 and the row
    // limit lowers it to 200; above 900 columns it gives 0, raised to 1 so that a batch always
    // holds a row.
    m_batchRows = std::clamp(kMaxValuesPerStatement / int(m_columns.size()), 1, kMaxRowsPerStatement);
    for (int i = 0; i < int(m_columns.size()); ++i) {
        if (m_columns[size_t(i)]->type != db::FieldType::AutoInc)
            continue;
        const QVariant last =
            m_db.scalar(QStringLiteral("SELECT n FROM velmora_autoinc WHERE tbl = ? AND fld = ?"),
                        {m_def.name.toLower(), m_columns[size_t(i)]->name.toUpper()});
        // A null result converts to 0, which makes 1 the first number given.
        m_autoInc.emplace_back(i, last.toLongLong());
    }
}

BulkInsert::~BulkInsert() = default;

QString BulkInsert::statement(int rows) const
{
    QStringList columns;
    for (const db::FieldDef* f : m_columns)
        columns << m_db.identifier(f->name);
    const QString oneRow = QLatin1Char('(') +
                           QStringList(int(m_columns.size()), QStringLiteral("?")).join(',') +
                           QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(m_db.identifier(m_def.name), columns.join(QLatin1Char(',')),
             QStringList(rows, oneRow).join(QLatin1Char(',')));
}

void BulkInsert::add(const QVariantList& values)
{
    if (m_finished)
        throw db::EDatabaseError(QStringLiteral("La carga de %1 ya está terminada.").arg(m_def.name),
                                 m_def.name);
    if (values.size() != m_givenColumns)
        throw db::EDatabaseError(QStringLiteral("%1: se esperaban %2 valores y hay %3")
                                     .arg(m_def.name)
                                     .arg(m_givenColumns)
                                     .arg(values.size()),
                                 m_def.name);
    // The row is built apart and joins m_pending only once whole, so a value that throws cannot
    // leave a partial row that would shift the later bindings.
    QVariantList row;
    row.reserve(qsizetype(m_columns.size()));
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const db::FieldDef& f = *m_columns[size_t(i)];
        QVariant value = i < m_givenColumns ? values.at(i) : QVariant();
        if (f.type == db::FieldType::AutoInc) {
            auto counter =
                std::find_if(m_autoInc.begin(), m_autoInc.end(), [i](const auto& c) { return c.first == i; });
            // With the counter at 7, a null or empty value takes 8. A given 20 is kept and raises
            // the counter to 20, so the next automatic number is 21; a given 5 is kept too but
            // leaves the counter alone.
            if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                value = ++counter->second;
            else
                counter->second = std::max(counter->second, value.toLongLong());
        }
        const QVariant typed = db::coerceValue(f.type, value);
        // The length is measured on the converted value, before toSql gives it the storage form.
        if (f.type == db::FieldType::String && !typed.isNull() && typed.toString().size() > f.size)
            throw db::EDatabaseError(QStringLiteral("%1.%2: el texto \"%3\" tiene más de %4 caracteres")
                                         .arg(m_def.name, f.name, typed.toString())
                                         .arg(f.size),
                                     m_def.name, f.name);
        row << m_db.toSql(f.type, typed);
    }
    m_pending << row;
    ++m_pendingRows;
    ++m_rows;
    if (m_pendingRows == m_batchRows)
        flush(m_pendingRows);
}

void BulkInsert::flush(int rows)
{
    if (rows == 0)
        return;
    QSqlQuery* query = nullptr;
    std::optional<QSqlQuery> partial;
    // The SQL text depends on the number of rows, so only the full-size statement is worth keeping
    // prepared; a shorter final batch gets a query of its own.
    if (rows == m_batchRows) {
        if (!m_fullBatch) {
            m_fullBatch.emplace(m_db.connection());
            if (!m_fullBatch->prepare(statement(rows)))
                m_db.throwError(m_fullBatch->lastError(), m_def.name);
        }
        query = &*m_fullBatch;
    } else {
        partial.emplace(m_db.connection());
        if (!partial->prepare(statement(rows)))
            m_db.throwError(partial->lastError(), m_def.name);
        query = &*partial;
    }
    // Placeholders are numbered across the whole statement: with 3 columns, the second row's first
    // value is number 3, just where it stands in the flat list.
    for (int i = 0; i < m_pending.size(); ++i)
        query->bindValue(i, m_pending.at(i));
    if (!query->exec())
        m_db.throwError(query->lastError(), m_def.name);
    // Releases the executed statement while keeping it prepared for the next batch.
    query->finish();
    m_pending.clear();
    m_pendingRows = 0;
    m_db.noteLocalChange();
}

void BulkInsert::finish()
{
    if (m_finished)
        return;
    flush(m_pendingRows);
    m_fullBatch.reset();
    // The condition n < ? lets the stored counter only rise, so a higher number already there is
    // not lowered.
    for (const auto& [column, last] : m_autoInc)
        m_db.exec(QStringLiteral("UPDATE velmora_autoinc SET n = ? WHERE tbl = ? AND fld = ? AND n < ?"),
                  {last, m_def.name.toLower(), m_columns[size_t(column)]->name.toUpper(), last});
    // Set last, after the writes have succeeded; from here add() throws and another finish() does
    // nothing.
    m_finished = true;
}

} // namespace velmora
