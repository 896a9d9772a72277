/*
 * Reads and writes one column of a dataset's current row and turns values into display text. A
 * Field holds no value itself: reads and writes go through its dataset, and the typed getters
 * convert what comes back, so unreadable text can make a numeric or Boolean getter throw
 * EConvertError. DisplayText and Text share formatValue, which sends numbers to formatFloat and
 * dates and times to formatDateTime when a format is set, and otherwise falls back to
 * textFromValue.
 */
#include "platform/db/Field.h"

#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"

#include <cmath>

namespace velmora::db {

// The index belongs to the field's kind: storedIndex() gives it for Data fields and extraIndex()
// for the other kinds, each returning -1 otherwise. The dataset is held by reference, so it must
// outlive the field.
Field::Field(db::Dataset& dataSet, QString name, FieldType type, int size, Kind kind, int index)
    : m_dataSet(dataSet), m_name(std::move(name)), m_type(type), m_size(size), m_kind(kind), m_index(index)
{
}

QVariant Field::Value() const
{
    return m_dataSet.fieldValue(*this);
}

void Field::setValue(const QVariant& value)
{
    m_dataSet.setFieldValue(*this, value);
}

QString Field::AsString() const
{
    return textFromValue(m_type, Value());
}

void Field::setAsString(const QString& text)
{
    // Text types pass on exactly what was typed. Other types are parsed first, so bad text throws
    // before the dataset is touched and blank text arrives as null.
    setValue(isTextType(m_type) ? QVariant(text) : valueFromText(m_type, text));
}

qint64 Field::AsInteger() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // The text must be a whole number in the 32-bit range, otherwise this throws; blank text
    // parses to null and so gives 0.
    if (v.typeId() == QMetaType::QString)
        return valueFromText(FieldType::Integer, v.toString()).toLongLong();
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return valueFromText(FieldType::Float, v.toString()).toDouble();
    return v.toDouble();
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return valueFromText(FieldType::Boolean, v.toString()).toBool();
    return v.toBool();
}

QDate Field::AsDate() const
{
    // A null value gives an invalid QDate rather than a default day.
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return valueFromText(FieldType::Date, v.toString()).toDate();
    return v.toDate();
}

QTime Field::AsTime() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (v.typeId() == QMetaType::QString)
        return valueFromText(FieldType::Time, v.toString()).toTime();
    return v.toTime();
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    // startOfDay gives the first moment that exists on that day, which is later than midnight
    // where a clock change skips it.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QString)
        return valueFromText(FieldType::DateTime, v.toString()).toDateTime();
    return v.toDateTime();
}

QByteArray Field::AsBytes() const
{
    return Value().toByteArray();
}

QString formatValue(FieldType type, const QVariant& value, const QString& format)
{
    if (format.isEmpty())
        return textFromValue(type, value);
    if (value.isNull())
        return QString();
    switch (type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return formatFloat(format, value.toDouble());
    case FieldType::Date:
        return formatDateTime(format, value.toDate().startOfDay());
    case FieldType::Time:
        // QDateTime needs a date to carry the time; it shows only if the format contains date
        // letters.
        return formatDateTime(format, QDateTime(QDate(1899, 12, 30), value.toTime()));
    case FieldType::DateTime:
        return formatDateTime(format, value.toDateTime());
    default:
        return textFromValue(type, value);
    }
}

QString Field::DisplayText() const
{
    return formatValue(m_type, Value(), DisplayFormat);
}

QString Field::Text() const
{
    return formatValue(m_type, Value(), EditFormat);
}

void Field::setText(const QString& text)
{
    // The handler replaces the assignment, so the field changes only if the handler sets it. It
    // should use setAsString, because calling setText from inside would run the handler again
    // without end.
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    setAsString(text);
}

