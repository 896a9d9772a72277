#pragma once

#include "platform/db/FieldType.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::db {

// A dataset filter text, parsed: "(FECHA>='01/02/2024') AND (DOCTOR='PEREZ')" and the other
// forms the windows write (bare comparisons, "and"/"or" in any case, with or without spaces).
struct FilterNode
{
    enum class Kind { And, Or, Not, Compare };
    enum class Op { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

    Kind kind = Kind::Compare;
    // Compare: `field` op `literal`.
    QString field;
    Op op = Op::Equal;
    QString literal;            // the literal's text, quotes removed
    bool literalQuoted = false; // written between quotes
    std::vector<std::unique_ptr<FilterNode>> children; // And, Or (two or more), Not (one)
};

// Parses a filter text; throws EDatabaseError quoting the text when it cannot be read.
std::unique_ptr<FilterNode> parseFilter(const QString& text);

// How a field name of a filter maps to SQL: its column expression and type; std::nullopt for a
// name the dataset does not have.
struct FilterColumn
{
    QString sql;
    FieldType type;
};
using FilterColumnResolver = std::function<std::optional<FilterColumn>(const QString& fieldName)>;

// A WHERE fragment with positional "?" placeholders and their values, in order. Values are typed
// (QString, qint64, double, bool, QDate, QTime, QDateTime); the caller binds them.
struct SqlFragment
{
    QString sql;
    QVariantList values;
};

// Turns a parsed filter into SQL. Literals are converted to the field's type (EConvertError when
// they cannot be). Blank is null: "F=''" finds null rows, "F<>'x'" also lets null rows through.
// An unknown field throws EDatabaseError naming it.
SqlFragment filterToSql(const FilterNode& filter, const FilterColumnResolver& resolve);

} // namespace velmora::db
