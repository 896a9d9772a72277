// Typed text to field values and back: the texts a person types, the engine's error messages,
// and the values other code hands to a field.
#include "platform/db/Errors.h"
#include "platform/db/FieldType.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using velmora::db::coerceValue;
using velmora::db::EConvertError;
using velmora::db::FieldType;
using velmora::db::fieldTypeName;
using velmora::db::textFromValue;
using velmora::db::valueFromText;

namespace {

// Same type and same value: a date must come back as a QDate, an integer as qint64.
void expectSameValue(const QVariant& actual, const QVariant& expected)
{
    // A null is expected as an invalid QVariant. A variant that has a type but holds a null value
    // is still valid to Qt, so it fails here, and the return skips the type check, which would
    // have nothing to compare.
    if (!expected.isValid()) {
        EXPECT_FALSE(actual.isValid()) << ::testing::PrintToString(actual);
        return;
    }
    // QVariant's own equality converts between number types, so QVariant(5) equals a qint64 5.
    // Without this separate check a conversion that returned an int, or a double for a whole
    // number, would pass unnoticed.
    EXPECT_EQ(actual.typeId(), expected.typeId())
        << "got " << ::testing::PrintToString(actual) << ", want " << ::testing::PrintToString(expected);
    EXPECT_EQ(actual, expected);
}

// Turns the outcome of valueFromText into text, so a refusal can be compared like a plain string.
// The converted value is dropped. Only EConvertError is caught: an exception of another type
// leaves the helper and fails the test by itself.
QString conversionError(FieldType type, const QString& text)
{
    try {
        valueFromText(type, text);
    } catch (const EConvertError& error) {
        return error.message();
    }
    // Reached when the text was accepted. The marker can't equal an expected message, since those
    // begin with the quoted text, so a wrongly accepted value fails the comparison and shows why.
    return QStringLiteral("<no error>");
}

// Default-constructed, so isValid() is false, which is what expectSameValue branches on.
// QVariant(QString()) would not do here: it is valid because it has a type.
const QVariant kNull;

// Fixes the stored type to qint64. A plain QVariant(42) would hold an int and fail the type check
// in expectSameValue, so the integer expectations go through this helper.
QVariant integer(qint64 value)
{
    return QVariant(value);
}

struct TextCase
{
    FieldType type;
    QString text;
    QVariant expected;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter. It must stay in the same namespace as TextCase, or the value would be printed as raw
// bytes.
void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << fieldTypeName(c.type).toStdString() << " \"" << c.text.toStdString() << '"';
}

class ReadsTypedText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ReadsTypedText, AsTheFieldsType)
{
    const TextCase& c = GetParam();
    // Failures inside expectSameValue are reported at the helper's own lines, which are the same
    // for the whole table, so the trace has to name the field type and the text.
    SCOPED_TRACE(fieldTypeName(c.type).toStdString() + " \"" + c.text.toStdString() + "\"");
    expectSameValue(valueFromText(c.type, c.text), c.expected);
}