QString formatFloat(const QString& format, double value)
{
    // Sections "positive;negative;zero" as the classic format strings allow.
    const QStringList sections = format.split(QLatin1Char(';'));
    QString section = sections.value(0);
    bool negativeSection = false;
    // With "0.00;(0.00)", -5 takes the second section and shows as "(5.00)": the section marks the
    // sign itself, so no minus is added later. An empty section falls back to the first one.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        negativeSection = true;
    } else if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }

    int firstPlaceholder = -1;
    int lastPlaceholder = -1;
    // Everything from the first to the last placeholder forms the number pattern; only text
    // outside that span is kept as prefix and suffix.
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') ||
            c == QLatin1Char(',')) {
            if (firstPlaceholder < 0)
                firstPlaceholder = i;
            lastPlaceholder = i;
        }
    }
    // A section without placeholders is shown as it stands, so "0;0;none" prints "none" for zero.
    if (firstPlaceholder < 0)
        return section;
    const QString prefix = section.left(firstPlaceholder);
    const QString suffix = section.mid(lastPlaceholder + 1);
    const QString pattern = section.mid(firstPlaceholder, lastPlaceholder - firstPlaceholder + 1);

    const int point = int(pattern.indexOf(QLatin1Char('.')));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    // For "###,##0.00" this gives grouping on, at least one whole digit and exactly two decimals.
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int maxDecimals = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    // Only zeros before the first "#" force a decimal: "0.0#" keeps one and allows two, so 1.5
    // stays "1.5" and 1.25 stays "1.25".
    int minDecimals = 0;
    for (const QChar c : fracPart) {
        if (c == QLatin1Char('0'))
            ++minDecimals;
        else if (c == QLatin1Char('#'))
            break;
    }

    // Round half away from zero on the decimal text, as the classic formatter does.
    const double magnitude = std::fabs(value);
    const double scale = std::pow(10.0, maxDecimals);
    // The tiny addend lifts halves that binary storage leaves just short: 1.005 * 100 is
    // 100.49999999999999, yet it still rounds to 1.01.
    const double rounded = std::floor(magnitude * scale + 0.5 + 1e-9) / scale;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = maxDecimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Without a "0" before the point a lone zero is dropped, so "#.00" shows 0.5 as ".50".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (thousands) {
        // Works from the right so earlier insertions do not shift later positions: 1234567 becomes
        // 1234,567 and then 1,234,567.
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString out = whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    // A pattern such as "#" leaves nothing for zero, so a single digit is put back.
    if (out.isEmpty())
        out = QStringLiteral("0");
    // Tests the rounded amount, so -0.001 in "0.00" shows "0.00" and not "-0.00".
    const bool isZero = rounded == 0.0;
    if (value < 0 && !negativeSection && !isZero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

QString formatDateTime(const QString& format, const QDateTime& value)
{
    QString out;
    const QString f = format;
    int i = 0;
    bool afterHour = false;
    // Counts how often the letter at i repeats, in either case; the caller moves i on afterwards.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < f.size() && f.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < f.size()) {
        const QChar c = f.at(i).toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied literally; if the closing quote is absent, it runs to the end
            // of the format.
            const int end = int(f.indexOf(f.at(i), i + 1));
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? int(f.size()) : end + 1;
            continue;
        }
        int n = 0;
        if (c == QLatin1Char('d')) {
            n = run(c);
            out +=
                n >= 2 ? QString::asprintf("%02d", value.date().day()) : QString::number(value.date().day());
        } else if (c == QLatin1Char('m')) {
            n = run(c);
            if (afterHour) { // "hh:mm" means minutes
                out += n >= 2 ? QString::asprintf("%02d", value.time().minute())
                              : QString::number(value.time().minute());
            } else {
                out += n >= 2 ? QString::asprintf("%02d", value.date().month())
                              : QString::number(value.date().month());
            }
        } else if (c == QLatin1Char('y')) {
            n = run(c);
            out += n <= 2 ? QString::asprintf("%02d", value.date().year() % 100)
                          : QString::asprintf("%04d", value.date().year());
        } else if (c == QLatin1Char('h')) {
            n = run(c);
            out += n >= 2 ? QString::asprintf("%02d", value.time().hour())
                          : QString::number(value.time().hour());
            // Skips the reset below, so the next "m" run means minutes. In "dd/mm/yyyy hh:mm" the
            // first "mm" is the month and the second the minutes.
            afterHour = true;
            i += n;
            continue;
        } else if (c == QLatin1Char('n')) {
            n = run(c);
            out += n >= 2 ? QString::asprintf("%02d", value.time().minute())
                          : QString::number(value.time().minute());
        } else if (c == QLatin1Char('s')) {
            n = run(c);
            out += n >= 2 ? QString::asprintf("%02d", value.time().second())
                          : QString::number(value.time().second());
        } else {
            out += f.at(i); // separators keep the "hh:mm" context
            ++i;
            continue;
        }
        afterHour = false;
        i += n;
    }
    return out;
}

} // namespace velmora::db
