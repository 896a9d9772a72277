#pragma once

#include "platform/db/Table.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <unordered_map>
#include <vector>

namespace velmora::db {

// The item model of a data grid over a table: one row per row of the table's active order
// within its range, filter and master link, one column per chosen stored field.
//
// Rows are read in pages by keyset: a page is fetched after the last row of the page above it
// or before the first row of the page below it. A page with no cached neighbour (a jump of the
// scroll bar) is read from the nearest row whose position is known: the start, the end, a
// cached page or the table's current row. Only a bounded number of pages is kept (least
// recently used first out), so scrolling a million rows end to end keeps memory flat.
//
// The model follows the table: it exposes the row the table stands on and can make the table
// stand on a row. It drops its pages and counts when the order, range, filter or master link
// change, after posts and deletes, and when another workstation changes the table (noticed on
// the table's moves, on page fetches and on checkForChanges()).
//
// The exact row count (a count over the whole range) is taken after the event loop has run
// once, so a grid shows its first page as fast on a million rows as on a thousand; until then
// rowCount() is the rows of the first page. When the table stands beyond the first page the
// count is taken at once, since the grid must show that row.
//
// Errors while reading rows (a lost connection, a busy store) never leave data() or the handlers
// of the table's notices: the rows stay blank, fetchFailed() carries the message once, and
// reading resumes on checkForChanges() or the next reset.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kDefaultPageSize = 64;
    static constexpr int kDefaultMaxPages = 32;

    explicit TableModel(Table& table, QObject* parent = nullptr);
    ~TableModel() override;

    Table* table() const { return m_table; }

    // The columns: stored fields by name; an empty list shows every stored field. Throws
    // EDatabaseError for an unknown name or a look-up or calculated field.
    void setColumns(const QStringList& fieldNames);
    QStringList columns() const;
    Field* columnField(int column) const;

    // Rows per page and pages kept; drops the pages.
    void setPaging(int pageSize, int maxPages);
    int pageSize() const { return m_pageSize; }
    int maxPages() const { return m_maxPages; }
    int cachedPages() const { return int(m_pages.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Whether rowCount() is the exact count yet; completeCount() takes it now.
    bool countKnown() const { return m_countKnown; }
    void completeCount();

    // The stored fields of the row shown on `row`, in definition order; empty when there is none.
    QVariantList storedValues(int row);

    // The model row the table stands on; -1 when none (empty, inserting, closed).
    int currentRow() const { return m_currentRow; }
    // Makes the table stand on the row shown on `row` (leaving a modified row posts it, as any
    // move does). Throws the table's errors, e.g. when another workstation deleted the row.
    void gotoRow(int row);

    // Resets when the table changed (another workstation, a post, new conditions) since the
    // pages were read; returns whether it did.
    bool checkForChanges();

Q_SIGNALS:
    // The table now stands on `row` (-1: on no row).
    void currentRowChanged(int row);
    void fetchFailed(const QString& message);

private:
    using RowData = Table::RowData;

    struct Page
    {
        std::vector<RowData> rows;
        quint64 lastUse = 0;
    };

    // What decides the rows a table shows, apart from the data: compared on each notice.
    struct Conditions
    {
        bool active = false;
        QString indexName;
        QStringList indexFields;
        bool filtered = false;
        QString filter;
        bool range = false;
        const QObject* master = nullptr;
        quint64 stamp = 0; // the table's conditions stamp: a new range or master row moves it
        bool operator==(const Conditions&) const = default;
    };

    Conditions conditions() const;
    bool changedSinceReset();
    void reset();
    void takeCount();
    void clearRows();
    void tableRecordChanged();
    void updateCurrentRow(bool forceSignal);
    RowData currentRowData() const;
    int cachedPosition(qint64 rowId) const;

    const RowData* rowAt(int row);
    const Page* pageAt(int page);
    std::vector<RowData> readPage(int page);
    std::vector<RowData> fetchPast(const RowData* anchor, bool backwards, qint64 skip, int count);
    void evictPages();
    void noteStampBeforeFetch();
    void scheduleCheck();
    void reportFailure(const Exception& error);

    Table* m_table;
    std::vector<Field*> m_columns;
    int m_pageSize = kDefaultPageSize;
    int m_maxPages = kDefaultMaxPages;

    std::unordered_map<int, Page> m_pages;
    quint64 m_useClock = 0;
    int m_rowCount = 0;
    bool m_countKnown = true;
    QTimer m_countTimer;

    Conditions m_conditions;
    quint64 m_stamp = 0;
    bool m_checkQueued = false;
    bool m_failed = false;

    int m_currentRow = -1;
    std::optional<RowData> m_currentAnchor; // the current row's stored values, at m_currentRow
};

} // namespace velmora::db