// The edges of the accepted syntax. Integer types come back as qint64, yet the value must fit the
// field: Integer stops at 2147483647 and SmallInt at 32767, and the refused table below holds the
// next value up. Integer and Float drop outer blanks, and Float takes commas as thousands marks,
// so "1,234,567.5" gives 1234567.5. Dates are day first, with one of three separators: "5/3/2024"
// is 5 March. A DateTime without a time gets midnight, and an extra blank between its two parts is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Conversion, ReadsTypedText,
    ::testing::Values(
        TextCase{FieldType::Integer, "42", integer(42)}, TextCase{FieldType::Integer, " 42 ", integer(42)},
        TextCase{FieldType::Integer, "-7", integer(-7)}, TextCase{FieldType::Integer, "+7", integer(7)},
        TextCase{FieldType::Integer, "05", integer(5)},
        TextCase{FieldType::Integer, "2147483647", integer(2147483647)},
        TextCase{FieldType::Integer, "-2147483648", integer(-2147483648LL)},
        TextCase{FieldType::SmallInt, "32767", integer(32767)},
        TextCase{FieldType::SmallInt, "-32768", integer(-32768)},
        TextCase{FieldType::AutoInc, "1", integer(1)}, TextCase{FieldType::Float, "12.5", QVariant(12.5)},
        TextCase{FieldType::Float, "-0.75", QVariant(-0.75)}, TextCase{FieldType::Float, ".5", QVariant(0.5)},
        TextCase{FieldType::Float, "5.", QVariant(5.0)}, TextCase{FieldType::Float, " 3 ", QVariant(3.0)},
        TextCase{FieldType::Float, "1,234.50", QVariant(1234.5)},
        TextCase{FieldType::Float, "1,234,567.5", QVariant(1234567.5)},
        TextCase{FieldType::Float, "-1,000", QVariant(-1000.0)},
        TextCase{FieldType::Float, "1e3", QVariant(1000.0)},
        TextCase{FieldType::Currency, "1,234.50", QVariant(1234.5)},
        TextCase{FieldType::Currency, "0.10", QVariant(0.1)},
        TextCase{FieldType::Boolean, "True", QVariant(true)},
        TextCase{FieldType::Boolean, "false", QVariant(false)},
        TextCase{FieldType::Boolean, " TRUE ", QVariant(true)},
        TextCase{FieldType::Date, "15/03/2024", QVariant(QDate(2024, 3, 15))},
        TextCase{FieldType::Date, "5/3/2024", QVariant(QDate(2024, 3, 5))},
        TextCase{FieldType::Date, "05-03-2024", QVariant(QDate(2024, 3, 5))},
        TextCase{FieldType::Date, "05.03.2024", QVariant(QDate(2024, 3, 5))},
        TextCase{FieldType::Date, "29/02/2024", QVariant(QDate(2024, 2, 29))},
        TextCase{FieldType::Date, " 01/01/2000 ", QVariant(QDate(2000, 1, 1))},
        TextCase{FieldType::Time, "09:30", QVariant(QTime(9, 30))},
        TextCase{FieldType::Time, "9:30", QVariant(QTime(9, 30))},
        TextCase{FieldType::Time, "23:59:59", QVariant(QTime(23, 59, 59))},
        TextCase{FieldType::Time, "00:00", QVariant(QTime(0, 0))},
        TextCase{FieldType::DateTime, "15/03/2024 09:30",
                 QVariant(QDateTime(QDate(2024, 3, 15), QTime(9, 30)))},
        TextCase{FieldType::DateTime, "15/03/2024  09:30:15",
                 QVariant(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 15)))},
        TextCase{FieldType::DateTime, "15/03/2024", QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0)))},
        // Text is kept as typed, blanks included; only empty text is null.
        TextCase{FieldType::String, "abc", QVariant(QStringLiteral("abc"))},
        TextCase{FieldType::String, "  ", QVariant(QStringLiteral("  "))},
        TextCase{FieldType::String, "O'Brien", QVariant(QStringLiteral("O'Brien"))},
        TextCase{FieldType::Memo, "línea\notra", QVariant(QStringLiteral("línea\notra"))},
        TextCase{FieldType::String, "", kNull}, TextCase{FieldType::Memo, "", kNull},
        TextCase{FieldType::Blob, "", kNull},
        // Blank is null for every other type.
        TextCase{FieldType::Integer, "", kNull}, TextCase{FieldType::Integer, "   ", kNull},
        TextCase{FieldType::SmallInt, " ", kNull}, TextCase{FieldType::Float, "  ", kNull},
        TextCase{FieldType::Currency, "", kNull}, TextCase{FieldType::Boolean, " ", kNull},
        TextCase{FieldType::Date, "   ", kNull}, TextCase{FieldType::Time, "", kNull},
        TextCase{FieldType::DateTime, " ", kNull}));

