/*
 * Feeds a table's rows to Qt views in pages, so a view costs reads just for the pages it shows.
 * reset() notes the table's conditions and change stamp and reads the first page; the row count
 * usually follows from a zero timer. data() goes through rowAt() and pageAt(), which take a page
 * from the cache or read it from the nearest row of known position. A move of the table or a
 * queued check compares conditions and stamp with those noted and starts over with reset() when
 * they differ. A failed read sets m_failed, which stops page reads until the next reset.
 */
#include "platform/db/TableModel.h"

#include <algorithm>
#include <climits>

namespace velmora::db {

namespace {

// The table counts in qint64, Qt models in int: a larger count stops at INT_MAX, and RecNo() - 1
// for a RecNo of 0 becomes 0 instead of -1.
int clampCount(qint64 count)
{
    return int(std::clamp<qint64>(count, 0, INT_MAX));
}

} // namespace

TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), m_table(&table)
{
    m_countTimer.setSingleShot(true);
    // Zero lets the event loop run the count as soon as it gets control again, after reset() has
    // returned with the first page in place.
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &TableModel::completeCount);
    connect(&table, &Dataset::recordChanged, this, &TableModel::tableRecordChanged);
    // QObject emits destroyed from its own destructor, when the Table part is already gone, so the
    // lambda only lets go of pointers and calls nothing on the table.
    connect(&table, &QObject::destroyed, this, [this] {
        // The fields went with the table: nothing of it may be touched any more.
        beginResetModel();
        m_table = nullptr;
        m_columns.clear();
        clearRows();
        endResetModel();
    });
    setColumns({});
    reset();
}

TableModel::~TableModel() = default;

// ---- columns ------------------------------------------------------------------------------

void TableModel::setColumns(const QStringList& fieldNames)
{
    if (!m_table)
        throw EDatabaseError(QStringLiteral("The grid has no table"));
    // Built aside first: a computed field in the list throws before the model reset begins, and
    // the old columns stay.
    std::vector<Field*> chosen;
    if (fieldNames.isEmpty()) {
        for (const auto& field : m_table->Fields())
            if (field->kind() == Field::Kind::Data)
                chosen.push_back(field.get());
    }
    for (const QString& name : fieldNames) {
        Field* field = m_table->FieldByName(name);
        if (field->kind() != Field::Kind::Data)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' is not a stored field")
                                     .arg(m_table->TableName(), field->FieldName()),
                                 m_table->TableName(), field->FieldName());
        chosen.push_back(field);
    }
    // Cached rows hold the stored fields whatever the columns are, so pages and count stay valid
    // when only the columns change.
    beginResetModel();
    m_columns = std::move(chosen);
    endResetModel();
}

QStringList TableModel::columns() const
{
    QStringList names;
    for (const Field* field : m_columns)
        names << field->FieldName();
    return names;
}

// Null for a column out of range, and for any column once the table is destroyed and m_columns is
// empty; data() and headerData() then return an empty value.
Field* TableModel::columnField(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)] : nullptr;
}

void TableModel::setPaging(int pageSize, int maxPages)
{
    // Both are at least 1: rowAt() divides by the page size, and evictPages() must be able to keep
    // the page just read. Page numbers depend on the page size, hence the reset.
    m_pageSize = std::max(1, pageSize);
    m_maxPages = std::max(1, maxPages);
    reset();
}

// ---- Qt model -----------------------------------------------------------------------------

int TableModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: by Qt's convention a valid parent, being a cell, has no rows under it.
    return parent.isValid() ? 0 : m_rowCount;
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const Field* field = columnField(index.column());
    if (!field)
        return QVariant();
    // Reading a page is a cache fill, not a change the model's users can see.
    const RowData* row = const_cast<TableModel*>(this)->rowAt(index.row());
    if (!row)
        return QVariant();
    // QList::value gives an empty variant for an index outside the row instead of reading past its
    // end.
    const QVariant value = row->values.value(field->storedIndex());
    return role == Qt::DisplayRole ? QVariant(formatValue(field->DataType(), value, field->DisplayFormat))
                                   : value;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const Field* field = columnField(section))
            return field->DisplayLabel.isEmpty() ? field->FieldName() : field->DisplayLabel;
        return QVariant();
    }
    // Row headers get Qt's default here, the section number counted from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- following the table ------------------------------------------------------------------

TableModel::Conditions TableModel::conditions() const
{
    Conditions c;
    if (!m_table || !m_table->Active())
        return c;
    c.active = true;
    c.indexName = m_table->IndexName();
    c.indexFields = m_table->indexFields();
    c.filtered = m_table->Filtered();
    // The text counts only while it is applied; with Filtered off, an empty string stands in for
    // it.
    c.filter = c.filtered ? m_table->Filter() : QString();
    c.range = m_table->rangeActive();
    c.master = m_table->MasterSource();
    c.stamp = m_table->conditionsStamp();
    return c;
}

