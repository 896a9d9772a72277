/*
 * Gives the database layer one connection to an SQLite file or a PostgreSQL server and levels
 * their differences in types, sorting, locking and change detection. openFolder() picks the
 * engine; statements then run through exec(), readCached() or read(), on SQLite with the help of
 * SqliteStore, and their failures end in throwError(). A transaction holds back record unlocking
 * until it ends. Commits elsewhere and changes made here are combined in changeStamp(), by which
 * cursors learn to read again. The SQL builders near the end depend on each other's exact
 * expressions.
 */
#include "platform/db/Database.h"

#include "platform/db/Errors.h"
#include "platform/db/SpanishText.h"
#include "platform/db/SqliteStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <atomic>
#include <map>
#include <sqlite3.h>
#include <sys/vfs.h>

namespace velmora::db {

namespace {

// Keeps connection names apart in Qt's registry, which is shared by the whole process: two
// Database objects called "x" could get velmora-x-1 and velmora-x-2. Atomic, so that objects made
// in different threads still get different numbers.
std::atomic<int> g_connectionCounter{0};

// File systems on which SQLite's locking cannot be trusted.
bool isNetworkFileSystem(const QString& folder)
{
    struct statfs info
    {
    };
    // A folder that cannot be examined counts as local, so a failing statfs does not by itself
    // keep the store from opening.
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and others)
    case 0x564c:       // NCP
    case 0x01021997UL: // 9P
        return true;
    default:
        return false;
    }
}

// The words identifier() must quote when they are used as names, held in upper case to match its
// toUpper(). One list serves both engines: a word quoted without need still names the same column.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* s : {"ALL",          "ANALYSE",
                              "ANALYZE",      "AND",
                              "ANY",          "ARRAY",
                              "AS",           "ASC",
                              "ASYMMETRIC",   "BOTH",
                              "CASE",         "CAST",
                              "CHECK",        "COLLATE",
                              "COLUMN",       "CONSTRAINT",
                              "CREATE",       "CURRENT_DATE",
                              "CURRENT_TIME", "CURRENT_TIMESTAMP",
                              "CURRENT_USER", "DEFAULT",
                              "DEFERRABLE",   "DESC",
                              "DISTINCT",     "DO",
                              "ELSE",         "END",
                              "EXCEPT",       "FALSE",
                              "FETCH",        "FOR",
                              "FOREIGN",      "FROM",
                              "GRANT",        "GROUP",
                              "HAVING",       "IN",
                              "INITIALLY",    "INTERSECT",
                              "INTO",         "LATERAL",
                              "LEADING",      "LIMIT",
                              "LOCALTIME",    "LOCALTIMESTAMP",
                              "NOT",          "NULL",
                              "OFFSET",       "ON",
                              "ONLY",         "OR",
                              "ORDER",        "PLACING",
                              "PRIMARY",      "REFERENCES",
                              "RETURNING",    "SELECT",
                              "SESSION_USER", "SOME",
                              "SYMMETRIC",    "TABLE",
                              "THEN",         "TO",
                              "TRAILING",     "TRUE",
                              "UNION",        "UNIQUE",
                              "USER",         "USING",
                              "VARIADIC",     "WHEN",
                              "WHERE",        "WINDOW",
                              "WITH",         "INDEX",
                              "KEY",          "VALUES",
                              "SET",          "IS",
                              "BY",           "JOIN",
                              "LIKE",         "BETWEEN",
                              "EXISTS",       "GLOB",
                              "ISNULL",       "NOTNULL",
                              "REGEXP",       "MATCH"})
            w.insert(QString::fromLatin1(s));
        return w;
    }();
    return words;
}

// "key=value key2='value with blanks'" as libpq writes connection parameters.
QList<QPair<QString, QString>> parseParameters(const QString& text)
{
    // Reads pairs from left to right: host=srv password='a b' gives two pairs, the second with the
    // value "a b". Blanks around "=" are accepted. A word without "=" ends the reading, and the
    // pairs found before it are kept.
    QList<QPair<QString, QString>> out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        const int keyStart = i;
        while (i < n && text.at(i) != QLatin1Char('=') && !text.at(i).isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).trimmed();
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n || text.at(i) != QLatin1Char('='))
            break;
        ++i;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n && text.at(i) != QLatin1Char('\'')) {
                // A backslash lets the next character through as it is, so a quote inside a quoted
                // value does not end it.
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += text.at(i++);
            }
            ++i;
        } else {
            while (i < n && !text.at(i).isSpace())
                value += text.at(i++);
        }
        if (!key.isEmpty())
            out.append({key, value});
    }
    return out;
}

} // namespace

Database::Database(QString name)
    : m_name(std::move(name)),
      m_connectionName(QStringLiteral("velmora-%1-%2").arg(m_name).arg(++g_connectionCounter))
{
}

Database::~Database()
{
    close();
}

QSqlDatabase Database::connection() const
{
    // With false, Qt does not reopen a closed connection on the way, so throwError() can still see
    // that it was lost.
    return QSqlDatabase::database(m_connectionName, false);
}

RecordLocker& Database::locker()
{
    // A store opened only for reading has no locker either; it is tested first to give its own
    // message. After close() m_readOnly is false again, so a closed store gets the second one.
    if (!m_locker && m_readOnly)
        throw EDatabaseError(
            QStringLiteral("La base de datos %1 está abierta sólo para lectura.").arg(m_name));
    if (!m_locker)
        throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta.").arg(m_name));
    return *m_locker;
}

bool Database::lockRecord(const QString& table, qint64 rowId, int waitMs)
{
    RecordLocker& records = locker();
    const QString name = lockName(table);
    // The first attempt does not wait. With waitMs at zero or below, a record held elsewhere gives
    // false at once, and m_recordLockWaits counts just the calls that went on to wait.
    if (records.tryLock(name, rowId))
        return true;
    if (waitMs <= 0)
        return false;
    ++m_recordLockWaits;
    return records.waitForLock(name, rowId, waitMs, m_inTransaction);
}

size_t Database::lockRecords(const QString& table, const std::vector<qint64>& rowIds)
{
    return locker().tryLockRows(lockName(table), rowIds);
}

void Database::releaseRecord(const QString& table, qint64 rowId)
{
    // Inside a transaction the unlocking is put off until it ends. Given back now, the record
    // could be locked by another workstation, which would read the old values because the new ones
    // are not committed yet.
    if (m_inTransaction) {
        m_locksToRelease.emplace_back(lockName(table), rowId);
        return;
    }
    locker().unlock(lockName(table), rowId);
}

