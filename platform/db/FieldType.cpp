/*
 * Converts field values between text, variants and the type a field stores. valueFromText parses
 * typed text, coerceValue brings a variant to the field's type and sends strings through
 * valueFromText, and textFromValue coerces first and then writes text. Missing values travel as a
 * null QVariant, while input that does not fit raises EConvertError. The date, time and number
 * texts written here follow forms the parsers accept, so a change to one side needs the matching
 * change on the other.
 */
#include "platform/db/FieldType.h"

#include "platform/db/Errors.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>
#include <optional>

namespace velmora::db {

namespace {

// The engine's conversion messages quote the text exactly as it was typed.
[[noreturn]] void throwNotValid(const QString& text, const QString& what)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the typed text is
    // left alone.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, what));
}

// These complete the message of throwNotValid, as in "'abc' is not a valid integer value".
// Changing the wording changes the text that exception handlers compare.
const QString kIntegerValue = QStringLiteral("integer value");
const QString kFloatValue = QStringLiteral("floating point value");
const QString kBooleanValue = QStringLiteral("boolean value");
const QString kDate = QStringLiteral("date");
const QString kTime = QStringLiteral("time");
const QString kDateTime = QStringLiteral("date and time");
const QString kBinaryValue = QStringLiteral("binary value");

struct IntegerRange
{
    qint64 low;
    qint64 high;
};

IntegerRange integerRange(FieldType type)
{
    if (type == FieldType::SmallInt)
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    // Integer and AutoInc share the 32-bit range, although values travel as qint64.
    return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
}

qint64 integerFromText(FieldType type, const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        throwNotValid(text, kIntegerValue);
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    const IntegerRange range = integerRange(type);
    // ok is false when the digits overflow 64 bits; the range then narrows by type, so "40000" is
    // accepted for Integer but refused for SmallInt, whose highest value is 32767.
    if (!ok || value < range.low || value > range.high)
        throwNotValid(text, kIntegerValue);
    return value;
}

// Decimal point "."; a thousands separator "," is accepted only in well-formed groups of three
// ("1,234.50"), so a decimal comma typed by mistake ("12,5") is refused instead of read as 125.
double floatFromText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:\\.([0-9]*))?(?:[eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = pattern.match(trimmed);
    // Both digit groups may be empty in the pattern, so "-", "." and "e5" match it and are refused
    // here, while ".5" passes through its fraction digit.
    if (!match.hasMatch() || (match.capturedLength(1) == 0 && match.capturedLength(2) == 0))
        throwNotValid(text, kFloatValue);
    QString plain = trimmed;
    // Grouping was already checked by the pattern, so the commas can go: "1,234.50" is read as
    // 1234.50.
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Refuses amounts beyond the range of a double, such as "1e999".
    if (!ok || !std::isfinite(value))
        throwNotValid(text, kFloatValue);
    return value;
}

// A two-digit year is the year ending in those digits that lies from 50 years before to 49
// years after the current year.
int expandTwoDigitYear(int twoDigits)
{
    const int earliest = QDate::currentDate().year() - 50;
    // The inner remainder can be negative, hence the added 100. If the current year is 2024,
    // earliest is 1974: 30 gives -1944 % 100 = -44, then 56, so 2030; 74 gives 0, so 1974; 73
    // gives 99, so 2073.
    return earliest + ((twoDigits - earliest) % 100 + 100) % 100;
}

// "dd/mm/yyyy", "d/m/yy"; "-" and "." also separate, the same one twice.
std::optional<QDate> parseDate(const QString& trimmed)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{1,2})([/.-])([0-9]{1,2})\\2([0-9]{4}|[0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const int day = match.captured(1).toInt();
    const int month = match.captured(3).toInt();
    const QString yearText = match.captured(4);
    const int year = yearText.size() == 2 ? expandTwoDigitYear(yearText.toInt()) : yearText.toInt();
    const QDate date(year, month, day);
    // The pattern checks only the shape; days that do not exist, such as 31/02/2024, are caught
    // here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// "hh:nn", "h:nn", "hh:nn:ss".
std::optional<QTime> parseTime(const QString& trimmed)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const QString seconds = match.captured(3);
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(),
                     seconds.isEmpty() ? 0 : seconds.toInt());
    // Out-of-range parts such as "24:00" or "12:60" match the pattern but make an invalid QTime.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// A date, optionally followed by a time; a date alone is midnight.
std::optional<QDateTime> parseDateTime(const QString& trimmed)
{
    // Splits at blanks into one or two words; a third word makes the match fail, so trailing text
    // is refused rather than ignored.
    static const QRegularExpression pattern(QStringLiteral("^(\\S+)(?:\\s+(\\S+))?$"));
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<QDate> date = parseDate(match.captured(1));
    if (!date)
        return std::nullopt;
    if (match.capturedLength(2) == 0)
        return QDateTime(*date, QTime(0, 0));
    const std::optional<QTime> time = parseTime(match.captured(2));
    if (!time)
        return std::nullopt;
    return QDateTime(*date, *time);
}

// Accepts just the two words in any case, not "1" or "yes". On false, value is left unchanged.
bool parseBoolean(const QString& trimmed, bool& value)
{
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

// Shortest text that reads back as the same double; plain digits for every ordinary amount.
QString formatFloat(double value)
{
    // Negative zero also compares equal to 0.0, so it never shows as "-0".
    if (value == 0.0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    // Amounts outside this span use exponent form, so 1e20 becomes "1e+20", which floatFromText
    // reads back.
    const char format = magnitude >= 1e-6 && magnitude < 1e16 ? 'f' : 'g';
    return QString::number(value, format, QLocale::FloatingPointShortest);
}

// Bool is left out on purpose of the numeric checks: coerceInteger and coerceFloat refuse a
// Boolean instead of storing 1 or 0.
bool isIntegralMetaType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isUnsignedMetaType(int typeId)
{
    return typeId == QMetaType::UInt || typeId == QMetaType::ULongLong || typeId == QMetaType::ULong ||
           typeId == QMetaType::UShort || typeId == QMetaType::UChar;
}

bool isFloatingMetaType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

qint64 coerceInteger(FieldType type, const QVariant& value)
{
    const int typeId = value.typeId();
    const IntegerRange range = integerRange(type);
    if (isIntegralMetaType(typeId)) {
        // Unsigned values are compared before the signed conversion. The largest 64-bit unsigned
        // value would otherwise turn into -1 and pass the range check.
        if (isUnsignedMetaType(typeId) && value.toULongLong() > quint64(range.high))
            throwNotValid(value.toString(), kIntegerValue);
        const qint64 number = value.toLongLong();
        if (number < range.low || number > range.high)
            throwNotValid(value.toString(), kIntegerValue);
        return number;
    }
    if (isFloatingMetaType(typeId)) {
        // Only whole numbers: rounding a fraction away would change the value silently.
        const double number = value.toDouble();
        // 3.0 is stored as 3 while 3.5 is refused. NaN and infinity are stopped here too, before
        // the cast, whose result would be undefined for them.
        if (!std::isfinite(number) || number != std::trunc(number) || number < double(range.low) ||
            number > double(range.high))
            throwNotValid(formatFloat(number), kIntegerValue);
        return qint64(number);
    }
    throwNotValid(value.toString(), kIntegerValue);
}

double coerceFloat(const QVariant& value)
{
    const int typeId = value.typeId();
    // Strings do not reach this point through coerceValue, which parses them earlier; other
    // non-numeric types such as dates and Booleans are refused.
    if (!isIntegralMetaType(typeId) && !isFloatingMetaType(typeId))
        throwNotValid(value.toString(), kFloatValue);
    const double number = value.toDouble();
    if (!std::isfinite(number))
        throwNotValid(value.toString(), kFloatValue);
    return number;
}

// The field type whose text form a non-text value takes when it is stored in a text field.
std::optional<FieldType> textFormOf(int typeId)
{
    if (isIntegralMetaType(typeId))
        return FieldType::Integer;
    if (isFloatingMetaType(typeId))
        return FieldType::Float;
    switch (typeId) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    default:
        return std::nullopt;
    }
}

QString textOfNonText(const QVariant& value)
{
    const int typeId = value.typeId();
    // Bytes are decoded as UTF-8, the same encoding valueFromText uses to turn text into bytes.
    if (typeId == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    const std::optional<FieldType> form = textFormOf(typeId);
    if (!form)
        throw EConvertError(QStringLiteral("Cannot convert a value of type %1 to text")
                                .arg(QString::fromLatin1(value.typeName())));
    // Whole numbers are written directly because textFromValue would hold them to the 32-bit
    // range: 5000000000 is fine in a text field but would throw there. Unsigned values keep their
    // own branch so large ones do not come out negative.
    if (*form == FieldType::Integer && isUnsignedMetaType(typeId))
        return QString::number(value.toULongLong());
    if (*form == FieldType::Integer)
        return QString::number(value.toLongLong());
    // The form is never a text type here, so the call back through coerceValue cannot return to
    // this function.
    return textFromValue(*form, value);
}

// Qt 6 only calls a variant null when it holds no value; an invalid date or time is no value
// either.
bool isNullValue(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    default:
        return false;
    }
}

} // namespace

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::FormattedMemo:
        return QStringLiteral("FormattedMemo");
    case FieldType::Graphic:
        return QStringLiteral("Graphic");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    case FieldType::AutoInc:
        return QStringLiteral("AutoInc");
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return {};
}

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::Memo || type == FieldType::FormattedMemo;
}