// Compares the conditions before asking for the stamp, and asks for none on a closed table. The
// callers catch Exception around it.
bool TableModel::changedSinceReset()
{
    const Conditions now = conditions();
    if (now != m_conditions)
        return true;
    if (!now.active)
        return false;
    return m_table->changeStamp() != m_stamp;
}

// Emits no model signals, so it must run between beginResetModel and endResetModel. Zero rows is
// an exact count, hence m_countKnown is true; clearing m_failed lets pages be read again.
void TableModel::clearRows()
{
    m_pages.clear();
    m_rowCount = 0;
    m_countKnown = true;
    m_countTimer.stop();
    m_failed = false;
    m_currentRow = -1;
    m_currentAnchor.reset();
}

// An error is kept aside and reported after endResetModel, so nobody hears of it in the middle of
// a reset. The model is then empty, with m_failed set, until a later reset succeeds.
void TableModel::reset()
{
    std::optional<Exception> failure;
    beginResetModel();
    clearRows();
    m_conditions = conditions();
    if (m_conditions.active) {
        try {
            // The stamp first: a change that lands while reading is seen on the next check.
            m_stamp = m_table->changeStamp();
            // A row being inserted has no position yet; 0 leads to the first page.
            const qint64 recNo = m_table->State() == DataSetState::Insert ? 0 : m_table->RecNo();
            if (recNo > m_pageSize) {
                // The grid must show a row beyond the first page: it needs the count now.
                m_rowCount = clampCount(m_table->RecordCount());
            } else {
                // The first page tells whether there are more rows; a table shorter than a page
                // needs no count at all.
                std::vector<RowData> rows = m_table->fetchRows(nullptr, false, m_pageSize);
                m_rowCount = int(rows.size());
                // With pages of 100, 40 rows prove the count is 40, while a full 100 may be the
                // whole table or its beginning, so the count is still open.
                m_countKnown = m_rowCount < m_pageSize;
                if (!rows.empty())
                    m_pages.emplace(0, Page{std::move(rows), ++m_useClock});
            }
        } catch (const Exception& error) {
            failure = error;
            m_pages.clear();
            m_rowCount = 0;
            m_countKnown = true;
        }
    }
    endResetModel();
    if (failure) {
        reportFailure(*failure);
        return;
    }
    if (!m_countKnown)
        m_countTimer.start();
    try {
        // Forced, because the reset took the views' current index away: they need the signal even
        // when the row is -1 again.
        updateCurrentRow(true);
    } catch (const Exception& error) {
        reportFailure(error);
    }
}

void TableModel::completeCount()
{
    m_countTimer.stop();
    if (!m_table || m_countKnown)
        return;
    try {
        // A count taken after a change would be joined to a first page read before it, so the
        // model starts over first.
        if (changedSinceReset()) {
            reset();
            // The reset may have settled the count itself: a table shorter than a page, or a
            // current row beyond the rows known.
            if (m_countKnown)
                return;
        }
        takeCount();
    } catch (const Exception& error) {
        reportFailure(error);
    }
}

