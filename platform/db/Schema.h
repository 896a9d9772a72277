#pragma once

#include "platform/db/FieldType.h"

#include <QStringList>
#include <vector>

namespace velmora::db {

class Database;

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // text: maximum length in characters
    bool required = false;
    QString displayFormat;
    QString editFormat;
};

struct IndexDef
{
    QString name;
    QStringList fields;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

// One stored table: its SQL name, columns, primary key (may be empty: rows then keep their
// order of entry) and secondary indexes.
struct TableDef
{
    QString name; // the SQL table name
    std::vector<FieldDef> fields;
    QStringList primaryKey;
    std::vector<IndexDef> indexes;

    const FieldDef* field(const QString& fieldName) const; // case-insensitive; nullptr if none
    const IndexDef* index(const QString& indexName) const; // case-insensitive; nullptr if none
};

// Every table carries a hidden row id: the last tie-breaker of every order and the identity
// that record locks and cursors hold on to.
inline constexpr const char* kRowIdColumn = "vrow_id";

// Creates the table and its indexes (and, on PostgreSQL, its change counter trigger).
void createTable(Database& db, const TableDef& def);

// Differences between a definition and the stored table, one Spanish line each; empty when
// they agree (missing table, missing or extra column, wrong type or size, missing index).
QStringList tableDifferences(Database& db, const TableDef& def);

// The SQL index that serves an order: the named index's fields, then the primary key.
QString sqlIndexName(const TableDef& def, const QString& indexName);

} // namespace velmora::db
