/*
 * Runs a group of table changes as one transaction, undone unless commit() completes. The guard
 * notes each open table's row before starting; rollback cancels pending edits, then puts the
 * tables back in step. When a transaction is already running, the guard joins it and leaves its
 * end to whoever started it.
 */
#include "platform/db/Database.h"

#include "platform/db/Table.h"

namespace velmora::db {

TransactionGuard::TransactionGuard(Database& db, std::initializer_list<Table*> cursors)
    : m_db(db), m_joined(db.InTransaction())
{
    for (Table* table : cursors)
        if (table)
            m_cursors.push_back({table, table->Active() ? table->currentRowId() : 0});
    if (!m_joined)
        m_db.StartTransaction();
}

TransactionGuard::~TransactionGuard()
{
    rollback();
}

void TransactionGuard::commit()
{
    if (!m_joined)
        m_db.Commit();
    // Reached only once Commit() has returned: if it throws, the destructor still rolls back.
    m_finished = true;
}

void TransactionGuard::cancelEdits()
{
    for (const Cursor& cursor : m_cursors) {
        try {
            if (cursor.table->Editing())
                cursor.table->Cancel();
        } catch (...) {
        }
    }
}

void TransactionGuard::rollback()
{
    if (m_finished)
        return;
    m_finished = true;
    // Comes before the joined check, so a joined guard also drops its own tables' pending edits.
    cancelEdits();
    if (m_joined)
        return; // the outer guard rolls back and puts its own cursors in step
    if (m_db.InTransaction()) {
        try {
            m_db.Rollback();
        } catch (...) {
        }
    }
    for (const Cursor& cursor : m_cursors) {
        Table& table = *cursor.table;
        try {
            if (!table.Active() || table.Editing())
                continue;
            // A table noted on row 7 and now on 9 goes back to 7; one still on 7, or noted with 0,
            // is just refreshed.
            if (cursor.rowId != 0 && table.currentRowId() != cursor.rowId) {
                try {
                    table.GotoBookmark({cursor.rowId});
                    continue;
                } catch (const EDBEngineError&) {
                    // The row is gone (or was made in the transaction): the nearest one will do.
                }
            }
            table.Refresh();
        } catch (...) {
        }
    }
}

} // namespace velmora::db
