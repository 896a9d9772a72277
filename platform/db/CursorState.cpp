#include "platform/db/CursorState.h"

#include "platform/db/Table.h"

namespace velmora::db {

CursorView CursorView::of(Table& table, Row row)
{
    CursorView view{table.IndexName(),
                    table.rangeActive(),
                    table.rangeStart(),
                    table.rangeEnd(),
                    table.Filter(),
                    table.Filtered(),
                    {}};
    if (row == WithRow && table.Active())
        view.row = table.GetBookmark();
    return view;
}

void CursorView::restore(Table& t) const
{
    const bool filterChanged = t.Filter() != filter || t.Filtered() != filtered;
    if (filterChanged && t.Filtered())
        t.setFiltered(false);
    const bool indexChanged = t.IndexName().compare(index, Qt::CaseInsensitive) != 0;
    if (indexChanged)
        t.setIndexName(index); // drops any range, which belongs to the index it was set on
    if (rangeActive) {
        if (indexChanged || !t.rangeActive() || t.rangeStart() != rangeStart || t.rangeEnd() != rangeEnd)
            t.SetRange(rangeStart, rangeEnd);
    } else if (t.rangeActive()) {
        t.CancelRange();
    }
    if (filterChanged) {
        t.setFilter(filter);
        t.setFiltered(filtered);
    }
    if (row.valid() && t.Active() && t.currentRowId() != row.rowId) {
        try {
            t.GotoBookmark(row);
        } catch (const EDBEngineError&) {
            // The row is gone: the cursor stays where the conditions left it.
        }
    }
}

CursorState::CursorState(Table& table, Row row)
    : m_table(table),
      m_view(CursorView::of(table, row == KeepRow ? CursorView::WithRow : CursorView::WithoutRow))
{
}

CursorState::~CursorState()
{
    try {
        restore();
    } catch (...) {
        // A destructor cannot report; the routine's own outcome is the one that counts.
    }
}

void CursorState::restore()
{
    // Conditions can only change while browsing: an edit the routine left open is cancelled.
    if (m_table.State() == DataSetState::Edit || m_table.State() == DataSetState::Insert)
        m_table.Cancel();
    m_view.restore(m_table);
}

OpenedForScope::OpenedForScope(Table& table) : m_table(table), m_openedHere(!table.Active())
{
    if (m_openedHere)
        m_table.Open();
}

OpenedForScope::~OpenedForScope()
{
    if (m_openedHere && m_table.Active())
        m_table.Close();
}

} // namespace velmora::db
