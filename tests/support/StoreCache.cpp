#include "support/StoreCache.h"

#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace velmora::test {

namespace {

QString shortHash(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(12));
}

// The test program names its prepared stores by its path (one program's stores replace each
// other) and by its build: a program built again, with whatever store its code now makes, never
// starts from a store an older build made. The data model's code is linked into the program, so a
// change to it changes the program's file.
QString programKey()
{
    return shortHash(QCoreApplication::applicationFilePath().toUtf8());
}

QString buildKey()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return shortHash(program.absoluteFilePath().toUtf8() + '\n' + QByteArray::number(program.size()) + '\n' +
                     QByteArray::number(program.lastModified().toMSecsSinceEpoch()));
}

// ---- SQLite: a file beside the program --------------------------------------------------------

QString sqliteCacheFolder()
{
    return QCoreApplication::applicationFilePath() + QStringLiteral(".stores");
}

QString sqliteCacheFile(const PreparedStore& store)
{
    return sqliteCacheFolder() + QLatin1Char('/') + QLatin1String(store.name) + QLatin1Char('-') +
           buildKey() + QStringLiteral(".sqlite3");
}

void removeWithSidecars(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".locks"})
        QFile::remove(file + QLatin1String(suffix));
}

// Made under a name of this process's own and renamed into place whole: programs running at once
// may each make it, and none ever copies half a file.
void makeSqliteStore(const PreparedStore& store, const QString& cached)
{
    if (!QDir().mkpath(sqliteCacheFolder()))
        throw std::runtime_error("cannot create " + sqliteCacheFolder().toStdString());
    const QString building = cached + QStringLiteral(".%1.nueva").arg(QCoreApplication::applicationPid());
    removeWithSidecars(building);
    {
        db::Database made(QStringLiteral("velmora.test.prepared"));
        made.openSqlite(building);
        store.fill(made);
        // One file, the journal folded in, as a new store is left.
        made.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    QFile::remove(building + QStringLiteral(".locks"));
    const QDir folder(sqliteCacheFolder());
    const QString older = QLatin1String(store.name) + QStringLiteral("-*.sqlite3");
    for (const QString& stale : folder.entryList({older}, QDir::Files))
        if (folder.filePath(stale) != cached)
            QFile::remove(folder.filePath(stale));
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(cached).constData()) != 0) {
        const std::string cause = std::strerror(errno);
        removeWithSidecars(building);
        throw std::runtime_error("cannot rename " + building.toStdString() + ": " + cause);
    }
}

// ---- PostgreSQL: a database on the server that is only ever copied ----------------------------

QString templatePrefix(const PreparedStore& store)
{
    return QStringLiteral("velmora_tpl_") + programKey() + QLatin1Char('_') + QLatin1String(store.name) +
           QLatin1Char('_');
}

bool databaseExists(db::Database& server, const QString& name)
{
    return server.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name})
               .toInt() > 0;
}

void makeTemplate(db::Database& server, const QString& parameters, const PreparedStore& store,
                  const QString& name)
{
    const QString building = name + QStringLiteral("_nueva");
    server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
    server.exec(QStringLiteral("CREATE DATABASE %1").arg(building));
    {
        db::Database made(QStringLiteral("velmora.test.prepared"));
        made.openPostgres(parameters + QStringLiteral(" dbname=") + building);
        store.fill(made);
    }
    // Nothing connects to it from now on: a database being copied must have no session open.
    // Renaming it waits for the session just closed to end.
    server.exec(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(building));
    server.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
    QStringList stale;
    QSqlQuery older = server.exec(
        QStringLiteral("SELECT datname FROM pg_database WHERE starts_with(datname, ?) AND datname <> ?"),
        {templatePrefix(store), name});
    while (older.next())
        stale << older.value(0).toString();
    older.finish();
    for (const QString& old : stale) {
        try {
            server.exec(QStringLiteral("DROP DATABASE %1").arg(old));
        } catch (const db::Exception&) {
            // Still copied by a program of that build; a later build removes it.
        }
    }
}

} // namespace

void copyPreparedSqliteStore(const PreparedStore& store, const QString& file)
{
    const QString cached = sqliteCacheFile(store);
    if (!QFileInfo::exists(cached))
        makeSqliteStore(store, cached);
    if (!QFile::copy(cached, file))
        throw std::runtime_error("cannot copy " + cached.toStdString() + " to " + file.toStdString());
}

QString createPreparedPgDatabase(db::Database& server, const QString& parameters, const PreparedStore& store)
{
    const QString name = templatePrefix(store) + buildKey();
    if (!databaseExists(server, name)) {
        const QString lock = QStringLiteral("velmora.test.") + name;
        server.scalar(QStringLiteral("SELECT pg_advisory_lock(hashtextextended(?, 0))"), {lock});
        try {
            if (!databaseExists(server, name))
                makeTemplate(server, parameters, store, name);
        } catch (...) {
            server.scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtextextended(?, 0))"), {lock});
            throw;
        }
        server.scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtextextended(?, 0))"), {lock});
    }
    // FILE_COPY copies the template's files as they are; the default strategy writes every page
    // through the write-ahead log, which measured slower for a store of this size.
    const QString copy = QStringLiteral("velmora_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(copy, name));
    return copy;
}

void dropPgDatabase(db::Database& server, const QString& name)
{
    server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

} // namespace velmora::test
