#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QDeadlineTimer>
#include <QThread>

namespace velmora::db {

RecordLockGuard::RecordLockGuard(Database& db, const QString& table, qint64 rowId, int waitMs)
    : m_db(db), m_table(table), m_rowId(rowId)
{
    const QDeadlineTimer limite(waitMs);
    while (!m_db.lockRecord(m_table, m_rowId)) {
        if (limite.hasExpired())
            throw EDBEngineError::recordLocked(m_table);
        QThread::msleep(5);
    }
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