void Database::releaseLocksOfTransaction()
{
    // Emptied before anything is unlocked, so a failure below cannot leave old entries for the
    // next transaction. If the store has been closed meanwhile, the entries are simply dropped.
    const std::vector<std::pair<QString, qint64>> locks = std::exchange(m_locksToRelease, {});
    if (!m_locker)
        return;
    // The rows of each table given back together (one statement on PostgreSQL).
    std::map<QString, std::vector<qint64>> rowsOfTable;
    for (const auto& [name, rowId] : locks)
        rowsOfTable[name].push_back(rowId);
    for (const auto& [name, rowIds] : rowsOfTable) {
        try {
            m_locker->unlockRows(name, rowIds);
        } catch (const Exception&) {
            // A lost connection has released its locks already; after another failure each
            // row is given back on its own, so one that fails does not keep the others.
            for (const qint64 rowId : rowIds) {
                try {
                    m_locker->unlock(name, rowId);
                } catch (const Exception&) {
                }
            }
        }
    }
}

void Database::openSqlite(const QString& filePath, Access access)
{
    close();
    const QFileInfo info(filePath);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw EDatabaseError(QStringLiteral("No existe la carpeta de datos \"%1\".").arg(folder));
    if (isNetworkFileSystem(folder))
        throw EDatabaseError(
            QStringLiteral("La carpeta de datos \"%1\" está en una unidad de red. Para compartir "
                           "los datos entre puestos utilice una base de datos PostgreSQL "
                           "(fichero velmora.pgsql en la carpeta de datos).")
                .arg(folder));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(info.absoluteFilePath());
        if (access == Access::ReadOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            const QString text = db.lastError().text();
            // removeDatabase() expects that no handle to the connection is left, so this one is
            // emptied first. The error text was copied before that, because it comes from the same
            // handle.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw EDatabaseError(QStringLiteral("No se puede abrir la base de datos \"%1\": %2")
                                     .arg(info.absoluteFilePath(), text));
        }
    }
    m_engine = Engine::SQLite;
    // Set before the driver's handle is examined, because close() does nothing while m_open is
    // false and the failure path below relies on it.
    m_open = true;
    m_readOnly = access == Access::ReadOnly;
    const QString lockFile = info.absoluteFilePath() + QStringLiteral(".locks");
    {
        // The raw pointer lets SqliteStore work on the very connection Qt uses. The type name is
        // checked first, as the cast below would misread a handle of another kind.
        const QVariant handle = connection().driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
            close();
            throw EDatabaseError(
                QStringLiteral("No se puede abrir la base de datos \"%1\"").arg(info.absoluteFilePath()));
        }
        sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
        registerSpanishText(raw);
        // A store only read writes nothing beside it either: no lock file.
        m_sqlite =
            std::make_unique<SqliteStore>(raw, info.absoluteFilePath(), m_readOnly ? QString() : lockFile);
    }
    applySqliteSettings(access);
    m_sqlite->takeTurns();
    if (!m_readOnly)
        m_locker = createFileRecordLocker(lockFile);
}

void Database::applySqliteSettings(Access access)
{
    if (access == Access::ReadOnly) {
        // Switching the journal mode rewrites the file's header: a store only read keeps its own.
        exec(QStringLiteral("PRAGMA query_only=ON"));
    } else {
        // SQLite answers with the journal mode now in force, which need not be the one asked for.
        // If it is not WAL, SQLite does the full flush itself and the store's own flush stays off.
        const bool log =
            scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString().compare(u"wal", Qt::CaseInsensitive) == 0;
        // A posted record is on the disk before the post returns. With a log, the store flushes
        // each commit's log itself once SQLite has let the write lock go (SqliteStore), rather
        // than SQLite under the lock, so other workstations write meanwhile.
        exec(log ? QStringLiteral("PRAGMA synchronous=NORMAL") : QStringLiteral("PRAGMA synchronous=FULL"));
        m_sqlite->setFlushLogAfterCommit(log);
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    }
    // SQLite's LIKE ignores the case of ASCII letters by default; this makes it tell them apart,
    // as PostgreSQL's does.
    exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
}

void Database::openPostgres(const QString& parameters, Access access)
{
    close();
    // close() leaves the schema name alone, so without this the schema of an earlier store would
    // carry over to parameters that have no search_path.
    m_schema.clear();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        QStringList options;
        // Keys for which Qt has a setter go there. The rest, such as sslmode=require, are passed
        // on as connection options, which Qt expects separated by semicolons.
        for (const auto& [key, value] : parseParameters(parameters)) {
            if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
                db.setHostName(value);
            else if (key == QLatin1String("port"))
                db.setPort(value.toInt());
            else if (key == QLatin1String("dbname"))
                db.setDatabaseName(value);
            else if (key == QLatin1String("user"))
                db.setUserName(value);
            else if (key == QLatin1String("password"))
                db.setPassword(value);
            else if (key == QLatin1String("search_path"))
                m_schema = value; // ours, not libpq's: the schema the store lives in
            else
                options << key + QLatin1Char('=') + value;
        }
        db.setConnectOptions(options.join(QLatin1Char(';')));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw EDatabaseError(
                QStringLiteral("No se puede conectar con la base de datos PostgreSQL: %1").arg(text));
        }
    }
    m_engine = Engine::PostgreSQL;
    m_open = true;
    m_readOnly = access == Access::ReadOnly;
    // The server itself then refuses writes in this session. The schema is selected but not
    // created, and the return comes before the locker is made and the counters are split, so
    // locker() refuses on such a store.
    if (m_readOnly) {
        exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        exec(QStringLiteral("SET client_min_messages TO WARNING"));
        if (!m_schema.isEmpty())
            exec(QStringLiteral("SET search_path TO %1").arg(identifier(m_schema)));
        return;
    }
    // Keeps notices quiet, such as the one the server sends when the schema of the next statement
    // already exists.
    exec(QStringLiteral("SET client_min_messages TO WARNING"));
    if (!m_schema.isEmpty()) {
        exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(identifier(m_schema)));
        exec(QStringLiteral("SET search_path TO %1").arg(identifier(m_schema)));
    }
    m_locker = createAdvisoryRecordLocker(m_connectionName);
    // A store made before the counters were split gets them split by the first connection. The
    // older shape still counts every change, only its writers take turns: when the split cannot
    // be made now (another workstation's write held the counters too long), the store opens as
    // it is and a later connection splits them.
    if (changeCounters() == ChangeCounters::PerTable) {
        try {
            ensureChangeTracking();
        } catch (const EDatabaseError&) {
        }
    }
}

