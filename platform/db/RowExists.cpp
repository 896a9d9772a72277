/*
 * Probes the store for one row matching a value; the cursor overload only looks up the table's
 * name and field type for the other.
 */
#include "RowExists.h"

#include "Database.h"
#include "Field.h"
#include "Table.h"

namespace velmora::db {

bool rowExists(Table& table, const QString& field, const QVariant& value)
{
    return rowExists(table.database(), table.TableName(), field, table.FieldByName(field)->DataType(), value);
}

bool rowExists(Database& store, const QString& tableName, const QString& field, FieldType type,
               const QVariant& value)
{
    QVariantList values;
    const QString where = store.indexedEquals(field, type, value, values);
    // Selecting the constant 1 rather than the field keeps a null result meaning that no row
    // matched.
    return !store
                .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                            .arg(store.identifier(tableName), where),
                        values)
                .isNull();
}

} // namespace velmora::db
