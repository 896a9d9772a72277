/*
 * Presents one table of a Database as a dataset with a current row. Moves, searches and counts are
 * SQL statements built from the same parts: index range, master link, filter and a total order
 * that tells any two rows apart. Rows read ahead and behind the current one, the row number and
 * the count stay cached until the table's change stamp moves or dropCache runs. Edits go into a
 * separate value list that Post writes under a record lock and Cancel throws away. Whoever changes
 * the order or a condition must raise m_conditionsStamp, or the kept statement texts go stale.
 */
#include "platform/db/Table.h"

#include <QSqlQuery>

namespace velmora::db {

namespace {

constexpr int kBatch = 32;         // rows fetched ahead when moving one row at a time
constexpr size_t kKeepBehind = 64; // rows kept behind the current one

QString closedMessage()
{
    return QStringLiteral("Cannot perform this operation on a closed dataset");
}

} // namespace

// Gives each data field its position in the definition as its stored index. The same position
// addresses Row::values and m_edit, and the SELECT list has that field at position + 1, after the
// row id, so the three must keep one order.
Table::Table(Database& db, TableDef def, QObject* parent) : Dataset(parent), m_db(db), m_def(std::move(def))
{
    m_db.registerDefinition(m_def);
    int index = 0;
    for (const FieldDef& f : m_def.fields) {
        auto field = std::make_unique<Field>(*this, f.name, f.type, f.size, Field::Kind::Data, index++);
        field->DisplayFormat = f.displayFormat;
        field->EditFormat = f.editFormat;
        field->Required = f.required;
        // The user cannot assign this field through setFieldValue; insertRow puts the number
        // straight into m_edit.
        field->ReadOnly = f.type == FieldType::AutoInc;
        m_fields.push_back(std::move(field));
    }
}

Table::~Table()
{
    // Only an edit left open still holds a lock here. The release is skipped on a closed database,
    // and nothing may be thrown out of a destructor.
    if (m_lockHeld && m_current && m_db.isOpen()) {
        try {
            m_db.releaseRecord(m_def.name, m_current->rowId);
        } catch (const Exception&) {
            // A lost connection has released the lock already.
        }
    }
}

// ---- fields -------------------------------------------------------------------------------

QVariant Table::fieldValue(const Field& field) const
{
    if (field.kind() != Field::Kind::Data)
        return calculatedValue(field);
    const int i = field.storedIndex();
    // Drawn values win over both the edit buffer and the current row for as long as the pointer is
    // set, so code that sets it must clear it again.
    if (m_drawnValues)
        return m_drawnValues->value(i);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_edit.value(i);
    return m_current ? m_current->values.value(i) : QVariant();
}

void Table::setFieldValue(Field& field, const QVariant& value)
{
    if (field.kind() != Field::Kind::Data) {
        setCalculatedValue(field, value);
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"), m_def.name,
                             field.FieldName());
    if (field.ReadOnly)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()),
                             m_def.name, field.FieldName());
    // The value takes the field's type first and is cut afterwards, so the length is measured on
    // the text that will be stored. With a Size of 10, a text of 14 characters keeps its first 10.
    QVariant v = coerceValue(field.DataType(), value);
    if (field.DataType() == FieldType::String && field.Size() > 0 && v.toString().size() > field.Size())
        v = v.toString().left(field.Size()); // text longer than the field is cut, as typing would
    const int i = field.storedIndex();
    const QVariant old = m_edit.value(i);
    // The new value is in place before OnValidate runs, so the handler reads it through the field.
    // If the handler throws, the old value goes back and neither the modified flag nor any
    // listener learns of the attempt.
    m_edit[i] = v;
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            m_edit[i] = old;
            throw;
        }
    }
    m_modified = true;
    // Calculated fields are worked out again before listeners are told, so that whoever reads them
    // in the notification or in OnChange gets results that match the new value.
    loadCalculated();
    notifyField(&field);
    if (field.OnChange)
        field.OnChange(field);
}

// ---- lifecycle ----------------------------------------------------------------------------

void Table::checkActive() const
{
    if (m_state == DataSetState::Inactive)
        throw EDatabaseError(closedMessage(), m_def.name);
}

void Table::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    if (!m_db.tableExists(m_def.name))
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(m_def.name), m_def.name);
    // The primary key is the default order only when neither an index name nor index fields were
    // chosen while the table was closed.
    if (m_indexFields.isEmpty() && m_indexName.isEmpty())
        m_indexFields = m_def.primaryKey;
    buildOrder();
    // A filter given while closed is turned into SQL again here. The state is still Inactive, so
    // setFilter builds the condition without fetching anything.
    if (m_filtered && !m_filterText.isEmpty())
        setFilter(m_filterText);
    // The state must change before First, whose checkBrowse throws on an inactive table.
    m_state = DataSetState::Browse;
    takeStamp();
    notifyState();
    if (m_master)
        m_masterValues.clear();
    // With a closed master the list stays empty, and whereClause fills the missing values with
    // nulls.
    if (m_master && m_master->DataSet() && m_master->DataSet()->Active())
        for (const QString& f : m_masterFields)
            m_masterValues << m_master->DataSet()->FieldByName(f)->Value();
    ++m_conditionsStamp; // the master's values just read
    First();
    if (AfterOpen)
        AfterOpen(*this);
}

void Table::Close()
{
    if (!Active())
        return;
    // Closing throws away a pending edit, unlike a move, which posts it. Cancel also gives the
    // record lock back while the current row is still known.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Cancel();
    if (BeforeClose)
        BeforeClose(*this);
    m_state = DataSetState::Inactive;
    ++m_conditionsStamp;
    m_current.reset();
    clearCalculated();
    dropCache();
    m_bof = m_eof = true;
    notifyState();
    notifyRecord();
}

void Table::checkBrowse()
{
    checkActive();
    // An exception out of Post passes through to the caller, which therefore stops before it has
    // moved the cursor.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // Leaving the row posts it when something changed, as the classic datasets do.
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// ---- order and conditions -------------------------------------------------------------------

void Table::buildOrder()
{
    // Builds the sort columns: the index fields, then the primary key fields not among them, then
    // the row id when there is no primary key. With index City and key Id the order is City, Id;
    // without a key it is City, row id. The tail makes the order total. Without it, rows with
    // equal index values could be skipped or repeated when keysetPredicate continues from one of
    // them.
    ++m_conditionsStamp;
    m_order.clear();
    QStringList seen;
    for (const QString& name : m_indexFields) {
        const FieldDef* f = m_def.field(name);
        if (!f)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_def.name, name), m_def.name,
                                 name);
        m_order.push_back({f->name, f->type});
        // Names are compared in upper case, so a key field spelled differently in the index list
        // is not added twice.
        seen << f->name.toUpper();
    }
    m_orderByRowId = m_def.primaryKey.isEmpty();
    for (const QString& name : m_def.primaryKey) {
        const FieldDef* f = m_def.field(name);
        if (f && !seen.contains(f->name.toUpper()))
            m_order.push_back({f->name, f->type});
    }
    if (m_orderByRowId)
        m_order.push_back({QString::fromLatin1(kRowIdColumn), FieldType::AutoInc});
}

QStringList Table::indexFields() const
{
    return m_indexFields;
}