// The presence of velmora.pgsql decides the engine. When it is there, a failure to read it or to
// connect is thrown and SQLite is not tried, so a workstation does not quietly start working on a
// separate local store.
void Database::openFolder(const QString& folder, Access access)
{
    const QDir dir(folder);
    const QString pgsql = dir.filePath(QStringLiteral("velmora.pgsql"));
    if (QFileInfo::exists(pgsql)) {
        QFile file(pgsql);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("No se puede leer el fichero \"%1\".").arg(pgsql), pgsql);
        // The parameters may stand on several lines of the file; simplified() turns the line ends
        // into blanks.
        openPostgres(QString::fromUtf8(file.readAll()).simplified(), access);
        return;
    }
    openSqlite(dir.filePath(QStringLiteral("velmora.sqlite3")), access);
}

void Database::close()
{
    if (!m_open)
        return;
    m_locksToRelease.clear();
    m_locker.reset();
    // The cached queries belong to the connection, so they go before it is closed and removed from
    // Qt's registry.
    m_statements.clear();
    // Qt closes every connection when the application object goes, and its registry of them may
    // be gone too: a store kept past it (in a static) lets its side of the connection go without
    // touching the handle or the registry.
    const bool closedByQt = QCoreApplication::closingDown() && !QCoreApplication::instance();
    if (closedByQt)
        (void)m_sqlite.release();
    m_sqlite.reset(); // its statements finalized before the connection closes
    if (!closedByQt) {
        {
            // In a block of its own, so that the handle is gone when removeDatabase() runs. An
            // open transaction is rolled back, so closing does not commit anything by accident.
            QSqlDatabase db = connection();
            if (m_inTransaction)
                db.rollback();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_open = false;
    m_readOnly = false;
    m_inTransaction = false;
    m_changeTracking = false; // the next store opened has counters of its own
}

[[noreturn]] void Database::throwError(const QSqlError& error, const QString& table) const
{
    // The engines' own codes decide which exception is thrown. 23505 is PostgreSQL's unique
    // violation; 2067 and 1555 are SQLite's extended codes for a unique index and a primary key.
    // The message text is a second way to recognise the SQLite case.
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (code == QLatin1String("23505") || code == QLatin1String("2067") || code == QLatin1String("1555") ||
        text.contains(QLatin1String("UNIQUE constraint failed")))
        throw EDBEngineError::keyViolation(table, QString());
    // SQLite's busy and locked codes, extended ones included (517: a snapshot too old to write
    // on); PostgreSQL's lock_not_available (a lock wait timed out).
    bool numeric = false;
    // The low byte of an extended SQLite code is its primary code: 517 & 0xff = 5, which is
    // SQLITE_BUSY. A code with letters, such as 55P03, does not convert and gives 0. PostgreSQL
    // codes made of digits alone do convert, which is why the engine is tested as well.
    const int primary = code.toInt(&numeric) & 0xff;
    if ((m_engine == Engine::SQLite && numeric && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)) ||
        code == QLatin1String("55P03") || text.contains(QLatin1String("database is locked")))
        throw EDBEngineError(
            EDBEngineError::Code::Busy,
            QStringLiteral("La base de datos está ocupada por otro puesto. Inténtelo de nuevo."), table);
    if (m_engine == Engine::PostgreSQL && !connection().isOpen())
        throw EDBEngineError(EDBEngineError::Code::ConnectionLost,
                             QStringLiteral("Se ha perdido la conexión con la base de datos: %1").arg(text),
                             table);
    throw EDBEngineError(EDBEngineError::Code::Other, text, table);
}

namespace {

// A value as bound to a statement: text loses its NUL characters (see withoutNul).
QVariant bindable(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return withoutNul(value.toString());
    return value;
}

} // namespace

// Asks SQLite whether the prepared statement can change the database instead of guessing from the
// SQL text. Without an SQLite store the answer is false, and run() does not look at it there.
bool Database::writes(const QSqlQuery& query) const
{
    if (!m_sqlite || !query.result())
        return false;
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return false;
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.data());
    return statement && !sqlite3_stmt_readonly(statement);
}

bool Database::run(QSqlQuery& query, bool changes)
{
    if (!m_sqlite)
        return query.exec();
    struct AfterStatement
    {
        SqliteStore& store;
        // In a destructor, so the store is told that the statement has ended whether it worked,
        // failed or threw.
        ~AfterStatement() { store.afterStatement(); }
    } after{*m_sqlite};
    // Autocommit means that no transaction is open: the statement is a transaction of its own and
    // takes its turn here. Inside a transaction the turn was already taken in StartTransaction().
    if (changes && sqlite3_get_autocommit(m_sqlite->handle()))
        m_sqlite->beforeWrite();
    const bool done = query.exec();
    // SQLite's data version moves only with other connections' commits: a change of this
    // connection's own (a routine's UPDATE as well as a cursor's post) is counted here, so its
    // cursors read their rows again.
    if (done && changes)
        noteLocalChange();
    return done;
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& values, const QString& table)
{
    if (!m_open)
        throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta.").arg(m_name));
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    // On PostgreSQL a statement without values is sent as plain text. On SQLite it is prepared
    // even so, because writes() needs the statement handle before the statement runs.
    if (values.isEmpty() && !m_sqlite) {
        if (!query.exec(sql))
            throwError(query.lastError(), table);
        return query;
    }
    // Statements without values, such as settings, BEGIN and COMMIT, do not replace the last
    // statement remembered here.
    if (!values.isEmpty()) {
        m_lastSql = sql;
        m_lastValues = values;
    }
    if (!query.prepare(sql))
        throwError(query.lastError(), table);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, bindable(values.at(i)));
    if (!run(query, writes(query)))
        throwError(query.lastError(), table);
    return query;
}

