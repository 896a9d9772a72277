#include "platform/db/Schema.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"

#include <QSqlQuery>

namespace velmora::db {

const FieldDef* TableDef::field(const QString& fieldName) const
{
    for (const FieldDef& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const IndexDef* TableDef::index(const QString& indexName) const
{
    for (const IndexDef& i : indexes)
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

QString sqlIndexName(const TableDef& def, const QString& indexName)
{
    return (def.name + QStringLiteral("__") + (indexName.isEmpty() ? QStringLiteral("pk") : indexName)).toLower();
}

namespace {

QString sortColumns(Database& db, const TableDef& def, const QStringList& fields)
{
    QStringList parts;
    for (const QString& name : fields) {
        const FieldDef* f = def.field(name);
        if (!f)
            throw EDatabaseError(QStringLiteral("El índice de %1 nombra un campo que no existe: %2").arg(def.name, name),
                                 def.name, name);
        parts << QLatin1Char('(') + db.sortExpression(f->name, f->type) + QLatin1Char(')');
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

void createTable(Database& db, const TableDef& def)
{
    db.registerDefinition(def);
    db.ensureChangeTracking();
    const bool pg = db.engine() == Engine::PostgreSQL;
    QStringList columns;
    columns << QStringLiteral("%1 %2 PRIMARY KEY")
                   .arg(QLatin1String(kRowIdColumn), pg ? QStringLiteral("BIGSERIAL") : QStringLiteral("INTEGER"));
    for (const FieldDef& f : def.fields)
        columns << db.identifier(f.name) + QLatin1Char(' ') + db.columnType(f.type, f.size);
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(db.identifier(def.name), columns.join(QStringLiteral(", "))));

    const QString rowId = QLatin1String(kRowIdColumn);
    if (!def.primaryKey.isEmpty())
        db.exec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                    .arg(sqlIndexName(def, {}), db.identifier(def.name), sortColumns(db, def, def.primaryKey)));
    for (const IndexDef& index : def.indexes) {
        // Each secondary index also carries the primary key (or the row id), so it serves the
        // whole order "index fields, then key" that cursors use.
        QString columnsSql = sortColumns(db, def, index.fields);
        if (index.unique) {
            db.exec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                        .arg(sqlIndexName(def, index.name + QStringLiteral("_u")), db.identifier(def.name),
                             columnsSql));
        }
        if (!def.primaryKey.isEmpty())
            columnsSql += QLatin1Char(',') + sortColumns(db, def, def.primaryKey);
        else if (pg)
            columnsSql += QLatin1Char(',') + rowId;
        db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                    .arg(sqlIndexName(def, index.name), db.identifier(def.name), columnsSql));
    }
    bool hasAutoInc = false;
    for (const FieldDef& f : def.fields)
        hasAutoInc = hasAutoInc || f.type == FieldType::AutoInc;
    if (hasAutoInc) {
        // Auto-increment numbers come from one counter per field: table-wide, never reused.
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS velmora_autoinc (tbl VARCHAR(100) NOT NULL, "
                               "fld VARCHAR(100) NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (tbl, fld))"));
        for (const FieldDef& f : def.fields)
            if (f.type == FieldType::AutoInc)
                db.exec(QStringLiteral("INSERT INTO velmora_autoinc (tbl, fld, n) VALUES (?, ?, 0)"),
                        {def.name.toLower(), f.name.toUpper()});
    }
    if (pg)
        db.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                               "FOR EACH STATEMENT EXECUTE FUNCTION velmora_note_change()")
                    .arg((def.name + QStringLiteral("__changes")).toLower(), db.identifier(def.name)));
}

namespace {

struct StoredColumn
{
    QString type;
    int size = 0;
};

QHash<QString, StoredColumn> storedColumns(Database& db, const QString& table)
{
    QHash<QString, StoredColumn> out;
    if (db.engine() == Engine::SQLite) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (q.next())
            out.insert(q.value(0).toString().toUpper(), {q.value(1).toString().toUpper(), 0});
        return out;
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT column_name, data_type, character_maximum_length FROM "
                                         "information_schema.columns WHERE table_schema = current_schema() AND "
                                         "table_name = ?"),
                          {table.toLower()});
    while (q.next())
        out.insert(q.value(0).toString().toUpper(), {q.value(1).toString().toUpper(), q.value(2).toInt()});
    return out;
}

bool indexExists(Database& db, const QString& name)
{
    if (db.engine() == Engine::SQLite)
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?"), {name})
                   .toInt() > 0;
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                                    "indexname = ?"),
                     {name})
               .toInt() > 0;
}

// The stored type name an engine reports for a declared column type.
QString expectedStoredType(Database& db, const FieldDef& f)
{
    QString declared = db.columnType(f.type, f.size).section(QStringLiteral(" COLLATE"), 0, 0).toUpper();
    if (db.engine() == Engine::SQLite)
        return declared; // SQLite reports the declared type, size included
    declared = declared.section(QLatin1Char('('), 0, 0);
    if (declared == QLatin1String("VARCHAR"))
        return QStringLiteral("CHARACTER VARYING");
    if (declared == QLatin1String("TIMESTAMP"))
        return QStringLiteral("TIMESTAMP WITHOUT TIME ZONE");
    if (declared == QLatin1String("TIME"))
        return QStringLiteral("TIME WITHOUT TIME ZONE");
    return declared;
}

} // namespace

QStringList tableDifferences(Database& db, const TableDef& def)
{
    QStringList out;
    if (!db.tableExists(def.name)) {
        out << QStringLiteral("Falta la tabla %1").arg(def.name);
        return out;
    }
    QHash<QString, StoredColumn> stored = storedColumns(db, def.name);
    stored.remove(QString::fromLatin1(kRowIdColumn).toUpper());
    for (const FieldDef& f : def.fields) {
        const auto it = stored.constFind(f.name.toUpper());
        if (it == stored.constEnd()) {
            out << QStringLiteral("%1: falta el campo %2").arg(def.name, f.name);
            continue;
        }
        const QString expected = expectedStoredType(db, f);
        if (it->type != expected)
            out << QStringLiteral("%1.%2: tipo %3, se esperaba %4").arg(def.name, f.name, it->type, expected);
        else if (db.engine() == Engine::PostgreSQL && f.type == FieldType::String && it->size != f.size &&
                 f.size > 0)
            out << QStringLiteral("%1.%2: tamaño %3, se esperaba %4")
                       .arg(def.name, f.name)
                       .arg(it->size)
                       .arg(f.size);
        stored.remove(f.name.toUpper());
    }
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        out << QStringLiteral("%1: campo %2 no declarado").arg(def.name, it.key());
    if (!def.primaryKey.isEmpty() && !indexExists(db, sqlIndexName(def, {})))
        out << QStringLiteral("%1: falta la clave principal").arg(def.name);
    for (const IndexDef& index : def.indexes)
        if (!indexExists(db, sqlIndexName(def, index.name)))
            out << QStringLiteral("%1: falta el índice %2").arg(def.name, index.name);
    return out;
}

} // namespace velmora::db
