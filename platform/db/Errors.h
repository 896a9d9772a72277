#pragma once

#include <QString>
#include <exception>
#include <string>

namespace velmora::db {

// The error hierarchy the windows compare against: class names and message texts are the ones
// their exception handlers test ("Key violation", "Record locked by another user.",
// "'31/02/2024' is not a valid date"). Table, field and key travel in their own members so the
// message stays exactly the text a handler compares.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }
    virtual const char* className() const { return "Exception"; }

private:
    QString m_message;
    std::string m_utf8;
};

// Text that cannot be read as the field's type.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    const char* className() const override { return "EConvertError"; }
};

// A file that cannot be opened or created.
class EFOpenError : public Exception
{
public:
    EFOpenError(QString message, QString fileName)
        : Exception(std::move(message)), m_fileName(std::move(fileName))
    {
    }
    const QString& fileName() const { return m_fileName; }
    const char* className() const override { return "EFOpenError"; }

private:
    QString m_fileName;
};

// Misuse of a dataset (closed, wrong state, unknown field, bad filter text) or a database that
// cannot be reached.
class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(QString message, QString table = {}, QString field = {})
        : Exception(std::move(message)), m_table(std::move(table)), m_field(std::move(field))
    {
    }
    const QString& tableName() const { return m_table; }
    const QString& fieldName() const { return m_field; }
    const char* className() const override { return "EDatabaseError"; }

private:
    QString m_table;
    QString m_field;
};

// An error the storage engine raised while reading or writing rows.
class EDBEngineError : public EDatabaseError
{
public:
    enum class Code {
        KeyViolation,   // "Key violation"
        RecordLocked,   // "Record locked by another user."
        RecordChanged,  // the row was deleted by another user
        RequiredField,  // a required field is blank
        Busy,           // the store stayed busy past the retry limit
        ConnectionLost, // the connection to the server was lost
        Other,
    };

    EDBEngineError(Code code, QString message, QString table = {}, QString key = {})
        : EDatabaseError(std::move(message), std::move(table)), m_code(code), m_key(std::move(key))
    {
    }
    Code code() const { return m_code; }
    const QString& keyName() const { return m_key; }
    const char* className() const override { return "EDBEngineError"; }

    static EDBEngineError keyViolation(const QString& table, const QString& key);
    static EDBEngineError recordLocked(const QString& table);
    // The row in hand is no longer stored: another workstation deleted it or changed its key.
    static EDBEngineError recordDeleted(const QString& table);

private:
    Code m_code;
    QString m_key;
};

// True when `error` says the row in hand is no longer stored (another workstation deleted it or
// changed its key), the error EDBEngineError::recordDeleted raises; false for any other error.
bool isRecordDeleted(const std::exception& error);

// Thrown by a post that a post-error handler ended with "abort": the caller stops silently,
// as after an abort in the dataset engine; the application handler shows nothing for it.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    const char* className() const override { return "EAbort"; }
};

} // namespace velmora::db
