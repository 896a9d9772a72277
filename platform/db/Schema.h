#pragma once

#include "platform/db/FieldType.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::db {

class Database;
class TransactionGuard;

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

// Changes to the structure of a stored table. Columns get the types createTable gives them and
// indexes its names and its null-first, Spanish-order expressions, so a table changed this way is
// the table a new store has.
void addColumn(Database& db, const QString& table, const FieldDef& field);
void dropColumn(Database& db, const QString& table, const QString& column);
// Gives a text column a new maximum length in place: the rows, their ids and every value stay as
// they are (SQLite: the declared type in the schema text; PostgreSQL: the column's type).
void setTextColumnSize(Database& db, const QString& table, const QString& column, int size);
// One secondary index of `def` (with its unique twin when the index is unique), as createTable
// makes it; the table's fields and primary key come from `def`.
void createIndex(Database& db, const TableDef& def, const IndexDef& index);
// Drops the secondary index `indexName` of `def` and its unique twin, those that exist.
void dropIndex(Database& db, const TableDef& def, const QString& indexName);

// A stored column as the engine reports it: its type name and, for text, its maximum length.
struct StoredColumn
{
    QString type;
    int size = 0;
};
// Column `column` of `table`; nothing when the table or the column is not there.
std::optional<StoredColumn> storedColumn(Database& db, const QString& table, const QString& column);
// Whether the store holds an index of that SQL name.
bool indexExists(Database& db, const QString& sqlName);
// The columns an index made by createTable or createIndex sorts by, in order (for a secondary
// index, its fields and then the primary key's); empty when there is no such index.
QStringList indexedColumns(Database& db, const QString& sqlName);

// One change of a store's structure: a transaction that one workstation at a time runs (SQLite:
// BEGIN IMMEDIATE; PostgreSQL: a transaction-wide advisory lock of the store). Waiting for
// another workstation's change or for a table another holds lasts at most `waitMs`; past it
// the change fails with the engine's busy error. Rolled back unless committed.
class StructureChange
{
public:
    StructureChange(Database& db, int waitMs);
    ~StructureChange();
    StructureChange(const StructureChange&) = delete;
    StructureChange& operator=(const StructureChange&) = delete;

    void commit();

private:
    std::unique_ptr<TransactionGuard> m_transaction;
};

} // namespace velmora::db
