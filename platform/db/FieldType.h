#pragma once

#include <QString>
#include <QVariant>

namespace velmora::db {

// The column types of the data model. Text has a maximum length; AutoInc is a table-wide,
// never reused integer.
enum class FieldType {
    String,
    SmallInt,
    Integer,
    Float,
    Currency, // a float shown with money formats
    Boolean,
    Date,
    Time,
    DateTime,
    Memo,
    FormattedMemo, // rich text, stored as HTML
    Graphic,       // picture bytes (JPEG or BMP)
    Blob,
    AutoInc,
};

QString fieldTypeName(FieldType type);

bool isTextType(FieldType type);    // String, Memo, FormattedMemo
bool isNumericType(FieldType type); // SmallInt, Integer, Float, Currency, AutoInc
bool isIntegerType(FieldType type); // SmallInt, Integer, AutoInc
bool isBinaryType(FieldType type);  // Graphic, Blob

// Typed text read as a value of `type`, the way a person types it: dates "dd/mm/yyyy" (also
// "d/m/yy"), times "hh:nn" or "hh:nn:ss", numbers with "." as decimal separator, booleans
// "True"/"False" (any case). Empty or blank text is a null value (blank is null). Text that
// cannot be read throws EConvertError with the engine's texts, e.g.
// "'31/02/2024' is not a valid date", "'abc' is not a valid integer value".
QVariant valueFromText(FieldType type, const QString& text);

// A value as its plain text ("dd/mm/yyyy", "hh:nn:ss", "True"/"False", numbers with "."),
// the inverse of valueFromText; null gives "".
QString textFromValue(FieldType type, const QVariant& value);

// A value brought to the field's type (QString for text, qint64 for integers, double, bool,
// QDate, QTime, QDateTime, QByteArray). Null and empty text stay null. Text is read with
// valueFromText; other mismatches throw EConvertError.
QVariant coerceValue(FieldType type, const QVariant& value);
// Text without NUL characters, which no text column can hold (PostgreSQL refuses them): a NUL
// typed or pasted into a box is dropped, as a control character the box does not show.
QString withoutNul(const QString& text);

} // namespace velmora::db
