#include "platform/db/Errors.h"

namespace velmora::db {

EDBEngineError EDBEngineError::keyViolation(const QString& table, const QString& key)
{
    return EDBEngineError(Code::KeyViolation, QStringLiteral("Key violation"), table, key);
}

EDBEngineError EDBEngineError::recordLocked(const QString& table)
{
    return EDBEngineError(Code::RecordLocked, QStringLiteral("Record locked by another user."), table);
}

EDBEngineError EDBEngineError::recordDeleted(const QString& table)
{
    return EDBEngineError(Code::RecordChanged, QStringLiteral("Record/Key deleted."), table);
}

} // namespace velmora::db
