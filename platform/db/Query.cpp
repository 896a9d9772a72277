/*
 * Runs a SQL text and serves its result as a read-only dataset with a current row. Open() turns
 * named parameters into placeholders, then picks one of two stores: for a simple SELECT on a known
 * table it keeps the row ids and reads rows in small windows when they are asked for, and for
 * other statements it loads the full result. m_byId records the choice, and rowAt() hides it from
 * the code that reads values. Moves go through moveTo(), share m_index, m_bof and m_eof, and need
 * an open query.
 */
#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::db {

namespace {

constexpr int kWindow = 64;          // rows read at a time from a result kept by id
constexpr int kMaxCachedRows = 1024; // rows kept in memory from such a result

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

FieldType typeOfValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

} // namespace

Query::Query(Database& db, QString name, QObject* parent) : Dataset(parent), m_db(db), m_name(std::move(name))
{
}

Query::~Query() = default;

void Query::setSQL(const QString& sql)
{
    Close();
    m_sql = sql;
}

// Creates the parameter when the name is new, so it can be set before or after the SQL text. The
// pointer stays good while the list grows, as each Param has its own allocation.
Param* Query::ParamByName(const QString& name)
{
    for (const auto& p : m_params)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    m_params.push_back(std::make_unique<Param>(name));
    return m_params.back().get();
}

// A data field's index is the number of data fields before it, since stored rows hold data columns
// alone: after two data fields and a calculated one, the next data field gets 2. Declaring a field
// also stops Open() from building the data fields out of the result.
Field& Query::addField(const QString& name, FieldType type, int size, const QString& displayFormat)
{
    int data = 0;
    for (const auto& f : m_fields)
        if (f->kind() == Field::Kind::Data)
            ++data;
    auto field = std::make_unique<Field>(*this, name, type, size, Field::Kind::Data, data);
    field->DisplayFormat = displayFormat;
    m_fields.push_back(std::move(field));
    m_declaredFields = true;
    return *m_fields.back();
}

void Query::setMasterSource(DataSource* source)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = source;
    if (source)
        connect(source, &DataSource::recordChanged, this, [this] {
            // A detail query runs again for each master row.
            if (m_open) {
                Close();
                Open();
            }
        });
}

