#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velmora::odbc {

// A failure of the ODBC driver manager, of a driver or of the data-source registration; the
// text carries the diagnostics the driver gave (state and message).
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

// Registers `name` as a data source of the current user (unixODBC's user odbc.ini, or the file
// the ODBCINI variable names) over `driver`, a driver name of odbcinst.ini ("MDBTools",
// "SQLite3"), with its "Database" key set to `databaseFile`. An existing source of that name is
// replaced. Throws Error when the registration is refused.
void registerUserDataSource(const QString& name, const QString& driver, const QString& databaseFile);

// How a column is read: the driver converts to this type.
enum class ColumnType { Text, Integer, Boolean, DateTime };

struct Column
{
    QString name;
    ColumnType type = ColumnType::Text;
};

class Connection;

// The rows of one SELECT, read forward once. Each row's values follow the columns asked for:
// null stays a null QVariant; text is QString (read from the driver in pieces, so memos of any
// length come whole, as UTF-8), integers qint64, booleans bool, date-times QDateTime.
class Cursor
{
public:
    ~Cursor();
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) = delete;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Moves to the next row; false past the last one.
    bool next();
    const QVariantList& row() const { return m_row; }
    const QVariant& value(int column) const { return m_row.at(column); }

private:
    friend class Connection;
    Cursor(void* statement, std::vector<Column> columns);
    QVariant read(int column);

    void* m_statement = nullptr;
    std::vector<Column> m_columns;
    QVariantList m_row;
};

// One connection to a data source through the driver manager, made from a connection string
// ("DSN=NAME;PWD=..."); a password is given only there, never stored with the data source.
class Connection
{
public:
    explicit Connection(const QString& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // An identifier between the driver's own quote characters (names with blanks or "ñ").
    QString quote(const QString& identifier) const;
    // The number of rows of `table`.
    qint64 rowCount(const QString& table);
    // Every row of `table`, in the order the driver gives them, with `columns`.
    Cursor select(const QString& table, std::vector<Column> columns);

private:
    void* newStatement();

    void* m_environment = nullptr;
    void* m_connection = nullptr;
    QString m_quote = QStringLiteral("\"");
};

} // namespace velmora::odbc