void TableModel::takeCount()
{
    m_countTimer.stop();
    const int count = clampCount(m_table->RecordCount());
    m_countKnown = true;
    if (count > m_rowCount) {
        // With 100 rows known and a count of 250, rows 100 to 249 are announced. An insertion,
        // unlike a reset, lets views keep their selection.
        beginInsertRows(QModelIndex(), m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    } else if (count < m_rowCount) {
        // Rows went away between the first page and the count.
        beginRemoveRows(QModelIndex(), count, m_rowCount - 1);
        m_rowCount = count;
        // The count does not tell which rows went, so each cached page may be shifted; all are
        // dropped before views hear of the removal and read again.
        m_pages.clear();
        endRemoveRows();
    }
}

bool TableModel::checkForChanges()
{
    // Cleared first, so that a check asked for while this one runs is queued rather than
    // swallowed.
    m_checkQueued = false;
    if (!m_table)
        return false;
    try {
        // After a failed read, a check is also the way to read again.
        if (m_failed || changedSinceReset()) {
            reset();
            return true;
        }
    } catch (const Exception& error) {
        reportFailure(error);
    }
    return false;
}

void TableModel::tableRecordChanged()
{
    if (!m_table)
        return;
    try {
        if (changedSinceReset()) {
            reset();
            return;
        }
        // Same conditions and stamp: only the position may have moved, and a signal goes out only
        // if the row number differs.
        updateCurrentRow(false);
    } catch (const Exception& error) {
        reportFailure(error);
    }
}

// Gives the current row the shape fetchRows() takes as an anchor: row id, and values placed by
// stored index. Fields without a stored index are left out.
TableModel::RowData TableModel::currentRowData() const
{
    RowData row;
    row.rowId = m_table->currentRowId();
    row.values.resize(qsizetype(m_table->definition().fields.size()));
    for (const auto& field : m_table->Fields())
        if (field->storedIndex() >= 0 && field->storedIndex() < row.values.size())
            row.values[field->storedIndex()] = field->Value();
    return row;
}

// Searches the cached pages so that a hit spares asking the table for RecNo(). With pages of 50,
// the fifth row of page 3 is row 154.
int TableModel::cachedPosition(qint64 rowId) const
{
    for (const auto& [page, content] : m_pages)
        for (size_t i = 0; i < content.rows.size(); ++i)
            if (content.rows[i].rowId == rowId)
                return page * m_pageSize + int(i);
    return -1;
}

void TableModel::updateCurrentRow(bool forceSignal)
{
    int row = -1;
    std::optional<RowData> anchor;
    // An inserted row has no stored position, so it is reported as -1, like a closed or empty
    // table.
    const bool onRow = m_table && m_table->Active() && m_table->State() != DataSetState::Insert &&
                       m_table->currentRowId() != 0;
    if (onRow) {
        const qint64 rowId = m_table->currentRowId();
        row = cachedPosition(rowId);
        if (row < 0)
            row = clampCount(m_table->RecNo() - 1);
        // While editing, the fields hold the edit buffer: only a browsed row is a keyset anchor.
        if (m_table->State() == DataSetState::Browse)
            anchor = currentRowData();
        else if (m_currentAnchor && m_currentAnchor->rowId == rowId)
            anchor = m_currentAnchor;
    }
    if (row >= m_rowCount && !m_countKnown)
        takeCount(); // the grid must be able to show the row now
    if (row >= m_rowCount)
        scheduleCheck(); // the table sees rows the model does not know yet
    // Replaced even when the row number is the same, since a post may have changed the values that
    // keyset reads start from.
    m_currentAnchor = std::move(anchor);
    if (row != m_currentRow || forceSignal) {
        m_currentRow = row;
        Q_EMIT currentRowChanged(row);
    }
}

void TableModel::gotoRow(int row)
{
    if (!m_table)
        throw EDatabaseError(QStringLiteral("The grid has no table"));
    const RowData* data = rowAt(row);
    // Null also when the page could not be read or came back shorter than the count promised.
    if (!data)
        throw EDatabaseError(
            QStringLiteral("%1: row %2 cannot be read").arg(m_table->TableName()).arg(row + 1),
            m_table->TableName());
    // Copied out because the move can signal recordChanged, which may reset the model and free the
    // row behind data.
    const qint64 rowId = data->rowId;
    if (rowId == m_table->currentRowId() && m_table->State() == DataSetState::Browse && row == m_currentRow)
        return;
    try {
        m_table->GotoBookmark({rowId});
    } catch (const EDBEngineError&) {
        scheduleCheck(); // most likely deleted by another workstation
        throw;
    }
}

// ---- pages --------------------------------------------------------------------------------

QVariantList TableModel::storedValues(int row)
{
    const RowData* data = rowAt(row);
    return data ? data->values : QVariantList();
}

// With pages of 50, row 120 is index 20 of page 2. The pointer lasts only until that page is
// evicted or the model is reset, so use it at once.
const TableModel::RowData* TableModel::rowAt(int row)
{
    if (!m_table || row < 0 || row >= m_rowCount)
        return nullptr;
    const Page* page = pageAt(row / m_pageSize);
    if (!page)
        return nullptr;
    const size_t i = size_t(row % m_pageSize);
    return i < page->rows.size() ? &page->rows[i] : nullptr;
}

const TableModel::Page* TableModel::pageAt(int page)
{
    const auto found = m_pages.find(page);
    if (found != m_pages.end()) {
        // Marks the page as the latest used, which puts it last in line for eviction.
        found->second.lastUse = ++m_useClock;
        return &found->second;
    }
    // Without this stop, each cell a view paints after a failure would run the failing read again.
    if (m_failed || !m_table->Active())
        return nullptr;
    try {
        noteStampBeforeFetch();
        std::vector<RowData> rows = readPage(page);
        // The last page may be short: 120 rows in pages of 50 leave 20 for page 2.
        const size_t expected = size_t(std::min(m_pageSize, m_rowCount - page * m_pageSize));
        if (rows.size() != expected)
            scheduleCheck(); // rows came or went since the count
        const auto stored = m_pages.insert_or_assign(page, Page{std::move(rows), ++m_useClock}).first;
        // The new page carries the highest clock value, so an older one is evicted and the pointer
        // returned below stays good.
        evictPages();
        return &stored->second;
    } catch (const Exception& error) {
        reportFailure(error);
        return nullptr;
    }
}

std::vector<TableModel::RowData> TableModel::readPage(int page)
{
    const int first = page * m_pageSize;
    const int end = std::min(first + m_pageSize, m_rowCount); // one past the page's last row
    const int count = end - first;
    if (count <= 0)
        return {};

    // Start from the row of known position with the fewest rows in between: the start, the
    // end, a cached page, or the row the table stands on. A neighbouring page has none.
    struct Route
    {
        const RowData* anchor = nullptr;
        bool backwards = false;
        qint64 skip = 0;
    };
    Route best{nullptr, false, first};
    // Counting from the end needs the true count. With 1000 rows, the page 900 to 949 is 900 rows
    // from the start but 50 from the end.
    if (m_countKnown && m_rowCount - end < best.skip)
        best = {nullptr, true, m_rowCount - end};
    for (const auto& [number, cached] : m_pages) {
        if (cached.rows.empty())
            continue;
        // The wanted page itself is not in the cache, as pageAt() comes here only on a miss; so
        // the else branch means a later page.
        const int cachedFirst = number * m_pageSize;
        if (number < page) {
            // With rows 200 to 249 cached and 300 wanted, 50 rows lie between; right after the
            // cached page it is 0.
            const qint64 skip = first - (cachedFirst + qint64(cached.rows.size()));
            if (skip >= 0 && skip < best.skip)
                best = {&cached.rows.back(), false, skip};
        } else {
            const qint64 skip = cachedFirst - end;
            if (skip >= 0 && skip < best.skip)
                best = {&cached.rows.front(), true, skip};
        }
    }
    if (m_currentAnchor && m_currentRow >= 0 && best.skip > 0) {
        const int current = m_currentRow;
        if (current < first && first - current - 1 < best.skip) {
            // From current row 290 to a page starting at 300, the 9 rows 291 to 299 are passed
            // over; the anchor itself is not counted.
            best = {&*m_currentAnchor, false, first - current - 1};
        } else if (current >= end && current - end < best.skip) {
            best = {&*m_currentAnchor, true, current - end};
        } else if (current >= first && current < end) {
            // The page holds the current row: read both sides of it.
            std::vector<RowData> before = m_table->fetchRows(&*m_currentAnchor, true, current - first);
            std::vector<RowData> after = m_table->fetchRows(&*m_currentAnchor, false, end - current - 1);
            // Backward reads come nearest first, so they are turned round. For rows 300 to 349
            // with the current row at 320: 20 before, the anchor, 29 after.
            std::vector<RowData> rows(std::make_move_iterator(before.rbegin()),
                                      std::make_move_iterator(before.rend()));
            rows.push_back(*m_currentAnchor);
            rows.insert(rows.end(), std::make_move_iterator(after.begin()),
                        std::make_move_iterator(after.end()));
            return rows;
        }
    }
    std::vector<RowData> rows = fetchPast(best.anchor, best.backwards, best.skip, count);
    if (best.backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<TableModel::RowData> TableModel::fetchPast(const RowData* anchor, bool backwards, qint64 skip,
                                                       int count)
{
    // A jump: one read that passes over `skip` rows from the nearest known row.
    return m_table->fetchRows(anchor, backwards, count, skip);
}

void TableModel::evictPages()
{
    // Drops the least recently used page; the scan stays short because m_maxPages bounds the
    // cache.
    while (m_pages.size() > size_t(m_maxPages)) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        m_pages.erase(oldest);
    }
}

void TableModel::noteStampBeforeFetch()
{
    // m_stamp is left as it is: the page is still read, and the queued check sees the difference
    // and resets. A check already queued spares the comparison.
    if (!m_checkQueued && m_table->changeStamp() != m_stamp)
        scheduleCheck();
}

void TableModel::scheduleCheck()
{
    // Never reset inside data(): a view may be painting. The check runs from the event loop.
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    // Passing this as context makes Qt drop the queued call if the model is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { checkForChanges(); }, Qt::QueuedConnection);
}

void TableModel::reportFailure(const Exception& error)
{
    // Set before the signal, so a view that repaints in answer to it does not start another read.
    m_failed = true;
    Q_EMIT fetchFailed(error.message());
}

} // namespace velmora::db