// Gives an empty text while a named index is in use, even though m_indexFields holds that index's
// fields.
QString Table::IndexFieldNames() const
{
    return m_indexName.isEmpty() ? m_indexFields.join(QLatin1Char(';')) : QString();
}

// An empty name selects the primary key. The index is looked up before any member changes, so an
// unknown name leaves the present order and range as they were. On a closed table the choice is
// only stored, and Open builds the order from it.
void Table::setIndexName(const QString& name)
{
    if (Active())
        checkBrowse();
    QStringList fields;
    if (name.isEmpty()) {
        fields = m_def.primaryKey;
    } else {
        const IndexDef* index = m_def.index(name);
        if (!index)
            throw EDatabaseError(QStringLiteral("Index does not exist. Index: %1").arg(name), m_def.name);
        fields = index->fields;
    }
    m_indexName = name.isEmpty() ? QString() : m_def.index(name)->name;
    m_indexFields = fields;
    m_rangeActive = false; // a range belongs to the index it was set on
    if (!Active())
        return;
    buildOrder();
    const qint64 keep = currentRowId();
    dropCache();
    // The row is looked for first because GotoBookmark throws when it no longer exists; in that
    // case the cursor goes to the first row instead.
    if (keep && fetchRowById(keep))
        GotoBookmark({keep});
    else
        First();
}

// Prefers an index of the definition with the same fields in the same sequence, ignoring case, so
// that setIndexName selects it by name. Otherwise it falls back to the primary key and then puts
// the given fields over it.
void Table::setIndexFieldNames(const QString& names)
{
    const QStringList fields = fieldList(names);
    for (const IndexDef& index : m_def.indexes) {
        if (index.fields.size() == fields.size()) {
            bool same = true;
            for (int i = 0; i < fields.size(); ++i)
                same = same && index.fields.at(i).compare(fields.at(i), Qt::CaseInsensitive) == 0;
            if (same) {
                setIndexName(index.name);
                return;
            }
        }
    }
    // This also clears the index name and the range, which would not fit the new fields. An empty
    // list of fields ends here, on the primary key.
    setIndexName(QString());
    if (!fields.isEmpty() && fields != m_def.primaryKey) {
        // An order on fields with no index of their own: served by a sort.
        m_indexFields = fields;
        if (Active()) {
            buildOrder();
            dropCache();
            First();
        }
    }
}

// The row id comes first and the fields follow in definition order; rowFrom and rowFromQuery read
// the columns by that position. The text is built again when the engine changes, since identifiers
// are written by the database object.
const QString& Table::selectList() const
{
    if (m_selectListEngine != m_db.engine()) {
        QStringList cols;
        cols << QLatin1String(kRowIdColumn);
        for (const FieldDef& f : m_def.fields)
            cols << m_db.identifier(f.name);
        m_selectList = cols.join(QLatin1Char(','));
        m_selectListEngine = m_db.engine();
    }
    return m_selectList;
}

// Holds every statement text that depends on the order and conditions. References into it, such as
// a Search or a kept statement, last only until the next call that finds the stamp, engine or link
// changed.
Table::Texts& Table::texts() const
{
    // A master source that went away ends the link without a word: its condition goes with it.
    const bool linked = !m_master.isNull();
    // One difference discards everything at once: the condition, both sort orders, and the key and
    // search statements, which all contain the condition or the order.
    if (!m_texts.built || m_texts.stamp != m_conditionsStamp || m_texts.engine != m_db.engine() ||
        m_texts.linked != linked) {
        m_texts = Texts();
        m_texts.built = true;
        m_texts.stamp = m_conditionsStamp;
        m_texts.engine = m_db.engine();
        m_texts.linked = linked;
    }
    return m_texts;
}