struct ErrorCase
{
    FieldType type;
    QString text;
    // Quotes the text as typed, before trimming: " 1 2 " appears in its message with both outer
    // blanks.
    QString message;
};

void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << fieldTypeName(c.type).toStdString() << " \"" << c.text.toStdString() << '"';
}

class RefusesTypedText : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(RefusesTypedText, WithTheEnginesMessage)
{
    const ErrorCase& c = GetParam();
    SCOPED_TRACE(fieldTypeName(c.type).toStdString() + " \"" + c.text.toStdString() + "\"");
    EXPECT_EQ(conversionError(c.type, c.text).toStdString(), c.message.toStdString());
}

// The near misses of the accepted texts. Integers one past a limit are refused instead of
// wrapping: 32768 in 16 bits would turn into -32768. Commas must stand before groups of exactly
// three digits, and the first group can't have four, so "12,5", "1,2345" and "1234,567.5" fail. A
// date needs the same separator twice and a real day: "29/02/2023" fails because 2023 is no leap
// year. Minutes take two digits, so "12:5" fails although "9:30" is read. A DateTime error quotes
// the whole text even when one half is wrong.
INSTANTIATE_TEST_SUITE_P(
    Conversion, RefusesTypedText,
    ::testing::Values(
        ErrorCase{FieldType::Integer, "abc", "'abc' is not a valid integer value"},
        ErrorCase{FieldType::Integer, "12a", "'12a' is not a valid integer value"},
        ErrorCase{FieldType::Integer, " 1 2 ", "' 1 2 ' is not a valid integer value"},
        ErrorCase{FieldType::Integer, "1.5", "'1.5' is not a valid integer value"},
        ErrorCase{FieldType::Integer, "1,234", "'1,234' is not a valid integer value"},
        ErrorCase{FieldType::Integer, "2147483648", "'2147483648' is not a valid integer value"},
        ErrorCase{FieldType::Integer, "-2147483649", "'-2147483649' is not a valid integer value"},
        ErrorCase{FieldType::Integer, "99999999999999999999",
                  "'99999999999999999999' is not a valid integer value"},
        ErrorCase{FieldType::AutoInc, "2147483648", "'2147483648' is not a valid integer value"},
        ErrorCase{FieldType::SmallInt, "32768", "'32768' is not a valid integer value"},
        ErrorCase{FieldType::SmallInt, "-32769", "'-32769' is not a valid integer value"},
        ErrorCase{FieldType::Integer, "--1", "'--1' is not a valid integer value"},
        ErrorCase{FieldType::Float, "abc", "'abc' is not a valid floating point value"},
        // A decimal comma is refused, not read as thousands.
        ErrorCase{FieldType::Float, "12,5", "'12,5' is not a valid floating point value"},
        ErrorCase{FieldType::Currency, "12,50", "'12,50' is not a valid floating point value"},
        ErrorCase{FieldType::Float, "1,2345", "'1,2345' is not a valid floating point value"},
        ErrorCase{FieldType::Float, "1234,567.5", "'1234,567.5' is not a valid floating point value"},
        ErrorCase{FieldType::Float, "1.234,5", "'1.234,5' is not a valid floating point value"},
        ErrorCase{FieldType::Float, "1.2.3", "'1.2.3' is not a valid floating point value"},
        ErrorCase{FieldType::Float, ".", "'.' is not a valid floating point value"},
        ErrorCase{FieldType::Float, "-", "'-' is not a valid floating point value"},
        ErrorCase{FieldType::Float, "1e999", "'1e999' is not a valid floating point value"},
        ErrorCase{FieldType::Float, "nan", "'nan' is not a valid floating point value"},
        ErrorCase{FieldType::Float, "inf", "'inf' is not a valid floating point value"},
        ErrorCase{FieldType::Boolean, "SI", "'SI' is not a valid boolean value"},
        ErrorCase{FieldType::Boolean, "1", "'1' is not a valid boolean value"},
        ErrorCase{FieldType::Boolean, "Tru", "'Tru' is not a valid boolean value"},
        ErrorCase{FieldType::Date, "31/02/2024", "'31/02/2024' is not a valid date"},
        ErrorCase{FieldType::Date, "29/02/2023", "'29/02/2023' is not a valid date"},
        ErrorCase{FieldType::Date, "32/01/2024", "'32/01/2024' is not a valid date"},
        ErrorCase{FieldType::Date, "00/01/2024", "'00/01/2024' is not a valid date"},
        ErrorCase{FieldType::Date, "15/13/2024", "'15/13/2024' is not a valid date"},
        ErrorCase{FieldType::Date, "15/03", "'15/03' is not a valid date"},
        ErrorCase{FieldType::Date, "2024-03-15", "'2024-03-15' is not a valid date"},
        ErrorCase{FieldType::Date, "15/03-2024", "'15/03-2024' is not a valid date"},
        ErrorCase{FieldType::Date, "15/03/024", "'15/03/024' is not a valid date"},
        ErrorCase{FieldType::Date, "15/03/2024 10:00", "'15/03/2024 10:00' is not a valid date"},
        ErrorCase{FieldType::Date, "  /  /    ", "'  /  /    ' is not a valid date"},
        ErrorCase{FieldType::Time, "24:00", "'24:00' is not a valid time"},
        ErrorCase{FieldType::Time, "12:60", "'12:60' is not a valid time"},
        ErrorCase{FieldType::Time, "12:30:60", "'12:30:60' is not a valid time"},
        ErrorCase{FieldType::Time, "1230", "'1230' is not a valid time"},
        ErrorCase{FieldType::Time, "12:5", "'12:5' is not a valid time"},
        ErrorCase{FieldType::Time, "12:30 PM", "'12:30 PM' is not a valid time"},
        ErrorCase{FieldType::DateTime, "31/02/2024 10:00", "'31/02/2024 10:00' is not a valid date and time"},
        ErrorCase{FieldType::DateTime, "15/03/2024 25:00", "'15/03/2024 25:00' is not a valid date and time"},
        ErrorCase{FieldType::DateTime, "15/03/2024 10:00 x",
                  "'15/03/2024 10:00 x' is not a valid date and time"}));