void Database::readCached(const QString& sql, const QVariantList& values, const QString& table,
                          const std::function<void(QSqlQuery&)>& eachRow)
{
    if (!m_open)
        throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta.").arg(m_name));
    // A few hundred distinct statement texts at most: each table's cursor reads with a handful of
    // shapes, and a post writes the fields it changed. Past that, a kept statement not in use makes
    // room for the new one.
    constexpr size_t kMaxStatements = 256;
    m_lastSql = sql;
    m_lastValues = values;
    std::unique_ptr<QSqlQuery> own;
    QSqlQuery* query = nullptr;
    bool changes = false;
    const auto cached = m_statements.find(sql);
    // A cached query that is still active is being read further up the call stack, by an eachRow
    // that has come back here with the same SQL. Running it again would reset that outer read, so
    // a fresh query is prepared instead.
    if (cached != m_statements.end() && !cached->second.query->isActive()) {
        query = cached->second.query.get();
        changes = cached->second.writes;
    } else {
        own = std::make_unique<QSqlQuery>(connection());
        own->setForwardOnly(true);
        if (!own->prepare(sql))
            throwError(own->lastError(), table);
        query = own.get();
        changes = writes(*own);
        if (cached == m_statements.end() && m_statements.size() >= kMaxStatements) {
            const auto idle = std::find_if(m_statements.begin(), m_statements.end(),
                                           [](const auto& kept) { return !kept.second.query->isActive(); });
            if (idle != m_statements.end())
                m_statements.erase(idle);
        }
        // Kept only if the text is new and there is room. Otherwise the query stays in own and
        // ends with this call, as happens when the same text is in use or every cached statement
        // is active.
        if (cached == m_statements.end() && m_statements.size() < kMaxStatements)
            query =
                m_statements.emplace(sql, CachedStatement{std::move(own), changes}).first->second.query.get();
    }
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, bindable(values.at(i)));
    if (!run(*query, changes)) {
        // Copied before the erase, since query may point into the entry being removed. Without
        // that entry the next call prepares the statement afresh.
        const QSqlError error = query->lastError();
        m_statements.erase(sql);
        throwError(error, table);
    }
    // Finished whatever happens, so no read keeps an old snapshot pinned.
    struct Finish
    {
        QSqlQuery* query;
        ~Finish() { query->finish(); }
    } finish{query};
    while (query->next())
        eachRow(*query);
}

namespace {

// A date, time or date and time as SQLite stores them ("yyyy-MM-dd", "HH:mm:ss",
// "yyyy-MM-dd HH:mm:ss.zzz"), read without the general parser; nothing for another shape.
bool digits(const char16_t* text, int from, int count, int& value)
{
    // There is no bounds test here: the callers check the length of the text before asking for
    // fixed positions. On a character that is not a digit, value is left half built and must not
    // be used.
    value = 0;
    for (int i = from; i < from + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        value = value * 10 + (text[i] - u'0');
    }
    return true;
}

std::optional<QDate> storedDate(QStringView text)
{
    const char16_t* t = text.utf16();
    int y = 0, m = 0, d = 0;
    // The length is tested first, so the positions read after it exist. Longer text is accepted:
    // "2024-03-05 10:00:00.000" gives 5 March 2024. Digits that form no real date, as in
    // "2024-13-01", give an invalid QDate rather than nullopt.
    if (text.size() < 10 || t[4] != u'-' || t[7] != u'-' || !digits(t, 0, 4, y) || !digits(t, 5, 2, m) ||
        !digits(t, 8, 2, d))
        return std::nullopt;
    return QDate(y, m, d);
}

std::optional<QTime> storedTime(QStringView text)
{
    const char16_t* t = text.utf16();
    int h = 0, m = 0, sec = 0;
    // Whatever follows the seconds is ignored: "09:05:30.250" gives 09:05:30.
    if (text.size() < 8 || t[2] != u':' || t[5] != u':' || !digits(t, 0, 2, h) || !digits(t, 3, 2, m) ||
        !digits(t, 6, 2, sec))
        return std::nullopt;
    return QTime(h, m, sec);
}

} // namespace

// A short way for the types that SQLite hands over as text, without wrapping them in a QVariant
// first. Text of an unexpected shape falls through to fromSql(). Empty text becomes null, as it
// does there.
QVariant Database::fromStoredText(FieldType type, const QString& text) const
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return text.isEmpty() ? QVariant() : QVariant(text);
    case FieldType::Date:
        if (const std::optional<QDate> date = storedDate(text))
            return *date;
        break;
    case FieldType::Time:
        if (const std::optional<QTime> time = storedTime(text))
            return *time;
        break;
    default:
        break;
    }
    return fromSql(type, text);
}

namespace {

// A row of an SQLite read, on its statement.
class SqliteRow final : public ResultRow
{
public:
    // Borrows the running statement and owns nothing, so a row is good only while eachRow handles
    // it.
    SqliteRow(const Database& db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}

    QVariant value(int column, FieldType type) const override
    {
        // Goes by how this particular value is stored, not by the column's declared type, because
        // SQLite lets a column hold values of several kinds. The field type then decides what the
        // value is turned into.
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_column_int64(m_statement, column);
            if (isIntegerType(type))
                return n;
            return m_db.fromSql(type, n);
        }
        case SQLITE_FLOAT:
            return m_db.fromSql(type, sqlite3_column_double(m_statement, column));
        case SQLITE_BLOB: {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
            // QByteArray takes a copy here, since SQLite's own buffer is lost when the statement
            // moves on to the next row.
            return m_db.fromSql(type, QByteArray(bytes, sqlite3_column_bytes(m_statement, column)));
        }
        default: {
            // The text is fetched before its length, so that sqlite3_column_bytes() counts the
            // bytes of the UTF-8 form obtained here.
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            return m_db.fromStoredText(type,
                                       QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)));
        }
        }
    }

    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }

private:
    const Database& m_db;
    sqlite3_stmt* m_statement;
};

// A row of a read through Qt's driver.
class QueryRow final : public ResultRow
{
public:
    QueryRow(const Database& db, QSqlQuery& query) : m_db(db), m_query(query) {}
    QVariant value(int column, FieldType type) const override
    {
        return m_db.fromSql(type, m_query.value(column));
    }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }

private:
    const Database& m_db;
    QSqlQuery& m_query;
};

} // namespace

void Database::read(const QString& sql, const QVariantList& values, const QString& table,
                    const std::function<void(const ResultRow&)>& eachRow)
{
    // PostgreSQL rows come through the statement cache and QSqlQuery; SQLite rows come straight
    // from SqliteStore. Both reach eachRow as a ResultRow, so the callers need not know the
    // engine. What eachRow wants to keep it must copy out of the row.
    if (!m_sqlite) {
        readCached(sql, values, table, [&](QSqlQuery& query) { eachRow(QueryRow(*this, query)); });
        return;
    }
    if (!m_open)
        throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta.").arg(m_name));
    m_lastSql = sql;
    m_lastValues = values;
    QVariantList bound;
    bound.reserve(values.size());
    for (const QVariant& v : values)
        bound.append(bindable(v));
    // A failure comes back as a value and is thrown here, once the store has finished with the
    // statement.
    const std::optional<SqliteFailure> failure =
        m_sqlite->read(sql, bound, [&](sqlite3_stmt* statement) { eachRow(SqliteRow(*this, statement)); });
    if (failure)
        throwSqliteFailure(*failure, table);
}