// Writes the first count fields as a row value, for instance (a,b) for two fields. The parts are
// sort expressions, the same ones orderBy uses, so comparisons and sorting agree on which row
// comes first.
QString Table::tuple(const QStringList& fields, int count) const
{
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        const QString& name = fields.at(i);
        // The row id column is not in the definition, so looking it up there would give no field
        // to read a type from.
        if (name == QLatin1String(kRowIdColumn)) {
            parts << QLatin1String(kRowIdColumn);
            continue;
        }
        const FieldDef* f = m_def.field(name);
        parts << m_db.sortExpression(f->name, f->type);
    }
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Covers as many fields as there are values, so fields may be the longer list. Bound values are
// appended in the sequence of their marks, which the caller must keep when joining texts.
QString Table::valueTuple(const QStringList& fields, const QVariantList& values, QVariantList& bound) const
{
    QStringList parts;
    for (int i = 0; i < values.size(); ++i) {
        const QString& name = fields.at(i);
        if (name == QLatin1String(kRowIdColumn)) {
            parts << QStringLiteral("?");
            bound << values.at(i);
            continue;
        }
        const FieldDef* f = m_def.field(name);
        parts << m_db.sortValue(f->type, values.at(i), bound);
    }
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Compares the leading fields with the key values as one tuple. For fields a, b, values 3 and 7
// and the operator ">", the text is (a) >= 3 AND (a,b) > (3,7), with the values bound as 3, 3, 7.
// A single value or an equality needs only the tuple.
QString Table::compareTuple(const QStringList& fields, const QVariantList& keyValues, const QString& op,
                            QVariantList& values) const
{
    const int n = int(keyValues.size());
    // Kept apart from the caller's list because the bound on the first column stands earlier in
    // the text, so its value has to be appended before these.
    QVariantList tupleValues;
    const QString whole = tuple(fields, n) + QLatin1Char(' ') + op + QLatin1Char(' ') +
                          valueTuple(fields, keyValues, tupleValues);
    if (n < 2 || op == QLatin1String("=")) {
        values += tupleValues;
        return whole;
    }
    // SQLite searches an index for a comparison of several columns only when the first column
    // is bounded on its own as well; without this bound it scans the index from its start.
    const QString firstOp = op.startsWith(QLatin1Char('>')) ? QStringLiteral(">=") : QStringLiteral("<=");
    // The first column's bound includes equality even for a strict operator: a row with the same
    // first value may still qualify through a later column.
    const QString first = tuple(fields, 1) + QLatin1Char(' ') + firstOp + QLatin1Char(' ') +
                          valueTuple(fields, keyValues.mid(0, 1), values);
    values += tupleValues;
    return first + QStringLiteral(" AND ") + whole;
}

QString Table::whereClause(QVariantList& values) const
{
    // Joins range, master link and filter with AND and keeps the text together with its values.
    // The result is empty when there is no condition, and callers must then leave out WHERE.
    Texts& kept = texts();
    if (!kept.where) {
        QVariantList whereValues;
        QStringList conditions;
        if (m_rangeActive) {
            // The leading fields on which both ends agree are one equality: SQLite then seeks the
            // index on them and on the next field's bound, where the two comparisons alone would
            // read every row that has the first field's value.
            qsizetype same = 0;
            // Counts the leading values both ends share. A range from (4,10) to (4,20) gives same
            // = 1: the first field = 4, then the second field >= 10 and <= 20. If both ends are
            // identical, only the equality remains.
            while (same < m_rangeStart.size() && same < m_rangeEnd.size() &&
                   m_rangeStart.at(same) == m_rangeEnd.at(same))
                ++same;
            if (same > 0)
                conditions << tuple(m_indexFields, int(same)) + QStringLiteral(" = ") +
                                  valueTuple(m_indexFields, m_rangeStart.mid(0, same), whereValues);
            const QStringList rest = m_indexFields.mid(same);
            // A shorter end simply has no bound here. From (4) to (4,20) leaves the first field =
            // 4 and the second <= 20.
            if (m_rangeStart.size() > same)
                conditions << compareTuple(rest, m_rangeStart.mid(same), QStringLiteral(">="), whereValues);
            if (m_rangeEnd.size() > same)
                conditions << compareTuple(rest, m_rangeEnd.mid(same), QStringLiteral("<="), whereValues);
        }
        // The master's values are matched by position with the leading index fields, not by name,
        // so the index in use has to begin with the linking fields.
        if (m_master && !m_masterFields.isEmpty()) {
            // Missing values count as null, so the link condition stays in force when the master
            // gives no values, instead of letting every row through.
            QVariantList masterValues = m_masterValues;
            while (masterValues.size() < m_masterFields.size())
                masterValues << QVariant();
            const int n = int(qMin(masterValues.size(), m_indexFields.size()));
            conditions << tuple(m_indexFields, n) + QStringLiteral(" = ") +
                              valueTuple(m_indexFields, masterValues.mid(0, n), whereValues);
        }
        if (m_filtered && !m_filterSql.sql.isEmpty()) {
            // The parentheses keep an OR inside the filter from taking in the conditions joined
            // before it.
            conditions << QLatin1Char('(') + m_filterSql.sql + QLatin1Char(')');
            for (const QVariant& v : m_filterSql.values)
                whereValues << m_db.toSqlByValue(v);
        }
        kept.where = conditions.join(QStringLiteral(" AND "));
        kept.whereValues = whereValues;
    }
    // These values are appended first, so a caller must put this clause ahead of its own
    // conditions and bind its own values afterwards.
    values += kept.whereValues;
    return *kept.where;
}

// Turning every column to DESC gives the exact reverse of the forward order. Backward fetches rely
// on that to return the nearest row first.
const QString& Table::orderBy(bool backwards) const
{
    std::optional<QString>& kept = texts().orderBy[backwards ? 1 : 0];
    if (!kept) {
        QStringList parts;
        for (const OrderColumn& c : m_order) {
            const QString expr = c.field == QLatin1String(kRowIdColumn)
                                     ? QString::fromLatin1(kRowIdColumn)
                                     : m_db.sortExpression(c.field, c.type);
            parts << expr + (backwards ? QStringLiteral(" DESC") : QString());
        }
        kept = parts.join(QLatin1Char(','));
    }
    return *kept;
}

QString Table::keysetPredicate(const Row& row, bool after, bool orEqual, QVariantList& values) const
{
    // Selects the rows on one side of the given row in the table's order. It needs only the row's
    // values and id, so it still works for a row that is no longer stored, which is how Refresh
    // and leaveRow find a neighbour.
    QStringList fields;
    QVariantList keyValues;
    for (const OrderColumn& c : m_order) {
        fields << c.field;
        if (c.field == QLatin1String(kRowIdColumn)) {
            keyValues << row.rowId;
        } else {
            const FieldDef* f = m_def.field(c.field);
            // The pointer comes from inside m_def.fields, so its distance from the start is the
            // field's position, which is also its place in the row's values.
            keyValues << row.values.value(int(f - m_def.fields.data()));
        }
    }
    const QString op = after ? (orEqual ? QStringLiteral(">=") : QStringLiteral(">"))
                             : (orEqual ? QStringLiteral("<=") : QStringLiteral("<"));
    return compareTuple(fields, keyValues, op, values);
}

// ---- fetching -----------------------------------------------------------------------------

Table::Row Table::rowFromQuery(QSqlQuery& query) const
{
    // Reads the row returned by an INSERT or UPDATE. Their RETURNING list is selectList, so column
    // 0 is the row id and field i is column i + 1.
    Row row;
    row.rowId = query.value(0).toLongLong();
    row.values.reserve(qsizetype(m_def.fields.size()));
    for (size_t i = 0; i < m_def.fields.size(); ++i)
        row.values << m_db.fromSql(m_def.fields[i].type, query.value(int(i) + 1));
    return row;
}

// The counterpart of rowFromQuery for rows delivered by Database::read, with the same column
// positions.
Table::Row Table::rowFrom(const ResultRow& stored) const
{
    Row row;
    row.rowId = stored.integer(0);
    row.values.reserve(qsizetype(m_def.fields.size()));
    for (size_t i = 0; i < m_def.fields.size(); ++i)
        row.values << stored.value(int(i) + 1, m_def.fields[i].type);
    return row;
}

// The values of the standing conditions go before the extra ones, matching the sequence in which
// selectSql writes the two texts. Backward results come nearest to the end first, not in display
// order.
std::vector<Table::Row> Table::fetch(const QString& extraWhere, const QVariantList& extraValues,
                                     bool backwards, int limit, qint64 offset)
{
    QVariantList values;
    const QString where = whereClause(values);
    values += extraValues;
    return readRows(selectSql(where, extraWhere, backwards, limit, offset), values);
}

QString Table::selectSql(const QString& where, const QString& extraWhere, bool backwards, int limit,
                         qint64 offset) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(), m_db.identifier(m_def.name));
    if (!where.isEmpty() || !extraWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + (where.isEmpty() ? extraWhere
                                            : extraWhere.isEmpty()
                                                ? where
                                                : where + QStringLiteral(" AND ") + extraWhere);
    sql += QStringLiteral(" ORDER BY ") + orderBy(backwards) + QStringLiteral(" LIMIT %1").arg(limit);
    if (offset > 0)
        sql += QStringLiteral(" OFFSET %1").arg(offset);
    return sql;
}

std::vector<Table::Row> Table::readRows(const QString& sql, const QVariantList& values)
{
    std::vector<Row> rows;
    m_db.read(sql, values, m_def.name, [&](const ResultRow& row) { rows.push_back(rowFrom(row)); });
    m_db.countFetched(qint64(rows.size()));
    return rows;
}

// Looks at the row id alone: range, filter and master link do not apply, so it can return a row
// that lies outside the present selection.
std::optional<Table::Row> Table::fetchRowById(qint64 rowId)
{
    std::optional<Row> row;
    m_db.read(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                  .arg(selectList(), m_db.identifier(m_def.name), QLatin1String(kRowIdColumn)),
              {rowId}, m_def.name, [&](const ResultRow& stored) {
                  if (!row)
                      row = rowFrom(stored);
              });
    if (row)
        m_db.countFetched(1);
    return row;
}

// Reads rows beside the cursor without touching the current row or the cache. Without an anchor it
// counts from the first or last row; with one it starts at the neighbour, leaving the anchor
// itself out.
std::vector<Table::RowData> Table::fetchRows(const RowData* anchor, bool backwards, int count, qint64 skip)
{
    checkActive();
    if (!anchor)
        return fetch({}, {}, backwards, count, skip);
    QVariantList values;
    const QString predicate = keysetPredicate(*anchor, !backwards, false, values);
    return fetch(predicate, values, backwards, count, skip);
}

// Drops the cached neighbours, row number and count when the table has changed since they were
// read. The current row itself is kept as it is.
void Table::syncStamp()
{
    const quint64 stamp = m_db.changeStamp(m_def.name);
    if (stamp != m_stamp || !m_stampKnown) {
        dropCache();
        m_stamp = stamp;
        m_stampKnown = true;
    }
}