// Two-digit years fall from 50 years before to 49 years after the current year.
TEST(Conversion, TwoDigitYearIsTheNearestWithinFiftyYearsBackAndFortyNineAhead)
{
    // The window moves with the clock, so the years are worked out at run time; fixed dates would
    // fall out of it as time passes.
    const int current = QDate::currentDate().year();
    // Both ends of the window and the years around its middle. For a current year of 2024 these
    // are 1974, 2023, 2024, 2025 and 2073, a span of 100 years in which a pair of digits occurs
    // once.
    for (const int year : {current - 50, current - 1, current, current + 1, current + 49}) {
        // The padding matters for years such as 2005: 2005 % 100 is 5, which must be written "05"
        // to remain a two-digit year.
        const QString text = QStringLiteral("15/06/%1").arg(year % 100, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(text.toStdString());
        expectSameValue(valueFromText(FieldType::Date, text), QVariant(QDate(year, 6, 15)));
    }
    // Same two digits as 51 years back: that year is out of the window, 49 ahead is in.
    const QString wrapped = QStringLiteral("1/1/%1").arg((current - 51) % 100, 2, 10, QLatin1Char('0'));
    // With 2024 as the current year, 51 years back is 1973, so the text is "1/1/73". The result
    // must be 2073, which is 2024 + 49: the two years lie 100 apart and share their digits.
    expectSameValue(valueFromText(FieldType::Date, wrapped), QVariant(QDate(current + 49, 1, 1)));
}

struct ValueTextCase
{
    FieldType type;
    // The AutoInc case passes an int here, so textFromValue must not depend on integers being
    // stored as qint64.
    QVariant value;
    QString text;
};

void PrintTo(const ValueTextCase& c, std::ostream* out)
{
    *out << fieldTypeName(c.type).toStdString() << " " << ::testing::PrintToString(c.value);
}

class WritesValues : public ::testing::TestWithParam<ValueTextCase>
{
};

TEST_P(WritesValues, AsPlainText)
{
    const ValueTextCase& c = GetParam();
    SCOPED_TRACE(fieldTypeName(c.type).toStdString() + " " + ::testing::PrintToString(c.value));
    EXPECT_EQ(textFromValue(c.type, c.value).toStdString(), c.text.toStdString());
}

// Plain text, without thousands marks or currency formatting. Float uses the fewest digits that
// still identify the number: 0.1 stays "0.1", while 0.1 + 0.2 needs the 17 digits of
// "0.30000000000000004". 1e6 is written out, 1e20 with an exponent, and negative zero loses its
// sign. Times include the seconds even when zero, so 9:05 becomes "09:05:00", and a null gives
// empty text, which valueFromText reads back as null.
INSTANTIATE_TEST_SUITE_P(
    Conversion, WritesValues,
    ::testing::Values(ValueTextCase{FieldType::Date, QVariant(QDate(2024, 3, 5)), "05/03/2024"},
                      ValueTextCase{FieldType::Time, QVariant(QTime(9, 5)), "09:05:00"},
                      ValueTextCase{FieldType::DateTime,
                                    QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))),
                                    "05/03/2024 09:05:07"},
                      ValueTextCase{FieldType::Boolean, QVariant(true), "True"},
                      ValueTextCase{FieldType::Boolean, QVariant(false), "False"},
                      ValueTextCase{FieldType::Integer, integer(42), "42"},
                      ValueTextCase{FieldType::SmallInt, integer(-7), "-7"},
                      ValueTextCase{FieldType::AutoInc, QVariant(12), "12"},
                      ValueTextCase{FieldType::Float, QVariant(1234.5), "1234.5"},
                      ValueTextCase{FieldType::Float, QVariant(0.1), "0.1"},
                      ValueTextCase{FieldType::Float, QVariant(0.1 + 0.2), "0.30000000000000004"},
                      ValueTextCase{FieldType::Float, QVariant(100.0), "100"},
                      ValueTextCase{FieldType::Float, QVariant(1e6), "1000000"},
                      ValueTextCase{FieldType::Float, QVariant(123456789012.34), "123456789012.34"},
                      ValueTextCase{FieldType::Float, QVariant(0.00025), "0.00025"},
                      ValueTextCase{FieldType::Float, QVariant(-0.0), "0"},
                      ValueTextCase{FieldType::Float, QVariant(1e20), "1e+20"},
                      ValueTextCase{FieldType::Currency, QVariant(1234.56), "1234.56"},
                      ValueTextCase{FieldType::String, QVariant(QStringLiteral("O'Brien")), "O'Brien"},
                      ValueTextCase{FieldType::Date, kNull, ""}, ValueTextCase{FieldType::Integer, kNull, ""},
                      ValueTextCase{FieldType::Boolean, kNull, ""},
                      ValueTextCase{FieldType::String, kNull, ""}));

