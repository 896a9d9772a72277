/*
 * Builds engine errors from a code, a fixed message and the table concerned, and recognises a
 * deleted row by its code.
 */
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
    // Pairs with isRecordDeleted, which tests for this same code, so the two must change together.
    return EDBEngineError(Code::RecordChanged, QStringLiteral("Record/Key deleted."), table);
}

bool isRecordDeleted(const std::exception& error)
{
    const auto* engine = dynamic_cast<const EDBEngineError*>(&error);
    return engine && engine->code() == EDBEngineError::Code::RecordChanged;
}

} // namespace velmora::db
