#include "platform/db/Schema.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/RowIds.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <functional>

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
    return (def.name + QStringLiteral("__") + (indexName.isEmpty() ? QStringLiteral("pk") : indexName))
        .toLower();
}

namespace {

QString sortColumns(Database& db, const TableDef& def, const QStringList& fields)
{
    QStringList parts;
    for (const QString& name : fields) {
        const FieldDef* f = def.field(name);
        if (!f)
            throw EDatabaseError(
                QStringLiteral("El índice de %1 nombra un campo que no existe: %2").arg(def.name, name),
                def.name, name);
        parts << QLatin1Char('(') + db.sortExpression(f->name, f->type) + QLatin1Char(')');
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

void createIndex(Database& db, const TableDef& def, const IndexDef& index)
{
    // Each secondary index also carries the primary key (or the row id), so it serves the whole
    // order "index fields, then key" that cursors use.
    QString columnsSql = sortColumns(db, def, index.fields);
    if (index.unique) {
        db.exec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                    .arg(sqlIndexName(def, index.name + QStringLiteral("_u")), db.identifier(def.name),
                         columnsSql));
    }
    if (!def.primaryKey.isEmpty())
        columnsSql += QLatin1Char(',') + sortColumns(db, def, def.primaryKey);
    else if (db.engine() == Engine::PostgreSQL)
        columnsSql += QLatin1Char(',') + QLatin1String(kRowIdColumn);
    db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                .arg(sqlIndexName(def, index.name), db.identifier(def.name), columnsSql));
}

void createTable(Database& db, const TableDef& def)
{
    db.registerDefinition(def);
    db.ensureChangeTracking();
    const bool pg = db.engine() == Engine::PostgreSQL;
    QStringList columns;
    // A row id is never given twice in the store's life, so a row held by its id can never be
    // taken for another: SQLite's AUTOINCREMENT counts past every id ever given; a BIGSERIAL
    // sequence never goes back.
    columns << QStringLiteral("%1 %2").arg(QLatin1String(kRowIdColumn),
                                           pg ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                              : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    for (const FieldDef& f : def.fields)
        columns << db.identifier(f.name) + QLatin1Char(' ') + db.columnType(f.type, f.size);
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(db.identifier(def.name), columns.join(QStringLiteral(", "))));

    if (!def.primaryKey.isEmpty())
        db.exec(
            QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                .arg(sqlIndexName(def, {}), db.identifier(def.name), sortColumns(db, def, def.primaryKey)));
    for (const IndexDef& index : def.indexes)
        createIndex(db, def, index);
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

QHash<QString, StoredColumn> storedColumns(Database& db, const QString& table)
{
    QHash<QString, StoredColumn> out;
    if (db.engine() == Engine::SQLite) {
        // The declared type keeps the length: "VARCHAR(40)".
        static const QRegularExpression length(QStringLiteral("\\((\\d+)\\)"));
        QSqlQuery q = db.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (q.next()) {
            const QString type = q.value(1).toString().toUpper();
            const QRegularExpressionMatch m = length.match(type);
            out.insert(q.value(0).toString().toUpper(), {type, m.hasMatch() ? m.captured(1).toInt() : 0});
        }
        return out;
    }
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT column_name, data_type, character_maximum_length FROM "
                               "information_schema.columns WHERE table_schema = current_schema() AND "
                               "table_name = ?"),
                {table.toLower()});
    while (q.next())
        out.insert(q.value(0).toString().toUpper(), {q.value(1).toString().toUpper(), q.value(2).toInt()});
    return out;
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

bool indexExists(Database& db, const QString& sqlName)
{
    if (db.engine() == Engine::SQLite)
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?"),
                         {sqlName})
                   .toInt() > 0;
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                                    "indexname = ?"),
                     {sqlName})
               .toInt() > 0;
}