// What textFromValue writes, valueFromText reads back unchanged.
TEST(Conversion, FloatTextReadsBackToTheSameNumber)
{
    // These numbers strain the digits and the exponent: 1.0 / 3.0 has no finite decimal form, and
    // the last two are the largest double and the smallest positive one. The text of the largest
    // must not round up past the range, nor may the smallest be refused as an underflow when read.
    for (const double number :
         {0.1, 0.1 + 0.2, 1234.56, -98765.4321, 1.0 / 3.0, 123456789012.34, 1e-7, 1e20,
          std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
        const QString text = textFromValue(FieldType::Float, QVariant(number));
        SCOPED_TRACE(text.toStdString());
        // The comparison is exact: a tolerance would hide lost digits, such as 0.30000000000000004
        // coming back as 0.3.
        EXPECT_EQ(valueFromText(FieldType::Float, text).toDouble(), number);
    }
}

// One value handed to coerceValue. Two suites share the struct, CoercesValues and RefusesValues,
// and read `expected` in different ways.
struct CoerceCase
{
    FieldType type;
    QVariant value;
    QVariant expected;
};

void PrintTo(const CoerceCase& c, std::ostream* out)
{
    *out << fieldTypeName(c.type).toStdString() << " " << ::testing::PrintToString(c.value);
}

class CoercesValues : public ::testing::TestWithParam<CoerceCase>
{
};

TEST_P(CoercesValues, ToTheFieldsType)
{
    const CoerceCase& c = GetParam();
    SCOPED_TRACE(fieldTypeName(c.type).toStdString() + " " + ::testing::PrintToString(c.value));
    expectSameValue(coerceValue(c.type, c.value), c.expected);
}

// Values of a related type are converted: 5u and 5.0 both become qint64 5, and a QDateTime gives a
// Date or Time field the matching half. Strings are read like typed text, so " 12 " becomes 12 for
// an Integer field. A String field gets other values in the form textFromValue writes, so 5 March
// 2024 becomes "05/03/2024". Typed but empty values, such as a null QString, an invalid QDate or
// an empty QByteArray, must end as an invalid QVariant.
INSTANTIATE_TEST_SUITE_P(
    Conversion, CoercesValues,
    ::testing::Values(
        CoerceCase{FieldType::Integer, QVariant(5), integer(5)},
        CoerceCase{FieldType::Integer, QVariant(5u), integer(5)},
        CoerceCase{FieldType::Integer, QVariant(5.0), integer(5)},
        CoerceCase{FieldType::Integer, QVariant(QStringLiteral(" 12 ")), integer(12)},
        CoerceCase{FieldType::Integer, QVariant(QString()), kNull},
        CoerceCase{FieldType::Integer, QVariant(QMetaType::fromType<qint64>()), kNull},
        CoerceCase{FieldType::Float, QVariant(3), QVariant(3.0)},
        CoerceCase{FieldType::Currency, QVariant(QStringLiteral("1,234.5")), QVariant(1234.5)},
        CoerceCase{FieldType::Boolean, QVariant(true), QVariant(true)},
        CoerceCase{FieldType::Boolean, QVariant(QStringLiteral("false")), QVariant(false)},
        CoerceCase{FieldType::Date, QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0))),
                   QVariant(QDate(2024, 3, 5))},
        CoerceCase{FieldType::Date, QVariant(QDate()), kNull},
        CoerceCase{FieldType::Time, QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0))),
                   QVariant(QTime(10, 0))},
        CoerceCase{FieldType::DateTime, QVariant(QDate(2024, 3, 5)),
                   QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))},
        CoerceCase{FieldType::String, QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc"))},
        CoerceCase{FieldType::String, integer(42), QVariant(QStringLiteral("42"))},
        CoerceCase{FieldType::String, QVariant(2.5), QVariant(QStringLiteral("2.5"))},
        CoerceCase{FieldType::String, QVariant(QDate(2024, 3, 5)), QVariant(QStringLiteral("05/03/2024"))},
        CoerceCase{FieldType::String, QVariant(true), QVariant(QStringLiteral("True"))},
        CoerceCase{FieldType::String, QVariant(QString()), kNull},
        CoerceCase{FieldType::String, QVariant(QStringLiteral("")), kNull},
        CoerceCase{FieldType::Memo, kNull, kNull},
        CoerceCase{FieldType::Blob, QVariant(QByteArray("\x01\x02", 2)), QVariant(QByteArray("\x01\x02", 2))},
        CoerceCase{FieldType::Graphic, QVariant(QByteArray()), kNull}));