// Accepts the present stamp without dropping anything, so it belongs where the cache is already
// empty.
void Table::takeStamp()
{
    m_stamp = m_db.changeStamp(m_def.name);
    m_stampKnown = true;
}

// Leaves the current row and the begin and end flags alone; a caller that moves the cursor has to
// set those itself.
void Table::dropCache()
{
    m_ahead.clear();
    m_behind.clear();
    m_recNo.reset();
    m_count.reset();
}

void Table::setCurrent(std::optional<Row> row)
{
    m_current = std::move(row);
}

// A new row has values to calculate from even when m_current is empty, so Insert counts as having
// a row.
void Table::loadCalculated()
{
    Dataset::loadCalculated(m_current || m_state == DataSetState::Insert);
}

void Table::calcFields()
{
    if (OnCalcFields)
        OnCalcFields(*this);
}

void Table::afterMove()
{
    // Calculated fields come first, so that AfterScroll and the listeners see those of the new
    // row.
    loadCalculated();
    if (AfterScroll)
        AfterScroll(*this);
    notifyRecord();
}

// ---- navigation ---------------------------------------------------------------------------

void Table::First()
{
    checkBrowse();
    syncStamp();
    // Up to 32 rows come in one read: the first becomes current and the other 31 wait in m_ahead
    // for the next steps.
    std::vector<Row> rows = fetch({}, {}, false, kBatch);
    m_ahead.clear();
    m_behind.clear();
    if (rows.empty()) {
        setCurrent(std::nullopt);
        m_bof = m_eof = true;
        m_recNo.reset();
    } else {
        setCurrent(rows.front());
        m_ahead.assign(rows.begin() + 1, rows.end());
        m_bof = true;
        m_eof = false;
        // The first row's number is known without counting, and step then keeps it up to date.
        m_recNo = 1;
    }
    afterMove();
}

void Table::Last()
{
    checkBrowse();
    syncStamp();
    // Read in reverse order, so the first result is the last row and the rest are already nearest
    // first, as m_behind expects.
    std::vector<Row> rows = fetch({}, {}, true, kBatch);
    m_ahead.clear();
    m_behind.clear();
    // Numbering the last row would need a count, so it is left to RecNo to find when asked.
    m_recNo.reset();
    if (rows.empty()) {
        setCurrent(std::nullopt);
        m_bof = m_eof = true;
    } else {
        setCurrent(rows.front());
        m_behind.assign(rows.begin() + 1, rows.end());
        m_bof = false;
        m_eof = true;
    }
    afterMove();
}

void Table::Next()
{
    step(true);
}

void Table::Prior()
{
    step(false);
}

void Table::step(bool forward)
{
    checkBrowse();
    // m_bof and m_eof are set by a step that found no further row, so standing on the last row
    // after ordinary steps does not yet stop the next attempt.
    if ((forward ? m_eof : m_bof) || !m_current)
        return;
    syncStamp();
    // Rows on the side we move to, nearest first; the current row joins the other side.
    std::deque<Row>& toward = forward ? m_ahead : m_behind;
    std::deque<Row>& away = forward ? m_behind : m_ahead;
    // The current row is the starting point for the next batch, so no offset is needed and rows
    // inserted or removed elsewhere do not shift the position.
    if (toward.empty()) {
        QVariantList values;
        const QString predicate = keysetPredicate(*m_current, forward, false, values);
        std::vector<Row> rows = fetch(predicate, values, !forward, kBatch);
        toward.assign(rows.begin(), rows.end());
    }
    // The current row stays in place and no scroll event is sent; only the flag changes. A loop
    // with Next until the end thus handles the last row once.
    if (toward.empty()) {
        (forward ? m_eof : m_bof) = true;
        return;
    }
    away.push_front(*m_current);
    // The farthest row goes first. The limit holds for whichever side is being left, so moving
    // back from the end keeps at most 64 rows in m_ahead.
    if (away.size() > kKeepBehind)
        away.pop_back();
    setCurrent(toward.front());
    toward.pop_front();
    m_bof = m_eof = false;
    // An unknown number stays unknown. A known 5 becomes 6 after a step forward or 4 after a step
    // back.
    if (m_recNo)
        *m_recNo += forward ? 1 : -1;
    afterMove();
}

bool Table::IsEmpty()
{
    // Judged from the row in hand without a query. A row being inserted makes the dataset count as
    // not empty.
    checkActive();
    return !m_current && m_state != DataSetState::Insert;
}

qint64 Table::RecNo()
{
    checkActive();
    if (m_state == DataSetState::Insert || !m_current)
        return 0;
    syncStamp();
    // Counts the rows that sort before the current one and adds 1: with four rows before it, the
    // number is 5. The result is kept until dropCache, so repeated calls cost no further count.
    if (!m_recNo) {
        QVariantList values;
        QString where = whereClause(values);
        const QString before = keysetPredicate(*m_current, false, false, values);
        where = where.isEmpty() ? before : where + QStringLiteral(" AND ") + before;
        m_recNo = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                  .arg(m_db.identifier(m_def.name), where),
                              values)
                      .toLongLong() +
                  1;
    }
    return *m_recNo;
}

qint64 Table::RecordCount()
{
    checkActive();
    syncStamp();
    // Counts under the same conditions that navigation uses, and again only after the cache was
    // dropped.
    if (!m_count) {
        QVariantList values;
        const QString where = whereClause(values);
        QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(m_db.identifier(m_def.name));
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        m_count = m_db.scalar(sql, values).toLongLong();
    }
    return *m_count;
}

void Table::Refresh()
{
    checkBrowse();
    dropCache();
    takeStamp();
    if (m_current) {
        // Read by row id, so the row stays current even if its new values no longer meet the
        // filter or range.
        if (std::optional<Row> row = fetchRowById(m_current->rowId)) {
            setCurrent(row);
            afterMove();
            return;
        }
        // The row is gone: stand on the nearest row after it.
        QVariantList values;
        // The old values still mark the place where the row stood. With nothing after that place,
        // the cursor goes to the last row.
        const QString predicate = keysetPredicate(*m_current, true, false, values);
        std::vector<Row> rows = fetch(predicate, values, false, 1);
        if (!rows.empty()) {
            setCurrent(rows.front());
            afterMove();
            return;
        }
    }
    Last();
}

// ---- searches -----------------------------------------------------------------------------

