#include "RowExists.h"

#include "Database.h"
#include "Field.h"
#include "Table.h"

namespace velmora::db {

bool rowExists(Table& table, const QString& field, const QVariant& value)
{
    Database& store = table.database();
    QVariantList values;
    const QString where = store.indexedEquals(field, table.FieldByName(field)->DataType(), value, values);
    return !store
                .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                            .arg(store.identifier(table.TableName()), where),
                        values)
                .isNull();
}

} // namespace velmora::db
