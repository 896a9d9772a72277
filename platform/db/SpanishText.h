#pragma once

#include <QString>

struct sqlite3;

namespace velmora::db {

// Spanish text order: letters by their base letter with "ñ" a letter of its own after "n",
// then accents (unaccented first), then case (lower first), then code points, so the order is
// total and two texts compare equal only when they are identical. This is the order of the
// ICU Spanish collation PostgreSQL uses for the same columns.
int spanishCompare(const QString& a, const QString& b);
int spanishCompareUtf8(const char* a, int aLength, const char* b, int bLength);

// Upper case for every letter, "ñ" and accented letters included (SQLite's own upper() folds
// ASCII only).
QString spanishUpper(const QString& text);

// A search key: upper case with the accents removed, "Ñ" kept ("Núñez" -> "NUÑEZ").
QString searchKey(const QString& text);

// Typed text for a search of the values that contain it, in a field of `fieldSize` characters
// (0: no limit): a text longer than the field matches no value, so it is cut to fieldSize + 1
// characters, which still match nothing, and the engine's pattern stays within its limits.
QString searchedText(const QString& typed, int fieldSize);

// Registers on an SQLite connection: the collation "es" (Spanish order), and the functions
// upper(), lower() (full Unicode) and velmora_key() (searchKey).
void registerSpanishText(sqlite3* connection);

// The collation name text columns use on each engine.
inline constexpr const char* kSqliteCollation = "es";
inline constexpr const char* kPostgresCollation = "es-x-icu";

} // namespace velmora::db