bool Table::FindKey(const QVariantList& values)
{
    checkBrowse();
    if (m_indexFields.isEmpty())
        throw EDatabaseError(QStringLiteral("No index currently active"), m_def.name);
    // Fewer values than index fields are allowed and compare just the leading ones.
    if (values.size() > m_indexFields.size())
        throw EDatabaseError(QStringLiteral("Too many key values for the index of %1").arg(m_def.name),
                             m_def.name);
    // The statement's text follows from how many values there are and which are null (a null
    // is a literal in it); the other values are bound as valueTuple binds them.
    const int n = int(values.size());
    // Splits the 64-bit map key: the number of values in the upper half, a bit for each null in
    // the lower 32. Three values with the second one null give (3 << 32) | 2. Longer keys do not
    // fit the mask, and their statement is built each time.
    constexpr int kKeptKeys = 32;
    QVariantList bound;
    const QString& where = whereClause(bound);
    quint64 nulls = 0;
    for (int i = 0; i < n; ++i) {
        // m_order begins with the index fields, so position i has the type of the i-th key value.
        const QVariant v = m_db.toSql(m_order[size_t(i)].type, values.at(i));
        if (v.isNull())
            nulls |= quint64(1) << (i % kKeptKeys);
        else
            bound << v;
    }
    // The values valueTuple collects here are dropped, since the loop above has already bound them
    // in the same sequence.
    const auto build = [&] {
        QVariantList ignored;
        return selectSql(where,
                         tuple(m_indexFields, n) + QStringLiteral(" = ") +
                             valueTuple(m_indexFields, values, ignored),
                         false, 1, 0);
    };
    std::vector<Row> rows;
    if (n <= kKeptKeys) {
        QString& sql = texts().findKey[(quint64(n) << kKeptKeys) | nulls];
        if (sql.isEmpty())
            sql = build();
        rows = readRows(sql, bound);
    } else {
        rows = readRows(build(), bound);
    }
    // A failed search leaves the current row and the cache as they were.
    if (rows.empty())
        return false;
    dropCache();
    setCurrent(rows.front());
    m_bof = m_eof = false;
    afterMove();
    return true;
}

void Table::FindNearest(const QVariantList& values)
{
    checkBrowse();
    if (m_indexFields.isEmpty())
        throw EDatabaseError(QStringLiteral("No index currently active"), m_def.name);
    QVariantList bound;
    const QString predicate = compareTuple(m_indexFields, values, QStringLiteral(">="), bound);
    std::vector<Row> rows = fetch(predicate, bound, false, 1);
    // Every row sorts before the wanted key, so the nearest one is the last.
    if (rows.empty()) {
        Last();
        return;
    }
    dropCache();
    setCurrent(rows.front());
    m_bof = m_eof = false;
    afterMove();
}

namespace {

// Conditions "field = value" on plain columns for Locate and Lookup.
QString matchConditions(const Database& db, const TableDef& def, const QStringList& fields,
                        const QVariantList& values, int options, QVariantList& bound)
{
    if (fields.size() != values.size())
        throw EDatabaseError(QStringLiteral("El número de valores no coincide con el de campos"), def.name);
    QStringList parts;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef* f = def.field(fields.at(i));
        if (!f)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(def.name, fields.at(i)),
                                 def.name, fields.at(i));
        // Decided on the converted value, not the one passed in. A null needs IS NULL, because "=
        // NULL" matches no row, and it binds nothing.
        const QVariant v = db.toSql(f->type, values.at(i));
        const QString col = db.identifier(f->name);
        if (v.isNull()) {
            parts << col + QStringLiteral(" IS NULL");
            continue;
        }
        // The options matter for text fields only; a number or date in the same search is still
        // compared for equality.
        if (isTextType(f->type) && (options & (CaseInsensitive | PartialKey))) {
            QString left = col;
            QString text = v.toString();
            // Compares only as many characters as were given: for "Mar" the left side becomes
            // substr(col,1,3). With both options the upper() goes around the substr.
            if (options & PartialKey)
                left = QStringLiteral("substr(%1,1,%2)").arg(col).arg(text.size());
            if (options & CaseInsensitive) {
                left = QStringLiteral("upper(%1)").arg(left);
                text = text.toUpper();
            }
            parts << left + QStringLiteral(" = ?");
            bound << text;
            continue;
        }
        parts << db.indexedEquals(f->name, f->type, values.at(i), bound);
    }
    return parts.join(QStringLiteral(" AND "));
}

// Part of the key under which searches are kept. Both kinds share one map but select different
// columns, so they must not share a statement.
enum SearchKind { LocateSearch, LookupSearch };

} // namespace

// Resolves the field names once for each pair of lists and keeps the result in texts(), so it
// disappears with the other texts when a condition changes. Unknown names throw, and resolved is
// set only after both lists went through.
Table::Search& Table::search(int kind, const QString& keyFields, const QString& resultFields) const
{
    Search& found = texts().searches[SearchKey{kind, keyFields, resultFields}];
    if (found.resolved)
        return found;
    const auto resolve = [this](const QString& text, std::vector<const FieldDef*>& defs) {
        for (const QString& name : fieldList(text)) {
            const FieldDef* f = m_def.field(name);
            if (!f)
                throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_def.name, name),
                                     m_def.name, name);
            defs.push_back(f);
        }
    };
    resolve(keyFields, found.keys);
    resolve(resultFields, found.results);
    found.resolved = true;
    return found;
}

// Binds the values and returns which of them are null. The mask chooses the statement, because a
// null becomes IS NULL without a mark: with two keys and the second one null it returns 2, and
// just the first is bound.
quint64 Table::searchValues(const Search& search, const QVariantList& values, QVariantList& bound) const
{
    if (size_t(values.size()) != search.keys.size())
        throw EDatabaseError(QStringLiteral("El número de valores no coincide con el de campos"), m_def.name);
    // As matchConditions binds them without options: nothing for a null, else indexedEquals's.
    quint64 nulls = 0;
    for (int i = 0; i < values.size(); ++i) {
        const FieldDef& f = *search.keys[size_t(i)];
        if (m_db.toSql(f.type, values.at(i)).isNull())
            nulls |= quint64(1) << (i % 64);
        else
            m_db.indexedEqualsValues(f.type, values.at(i), bound);
    }
    return nulls;
}

bool Table::Locate(const QString& fields, const QVariantList& values, int options)
{
    checkBrowse();
    std::vector<Row> rows;
    if (options & (CaseInsensitive | PartialKey)) {
        // The text of these depends on the values themselves: built each time.
        QVariantList bound;
        const QString predicate = matchConditions(m_db, m_def, fieldList(fields), values, options, bound);
        rows = fetch(predicate, bound, false, 1);
    } else {
        Search& kept = search(LocateSearch, fields, {});
        QVariantList bound;
        const QString& where = whereClause(bound);
        const quint64 nulls = searchValues(kept, values, bound);
        // The mask from searchValues is the map key, and an empty entry means this pattern of
        // nulls has not been seen yet. Later searches with other values reuse the text and only
        // bind anew.
        QString& sql = kept.statements[nulls];
        if (sql.isEmpty()) {
            QVariantList ignored;
            sql = selectSql(where, matchConditions(m_db, m_def, fieldList(fields), values, 0, ignored), false,
                            1, 0);
        }
        rows = readRows(sql, bound);
    }
    if (rows.empty())
        return false;
    // The neighbours cached belonged to the old position, and the row number no longer fits
    // either.
    dropCache();
    setCurrent(rows.front());
    m_bof = m_eof = false;
    afterMove();
    return true;
}

namespace {

// Whether a field's stored value would change: the same type, nullness and value is no change.
bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    // The type is compared too, since QVariant's own comparison may convert between types. A null
    // and an empty text count as different, so changing one into the other is written.
    return a.metaType() == b.metaType() && a.isNull() == b.isNull() && a == b;
}

bool sameValues(const QVariantList& a, const QVariantList& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameStoredValue);
}

} // namespace

