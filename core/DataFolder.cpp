#include "core/DataFolder.h"

#include "core/BulkInsert.h"
#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

// A field's value in a seed row: field name and its text ("True", "dd/mm/yyyy", numbers).
struct SeedValue
{
    const char* field;
    const char* text;
};

struct SeedRow
{
    const char* component;
    std::vector<SeedValue> values; // fields not named stay empty
};

// The single row of the one-row tables. Counters start empty: the first number taken is 1.
const std::vector<SeedRow>& oneRowTables()
{
    static const std::vector<SeedRow> rows = {
        {"Contadores", {}},
        {"ContadoresDental", {}},
        {"ContadoresP", {}},
        {"Auxiliar", {}},
        {"Configuracion",
         {{"ORDEN_PACIENTE_CODIGO", "True"},
          {"ORDEN_PACIENTE_NOMBRE", "False"},
          {"ORDEN_PACIENTE_DIRECCION", "False"},
          {"ORDEN_PACIENTE_LOCALIDAD", "False"}}},
        {"Empresas", {{"CHECK_LOGO", "False"}, {"CHECK_EMPRESA", "False"}}},
        {"ConfiguracionVideo", {}},
        {"Busquedas", {}},
    };
    return rows;
}

// Look-up rows shipped with the program, one file per table (header line = field names).
struct ShippedRows
{
    const char* component;
    const char* resource;
};

constexpr ShippedRows kShippedRows[] = {
    {"Provincias", ":/velmora/data/provincias.tsv"},
    {"Sexos", ":/velmora/data/sexos.tsv"},
    {"Pueblos", ":/velmora/data/pueblos.tsv"},
    {"ListadosPacientes", ":/velmora/data/listadospacientes.tsv"},
};

const TableDefinition& definition(const char* component)
{
    const TableDefinition* def = findTableDefinition(QString::fromLatin1(component));
    if (!def)
        throw db::EDatabaseError(QStringLiteral("No existe la tabla %1").arg(QLatin1String(component)));
    return *def;
}

void refuseExistingStore(db::Database& database, const QString& databaseName)
{
    for (const TableDefinition* def : storedTables(databaseName))
        if (database.tableExists(def->table.name))
            throw db::EDatabaseError(
                QStringLiteral("La base de datos ya contiene la tabla %1: no se crea una nueva sobre ella.")
                    .arg(def->table.name),
                def->table.name);
}

void createTables(db::Database& database, const QString& databaseName)
{
    for (const TableDefinition* def : storedTables(databaseName))
        db::createTable(database, def->table);
}

void insertOneRowTables(db::Database& database, const QString& databaseName)
{
    for (const SeedRow& seed : oneRowTables()) {
        const TableDefinition& def = definition(seed.component);
        if (def.database != databaseName)
            continue;
        QStringList fields;
        QVariantList values;
        for (const SeedValue& v : seed.values) {
            fields << QString::fromLatin1(v.field);
            values << QString::fromUtf8(v.text);
        }
        if (fields.isEmpty()) {
            // A row of empty fields: name every field and give each a null.
            for (const db::FieldDef& f : def.table.fields)
                fields << f.name;
            values = QVariantList(fields.size());
        }
        BulkInsert insert(database, def.table, fields);
        insert.add(values);
        insert.finish();
    }
}

QStringList tsvFields(const QString& line)
{
    return line.split(QLatin1Char('\t'));
}

void insertShippedRows(db::Database& database, const QString& databaseName)
{
    for (const ShippedRows& shipped : kShippedRows) {
        const TableDefinition& def = definition(shipped.component);
        if (def.database != databaseName)
            continue;
        const QString path = QString::fromLatin1(shipped.resource);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw db::EFOpenError(QStringLiteral("No se puede leer \"%1\".").arg(path), path);
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty())
            throw db::EDatabaseError(QStringLiteral("\"%1\" está vacío.").arg(path));
        const QStringList header = tsvFields(lines.first());
        BulkInsert insert(database, def.table, header);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QString line = lines.at(i);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QStringList cells = tsvFields(line);
            if (cells.size() != header.size())
                throw db::EDatabaseError(QStringLiteral("\"%1\", línea %2: se esperaban %3 columnas")
                                             .arg(path)
                                             .arg(i + 1)
                                             .arg(header.size()));
            QVariantList values;
            for (const QString& cell : cells)
                values << cell;
            insert.add(values);
        }
        insert.finish();
    }
}