void Database::throwSqliteFailure(const SqliteFailure& failure, const QString& table) const
{
    // Wrapped as a Qt error so that failures from both paths are sorted by the same rules in
    // throwError(). The code travels as text, since that is how Qt reports native codes.
    throwError(
        QSqlError(QString(), failure.message, QSqlError::StatementError, QString::number(failure.code)),
        table);
}

// This setting and the counts below belong to the SQLite store, so on PostgreSQL, or while nothing
// is open, they read as zero.
int Database::busyTimeout() const
{
    return m_sqlite ? m_sqlite->busyTimeout() : 0;
}

void Database::setBusyTimeout(int ms)
{
    if (m_sqlite)
        m_sqlite->setBusyTimeout(ms);
}

qint64 Database::busyWaits() const
{
    return m_sqlite ? m_sqlite->busyWaits() : 0;
}

qint64 Database::longestBusyWaitMs() const
{
    return m_sqlite ? m_sqlite->longestBusyWaitMs() : 0;
}

qint64 Database::yieldedWrites() const
{
    return m_sqlite ? m_sqlite->yieldedWrites() : 0;
}

qint64 Database::checkpoints() const
{
    return m_sqlite ? m_sqlite->checkpoints() : 0;
}

qint64 Database::logFlushes() const
{
    return m_sqlite ? m_sqlite->logFlushes() : 0;
}

QSqlQuery Database::execWrite(const QString& sql, const QVariantList& values, const QString& table)
{
    // On PostgreSQL a failed statement makes the whole transaction refuse further work. The
    // savepoint confines the failure, a repeated key for example, to this one write, so that the
    // caller can handle it and go on. SQLite needs none, as it undoes a failing statement by
    // itself.
    if (!(m_inTransaction && m_engine == Engine::PostgreSQL))
        return exec(sql, values, table);
    exec(QStringLiteral("SAVEPOINT velmora_write"));
    try {
        QSqlQuery query = exec(sql, values, table);
        exec(QStringLiteral("RELEASE SAVEPOINT velmora_write"));
        return query;
    } catch (...) {
        // Undoes the write and makes the transaction usable again. The savepoint itself stays
        // behind, which does not disturb later writes: a new one of the same name hides it.
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT velmora_write"));
        throw;
    }
}

void Database::writeCached(const QString& sql, const QVariantList& values, const QString& table,
                           const std::function<void(QSqlQuery&)>& eachRow)
{
    // Works as execWrite() does, but with the cached statement and with the result rows, if any,
    // handed to eachRow. Since eachRow runs inside the try, an exception it throws also takes back
    // the write when a savepoint is in use.
    const auto run = [&] {
        readCached(sql, values, table, [&](QSqlQuery& query) {
            if (eachRow)
                eachRow(query);
        });
    };
    if (!(m_inTransaction && m_engine == Engine::PostgreSQL)) {
        run();
        return;
    }
    exec(QStringLiteral("SAVEPOINT velmora_write"));
    try {
        run();
    } catch (...) {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT velmora_write"));
        throw;
    }
    exec(QStringLiteral("RELEASE SAVEPOINT velmora_write"));
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
    // Gives the first column of the first row. Without a row the result is an invalid QVariant,
    // which converts to 0 or to empty text. The query is finished before returning, so it does not
    // keep a read open.
    QSqlQuery query = exec(sql, values);
    QVariant result;
    if (query.next())
        result = query.value(0);
    query.finish();
    return result;
}

bool Database::tableExists(const QString& table)
{
    // Asked each time a table opens. SQLite answers from the structure it keeps in memory (names in
    // any case, as SQLite takes them) rather than by reading every row of sqlite_master, whose
    // pages another workstation's commit throws out of the cache; PostgreSQL's own catalogue
    // answers much faster than the information schema's view over it.
    qint64 found = 0;
    // PostgreSQL stores unquoted names in lower case, and identifier() lowers the ones it quotes,
    // so the name is lowered there before it is compared with the catalogue.
    readCached(
        m_engine == Engine::SQLite
            ? QStringLiteral("SELECT count(*) FROM pragma_table_list(?) WHERE schema = 'main' AND type <> 'view'")
            : QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace s "
                             "ON s.oid = c.relnamespace WHERE s.nspname = current_schema() AND "
                             "c.relkind IN ('r', 'p', 'v', 'm', 'f') AND c.relname = ?"),
        {m_engine == Engine::SQLite ? table : table.toLower()}, {},
        [&found](QSqlQuery& query) { found = query.value(0).toLongLong(); });
    return found > 0;
}

namespace {

// A table's change counter is split over this many rows, one per slot; each server process
// writes the slot of its process id. Concurrent writers of one table thus lock different rows
// (a row stays locked until its writer's transaction ends) instead of waiting for each other.
constexpr int kChangeSlots = 64;

} // namespace

Database::ChangeCounters Database::changeCounters()
{
    bool slots = false;
    qint64 columns = 0;
    // One query tells the shape of the counters. No columns at all means that the current schema
    // has no such table; a column called slot means the split form. System columns and dropped
    // ones are left out of the count.
    QSqlQuery query = exec(QStringLiteral(
        "SELECT count(*), count(*) FILTER (WHERE a.attname = 'slot') FROM pg_catalog.pg_attribute a "
        "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid JOIN pg_catalog.pg_namespace s ON s.oid = "
        "c.relnamespace WHERE s.nspname = current_schema() AND c.relname = 'velmora_changes' AND "
        "a.attnum > 0 AND NOT a.attisdropped"));
    if (query.next()) {
        columns = query.value(0).toLongLong();
        slots = query.value(1).toLongLong() > 0;
    }
    query.finish();
    if (columns == 0)
        return ChangeCounters::None;
    return slots ? ChangeCounters::PerSlot : ChangeCounters::PerTable;
}

