#include "platform/db/CursorState.h"

#include "platform/db/Table.h"

namespace velmora::db {

CursorState::CursorState(Table& table, Row row)
    : m_table(table), m_index(table.IndexName()), m_rangeActive(table.rangeActive()),
      m_rangeStart(table.rangeStart()), m_rangeEnd(table.rangeEnd()), m_filter(table.Filter()),
      m_filtered(table.Filtered())
{
    if (row == KeepRow && table.Active())
        m_row = table.GetBookmark();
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
    Table& t = m_table;
    if (t.State() == DataSetState::Edit || t.State() == DataSetState::Insert)
        t.Cancel();
    const bool filterChanged = t.Filter() != m_filter || t.Filtered() != m_filtered;
    if (filterChanged && t.Filtered())
        t.setFiltered(false);
    const bool indexChanged = t.IndexName().compare(m_index, Qt::CaseInsensitive) != 0;
    if (indexChanged)
        t.setIndexName(m_index); // drops any range, which belongs to the index it was set on
    if (m_rangeActive) {
        if (indexChanged || !t.rangeActive() || t.rangeStart() != m_rangeStart || t.rangeEnd() != m_rangeEnd)
            t.SetRange(m_rangeStart, m_rangeEnd);
    } else if (t.rangeActive()) {
        t.CancelRange();
    }
    if (filterChanged) {
        t.setFilter(m_filter);
        t.setFiltered(m_filtered);
    }
    if (m_row.valid() && t.Active() && t.currentRowId() != m_row.rowId) {
        try {
            t.GotoBookmark(m_row);
        } catch (const EDBEngineError&) {
            // The row is gone: the cursor stays where the conditions left it.
        }
    }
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