// Copies the text piece by piece: quoted strings whole, :NAME as a question mark with its value
// appended, the rest unchanged. A name used twice gives two marks and two values, so A=:X OR B=:X
// binds X twice.
Query::Prepared Query::prepare(const QString& text) const
{
    // Named parameters become positional ones bound to their values, from the parameters or
    // from the master's fields; nothing typed is ever pasted into the statement.
    const QString sql = rewriteSql(m_db, text);
    Prepared out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted text is copied untouched, so ':X' inside quotes is no parameter. A doubled quote
        // is stepped over as a pair: in 'a''b' the scan goes from 2 to 4 and stops at 5, the
        // closing quote.
        if (c == QLatin1Char('\'')) {
            const int start = i++;
            while (i < n &&
                   !(sql.at(i) == QLatin1Char('\'') && (i + 1 >= n || sql.at(i + 1) != QLatin1Char('\''))))
                i += sql.at(i) == QLatin1Char('\'') ? 2 : 1;
            ++i;
            out.sql += QStringView(sql).mid(start, i - start);
            continue;
        }
        // A parameter needs a letter or underscore after the colon and no colon before it, so a
        // cast such as X::date and a time such as 10:30 pass through.
        if (c == QLatin1Char(':') && i + 1 < n &&
            (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_')) &&
            (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            int end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            QVariant value;
            bool found = false;
            for (const auto& p : m_params)
                if (p->Name.compare(name, Qt::CaseInsensitive) == 0) {
                    value = p->Value;
                    found = true;
                }
            // The master is asked only when no parameter has the name; a parameter set to null
            // still counts as found.
            if (!found && m_master && m_master->DataSet() && m_master->DataSet()->Active()) {
                if (Field* f = m_master->DataSet()->FindField(name)) {
                    value = f->Value();
                    found = true;
                }
            }
            if (!found)
                throw EDatabaseError(QStringLiteral("%1: Parameter '%2' not found").arg(m_name, name),
                                     m_name);
            out.sql += QLatin1Char('?');
            out.values << m_db.toSqlByValue(value);
            i = end;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

// Leaves an open result alone. The row count is read before finish() releases the statement, and
// noteLocalChange() is not reached if the statement throws.
void Query::ExecSQL()
{
    const Prepared p = prepare(m_sql);
    QSqlQuery q = m_db.exec(p.sql, p.values);
    m_rowsAffected = q.numRowsAffected();
    q.finish();
    m_db.noteLocalChange();
}

void Query::Open()
{
    if (m_open)
        return;
    const Prepared p = prepare(m_sql);
    if (!openById(p.sql))
        openMaterialised(p.sql);
    // Has to be set before First(), which calls RecordCount(), and that throws on a closed query.
    // AfterOpen comes last, when the cursor is already placed.
    m_open = true;
    notifyState();
    First();
    if (AfterOpen)
        AfterOpen(*this);
}

bool Query::openById(const QString& sql)
{
    // "SELECT * | columns FROM table [WHERE ...] [ORDER BY ...]" on one known table.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*SELECT\\s+(\\*|[\\w\"]+(?:\\s*,\\s*[\\w\"]+)*)\\s+FROM\\s+(\\w+)\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch())
        return false;
    const TableDef* def = m_db.definition(m.captured(2));
    if (!def)
        return false;
    QString rest = m.captured(3).trimmed();
    static const QRegularExpression notSimple(
        QStringLiteral("^(?!WHERE\\b|ORDER\\b)\\S|\\b(JOIN|GROUP|UNION|HAVING|"
                       "DISTINCT|LIMIT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // What follows the table must start with WHERE or ORDER, which rules out a second table or an
    // alias. The listed words are searched for in the whole remainder, even inside quotes; a
    // chance hit just means loading the full result.
    if (!rest.isEmpty() && notSimple.match(rest).hasMatch())
        return false;

    QStringList wanted;
    // Declared fields win over the SELECT list. Their order gives the order of the stored columns,
    // matching the indexes addField() handed out.
    if (m_declaredFields) {
        for (const auto& f : m_fields)
            if (f->kind() == Field::Kind::Data)
                wanted << f->FieldName();
    } else if (m.captured(1).trimmed() == QLatin1String("*")) {
        for (const FieldDef& f : def->fields)
            wanted << f.name;
    } else {
        for (const QString& c : m.captured(1).split(QLatin1Char(',')))
            wanted << c.trimmed().remove(QLatin1Char('"'));
    }
    std::vector<FieldType> types;
    QStringList columns;
    for (const QString& w : wanted) {
        const FieldDef* f = def->field(w);
        if (!f)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_name, w), m_name, w);
        columns << f->name;
        types.push_back(f->type);
    }

    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!orderBy.match(rest).hasMatch()) {
        // Without an order the rows come in the table's key order.
        QStringList keys;
        for (const QString& k : def->primaryKey) {
            const FieldDef* f = def->field(k);
            keys << m_db.sortExpression(f->name, f->type);
        }
        // The row id comes last to settle ties, and is the whole order when the table has no
        // primary key.
        keys << QLatin1String(kRowIdColumn);
        rest += QStringLiteral(" ORDER BY ") + keys.join(QLatin1Char(','));
    }
    // `sql` already holds positional placeholders; the values are those of the original text.
    const QString idSql = QStringLiteral("SELECT %1 FROM %2 %3")
                              .arg(QLatin1String(kRowIdColumn), m_db.identifier(def->name), rest);
    // The column list and table name cannot contain a question mark, so the placeholders of the
    // text sit in `rest` and match these values one for one.
    QVariantList values = prepare(m_sql).values;
    QSqlQuery q = m_db.exec(idSql, values, def->name);
    m_ids.clear();
    while (q.next())
        m_ids.push_back(q.value(0).toLongLong());
    q.finish();

    m_byId = true;
    m_table = def;
    m_columns = columns;
    m_columnTypes = types;
    m_window.clear();
    m_rows.clear();
    // Without declared fields, data fields are built anew at each Open(), so a Field pointer kept
    // from an earlier one is no longer good. Other kinds survive and move behind the data fields.
    if (!m_declaredFields) {
        std::vector<std::unique_ptr<Field>> extras;
        for (auto& f : m_fields)
            if (f->kind() != Field::Kind::Data)
                extras.push_back(std::move(f));
        m_fields.clear();
        for (int i = 0; i < columns.size(); ++i) {
            const FieldDef* f = def->field(columns.at(i));
            auto field = std::make_unique<Field>(*this, f->name, f->type, f->size, Field::Kind::Data, i);
            field->DisplayFormat = f->displayFormat;
            field->EditFormat = f->editFormat;
            m_fields.push_back(std::move(field));
        }
        for (auto& e : extras)
            m_fields.push_back(std::move(e));
    } else {
        for (const auto& f : m_fields)
            if (f->kind() == Field::Kind::Data && f->DisplayFormat.isEmpty())
                f->DisplayFormat = def->field(f->FieldName())->displayFormat;
    }
    return true;
}

void Query::openMaterialised(const QString& sql)
{
    QVariantList values = prepare(m_sql).values;
    QSqlQuery q = m_db.exec(sql, values);
    const QSqlRecord record = q.record();
    m_rows.clear();
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        m_rows.push_back(std::move(row));
    }
    q.finish();
    m_db.countFetched(qint64(m_rows.size()));
    m_byId = false;
    m_table = nullptr;

    if (!m_declaredFields) {
        std::vector<std::unique_ptr<Field>> extras;
        for (auto& f : m_fields)
            if (f->kind() != Field::Kind::Data)
                extras.push_back(std::move(f));
        m_fields.clear();
        for (int i = 0; i < record.count(); ++i) {
            FieldType type = FieldType::String;
            // The first non-null value decides the type: NULL, NULL, 3 gives Integer, and a column
            // of nulls stays String.
            for (const QVariantList& row : m_rows)
                if (!row.at(i).isNull()) {
                    type = typeOfValue(row.at(i));
                    break;
                }
            m_fields.push_back(
                std::make_unique<Field>(*this, record.fieldName(i).toUpper(), type, 0, Field::Kind::Data, i));
        }
        for (auto& e : extras)
            m_fields.push_back(std::move(e));
    }
    // Bring each column to its field's type, in field order.
    std::vector<std::pair<int, FieldType>> map;
    for (const auto& f : m_fields) {
        if (f->kind() != Field::Kind::Data)
            continue;
        const int column = record.indexOf(f->FieldName());
        if (column < 0)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_name, f->FieldName()),
                                 m_name, f->FieldName());
        map.emplace_back(column, f->DataType());
    }
    // With fields B, A over SELECT A, B the map holds columns 1 and 0, so the stored row becomes
    // (b, a) and storedIndex() fits. Result columns without a field are dropped.
    for (QVariantList& row : m_rows) {
        QVariantList typed;
        typed.reserve(qsizetype(map.size()));
        for (const auto& [column, type] : map)
            typed << m_db.fromSql(type, row.at(column));
        row = std::move(typed);
    }
}