// One free registry row per table that windows claim: every stored table but the registry itself.
void insertRegistryRows(db::Database& local)
{
    const TableDefinition& registry = definition("NombresTablas");
    BulkInsert insert(local, registry.table, {QStringLiteral("NOMBRE_TABLA"), QStringLiteral("ACTIVA")});
    for (const QString& databaseName :
         {QString::fromLatin1(kSharedDatabase), QString::fromLatin1(kLocalDatabase)})
        for (const TableDefinition* def : storedTables(databaseName))
            if (def->table.name != registry.table.name)
                insert.add({def->table.name, false});
    insert.finish();
}

// An SQLite store with the files SQLite and the record locks keep beside it.
const QString kSqliteFiles[] = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                QStringLiteral("-journal"), QStringLiteral(".locks")};

} // namespace

void removeSqliteStore(const QString& file)
{
    for (const QString& suffix : kSqliteFiles)
        QFile::remove(file + suffix);
}

namespace {

// Builds an SQLite store under a temporary name beside `file` and renames it into place only when
// it is complete, so a run that is killed half way never leaves a store that looks made. A file
// already at `file` that holds a table of the data model is refused and left as it is.
void createSqliteStore(const QString& file, const QString& databaseName, void (*fill)(db::Database&))
{
    if (QFileInfo::exists(file)) {
        {
            db::Database existing(databaseName + QStringLiteral("Existente"));
            existing.openSqlite(file);
            refuseExistingStore(existing, databaseName);
        }
        // It holds no table: it and what SQLite kept beside it give way to the new store.
        removeSqliteStore(file);
    }
    const QString building = file + QStringLiteral(".nueva");
    removeSqliteStore(building); // what an interrupted creation left
    {
        db::Database store(databaseName);
        store.openSqlite(building);
        fill(store);
        // Back to a single file, the journal folded in, before the store moves to its name.
        store.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    QFile::remove(building + QStringLiteral(".locks"));
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(file).constData()) != 0) {
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        removeSqliteStore(building);
        throw db::EFOpenError(
            QStringLiteral("No se puede crear la base de datos \"%1\": %2").arg(file, cause), file);
    }
}

} // namespace

void createSharedStore(db::Database& shared)
{
    const QString name = QString::fromLatin1(kSharedDatabase);
    refuseExistingStore(shared, name);
    db::TransactionGuard transaction(shared);
    createTables(shared, name);
    insertOneRowTables(shared, name);
    insertShippedRows(shared, name);
    transaction.commit();
}

void createLocalStore(db::Database& local)
{
    const QString name = QString::fromLatin1(kLocalDatabase);
    refuseExistingStore(local, name);
    db::TransactionGuard transaction(local);
    createTables(local, name);
    insertOneRowTables(local, name);
    insertShippedRows(local, name);
    insertRegistryRows(local);
    transaction.commit();
}

void createDataFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw db::EFOpenError(QStringLiteral("No se puede crear la carpeta \"%1\".").arg(folder), folder);
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(QStringLiteral("velmora.pgsql")))) {
        // A PostgreSQL store is made in one transaction: all of it or nothing.
        db::Database shared(QString::fromLatin1(kSharedDatabase));
        shared.openFolder(folder);
        createSharedStore(shared);
        return;
    }
    createSqliteStore(dir.filePath(QStringLiteral("velmora.sqlite3")), QString::fromLatin1(kSharedDatabase),
                      createSharedStore);
}

void createLocalDataFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw db::EFOpenError(QStringLiteral("No se puede crear la carpeta \"%1\".").arg(folder), folder);
    createSqliteStore(QDir(folder).filePath(QString::fromLatin1(kLocalStoreFile)),
                      QString::fromLatin1(kLocalDatabase), createLocalStore);
}

bool localStoreComplete(const QString& file)
{
    if (!QFileInfo::exists(file))
        return false;
    try {
        db::Database local(QStringLiteral("LocalStoreCheck"));
        local.openSqlite(file);
        return local.tableExists(definition("NombresTablas").table.name);
    } catch (const db::Exception&) {
        return false; // not a database at all
    }
}

} // namespace velmora