QVariant Table::Lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields)
{
    // Only asks for an open table: a lookup neither posts a pending edit nor moves the cursor.
    checkActive();
    // A look-up field runs this on every move of its dataset: the statement's text is kept, and
    // it is prepared once.
    Search& kept = search(LookupSearch, keyFields, resultFields);
    const std::vector<const FieldDef*>& defs = kept.results;
    QVariantList bound;
    const QString& conditions = whereClause(bound);
    const quint64 nulls = searchValues(kept, values, bound);
    QString& sql = kept.statements[nulls];
    if (sql.isEmpty()) {
        QVariantList ignored;
        const QString predicate = matchConditions(m_db, m_def, fieldList(keyFields), values, 0, ignored);
        const QString where =
            conditions.isEmpty() ? predicate : conditions + QStringLiteral(" AND ") + predicate;
        QStringList cols;
        for (const FieldDef* f : defs)
            cols << m_db.identifier(f->name);
        // The order decides which row answers when several match: the first in the table's current
        // order. Range, filter and master link apply as well.
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                  .arg(cols.join(QLatin1Char(',')), m_db.identifier(m_def.name), where, orderBy(false));
    }
    // Inside a write transaction of its own, a look-up field asks again for the same key at every
    // change of its dataset's fields: while nothing has written since, the answer stands.
    const std::optional<Database::WritingStamp> stamp = m_db.stampWhileWriting();
    // The kept answers count only under the very same stamp. Outside a write transaction there is
    // no stamp, and the query runs every time.
    if (stamp && kept.readWhile == stamp) {
        const auto same = std::find_if(kept.read.begin(), kept.read.end(),
                                       [&bound](const auto& read) { return sameValues(read.first, bound); });
        if (same != kept.read.end())
            return same->second;
    }
    QVariant result;
    m_db.read(sql, bound, m_def.name, [&](const ResultRow& row) {
        // One result field gives its plain value and several give a list in the sequence asked
        // for. Without a matching row the result stays an invalid QVariant.
        if (defs.size() == 1) {
            result = row.value(0, defs[0]->type);
        } else {
            QVariantList list;
            for (size_t i = 0; i < defs.size(); ++i)
                list << row.value(int(i), defs[i]->type);
            result = list;
        }
        m_db.countFetched(1);
    });
    if (stamp) {
        constexpr size_t kKeptResults = 16; // the keys of one transaction's rows
        // A new stamp makes the old answers worthless, and at 16 entries the list starts over
        // instead of growing. A lookup that found nothing is kept too, so it is not asked again.
        if (kept.readWhile != stamp || kept.read.size() >= kKeptResults) {
            kept.read.clear();
            kept.readWhile = stamp;
        }
        kept.read.emplace_back(bound, result);
    }
    return result;
}

// ---- range, filter, master ----------------------------------------------------------------

void Table::SetRange(const QVariantList& start, const QVariantList& end)
{
    checkBrowse();
    if (m_indexFields.isEmpty())
        throw EDatabaseError(QStringLiteral("No index currently active"), m_def.name);
    // Either end may have fewer values than the index has fields. Both are checked before anything
    // is stored, so a refused range leaves the previous one in force.
    if (start.size() > m_indexFields.size() || end.size() > m_indexFields.size())
        throw EDatabaseError(QStringLiteral("Too many key values for the index of %1").arg(m_def.name),
                             m_def.name);
    m_rangeStart = start;
    m_rangeEnd = end;
    m_rangeActive = true;
    ++m_conditionsStamp;
    dropCache();
    First();
}

void Table::CancelRange()
{
    checkBrowse();
    m_rangeActive = false;
    m_rangeStart.clear();
    m_rangeEnd.clear();
    ++m_conditionsStamp;
    dropCache();
    First();
}

void Table::setFilter(const QString& text)
{
    if (Active() && m_filtered)
        checkBrowse();
    // The condition is built in a local first, so an exception while parsing leaves the old text
    // and its SQL together. While filtering is off the text is only stored, and setFiltered builds
    // the SQL from it later.
    SqlFragment sql;
    if (m_filtered && !text.trimmed().isEmpty()) {
        const std::unique_ptr<FilterNode> node = parseFilter(text);
        sql = filterToSql(*node, [this](const QString& name) -> std::optional<FilterColumn> {
            const FieldDef* f = m_def.field(name);
            if (!f)
                return std::nullopt;
            return FilterColumn{m_db.identifier(f->name), f->type};
        });
    }
    m_filterText = text;
    m_filterSql = sql;
    ++m_conditionsStamp;
    if (Active() && m_filtered) {
        dropCache();
        First();
    }
}

void Table::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (Active())
        checkBrowse();
    // Must be set before setFilter is called, which turns the text into SQL only while filtering
    // is on.
    m_filtered = on;
    ++m_conditionsStamp;
    if (on) {
        setFilter(m_filterText);
        return;
    }
    m_filterSql = {};
    if (Active()) {
        dropCache();
        First();
    }
}

DataSource* Table::MasterSource() const
{
    return m_master;
}

void Table::setMasterSource(DataSource* source, const QString& masterFields)
{
    // Takes away both connections to the old source; otherwise its moves would keep on
    // repositioning this table.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = source;
    m_masterFields = fieldList(masterFields);
    m_masterValues.clear();
    ++m_conditionsStamp;
    if (source) {
        connect(source, &DataSource::recordChanged, this, &Table::masterChanged);
        connect(source, &DataSource::fieldChanged, this, [this](Field* field) {
            // A change to another field of the master does not affect the link and costs no new
            // fetch.
            if (field && m_masterFields.contains(field->FieldName(), Qt::CaseInsensitive))
                masterChanged();
        });
    }
    if (Active()) {
        checkBrowse();
        dropCache(); // rows read under the link that went
        masterChanged();
    }
}

void Table::masterChanged()
{
    if (!Active() || !m_master)
        return;
    // A pending edit of the detail row is posted or cancelled first, while the values it was
    // started under are still in place.
    if (m_state != DataSetState::Browse)
        checkBrowse();
    db::Dataset* master = m_master->DataSet();
    m_masterValues.clear();
    // A missing or closed master gives one null for each linking field, so the link condition
    // stays in place.
    for (const QString& f : m_masterFields)
        m_masterValues << (master && master->Active() ? master->FieldByName(f)->Value() : QVariant());
    ++m_conditionsStamp;
    dropCache();
    First();
}

// ---- editing ------------------------------------------------------------------------------

void Table::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // Editing an empty table starts a new row instead.
    if (!m_current) {
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    const qint64 rowId = m_current->rowId;
    // The lock comes before the second read, so another workstation that takes record locks cannot
    // change the row between that read and the post.
    if (!m_db.lockRecord(m_def.name, rowId))
        throw EDBEngineError::recordLocked(m_def.name);
    // An edit never starts from a stale copy: read the row again under the lock.
    std::optional<Row> fresh;
    try {
        fresh = fetchRowById(rowId);
    } catch (...) {
        // An error from this release is swallowed so that the one from the read reaches the
        // caller.
        try {
            m_db.releaseRecord(m_def.name, rowId);
        } catch (const Exception&) {
        }
        throw;
    }
    // m_lockHeld is not set yet, so the lock is given back here by hand. forgetVanishedRow ends by
    // throwing, which is why fresh can be used without a check below.
    if (!fresh) {
        m_db.releaseRecord(m_def.name, rowId);
        forgetVanishedRow();
    }
    m_lockHeld = true;
    setCurrent(fresh);
    m_edit = fresh->values;
    m_state = DataSetState::Edit;
    m_modified = false;
    loadCalculated();
    if (AfterEdit) {
        try {
            AfterEdit(*this);
        } catch (...) {
            // The state is Edit and m_lockHeld is set by now, so Cancel releases the lock and
            // returns the table to Browse before the error goes on.
            Cancel();
            throw;
        }
    }
    notifyState();
    notifyRecord();
}

