#pragma once

#include "platform/db/Database.h"
#include "platform/db/FieldType.h"

#include <QString>

namespace velmora {

// A column of a statement's table as the store's indexes hold it (`alias`, when given, names the
// table in the statement), so that a comparison or an order on it runs on those indexes.
inline QString columnaIndexada(const db::Database& database, const QString& columna, db::FieldType tipo,
                               const QString& alias = {})
{
    QString expresion = database.sortExpression(columna, tipo);
    if (alias.isEmpty())
        return expresion;
    const QString nombre = database.identifier(columna);
    return expresion.replace(expresion.indexOf(nombre), nombre.size(), alias + QLatin1Char('.') + nombre);
}

} // namespace velmora