bool isNumericType(FieldType type)
{
    return isIntegerType(type) || type == FieldType::Float || type == FieldType::Currency;
}

bool isIntegerType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::AutoInc;
}

bool isBinaryType(FieldType type)
{
    return type == FieldType::Graphic || type == FieldType::Blob;
}

// Removes NUL characters wherever they occur; text without them is returned as it is.
QString withoutNul(const QString& text)
{
    if (!text.contains(QChar(0)))
        return text;
    return QString(text).remove(QChar(0));
}

QVariant valueFromText(FieldType type, const QString& text)
{
    if (isTextType(type)) {
        const QString clean = withoutNul(text);
        // Empty text is stored as null, also when it held nothing but NUL characters. Blanks are
        // kept, so a single space remains a value.
        return clean.isEmpty() ? QVariant() : QVariant(clean);
    }
    if (isBinaryType(type))
        return text.isEmpty() ? QVariant() : QVariant(text.toUtf8());

    const QString trimmed = text.trimmed();
    // For the remaining types, text made only of blanks means no value and is not an error.
    if (trimmed.isEmpty())
        return {};

    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // The untrimmed text is passed on so that an error message quotes exactly what was typed;
        // the parser trims it again itself.
        return QVariant(integerFromText(type, text));
    case FieldType::Float:
    case FieldType::Currency:
        return QVariant(floatFromText(text));
    case FieldType::Boolean: {
        bool value = false;
        if (!parseBoolean(trimmed, value))
            throwNotValid(text, kBooleanValue);
        return QVariant(value);
    }
    case FieldType::Date:
        if (const std::optional<QDate> date = parseDate(trimmed))
            return QVariant(*date);
        // throwNotValid does not return, so control cannot fall into the next case.
        throwNotValid(text, kDate);
    case FieldType::Time:
        if (const std::optional<QTime> time = parseTime(trimmed))
            return QVariant(*time);
        throwNotValid(text, kTime);
    case FieldType::DateTime:
        if (const std::optional<QDateTime> dateTime = parseDateTime(trimmed))
            return QVariant(*dateTime);
        throwNotValid(text, kDateTime);
    default:
        break;
    }
    return {};
}

