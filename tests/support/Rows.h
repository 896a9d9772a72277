#pragma once

#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

namespace velmora::test {

// Field values of a row: field name and value.
using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Appends one row through the table's cursor, as a window would, with the table's rules and
// events; the table is left open or closed as it was found.
inline void addRow(db::Table& table, Values values)
{
    const bool wasOpen = table.Active();
    if (!wasOpen)
        table.Open();
    table.Append();
    for (const auto& [field, value] : values)
        table.FieldByName(QString::fromLatin1(field))->setValue(value);
    table.Post();
    if (!wasOpen)
        table.Close();
}

// Sets `values` on the table's first row, as a window would, appending the row when the table is
// empty (a practice's one row, the counters); the table is left open or closed as it was found.
inline void setFirstRow(db::Table& table, Values values)
{
    const bool wasOpen = table.Active();
    if (!wasOpen)
        table.Open();
    table.First();
    if (table.IsEmpty())
        table.Append();
    else
        table.Edit();
    for (const auto& [field, value] : values)
        table.FieldByName(QString::fromLatin1(field))->setValue(value);
    table.Post();
    if (!wasOpen)
        table.Close();
}

} // namespace velmora::test
