#pragma once

#include "platform/db/Database.h"

#include <QString>

namespace velmora {

// File of the local store inside the "Datos" folder beside the program.
inline constexpr const char* kLocalStoreFile = "local.sqlite3";

// Creates a new shared store (Database1) on an opened, empty database: every table and index of
// the shared data model, the single row of the one-row tables, and the look-up rows shipped with
// the program (provinces, towns, sexes). All or nothing: on any error nothing is left behind.
// A store that already holds a table of the data model is refused and left as it was.
void createSharedStore(db::Database& shared);

// Creates a new local store (Database2) the same way: every local table, the registry "Tablas"
// with one free row per table that windows claim, the one-row tables' row and the patient-listing
// layouts.
void createLocalStore(db::Database& local);

// A new data folder: creates the folder when missing and its shared store in it (SQLite, or the
// PostgreSQL database its "velmora.pgsql" names).
void createDataFolder(const QString& folder);

// A new local "Datos" folder with its local store.
void createLocalDataFolder(const QString& folder);

// New SQLite stores are built under a temporary name and renamed into place once complete;
// creating one over a file that holds tables of the data model is refused.

// Whether the local store file exists and holds the table registry every start reads. A local
// store without it (an empty or damaged file an older version left when its first start was
// interrupted) holds nothing of the user's and is made anew.
bool localStoreComplete(const QString& file);
// Removes an SQLite store file with the files SQLite and the record locks keep beside it.
void removeSqliteStore(const QString& file);

} // namespace velmora
