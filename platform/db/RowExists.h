#pragma once

#include "platform/db/FieldType.h"

#include <QString>
#include <QVariant>

namespace velmora::db {

class Database;
class Table;

// Whether a stored row of `table` holds `value` in `field`: one statement an index on the field
// serves, so a check before taking a number or a code costs the same on a table of any size.
// Rows still being edited in the cursor do not count, and the cursor does not move.
bool rowExists(Table& table, const QString& field, const QVariant& value);
// The same for the table named `tableName` of `store`, whose `field` holds values of `type`, for
// callers that hold no cursor on it.
bool rowExists(Database& store, const QString& tableName, const QString& field, FieldType type,
               const QVariant& value);

} // namespace velmora::db
