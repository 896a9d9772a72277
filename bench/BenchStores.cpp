/*
 * Turns environment variables into the engine, the folder and the stores the benchmarks run on.
 * openStore goes through buildOnce, whose marker file lets a store be filled once and reopened by
 * later callers. On PostgreSQL the rows live in a schema derived from the store's name, while the
 * shared folder still holds the marker. A failed libpq connection or statement ends the program
 * through qFatal, so callers get no error to check.
 */
#include "bench/BenchStores.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmora::bench {

QString postgresParameters()
{
    return qEnvironmentVariable("VELMORA_BENCH_PGSQL").trimmed();
}

QString engineName()
{
    return onPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QString sharedFolder()
{
    static std::unique_ptr<QTemporaryDir> temporary;
    const QString folder = qEnvironmentVariable("VELMORA_BENCH_DATA");
    if (!folder.isEmpty())
        return folder;
    // Held in a static because QTemporaryDir deletes its folder when it is destroyed.
    if (!temporary)
        temporary = std::make_unique<QTemporaryDir>();
    return temporary->path();
}

QString engineQualified(const QString& name)
{
    return onPostgres() ? name + QStringLiteral("-pgsql") : name;
}

// The marker is written only after `build` returns, so a build cut short leaves none, and the next
// call clears its remains and starts again.
QString buildOnce(const QString& name, const std::function<void(const QString& path)>& build)
{
    const QString path = QDir(sharedFolder()).filePath(name);
    const QString ready = path + QStringLiteral(".ready");
    if (QFile::exists(ready))
        return path;
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    // SQLite's -wal and -shm files belong to the database beside them; left over, they would be
    // paired with the new file of that name.
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".locks")})
        QFile::remove(path + suffix);
    build(path);
    QFile marker(ready);
    if (!marker.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(ready));
    return path;
}

// Lowercases the name and turns all but ASCII letters and digits into underscores, so it can stand
// unquoted in search_path: "agenda-40" gives velmora_bench_agenda_40. Names that differ only in
// case or punctuation share a schema.
QString schemaOf(const QString& name)
{
    QString schema = QStringLiteral("velmora_bench_") + name.toLower();
    for (QChar& c : schema)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = QLatin1Char('_');
    return schema;
}

QString postgresStore(const QString& name)
{
    return postgresParameters() + QStringLiteral(" search_path=") + schemaOf(name);
}

void dropPostgresStore(const QString& name)
{
    db::Database server(QStringLiteral("BenchDrop"));
    server.openPostgres(postgresParameters());
    server.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(server.identifier(schemaOf(name))));
}

void prepareDataFolder(const QString& folder, const QString& name)
{
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        qFatal("cannot create %s", qPrintable(folder));
    if (!onPostgres())
        return;
    // Removing the folder leaves the server's rows in place, so the schema is dropped too before
    // the new file points at it.
    dropPostgresStore(name);
    QFile file(QDir(folder).filePath(QStringLiteral("velmora.pgsql")));
    if (!file.open(QIODevice::WriteOnly) || file.write(postgresStore(name).toUtf8()) < 0)
        qFatal("cannot write the PostgreSQL parameters in %s", qPrintable(folder));
}

QString sqliteStoreFile(const QString& name)
{
    return QDir(sharedFolder()).filePath(name + QStringLiteral(".sqlite3"));
}

void openStore(db::Database& database, const QString& name, const std::function<void(db::Database&)>& fill)
{
    const bool postgres = onPostgres();
    buildOnce(postgres ? engineQualified(name) : name + QStringLiteral(".sqlite3"), [&](const QString& file) {
        // This connection goes when the lambda ends, before buildOnce writes the marker and before
        // `database` opens the store.
        db::Database builder(QStringLiteral("BenchBuild"));
        if (postgres) {
            dropPostgresStore(name);
            builder.openPostgres(postgresStore(name));
        } else {
            builder.openSqlite(file);
        }
        fill(builder);
    });
    if (postgres)
        database.openPostgres(postgresStore(name));
    else
        database.openSqlite(sqliteStoreFile(name));
}

// search_path is no libpq connection keyword, so the connection opens with the plain parameters
// and a statement selects the schema afterwards.
RawPostgres::RawPostgres(const QString& name)
{
    m_connection = PQconnectdb(postgresParameters().toUtf8().constData());
    if (PQstatus(m_connection) != CONNECTION_OK)
        qFatal("cannot connect to PostgreSQL: %s", PQerrorMessage(m_connection));
    exec(QStringLiteral("SET search_path TO %1").arg(schemaOf(name)).toUtf8().constData());
}

RawPostgres::~RawPostgres()
{
    PQfinish(m_connection);
}

void RawPostgres::prepare(const char* statement, const char* sql, int parameters)
{
    const Result result(PQprepare(m_connection, statement, sql, parameters, nullptr));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        qFatal("%s: %s", sql, PQerrorMessage(m_connection));
}

Result RawPostgres::run(const char* statement, const std::vector<const char*>& values)
{
    // The null length and format arrays and the final 0 mean text both ways; a null pointer among
    // the values is sent as SQL NULL.
    Result result(
        PQexecPrepared(m_connection, statement, int(values.size()), values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        qFatal("%s: %s", statement, PQerrorMessage(m_connection));
    return result;
}

void RawPostgres::exec(const char* sql)
{
    const Result result(PQexec(m_connection, sql));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        qFatal("%s: %s", sql, PQerrorMessage(m_connection));
}

} // namespace velmora::bench
