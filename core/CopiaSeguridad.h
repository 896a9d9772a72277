#pragma once

#include "platform/db/Errors.h"
#include "platform/zip/Archive.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora {

namespace db {
class Database;
}

// Backups of the data folder into zip archives and their restore.
//
// A backup never copies the live store files: an SQLite store is copied through SQLite's backup
// API (one read snapshot; other workstations go on writing) into a temporary file checked with
// integrity_check; a PostgreSQL store is dumped with pg_dump. The other files of the folder go in
// as they are. A manifest entry marks the archive as ours: version, engine, kind and tables.
namespace copia {

enum class Tipo { Completa, Parcial };

// What a partial backup takes: the tables whose file names, and the files whose names, match one
// of these (any case).
const QStringList& mascarasParcial();

// The name the save dialog proposes: "Copia Completa de Seguridad del 07 de marzo".
QString nombrePropuesto(Tipo tipo, const QDate& hoy);

// Where backups go: "Copias Seguridad" beside the program, created when missing.
QString carpetaCopias();

// The name of the manifest entry, and the names of the store copies inside an archive.
inline constexpr const char* kManifiesto = "velmora-copia.json";
inline constexpr const char* kCopiaCompartida = "velmora.sqlite3";
inline constexpr const char* kCopiaLocal = "local.sqlite3";
inline constexpr const char* kVolcado = "velmora.pgdump";
// The file each workstation holds a shared lock on while it uses an SQLite data folder.
inline constexpr const char* kFicheroPresencia = "velmora.sqlite3.presencia";

struct Manifiesto
{
    QString version;
    QString motor; // "SQLite" or "PostgreSQL"
    Tipo tipo = Tipo::Completa;
    QStringList tablas;    // the shared store's tables the archive holds
    QStringList ficheros;  // the other files, as stored
    bool conLocal = false; // the workstation's local store went in too
};

// The archives of ours (those with a manifest) among the "*.zip" files of `carpeta`.
QStringList copiasEnCarpeta(const QString& carpeta);
// Of archives listed before a backup, those to delete once the new one is written: none unless 3
// or more were listed; then each written more than 5 days before the start of `hoy`.
QStringList copiasCaducadas(const QStringList& listadas, const QDate& hoy);

// Where the data come from.
struct Origen
{
    QString carpetaDatos;     // the shared data folder
    db::Database* compartida; // its open store (Database1)
    QString ficheroLocal;     // the local store file, when the data folder is the program's "Datos"
};

// How far the compression has gone: the file being compressed (its place in the archive and its
// size) and the part of it done, 0 to 1.
using AvanceCopia = std::function<void(int fichero, qint64 tamano, double hecho)>;

// Writes the archive `archivo`. Throws (zip::EZipError, os::EWriteError, db::Exception) when it
// cannot; then no archive is left under that name.
Manifiesto hacerCopia(const Origen& origen, Tipo tipo, const QString& archivo,
                      const AvanceCopia& avance = {});

// A restore refused or failed; nothing was changed. The text says why (message 21 shows it).
class ERestauracion : public db::Exception
{
public:
    using db::Exception::Exception;
    const char* className() const override { return "ERestauracion"; }
};

// Where a restore goes: the shared data folder with its open store, and the workstation's local
// store when the data folder is the program's "Datos".
struct Destino
{
    QString carpetaDatos;
    db::Database* compartida;
    db::Database* local = nullptr;
};

// Restores `archivo` after checking it whole: every entry a plain relative name whose checksum
// matches, our manifest for the store's engine, store copies that are stores holding the tables
// the manifest lists and pass integrity_check, and no other workstation using the data. The copy
// is brought to the current structure before it replaces anything; the replacement is one
// transaction per store. The workstation's registry of table claims is not restored: it stays as
// the windows open now have it. Throws ERestauracion.
Manifiesto restaurarCopia(const Destino& destino, const QString& archivo);

// This workstation uses the data folder: a shared lock other workstations' restores respect,
// held for the rest of the run (SQLite: on the presence file; PostgreSQL: on the connection).
void anunciarPuesto(db::Database& compartida, const QString& carpetaDatos);

} // namespace copia
} // namespace velmora