void Query::Close()
{
    if (!m_open)
        return;
    m_open = false;
    m_ids.clear();
    m_window.clear();
    m_rows.clear();
    m_index = -1;
    m_bof = m_eof = true;
    clearCalculated();
    notifyState();
    notifyRecord();
}

// Throws on a closed query; the moves call it for that check as well as for the count.
qint64 Query::RecordCount()
{
    if (!m_open)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), m_name);
    return m_byId ? qint64(m_ids.size()) : qint64(m_rows.size());
}

bool Query::IsEmpty()
{
    return RecordCount() == 0;
}

qint64 Query::RecNo()
{
    RecordCount();
    return m_index + 1;
}

// Returns null outside the result. Use the pointer before the next call, since a read may clear
// the cache it points into.
const QVariantList* Query::rowAt(qint64 index)
{
    if (index < 0)
        return nullptr;
    if (!m_byId)
        return index < qint64(m_rows.size()) ? &m_rows[size_t(index)] : nullptr;
    if (index >= qint64(m_ids.size()))
        return nullptr;
    const qint64 id = m_ids[size_t(index)];
    auto it = m_window.constFind(id);
    if (it != m_window.constEnd())
        return &*it;
    if (m_window.size() > kMaxCachedRows)
        m_window.clear();
    // Read a window of rows around the one asked for, in one statement.
    const qint64 from = qMax<qint64>(0, index - kWindow / 4);
    // Index 100 covers rows 84 to 147, so 47 lie ahead and 16 behind; near the start the window
    // begins at 0.
    const qint64 to = qMin<qint64>(qint64(m_ids.size()), from + kWindow);
    QStringList marks;
    QVariantList values;
    for (qint64 i = from; i < to; ++i) {
        // Cached rows are left out. The row asked for is not cached at this point, so the IN list
        // has at least one mark.
        if (m_window.contains(m_ids[size_t(i)]))
            continue;
        marks << QStringLiteral("?");
        values << m_ids[size_t(i)];
    }
    QStringList cols;
    for (const QString& c : m_columns)
        cols << m_db.identifier(c);
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                                .arg(QLatin1String(kRowIdColumn), cols.join(QLatin1Char(',')),
                                     m_db.identifier(m_table->name), marks.join(QLatin1Char(','))),
                            values, m_table->name);
    qint64 read = 0;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < m_columns.size(); ++i)
            row << m_db.fromSql(m_columnTypes[size_t(i)], q.value(i + 1));
        m_window.insert(q.value(0).toLongLong(), row);
        ++read;
    }
    q.finish();
    m_db.countFetched(read);
    // A row deleted since the query ran reads as blank.
    for (const QVariant& v : values)
        if (!m_window.contains(v.toLongLong())) {
            QVariantList blank;
            for (int i = 0; i < m_columns.size(); ++i)
                blank << QVariant();
            m_window.insert(v.toLongLong(), blank);
        }
    return &*m_window.constFind(id);
}