QStringList indexedColumns(Database& db, const QString& sqlName)
{
    const QString definition =
        db.engine() == Engine::SQLite
            ? db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"),
                        {sqlName})
                  .toString()
            : db.scalar(
                    QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND "
                                   "indexname = ?"),
                    {sqlName})
                  .toString();
    // Every sort expression starts with coalesce over its column (PostgreSQL writes a cast's
    // column in parentheses): "coalesce(NIF,'')", "COALESCE((todos)::integer, ...)".
    static const QRegularExpression sortColumn(QStringLiteral("coalesce\\(\\s*\\(*\\s*\"?(\\w+)\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList columns;
    for (QRegularExpressionMatchIterator it = sortColumn.globalMatch(definition); it.hasNext();)
        columns << it.next().captured(1).toUpper();
    return columns;
}

std::optional<StoredColumn> storedColumn(Database& db, const QString& table, const QString& column)
{
    const QHash<QString, StoredColumn> columns = storedColumns(db, table);
    const auto it = columns.constFind(column.toUpper());
    if (it == columns.constEnd())
        return std::nullopt;
    return *it;
}

void addColumn(Database& db, const QString& table, const FieldDef& field)
{
    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                .arg(db.identifier(table), db.identifier(field.name), db.columnType(field.type, field.size)));
}

void dropColumn(Database& db, const QString& table, const QString& column)
{
    db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(db.identifier(table), db.identifier(column)));
}

