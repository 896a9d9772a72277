#pragma once

#include <QStringList>

namespace velmora::db {

class Database;

// Row ids are given once in a store's life. Stores made before that was so hold SQLite tables
// that give the id of a deleted last row to the next row; these find and change them.

// The SQLite tables that give a deleted last row's id again; none on PostgreSQL, whose row ids
// come from a sequence.
QStringList tablesReusingRowIds(Database& db);
// Makes each of those tables give every row id once only for the rest of the store's life,
// counting on from its highest id; rows, ids and indexes stay as they are. Runs inside the
// caller's transaction when there is one (all tables or none), in one of its own otherwise.
void keepRowIdsUnique(Database& db);

} // namespace velmora::db