void Database::ensureChangeTracking()
{
    // Run when a store's tables are created, and when a store whose counters still have the
    // older shape (one row per table) is opened; never on every connection. Workstations doing
    // it at once take turns: concurrent CREATE OR REPLACE of one function fails on PostgreSQL.
    if (m_engine != Engine::PostgreSQL || m_changeTracking)
        return;
    // Noted before the guard is made. The limit of ten seconds is set just for a transaction of
    // this method's own, so one the caller already has open keeps its own limit.
    const bool ownTransaction = !m_inTransaction;
    TransactionGuard transaction(*this);
    if (ownTransaction) // a workstation writing meanwhile is waited for, not without end
        exec(QStringLiteral("SET LOCAL lock_timeout = 10000"));
    // The single-key advisory locks are apart from the two-key record locks.
    scalar(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"),
           {lockName(QStringLiteral("velmora cambios"))});
    // Looked up again now that the advisory lock is held: another workstation may have created or
    // split the table while this one waited for it.
    switch (changeCounters()) {
    case ChangeCounters::None:
        exec(
            QStringLiteral("CREATE TABLE velmora_changes (tbl VARCHAR(100) NOT NULL, slot SMALLINT NOT NULL, "
                           "n BIGINT NOT NULL, PRIMARY KEY (tbl, slot))"));
        break;
    case ChangeCounters::PerTable:
        // Each table's count becomes its slot 0: the stamps readers hold stay what they were,
        // and every later change still moves them. The table is held from here to the commit,
        // so no write counts in the older shape after the function below replaces it.
        exec(QStringLiteral("ALTER TABLE velmora_changes ADD COLUMN slot SMALLINT NOT NULL DEFAULT 0"));
        exec(QStringLiteral("ALTER TABLE velmora_changes DROP CONSTRAINT velmora_changes_pkey, "
                            "ADD PRIMARY KEY (tbl, slot), ALTER COLUMN slot DROP DEFAULT"));
        break;
    case ChangeCounters::PerSlot:
        break;
    }
    // The marker %1 becomes 64, so a server process with id 12345 writes slot 12345 % 64 = 57.
    // Processes whose ids differ by a multiple of 64 share a slot and still wait for each other.
    // The first change of a table in a slot inserts the row with 1, later ones add to it.
    exec(QStringLiteral(
             "CREATE OR REPLACE FUNCTION velmora_note_change() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "INSERT INTO velmora_changes(tbl, slot, n) VALUES (TG_TABLE_NAME, pg_backend_pid() % %1, 1) "
             "ON CONFLICT (tbl, slot) DO UPDATE SET n = velmora_changes.n + 1; RETURN NULL; END $$")
             .arg(kChangeSlots));
    transaction.commit();
    m_changeTracking = true;
}

void Database::registerDefinition(const TableDef& def)
{
    // Stored under the lower-case name, so definition() finds it whatever the case of the name it
    // is given. Registering a name again replaces the earlier definition.
    m_definitions.insert(def.name.toLower(), def);
}

const TableDef* Database::definition(const QString& table) const
{
    const auto it = m_definitions.constFind(table.toLower());
    // The pointer leads into m_definitions, so it should not be kept across a later
    // registerDefinition().
    return it == m_definitions.constEnd() ? nullptr : &*it;
}

void Database::StartTransaction()
{
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("Ya hay una transacción abierta en %1.").arg(m_name));
    if (m_sqlite) {
        // Begun as the writer it will be, so it never meets another write half way; BEGIN
        // IMMEDIATE itself writes nothing, so the turn is taken here.
        if (sqlite3_get_autocommit(m_sqlite->handle()))
            m_sqlite->beforeWrite();
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        exec(QStringLiteral("BEGIN"));
    }
    // Set once BEGIN has worked. If the store is busy, exec() throws and this object stays outside
    // any transaction.
    m_inTransaction = true;
    ++m_transactionsBegun;
}

std::optional<Database::WritingStamp> Database::stampWhileWriting() const
{
    // Inside an SQLite transaction begun here no other connection can commit, so as long as both
    // numbers stay the same the data has not changed. Outside one, or on PostgreSQL, others may
    // commit at any moment and there is no such stamp to give.
    if (!m_sqlite || !m_inTransaction)
        return std::nullopt;
    return WritingStamp{m_transactionsBegun, m_localChanges};
}

void Database::Commit()
{
    if (!m_inTransaction)
        return;
    // If the commit fails, exec() throws with m_inTransaction still true, so the caller can go on
    // to Rollback() and the records stay locked until then.
    exec(QStringLiteral("COMMIT"));
    m_inTransaction = false;
    // Unlocked after the commit, so whoever takes one of these records next reads the new values.
    releaseLocksOfTransaction();
    // SQLite classes COMMIT as a statement that changes nothing, so run() does not count it; it is
    // counted here.
    noteLocalChange();
}

void Database::Rollback()
{
    if (!m_inTransaction)
        return;
    // Cleared before ROLLBACK is sent, so an error from it does not leave this object believing
    // that the transaction is still open.
    m_inTransaction = false;
    struct AtEnd
    {
        Database& db;
        // Runs after the ROLLBACK, and also when that throws, so the records are given back either
        // way. The change is noted because rows read during the transaction may hold values that
        // have just been undone.
        ~AtEnd()
        {
            db.releaseLocksOfTransaction();
            db.noteLocalChange();
        }
    } atEnd{*this};
    exec(QStringLiteral("ROLLBACK"));
}

quint64 Database::changeStamp(const QString& table)
{
    if (m_engine == Engine::SQLite) {
        // data_version moves when another connection commits; our own writes are counted here.
        // No other connection commits while this one writes: its transaction reads it once.
        if (!m_sqlite)
            throw EDatabaseError(QStringLiteral("La base de datos %1 no está abierta.").arg(m_name));
        const std::optional<WritingStamp> writing = stampWhileWriting();
        // In a writing transaction the version is read once and remembered under that
        // transaction's number. Outside one it is read on each call, since another connection may
        // have committed in between.
        if (!writing || m_versionRead != writing->transaction) {
            const std::optional<SqliteFailure> failure =
                m_sqlite->read(QStringLiteral("PRAGMA data_version"), {}, [this](sqlite3_stmt* statement) {
                    m_dataVersion = quint64(sqlite3_column_int64(statement, 0));
                });
            if (failure)
                throwSqliteFailure(*failure, table);
            m_versionRead = writing ? writing->transaction : 0;
        }
        // Two counters in one number: version 3 with 5 local changes gives (3 << 32) ^ 5 =
        // 12884901893. A step in either one alters the stamp.
        return (m_dataVersion << 32) ^ m_localChanges;
    }
    quint64 n = 0;
    // Every slot only grows, so their sum moves with each committed change of the table.
    readCached(
        QStringLiteral("SELECT CAST(COALESCE(sum(n), 0) AS BIGINT) FROM velmora_changes WHERE tbl = ?"),
        {table.toLower()}, table, [&n](QSqlQuery& query) { n = query.value(0).toULongLong(); });
    // As for SQLite, but with the local changes in the lower 20 bits: a sum of 2 with 7 local
    // changes gives 2097159.
    return (n << 20) ^ m_localChanges;
}

