#include "platform/db/Database.h"
#include "platform/db/Errors.h"

namespace velmora::db {

RecordLockGuard::RecordLockGuard(Database& db, const QString& table, qint64 rowId, int waitMs)
    : m_db(db), m_table(table), m_rowId(rowId)
{
    if (!m_db.lockRecord(m_table, m_rowId, waitMs))
        throw EDBEngineError::recordLocked(m_table);
}

RecordLockGuard::~RecordLockGuard()
{
    try {
        m_db.releaseRecord(m_table, m_rowId);
    } catch (const Exception&) {
        // A lock that cannot be given back goes with the connection; the work's outcome stands.
    }
}

} // namespace velmora::db