void Table::Insert()
{
    checkBrowse();
    if (BeforeInsert)
        BeforeInsert(*this);
    // m_current keeps pointing at the old row during the insert; this copy is what Cancel puts
    // back.
    m_beforeInsert = m_current;
    m_edit = QVariantList();
    // One null for each field, so that any stored index is valid in m_edit before a value is
    // assigned.
    for (size_t i = 0; i < m_def.fields.size(); ++i)
        m_edit << QVariant();
    m_state = DataSetState::Insert;
    loadCalculated();
    // Runs in Insert state, so the handler can assign defaults through the fields. If it throws,
    // the table returns to Browse on the row it was on.
    if (OnNewRecord) {
        try {
            OnNewRecord(*this);
        } catch (...) {
            m_state = DataSetState::Browse;
            m_edit.clear();
            loadCalculated();
            throw;
        }
    }
    m_modified = false; // defaults alone do not make a row worth posting
    notifyState();
    notifyRecord();
}

qint64 Table::nextAutoInc(const QString& field)
{
    QVariant n;
    // Raises and reads the counter in one statement, so two callers cannot get the same number: a
    // stored 41 becomes 42 and 42 is returned. The counter row must exist already; without it
    // nothing comes back and the call throws.
    m_db.readCached(
        QStringLiteral("UPDATE velmora_autoinc SET n = n + 1 WHERE tbl = ? AND fld = ? RETURNING n"),
        {m_def.name.toLower(), field.toUpper()}, m_def.name, [&n](QSqlQuery& query) { n = query.value(0); });
    if (n.isNull())
        throw EDatabaseError(QStringLiteral("%1: falta el contador del campo %2").arg(m_def.name, field),
                             m_def.name, field);
    return n.toLongLong();
}

// Tells Post whether the coming insert will take a number from a counter and so needs a
// transaction around both statements.
bool Table::drawsAutoInc() const
{
    // On PostgreSQL the number is drawn by a statement of its own, as before: held to the insert's
    // commit, the counter's row lock would queue every workstation inserting into the table.
    if (m_state != DataSetState::Insert || m_db.engine() != Engine::SQLite)
        return false;
    for (size_t i = 0; i < m_def.fields.size(); ++i)
        if (m_def.fields[i].type == FieldType::AutoInc && m_edit.at(int(i)).isNull())
            return true;
    return false;
}

void Table::insertRow()
{
    // A number that is already present is kept, and only an empty one is drawn. It goes into
    // m_edit so that the insert below carries it.
    for (size_t i = 0; i < m_def.fields.size(); ++i)
        if (m_def.fields[i].type == FieldType::AutoInc && m_edit.at(int(i)).isNull())
            m_edit[int(i)] = nextAutoInc(m_def.fields[i].name);
    QStringList cols;
    QStringList marks;
    QVariantList values;
    for (size_t i = 0; i < m_def.fields.size(); ++i) {
        cols << m_db.identifier(m_def.fields[i].name);
        marks << QStringLiteral("?");
        values << m_db.toSql(m_def.fields[i].type, m_edit.at(int(i)));
    }
    std::optional<Row> stored;
    m_db.writeCached(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                         .arg(m_db.identifier(m_def.name), cols.join(QLatin1Char(',')),
                              marks.join(QLatin1Char(',')), selectList()),
                     values, m_def.name, [&](QSqlQuery& query) { stored = rowFromQuery(query); });
    // Normally the row as the database stored it, with its new row id. If the statement returned
    // none, the typed values stand in with row id 0.
    setCurrent(stored ? std::move(stored) : Row{0, m_edit});
}

void Table::updateRow()
{
    // Only the fields the edit changed are written: an index whose fields keep their values is
    // left alone, which keeps the write (and the store's lock) short. A post that changed nothing
    // still writes its first field, so it still finds out whether the row is there.
    QStringList sets;
    QVariantList values;
    for (size_t i = 0; i < m_def.fields.size(); ++i) {
        const QVariant value = m_db.toSql(m_def.fields[i].type, m_edit.at(int(i)));
        // Both sides are compared in the form they are written in, so a difference that disappears
        // in the conversion causes no write.
        if (sameStoredValue(value, m_db.toSql(m_def.fields[i].type, m_current->values.value(int(i)))))
            continue;
        sets << m_db.identifier(m_def.fields[i].name) + QStringLiteral(" = ?");
        values << value;
    }
    if (sets.isEmpty()) {
        sets << m_db.identifier(m_def.fields[0].name) + QStringLiteral(" = ?");
        values << m_db.toSql(m_def.fields[0].type, m_edit.at(0));
    }
    // The row id belongs to the last mark, the one in WHERE, and must follow the values of SET.
    values << m_current->rowId;
    std::optional<Row> stored;
    m_db.writeCached(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? RETURNING %4")
                         .arg(m_db.identifier(m_def.name), sets.join(QLatin1Char(',')),
                              QLatin1String(kRowIdColumn), selectList()),
                     values, m_def.name, [&](QSqlQuery& query) { stored = rowFromQuery(query); });
    // No row matched: another workstation deleted it (a record lock does not stop a deletion of
    // many rows at once), and the edit has nowhere to go.
    if (!stored)
        forgetVanishedRow();
    setCurrent(std::move(stored));
}

void Table::writeRow()
{
    for (;;) {
        try {
            if (m_state == DataSetState::Insert)
                insertRow();
            else
                updateRow();
            return;
        } catch (const EDatabaseError& error) {
            // A deleted row is not offered to the handler: forgetVanishedRow has already left the
            // edit, so there is nothing to try again.
            if (!OnPostError || isRecordDeleted(error))
                throw;
            DataAction action = DataAction::Fail;
            OnPostError(*this, error, action);
            // The handler may have cancelled the edit itself; without an edit in hand a retry
            // would have no values to write. Fail, the preset action, passes the original error
            // on.
            if (action == DataAction::Retry &&
                (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
                continue;
            if (action == DataAction::Abort)
                throw EAbort();
            throw;
        }
    }
}

void Table::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"), m_def.name);
    // Runs before the check for required fields, so the handler can still fill them in.
    if (BeforePost)
        BeforePost(*this);
    for (const auto& f : m_fields)
        if (f->kind() == Field::Kind::Data && f->Required && m_edit.at(f->storedIndex()).isNull() &&
            f->DataType() != FieldType::AutoInc)
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()),
                                 m_def.name, f->FieldName());
    // A single statement needs no transaction around it, so the plain case is kept short.
    if (!OnRowWritten && !drawsAutoInc()) {
        writeRow();
        postWrite();
        return;
    }
    // The row and the rows that go with it are one write, and on SQLite so are a drawn number and
    // the row that carries it: one commit, and a number no row kept goes back to its counter.
    const std::optional<Row> held = m_current;
    const QVariantList typed = m_edit;
    const RowWrite write = m_state == DataSetState::Insert ? RowWrite::Inserted : RowWrite::Updated;
    try {
        TransactionGuard unit(m_db);
        writeRow();
        if (OnRowWritten)
            OnRowWritten(*this, write);
        unit.commit();
    } catch (...) {
        // Nothing was kept: the edit stays in hand as it was typed (a number the insert drew went
        // back with the rollback and is drawn again by the next post).
        if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
            setCurrent(held);
            m_edit = typed;
        }
        throw;
    }
    // Outside the try block because the write is committed by now: an error from an event handler
    // must not bring the edit back.
    postWrite();
}