// In lower case, so that every spelling of a table's name leads to the same lock: CONSULTA in a
// schema Norte becomes "norte.consulta". Locking and unlocking must both build the name here, or
// they would miss each other.
QString Database::lockName(const QString& table) const
{
    // Advisory locks are server-wide: a store in its own schema keeps its locks apart.
    return m_schema.isEmpty() ? table.toLower() : m_schema.toLower() + QLatin1Char('.') + table.toLower();
}

QString Database::identifier(const QString& name) const
{
    // A bare name is made of letters, digits and underscores and does not begin with a digit.
    // CODIGO therefore passes unchanged, while 2TEL and ORDER come back quoted, on PostgreSQL as
    // "2tel" and "order". A double quote inside a name is doubled.
    bool plain = !name.isEmpty() && !name.at(0).isDigit();
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            plain = false;
    if (plain && !reservedWords().contains(name.toUpper()))
        return name;
    // Quoted names keep their case on PostgreSQL: always quote them in lower case there.
    const QString inner = m_engine == Engine::PostgreSQL ? name.toLower() : name;
    return QLatin1Char('"') + QString(inner).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString Database::columnType(FieldType type, int size) const
{
    // The size matters for String alone, where zero or less means 255. SQLite keeps dates and
    // times as TEXT in the layouts that toSql() writes, whose fixed width with the largest unit
    // first makes text order the same as time order.
    const bool pg = m_engine == Engine::PostgreSQL;
    switch (type) {
    case FieldType::String:
        return pg ? QStringLiteral("VARCHAR(%1) COLLATE \"%2\"")
                        .arg(size > 0 ? size : 255)
                        .arg(QLatin1String(kPostgresCollation))
                  : QStringLiteral("VARCHAR(%1) COLLATE %2")
                        .arg(size > 0 ? size : 255)
                        .arg(QLatin1String(kSqliteCollation));
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return pg ? QStringLiteral("TEXT COLLATE \"%1\"").arg(QLatin1String(kPostgresCollation))
                  : QStringLiteral("TEXT COLLATE %1").arg(QLatin1String(kSqliteCollation));
    case FieldType::SmallInt:
        return pg ? QStringLiteral("SMALLINT") : QStringLiteral("INTEGER");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
    case FieldType::Currency:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case FieldType::Boolean:
        return pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
    case FieldType::Date:
        return pg ? QStringLiteral("DATE") : QStringLiteral("TEXT");
    case FieldType::Time:
        return pg ? QStringLiteral("TIME") : QStringLiteral("TEXT");
    case FieldType::DateTime:
        return pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT");
    case FieldType::Graphic:
    case FieldType::Blob:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

QVariant Database::toSql(FieldType type, const QVariant& value) const
{
    // The value is first brought to the field's type, and whatever is null after that is bound as
    // a plain null. PostgreSQL then takes the typed value as it is. For SQLite, 5 March 2024
    // becomes "2024-03-05" and true becomes 1. fromSql(), storedDate() and storedTime() read these
    // same layouts, so they have to change together.
    const QVariant v = coerceValue(type, value);
    if (v.isNull())
        return QVariant();
    if (m_engine == Engine::PostgreSQL)
        return v;
    switch (type) {
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        return v;
    }
}

QVariant Database::toSqlByValue(const QVariant& value) const
{
    // For values whose field type is not known: the variant's own type decides. Empty text becomes
    // null, which agrees with fromSql(), where empty text is read as null.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return toSql(FieldType::Date, value);
    case QMetaType::QTime:
        return toSql(FieldType::Time, value);
    case QMetaType::QDateTime:
        return toSql(FieldType::DateTime, value);
    case QMetaType::Bool:
        return toSql(FieldType::Boolean, value);
    case QMetaType::QString:
        return value.toString().isEmpty() ? QVariant() : value;
    default:
        return value;
    }
}

QVariant Database::fromSql(FieldType type, const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FormattedMemo: {
        const QString s = value.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return value.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        return value.toDouble();
    case FieldType::Boolean:
        // Text needs its own rule, because QVariant would take "f" for true. Here "1", "t" and
        // "true" in any case mean true, and other text means false.
        if (value.typeId() == QMetaType::QString)
            return value.toString() == QLatin1String("1") || value.toString() == QLatin1String("t") ||
                   value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return value.toBool();
    case FieldType::Date:
        // A real QDate passes unchanged. Text is cut to its first ten characters, so a stored date
        // with a time after it still gives its date.
        return value.typeId() == QMetaType::QDate
                   ? value
                   : QVariant(QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd")));
    case FieldType::Time:
        if (value.typeId() == QMetaType::QTime)
            return value;
        return QTime::fromString(value.toString().left(8), QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        // The text must have the full layout, milliseconds included; anything else gives an
        // invalid QDateTime.
        return QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case FieldType::Graphic:
    case FieldType::Blob: {
        const QByteArray b = value.toByteArray();
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    }
    return value;
}

// Builds the term by which a column is ordered and sought. A null is replaced by something lower
// than the type's ordinary values, so both engines put nulls first; for text that is the empty
// string, so null and empty sort together. sortValue() must produce the matching right-hand side,
// and an index on such a term is of use only while the text here stays the same.
QString Database::sortExpression(const QString& column, FieldType type) const
{
    const QString c = identifier(column);
    if (m_engine == Engine::SQLite) {
        if (isTextType(type))
            return QStringLiteral("coalesce(%1,'') COLLATE %2").arg(c, QLatin1String(kSqliteCollation));
        // The literal -9e999 is beyond the range of a double, so SQLite reads it as minus
        // infinity, lower than any stored number and than the 0 or 1 of a Boolean.
        if (isNumericType(type) || type == FieldType::Boolean)
            return QStringLiteral("coalesce(%1,-9e999)").arg(c);
        if (isBinaryType(type))
            return QStringLiteral("coalesce(%1,x'')").arg(c);
        return QStringLiteral("coalesce(%1,'')").arg(c);
    }
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return QStringLiteral("coalesce(%1,'')").arg(c);
    case FieldType::Boolean:
        // Gives null, false and true the order -1, 0, 1.
        return QStringLiteral("coalesce(%1::int,-1)").arg(c);
    case FieldType::Date:
        return QStringLiteral("coalesce(%1,'-infinity'::date)").arg(c);
    case FieldType::DateTime:
        return QStringLiteral("coalesce(%1,'-infinity'::timestamp)").arg(c);
    case FieldType::Time:
        // PostgreSQL has no time before 00:00 that could stand for null. The time is therefore
        // turned into the interval since midnight, 08:30 into eight and a half hours, and null
        // becomes one second before it.
        return QStringLiteral("coalesce(%1 - time '00:00',interval '-1 second')").arg(c);
    case FieldType::Graphic:
    case FieldType::Blob:
        return QStringLiteral("coalesce(%1,'\\x'::bytea)").arg(c);
    default:
        return QStringLiteral("coalesce(%1::float8,'-Infinity'::float8)").arg(c);
    }
}

namespace {

// Whether indexedEquals compares the index term as well as the column.
bool seeksIndexTerm(FieldType type)
{
    // indexedEqualsValues() asks this same question, which keeps the number of values bound equal
    // to the number of "?" in the text.
    return type == FieldType::String || isIntegerType(type) || type == FieldType::Date;
}

} // namespace

QString Database::indexedEquals(const QString& column, FieldType type, const QVariant& value,
                                QVariantList& values) const
{
    // The values are added by indexedEqualsValues() alone, so a caller that already has the SQL
    // text can fill in another value without building the text again.
    indexedEqualsValues(type, value, values);
    const QString c = identifier(column);
    // A null is compared with IS NULL and binds nothing, so null and other values need different
    // SQL texts.
    if (toSql(type, value).isNull())
        return c + QStringLiteral(" IS NULL");
    if (!seeksIndexTerm(type))
        return c + QStringLiteral(" = ?");
    // SQLite would put the value in place of the column inside the index term (its constant
    // propagation) and then no longer see the index there: "+" keeps the plain comparison out
    // of that, with the column's collation.
    QVariantList termValues; // the same value as the plain comparison's, bound above
    const QString indexTerm =
        sortExpression(column, type) + QStringLiteral(" = ") + sortValue(type, value, termValues);
    // On SQLite an integer column CODIGO sought with 7 gives "coalesce(CODIGO,-9e999) = ? AND
    // +CODIGO = ?", with 7 bound twice. The first half matches the index term, the second tests
    // the column itself.
    return indexTerm + QStringLiteral(" AND ") +
           (m_engine == Engine::SQLite ? QStringLiteral("+") : QString()) + c + QStringLiteral(" = ?");
}

void Database::indexedEqualsValues(FieldType type, const QVariant& value, QVariantList& values) const
{
    const QVariant v = toSql(type, value);
    if (v.isNull())
        return;
    values.append(v);
    if (seeksIndexTerm(type))
        values.append(v); // the index term's, then the plain comparison's
}

QString Database::sortValue(FieldType type, const QVariant& value, QVariantList& values) const
{
    // The counterpart of sortExpression(). A null becomes the same literal that coalesce() puts in
    // there and adds nothing to values; any other value is appended and stands as a "?". A change
    // to a substitute in one method has to be made in the other too.
    const QVariant v = toSql(type, value);
    if (m_engine == Engine::SQLite) {
        if (v.isNull()) {
            if (isNumericType(type) || type == FieldType::Boolean)
                return QStringLiteral("-9e999");
            return isBinaryType(type) ? QStringLiteral("x''") : QStringLiteral("''");
        }
        values.append(v);
        return QStringLiteral("?");
    }
    if (v.isNull()) {
        switch (type) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::FormattedMemo:
            return QStringLiteral("''");
        case FieldType::Boolean:
            return QStringLiteral("-1");
        case FieldType::Date:
            return QStringLiteral("'-infinity'::date");
        case FieldType::DateTime:
            return QStringLiteral("'-infinity'::timestamp");
        case FieldType::Time:
            return QStringLiteral("interval '-1 second'");
        case FieldType::Graphic:
        case FieldType::Blob:
            return QStringLiteral("'\\x'::bytea");
        default:
            return QStringLiteral("'-Infinity'::float8");
        }
    }
    values.append(v);
    // The casts bring the parameter to the type of the term it is compared with: a Boolean becomes
    // 0 or 1, a time becomes the interval since midnight, and numbers become float8.
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return QStringLiteral("?::text");
    case FieldType::Boolean:
        return QStringLiteral("(?::boolean)::int");
    case FieldType::Date:
        return QStringLiteral("?::date");
    case FieldType::DateTime:
        return QStringLiteral("?::timestamp");
    case FieldType::Time:
        return QStringLiteral("(?::time - time '00:00')");
    case FieldType::Graphic:
    case FieldType::Blob:
        return QStringLiteral("?::bytea");
    default:
        return QStringLiteral("?::float8");
    }
}

QString rewriteSql(const Database& db, const QString& sql)
{
    // Double-quoted texts are string literals in the windows' dialect; names that start with a
    // digit are columns and need quoting; everything else passes unchanged.
    QString out;
    // Goes through the text once, copying or rewriting one piece at a time. On SQLite, 2TEL =
    // "l'any" becomes "2TEL" = 'l''any': the name gets its quotes from identifier(), the
    // double-quoted text becomes a literal, and the apostrophe inside it is doubled.
    out.reserve(sql.size() + 16);
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            const int start = i++;
            while (i < n) {
                if (sql.at(i) == QLatin1Char('\'')) {
                    // Two quotes in a row are an apostrophe within the text, not its end. The
                    // literal is then copied whole, so double quotes or digits inside it are left
                    // alone.
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char('"')) {
            ++i;
            QString literal;
            while (i < n && sql.at(i) != QLatin1Char('"'))
                literal += sql.at(i++);
            ++i;
            out += QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            const int start = i;
            // A dot belongs to the word, so 1.5 stays in one piece, and so does a column written
            // with its table in front.
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_') ||
                             sql.at(i) == QLatin1Char('.')))
                ++i;
            const QString word = sql.mid(start, i - start);
            // A word straight after a colon is a parameter's name, so :2FECHA must not get quotes.
            const bool afterColon = start > 0 && sql.at(start - 1) == QLatin1Char(':');
            bool allDigits = true;
            for (const QChar d : word)
                if (!d.isDigit() && d != QLatin1Char('.'))
                    allDigits = false;
            // Quotes go to a word that starts with a digit, is not made of digits alone and has no
            // dot: 12 and 1.5 pass as numbers, 2TEL is taken as a column.
            if (!afterColon && word.at(0).isDigit() && !allDigits && !word.contains(QLatin1Char('.')))
                out += db.identifier(word);
            else
                out += word;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace velmora::db
