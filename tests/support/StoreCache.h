#pragma once

#include "platform/db/Database.h"

#include <QString>

namespace velmora::test {

// A store that many tests start from: made once for each build of the test program and copied
// for every test, instead of creating its tables again in each one. `name` tells the stores of
// one program apart (a plain word, it becomes part of file and database names); `fill` makes the
// store in an opened, empty database.
struct PreparedStore
{
    const char* name;
    void (*fill)(db::Database&);
};

// Writes a copy of the prepared SQLite store to `file`, a single file with nothing beside it.
// The store is made the first time this build of the program asks for it and kept beside the
// program; a store of an older build is removed then.
void copyPreparedSqliteStore(const PreparedStore& store, const QString& file);

// A new PostgreSQL database holding the prepared store, on the server that `server` (a connection
// to one of its databases, which can create databases) is connected to with `parameters`; returns
// its name. The store is kept once per server and build as a database that is only copied, never
// opened, and made under a server-wide lock, so test programs running at once make it once.
QString createPreparedPgDatabase(db::Database& server, const QString& parameters, const PreparedStore& store);

// Drops a database createPreparedPgDatabase made, ending any connection still open to it.
void dropPgDatabase(db::Database& server, const QString& name);

} // namespace velmora::test
