/*
 * Registers ODBC data sources for the user and reads tables through them. A Connection allocates
 * the statements, and the Cursor it returns owns one and frees it; next() fetches a row and
 * converts its columns to QVariants through read(). Return codes of the calls that must succeed go
 * through check(), which throws Error with the driver's diagnostics. A Cursor has to be gone
 * before its Connection, because disconnecting drops the statements.
 */
#include "platform/odbc/Odbc.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <QByteArray>
#include <utility>

namespace velmora::odbc {

namespace {

// The diagnostics of a handle, "STATE: message" each, joined.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList lines;
    // Records count from 1, and asking past the last one fails, which ends the loop. A message
    // longer than the buffer is cut but still counts as success.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(reinterpret_cast<const char*>(state)),
                                              QString::fromUtf8(reinterpret_cast<const char*>(message)));
    }
    return lines.join(QStringLiteral("; "));
}

// Throws unless the call succeeded, with or without warnings. After a failed allocation the handle
// to pass is the parent's, since the new one doesn't exist and the diagnostics are kept on the
// parent; a null handle gives the bare text.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const QString& what)
{
    if (SQL_SUCCEEDED(rc))
        return;
    const QString detail = handle ? diagnostics(type, handle) : QString();
    throw Error(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
}

// The installer's own error texts, after a refused registration.
QString installerError()
{
    QStringList lines;
    // The installer keeps at most eight error records.
    for (WORD record = 1; record <= 8; ++record) {
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH] = {};
        WORD length = 0;
        if (SQLInstallerError(record, &code, message, sizeof message, &length) != SQL_SUCCESS)
            break;
        lines << QString::fromUtf8(message);
    }
    return lines.join(QStringLiteral("; "));
}

// The configuration mode is the process's: it goes back to both kinds of sources afterwards.
class UserSourceMode
{
public:
    UserSourceMode() { SQLSetConfigMode(ODBC_USER_DSN); }
    ~UserSourceMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    UserSourceMode(const UserSourceMode&) = delete;
    UserSourceMode& operator=(const UserSourceMode&) = delete;
};

SQLHSTMT statementOf(void* handle)
{
    return static_cast<SQLHSTMT>(handle);
}

constexpr SQLLEN kPiece = 16384; // bytes read from a text column at a time

} // namespace

Error::Error(const QString& text) : std::runtime_error(text.toStdString()) {}

void registerUserDataSource(const QString& name, const QString& driver, const QString& databaseFile)
{
    const QByteArray dsn = name.toUtf8();
    const QByteArray driverName = driver.toUtf8();
    const QByteArray database = databaseFile.toUtf8();
    // Lives to the end of the function, so the mode is put back on a throw too, after the error
    // texts were collected.
    UserSourceMode mode;
    // Must come before the Database entry: it replaces an existing section of that name and would
    // take the entry with it.
    if (!SQLWriteDSNToIni(dsn.constData(), driverName.constData()))
        throw Error(
            QStringLiteral("No se puede registrar el origen de datos %1: %2").arg(name, installerError()));
    if (!SQLWritePrivateProfileString(dsn.constData(), "Database", database.constData(), "odbc.ini"))
        throw Error(
            QStringLiteral("No se puede registrar el origen de datos %1: %2").arg(name, installerError()));
}

// ---- Cursor --------------------------------------------------------------------------------------

Cursor::Cursor(void* statement, std::vector<Column> columns)
    : m_statement(statement), m_columns(std::move(columns))
{
}

// The source is left with a null statement, so the handle is freed once, by the cursor that now
// holds it.
Cursor::Cursor(Cursor&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)), m_columns(std::move(other.m_columns)),
      m_row(std::move(other.m_row))
{
}

Cursor::~Cursor()
{
    if (m_statement)
        SQLFreeHandle(SQL_HANDLE_STMT, statementOf(m_statement));
}

// Loads the next row into m_row, or empties it and returns false at the end. A failed fetch
// throws.
bool Cursor::next()
{
    const SQLHSTMT stmt = statementOf(m_statement);
    const SQLRETURN rc = SQLFetch(stmt);
    // The end of the rows isn't a success code, so it is handled before check() would throw on it.
    if (rc == SQL_NO_DATA) {
        m_row.clear();
        return false;
    }
    check(rc, SQL_HANDLE_STMT, stmt, QStringLiteral("Error al leer una fila"));
    m_row.clear();
    m_row.reserve(qsizetype(m_columns.size()));
    // Columns are read in ascending order, which every driver allows.
    for (int i = 0; i < int(m_columns.size()); ++i)
        m_row.append(read(i));
    return true;
}