namespace {

// Runs `rewrite`, which changes schema texts in sqlite_master, with the schema table writable, in
// the caller's transaction or one of its own; the schema's version moves on with it, so every
// connection reads the new texts.
void rewriteSchemaTexts(Database& db, const std::function<void()>& rewrite)
{
    std::unique_ptr<TransactionGuard> own;
    if (!db.InTransaction())
        own = std::make_unique<TransactionGuard>(db);
    const qint64 version = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    db.exec(QStringLiteral("PRAGMA writable_schema=ON"));
    try {
        rewrite();
        db.exec(QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
    } catch (...) {
        try {
            db.exec(QStringLiteral("PRAGMA writable_schema=OFF"));
        } catch (...) {
        }
        throw;
    }
    db.exec(QStringLiteral("PRAGMA writable_schema=OFF"));
    if (own)
        own->commit();
}

} // namespace

void setTextColumnSize(Database& db, const QString& table, const QString& column, int size)
{
    if (db.engine() == Engine::PostgreSQL) {
        db.exec(
            QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                .arg(db.identifier(table), db.identifier(column), db.columnType(FieldType::String, size)));
        return;
    }
    // SQLite keeps a column's declared type only in the table's schema text, and a text column's
    // length changes neither its affinity nor what the rows hold: the text is rewritten in place,
    // with the schema's version moved on so every connection reads it again.
    const QString schema =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"),
                  {table})
            .toString();
    const QRegularExpression declared(
        QStringLiteral("([\\s,(]\"?%1\"?\\s+VARCHAR\\()\\d+(\\))").arg(QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = declared.globalMatch(schema);
    const QRegularExpressionMatch match = it.hasNext() ? it.next() : QRegularExpressionMatch();
    if (!match.hasMatch() || it.hasNext())
        throw EDatabaseError(QStringLiteral("%1.%2 no es un campo de texto.").arg(table, column), table,
                             column);
    QString changed = schema;
    changed.replace(match.capturedStart(), match.capturedLength(),
                    match.captured(1) + QString::number(size) + match.captured(2));

    rewriteSchemaTexts(db, [&] {
        db.exec(QStringLiteral("UPDATE sqlite_master SET sql=? WHERE type='table' AND lower(name)=lower(?)"),
                {changed, table});
    });
}

namespace {

// The row id column as a table made before row ids were kept unique declares it.
const QRegularExpression& reusedRowIdDeclaration()
{
    static const QRegularExpression declaration(
        QStringLiteral("\\b%1\\s+INTEGER\\s+PRIMARY\\s+KEY\\b(?!\\s+AUTOINCREMENT)")
            .arg(QLatin1String(kRowIdColumn)),
        QRegularExpression::CaseInsensitiveOption);
    return declaration;
}

// Each SQLite table that gives a deleted last row's id again, with its schema text as it reads
// once its row id is declared AUTOINCREMENT.
QList<std::pair<QString, QString>> schemasReusingRowIds(Database& db)
{
    QList<std::pair<QString, QString>> schemas;
    if (db.engine() != Engine::SQLite)
        return schemas;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND "
                                         "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (q.next()) {
        QString schema = q.value(1).toString();
        const QRegularExpressionMatch m = reusedRowIdDeclaration().match(schema);
        if (m.hasMatch())
            schemas.append(
                {q.value(0).toString(), schema.insert(m.capturedEnd(), QStringLiteral(" AUTOINCREMENT"))});
    }
    return schemas;
}

} // namespace

QStringList tablesReusingRowIds(Database& db)
{
    QStringList tables;
    for (const auto& [table, schema] : schemasReusingRowIds(db))
        tables << table;
    return tables;
}

void keepRowIdsUnique(Database& db)
{
    if (db.engine() != Engine::SQLite)
        return;
    // AUTOINCREMENT changes nothing in how a table's rows are stored: only the table's schema
    // text, and the counter in sqlite_sequence that new ids then come from. The schema text is
    // rewritten in place and each counter starts at the table's highest id, so the rows, their
    // ids and the indexes stay as they are and no table is copied.
    std::unique_ptr<TransactionGuard> own;
    if (!db.InTransaction())
        own = std::make_unique<TransactionGuard>(db);
    // Read inside the transaction: another workstation's structure change is never written over.
    const QList<std::pair<QString, QString>> changed = schemasReusingRowIds(db);
    if (changed.isEmpty())
        return;
    if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='sqlite_sequence'"))
            .toInt() == 0) {
        // SQLite makes its counter table with the first AUTOINCREMENT table, and keeps it.
        db.exec(QStringLiteral("CREATE TABLE velmora_contador_filas (n INTEGER PRIMARY KEY AUTOINCREMENT)"));
        db.exec(QStringLiteral("DROP TABLE velmora_contador_filas"));
    }
    rewriteSchemaTexts(db, [&] {
        for (const auto& [table, schema] : std::as_const(changed)) {
            db.exec(QStringLiteral("UPDATE sqlite_master SET sql=? WHERE type='table' AND name=?"),
                    {schema, table});
            db.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name=?"), {table});
            db.exec(QStringLiteral(
                        "INSERT INTO sqlite_sequence (name, seq) SELECT ?, coalesce(max(%1), 0) FROM %2")
                        .arg(QLatin1String(kRowIdColumn), db.identifier(table)),
                    {table});
        }
    });
    if (own)
        own->commit();
}

void dropIndex(Database& db, const TableDef& def, const QString& indexName)
{
    for (const QString& name :
         {sqlIndexName(def, indexName), sqlIndexName(def, indexName + QStringLiteral("_u"))})
        if (indexExists(db, name))
            db.exec(QStringLiteral("DROP INDEX %1").arg(name));
}

StructureChange::StructureChange(Database& db, int waitMs)
{
    if (db.engine() == Engine::SQLite) {
        // BEGIN IMMEDIATE waits for another connection's write for as long as the busy timeout.
        const int previous = db.busyTimeout();
        db.setBusyTimeout(waitMs);
        struct Restore
        {
            Database& db;
            int previous;
            ~Restore() { db.setBusyTimeout(previous); }
        } restore{db, previous};
        m_transaction = std::make_unique<TransactionGuard>(db);
        return;
    }
    m_transaction = std::make_unique<TransactionGuard>(db);
    db.exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(waitMs));
    // The single-key advisory locks are apart from the two-key record locks.
    db.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"),
              {db.lockName(QStringLiteral("velmora estructura"))});
}

StructureChange::~StructureChange() = default;

void StructureChange::commit()
{
    m_transaction->commit();
}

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