class RefusesValues : public ::testing::TestWithParam<CoerceCase>
{
};

// Here `expected` holds the error message.
TEST_P(RefusesValues, WithTheEnginesMessage)
{
    const CoerceCase& c = GetParam();
    SCOPED_TRACE(fieldTypeName(c.type).toStdString() + " " + ::testing::PrintToString(c.value));
    try {
        const QVariant result = coerceValue(c.type, c.value);
        // Without this line a value that was accepted would let the test pass, as the check on the
        // message runs in the catch block alone.
        ADD_FAILURE() << "no error, got " << ::testing::PrintToString(result);
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.message().toStdString(), c.expected.toString().toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conversion, RefusesValues,
    ::testing::Values(
        // A fraction is not rounded away silently.
        CoerceCase{FieldType::Integer, QVariant(2.5), QVariant("'2.5' is not a valid integer value")},
        CoerceCase{FieldType::SmallInt, QVariant(40000), QVariant("'40000' is not a valid integer value")},
        CoerceCase{FieldType::Integer, QVariant(Q_INT64_C(3000000000)),
                   QVariant("'3000000000' is not a valid integer value")},
        CoerceCase{FieldType::Integer, QVariant(std::numeric_limits<quint64>::max()),
                   QVariant("'18446744073709551615' is not a valid integer value")},
        CoerceCase{FieldType::Integer, QVariant(true), QVariant("'true' is not a valid integer value")},
        CoerceCase{FieldType::Integer, QVariant(QStringLiteral("x")),
                   QVariant("'x' is not a valid integer value")},
        CoerceCase{FieldType::Boolean, QVariant(1), QVariant("'1' is not a valid boolean value")},
        CoerceCase{FieldType::Date, QVariant(5), QVariant("'5' is not a valid date")},
        CoerceCase{FieldType::Date, QVariant(QStringLiteral("31/02/2024")),
                   QVariant("'31/02/2024' is not a valid date")},
        CoerceCase{FieldType::Time, QVariant(QDate(2024, 3, 5)),
                   QVariant("'2024-03-05' is not a valid time")},
        CoerceCase{FieldType::Float, QVariant(std::numeric_limits<double>::infinity()),
                   QVariant("'inf' is not a valid floating point value")}));

TEST(Conversion, TypeGroups)
{
    struct Group
    {
        FieldType type;
        bool text, numeric, integer, binary;
    };
    // Integer types are numeric as well: SmallInt, Integer and AutoInc have both flags, Float and
    // Currency just the first. Boolean and the date and time types belong to no group. The list is
    // written by hand, so a new FieldType is not checked until it gets a row.
    const Group groups[] = {
        {FieldType::String, true, false, false, false},
        {FieldType::SmallInt, false, true, true, false},
        {FieldType::Integer, false, true, true, false},
        {FieldType::Float, false, true, false, false},
        {FieldType::Currency, false, true, false, false},
        {FieldType::Boolean, false, false, false, false},
        {FieldType::Date, false, false, false, false},
        {FieldType::Time, false, false, false, false},
        {FieldType::DateTime, false, false, false, false},
        {FieldType::Memo, true, false, false, false},
        {FieldType::FormattedMemo, true, false, false, false},
        {FieldType::Graphic, false, false, false, true},
        {FieldType::Blob, false, false, false, true},
        {FieldType::AutoInc, false, true, true, false},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(fieldTypeName(g.type).toStdString());
        // The traces and printers in these tests identify a case by this name, so an empty one
        // would leave failures without their type.
        EXPECT_FALSE(fieldTypeName(g.type).isEmpty());
        EXPECT_EQ(velmora::db::isTextType(g.type), g.text);
        EXPECT_EQ(velmora::db::isNumericType(g.type), g.numeric);
        EXPECT_EQ(velmora::db::isIntegerType(g.type), g.integer);
        EXPECT_EQ(velmora::db::isBinaryType(g.type), g.binary);
    }
}

} // namespace