// Reads one column of the fetched row, where column is the index in m_columns. That index must
// match the order of the SELECT list, which select() and rowCount() see to. A database NULL gives
// an invalid QVariant.
QVariant Cursor::read(int column)
{
    const SQLHSTMT stmt = statementOf(m_statement);
    // ODBC numbers columns from 1, since 0 is the bookmark column.
    const auto number = SQLUSMALLINT(column + 1);
    const QString what = QStringLiteral("Error al leer la columna %1").arg(m_columns[size_t(column)].name);
    // Receives SQL_NULL_DATA for a NULL; the value buffer is then left unset, so the indicator is
    // looked at before the value.
    SQLLEN indicator = 0;
    switch (m_columns[size_t(column)].type) {
    case ColumnType::Integer: {
        SQLBIGINT value = 0;
        check(SQLGetData(stmt, number, SQL_C_SBIGINT, &value, sizeof value, &indicator), SQL_HANDLE_STMT,
              stmt, what);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qint64(value));
    }
    case ColumnType::Boolean: {
        SQLINTEGER value = 0;
        check(SQLGetData(stmt, number, SQL_C_SLONG, &value, sizeof value, &indicator), SQL_HANDLE_STMT, stmt,
              what);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(value != 0);
    }
    case ColumnType::DateTime: {
        SQL_TIMESTAMP_STRUCT value{};
        check(SQLGetData(stmt, number, SQL_C_TYPE_TIMESTAMP, &value, sizeof value, &indicator),
              SQL_HANDLE_STMT, stmt, what);
        if (indicator == SQL_NULL_DATA)
            return {};
        // The fraction is in nanoseconds and QTime wants milliseconds: 250000000 becomes 250.
        return QDateTime(QDate(value.year, value.month, value.day),
                         QTime(value.hour, value.minute, value.second, int(value.fraction / 1000000)));
    }
    case ColumnType::Text:
        break;
    }
    // Text comes in pieces: each call gives what fits (ending with a terminating zero) and says
    // whether more is left. The bytes are put together before decoding, so a character split
    // between two pieces comes whole.
    QByteArray bytes;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        const SQLRETURN rc = SQLGetData(stmt, number, SQL_C_CHAR, piece.data(), kPiece, &indicator);
        // Nothing left after the previous piece.
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, stmt, what);
        if (indicator == SQL_NULL_DATA)
            return {};
        // More to come: the buffer was filled up to its terminating zero.
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= kPiece);
        // The indicator is what remained before this call, not what was copied. A text of 40000
        // bytes gives 40000, 23617 and 7234: two full pieces of 16383 bytes, then the last 7234.
        // SQL_NO_TOTAL means the driver can't tell, so it counts as a full piece while the call
        // reports truncation.
        const SQLLEN got = more ? kPiece - 1 : indicator;
        bytes.append(piece.constData(), qsizetype(got));
        if (!more)
            break;
    }
    return QString::fromUtf8(bytes);
}

// ---- Connection ----------------------------------------------------------------------------------

Connection::Connection(const QString& connectionString)
{
    SQLHENV env = SQL_NULL_HENV;
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_HANDLE_ENV, SQL_NULL_HANDLE,
          QStringLiteral("No se puede iniciar ODBC"));
    m_environment = env;
    // The driver manager needs to know the ODBC version before a connection handle can be
    // allocated.
    check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env, QStringLiteral("No se puede iniciar ODBC"));
    SQLHDBC dbc = SQL_NULL_HDBC;
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env,
          QStringLiteral("No se puede iniciar ODBC"));
    m_connection = dbc;
    // A copy of its own, because SQLDriverConnect takes a non-const pointer.
    QByteArray text = connectionString.toUtf8();
    SQLCHAR out[1024] = {};
    SQLSMALLINT outLength = 0;
    // The connection string is not named in the error: it holds the password.
    check(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()),
                           out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, QStringLiteral("No se puede conectar con el origen de datos"));
    SQLCHAR quote[8] = {};
    SQLSMALLINT quoteLength = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quoteLength))) {
        const QString q = QString::fromUtf8(reinterpret_cast<const char*>(quote)).trimmed();
        // A driver without quoted identifiers answers with a blank, which trimming empties;
        // m_quote then keeps the value it had.
        if (!q.isEmpty())
            m_quote = q;
    }
}

Connection::~Connection()
{
    // Children before parents: a connection must be disconnected before its handle is freed, and
    // the environment can't go while it still has a connection.
    if (m_connection) {
        SQLDisconnect(static_cast<SQLHDBC>(m_connection));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_connection));
    }
    if (m_environment)
        SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(m_environment));
}

// With "[" as the quote, a]b becomes [a]]b]; with a double quote on both sides, a"b becomes
// "a""b". Table and column names go through here before they enter the SQL text, so odd characters
// don't end the name early.
QString Connection::quote(const QString& identifier) const
{
    // A closing quote of the same kind inside the name is doubled.
    const QString close = m_quote == QLatin1String("[") ? QStringLiteral("]") : m_quote;
    QString inner = identifier;
    inner.replace(close, close + close);
    return m_quote + inner + close;
}

// The caller has to free the handle; here it goes straight into a Cursor, which does.
void* Connection::newStatement()
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    check(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(m_connection), &stmt), SQL_HANDLE_DBC,
          static_cast<SQLHDBC>(m_connection), QStringLiteral("No se puede preparar la lectura"));
    return stmt;
}

qint64 Connection::rowCount(const QString& table)
{
    // The cursor is made before the query runs, so the statement is freed even when executing it
    // throws.
    Cursor cursor(newStatement(), {{QStringLiteral("COUNT(*)"), ColumnType::Integer}});
    QByteArray sql = (QStringLiteral("SELECT COUNT(*) FROM ") + quote(table)).toUtf8();
    const SQLHSTMT stmt = statementOf(cursor.m_statement);
    check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQLINTEGER(sql.size())),
          SQL_HANDLE_STMT, stmt, QStringLiteral("Error al contar las filas de %1").arg(table));
    return cursor.next() ? cursor.value(0).toLongLong() : 0;
}

Cursor Connection::select(const QString& table, std::vector<Column> columns)
{
    // The names are taken before columns is moved into the cursor. The same order in both lets
    // read() use one index for the result column and its type.
    QStringList names;
    for (const Column& c : columns)
        names << quote(c.name);
    Cursor cursor(newStatement(), std::move(columns));
    QByteArray sql = (QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM ") + quote(table))
                         .toUtf8();
    const SQLHSTMT stmt = statementOf(cursor.m_statement);
    check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQLINTEGER(sql.size())),
          SQL_HANDLE_STMT, stmt, QStringLiteral("Error al leer la tabla %1").arg(table));
    // No row has been fetched yet; the first next() does that.
    return cursor;
}

} // namespace velmora::odbc