QString textFromValue(FieldType type, const QVariant& value)
{
    // Coercing first lets each case below rely on the type it reads, and makes a value that does
    // not fit the field throw instead of printing a default.
    const QVariant coerced = coerceValue(type, value);
    if (coerced.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return coerced.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(coerced.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        return formatFloat(coerced.toDouble());
    case FieldType::Boolean:
        return coerced.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return coerced.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time:
        // Seconds are the finest unit written, so milliseconds do not survive a trip through text.
        return coerced.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return coerced.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case FieldType::Graphic:
    case FieldType::Blob:
        return QString::fromUtf8(coerced.toByteArray());
    }
    return {};
}

QVariant coerceValue(FieldType type, const QVariant& value)
{
    // An empty string is not null at this point; it becomes null in valueFromText.
    if (isNullValue(value))
        return {};
    const int typeId = value.typeId();
    // Must come before the switch, whose cases expect non-text values: a string reaching the date
    // or number cases would be refused even when it can be parsed.
    if (typeId == QMetaType::QString)
        return valueFromText(type, value.toString());

    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::FormattedMemo: {
        const QString text = textOfNonText(value);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(coerceInteger(type, value));
    case FieldType::Float:
    case FieldType::Currency:
        return QVariant(coerceFloat(value));
    case FieldType::Boolean:
        // Numbers are not taken as Booleans, so an integer 1 throws.
        if (typeId == QMetaType::Bool)
            return QVariant(value.toBool());
        throwNotValid(value.toString(), kBooleanValue);
    case FieldType::Date:
        if (typeId == QMetaType::QDate)
            return QVariant(value.toDate());
        // The time of day is dropped here, just as the Time case drops the date.
        if (typeId == QMetaType::QDateTime)
            return QVariant(value.toDateTime().date());
        throwNotValid(value.toString(), kDate);
    case FieldType::Time:
        if (typeId == QMetaType::QTime)
            return QVariant(value.toTime());
        if (typeId == QMetaType::QDateTime)
            return QVariant(value.toDateTime().time());
        throwNotValid(value.toString(), kTime);
    case FieldType::DateTime:
        if (typeId == QMetaType::QDateTime)
            return QVariant(value.toDateTime());
        // A plain date becomes midnight, matching what parseDateTime does with a date alone.
        if (typeId == QMetaType::QDate)
            return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
        throwNotValid(value.toString(), kDateTime);
    case FieldType::Graphic:
    case FieldType::Blob:
        // An empty byte array is stored as null, in line with empty text. Other types are refused,
        // except strings, which were already turned into UTF-8 bytes above.
        if (typeId == QMetaType::QByteArray)
            return value.toByteArray().isEmpty() ? QVariant() : QVariant(value.toByteArray());
        throwNotValid(value.toString(), kBinaryValue);
    }
    return {};
}

} // namespace velmora::db