// Callers set m_bof and m_eof first, because the handlers called here may read them. Calculated
// fields are loaded before AfterScroll, so the handler sees those of the new row.
void Query::moveTo(qint64 index)
{
    m_index = index;
    loadCalculated();
    if (AfterScroll)
        AfterScroll(*this);
    notifyRecord();
}

void Query::First()
{
    const qint64 count = RecordCount();
    m_bof = true;
    m_eof = count == 0;
    moveTo(count == 0 ? -1 : 0);
}

void Query::Last()
{
    const qint64 count = RecordCount();
    m_eof = true;
    m_bof = count == 0;
    moveTo(count - 1);
}

void Query::Next()
{
    const qint64 count = RecordCount();
    if (m_eof)
        return;
    // On the last row the position stays and just m_eof turns true, without AfterScroll. With two
    // rows, First() and two Next() calls finish on index 1 with m_eof set, so a loop that runs
    // until then sees each row once.
    if (m_index + 1 >= count) {
        m_eof = true;
        return;
    }
    m_bof = false;
    moveTo(m_index + 1);
}

void Query::Prior()
{
    RecordCount();
    if (m_bof)
        return;
    if (m_index <= 0) {
        m_bof = true;
        return;
    }
    m_eof = false;
    moveTo(m_index - 1);
}

// Holds the 1-based position in this result, not a database row id, so it may name another row
// after reopening. Without a current row it is 0, which GotoBookmark() refuses.
Bookmark Query::GetBookmark() const
{
    return {m_index + 1};
}

void Query::GotoBookmark(const Bookmark& bookmark)
{
    const qint64 count = RecordCount();
    if (bookmark.rowId < 1 || bookmark.rowId > count)
        throw EDatabaseError(QStringLiteral("Record not found"), m_name);
    m_bof = m_eof = false;
    moveTo(bookmark.rowId - 1);
}

void Query::readOnly() const
{
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"), m_name);
}

void Query::Edit()
{
    readOnly();
}

void Query::Insert()
{
    readOnly();
}

void Query::Post()
{
    readOnly();
}

void Query::Cancel() {}

void Query::Delete()
{
    readOnly();
}

// Returns the first match: the bare value for one result field, a list for several, and an invalid
// QVariant when no row matches. Key values are compared as QVariants, and one missing from
// `values` counts as null.
QVariant Query::Lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields)
{
    // Walks the result without moving the current row.
    const QStringList keys = fieldList(keyFields);
    const QStringList results = fieldList(resultFields);
    const qint64 count = RecordCount();
    std::vector<int> keyIndex;
    for (const QString& k : keys)
        keyIndex.push_back(FieldByName(k)->storedIndex());
    // Rows kept by id are read in windows, so a long scan costs about one statement per 48 rows:
    // at index 64 the window starts at 48, and 48 to 63 are already cached.
    for (qint64 i = 0; i < count; ++i) {
        const QVariantList* row = rowAt(i);
        bool match = true;
        for (size_t k = 0; k < keyIndex.size() && match; ++k)
            match = row->value(keyIndex[k]) == values.value(int(k));
        if (!match)
            continue;
        if (results.size() == 1)
            return row->value(FieldByName(results.front())->storedIndex());
        QVariantList out;
        for (const QString& r : results)
            out << row->value(FieldByName(r)->storedIndex());
        return out;
    }
    return {};
}

void Query::loadCalculated()
{
    Dataset::loadCalculated(m_index >= 0);
}

void Query::calcFields()
{
    if (OnCalcFields)
        OnCalcFields(*this);
}

QVariant Query::fieldValue(const Field& field) const
{
    if (field.kind() != Field::Kind::Data)
        return calculatedValue(field);
    if (!m_open || m_index < 0)
        return {};
    // rowAt() may fill the cache, which does not change what the caller sees, hence the cast in a
    // const method.
    const QVariantList* row = const_cast<Query*>(this)->rowAt(m_index);
    return row ? row->value(field.storedIndex()) : QVariant();
}

void Query::setFieldValue(Field& field, const QVariant& value)
{
    // Fields of other kinds can be written although the query is read-only, since their values
    // live outside the result rows.
    if (field.kind() != Field::Kind::Data) {
        setCalculatedValue(field, value);
        return;
    }
    readOnly();
}

} // namespace velmora::db