void Table::postWrite()
{
    m_db.noteLocalChange();
    // The row in hand is the one the post's statement returned, as stored: the values this post
    // wrote (a counter taker reads its own number, not the next taker's).
    if (m_lockHeld) {
        m_db.releaseRecord(m_def.name, m_current->rowId);
        m_lockHeld = false;
    }
    // The state and buffers are settled before any event goes out, so a handler may move the
    // cursor or start another edit.
    m_state = DataSetState::Browse;
    m_modified = false;
    m_edit.clear();
    m_beforeInsert.reset();
    dropCache();
    // The stamp is read again by the next move, which finds nothing cached to drop.
    m_stampKnown = false;
    m_bof = m_eof = false;
    loadCalculated();
    notifyState();
    if (AfterPost)
        AfterPost(*this);
    notifyRecord();
}

void Table::Cancel()
{
    checkActive();
    if (m_state == DataSetState::Browse)
        return;
    // Released while m_current still names the locked row.
    if (m_state == DataSetState::Edit && m_lockHeld && m_current) {
        m_db.releaseRecord(m_def.name, m_current->rowId);
        m_lockHeld = false;
    }
    // An insert goes back to the row that was current before it. An edit needs nothing of the
    // kind, since its changes were only in m_edit.
    if (m_state == DataSetState::Insert)
        setCurrent(m_beforeInsert);
    m_beforeInsert.reset();
    m_state = DataSetState::Browse;
    m_modified = false;
    m_edit.clear();
    loadCalculated();
    notifyState();
    if (AfterCancel)
        AfterCancel(*this);
    notifyRecord();
}

void Table::deleteRow()
{
    bool deleted = false;
    // RETURNING gives back the row id only if a row matched, which tells a real deletion from one
    // that came too late.
    m_db.writeCached(QStringLiteral("DELETE FROM %1 WHERE %2 = ? RETURNING %2")
                         .arg(m_db.identifier(m_def.name), QLatin1String(kRowIdColumn)),
                     {m_current->rowId}, m_def.name, [&deleted](QSqlQuery&) { deleted = true; });
    if (!deleted)
        forgetVanishedRow();
}

void Table::forgetVanishedRow()
{
    // Copied because leaveRow replaces m_current while it still needs the old row's values. The
    // function leaves the edit, moves to a neighbour, tells the listeners and then always throws,
    // so no caller continues after it.
    const Row gone = *m_current;
    if (m_lockHeld) {
        // Cleared before the release, so a failed release does not leave the table believing it
        // holds a lock.
        m_lockHeld = false;
        try {
            m_db.releaseRecord(m_def.name, gone.rowId);
        } catch (const Exception&) {
            // A lost connection has released the lock already.
        }
    }
    m_state = DataSetState::Browse;
    m_modified = false;
    m_edit.clear();
    m_beforeInsert.reset();
    leaveRow(gone, std::nullopt);
    notifyState();
    afterMove();
    throw EDBEngineError::recordDeleted(m_def.name);
}

void Table::leaveRow(const Row& gone, std::optional<qint64> recNo)
{
    dropCache();
    takeStamp();
    // The cursor moves to the row that followed the one gone, or to the new last row.
    QVariantList values;
    // Works from the values of the row gone and refills m_ahead in the same read.
    std::vector<Row> rows = fetch(keysetPredicate(gone, true, false, values), values, false, kBatch);
    if (!rows.empty()) {
        setCurrent(rows.front());
        m_ahead.assign(rows.begin() + 1, rows.end());
        // The cursor is at the beginning only if the row gone was known to be number 1. With an
        // unknown number the flag stays false.
        m_bof = recNo && *recNo == 1;
        m_eof = false;
        // The following row moves up into the freed place: after number 5 is deleted, the next one
        // is number 5.
        m_recNo = recNo;
    } else {
        QVariantList before;
        // Nothing follows, so the nearest row before becomes current. If there is none either, the
        // table is empty and both flags are set.
        std::vector<Row> prior = fetch(keysetPredicate(gone, false, false, before), before, true, 1);
        setCurrent(prior.empty() ? std::nullopt : std::optional<Row>(prior.front()));
        m_bof = prior.empty();
        m_eof = true;
    }
}

void Table::Delete()
{
    checkActive();
    // A row not yet posted is not in the table, so deleting it just ends the insert.
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (!m_current)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"), m_def.name);
    if (BeforeDelete)
        BeforeDelete(*this);
    // Taken before the write, because the cursor leaves this row afterwards and the lock is
    // released under its id.
    const Row deleted = *m_current;
    const std::optional<qint64> recNo = m_recNo;
    // During an edit the lock is already held and is not asked for again.
    if (!m_lockHeld) {
        if (!m_db.lockRecord(m_def.name, deleted.rowId))
            throw EDBEngineError::recordLocked(m_def.name);
        m_lockHeld = true;
    }
    try {
        // The row and the rows that go with it are one write.
        std::optional<TransactionGuard> unit;
        if (OnRowWritten)
            unit.emplace(m_db);
        deleteRow();
        if (OnRowWritten)
            OnRowWritten(*this, RowWrite::Deleted);
        if (unit)
            unit->commit();
    } catch (...) {
        // If an edit was going on, it continues after a failed deletion and keeps its lock.
        // Otherwise the lock was taken only for this call and is given back.
        if (m_state == DataSetState::Browse && m_lockHeld) {
            m_db.releaseRecord(m_def.name, deleted.rowId);
            m_lockHeld = false;
        }
        throw;
    }
    m_db.releaseRecord(m_def.name, deleted.rowId);
    m_lockHeld = false;
    m_db.noteLocalChange();
    m_state = DataSetState::Browse;
    m_edit.clear();
    m_modified = false;
    // Called after the commit, so the fetch no longer finds the deleted row, and the number it had
    // passes to the row that follows.
    leaveRow(deleted, recNo);
    notifyState();
    if (AfterDelete)
        AfterDelete(*this);
    afterMove();
}

// ---- controls and bookmarks ---------------------------------------------------------------

Bookmark Table::GetBookmark() const
{
    // A bookmark holds only the row id, so it survives a change of order or filter but not the
    // deletion of the row.
    return {currentRowId()};
}

void Table::GotoBookmark(const Bookmark& bookmark)
{
    checkBrowse();
    // Found by row id alone, so the jump also works for a row outside the present filter or range.
    // The row is read before the cache is dropped, so a missing row leaves the cursor where it
    // was.
    std::optional<Row> row = fetchRowById(bookmark.rowId);
    if (!row)
        throw EDBEngineError::recordDeleted(m_def.name);
    dropCache();
    setCurrent(row);
    m_bof = m_eof = false;
    afterMove();
}

} // namespace velmora::db
