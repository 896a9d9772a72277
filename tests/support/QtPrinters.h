#pragma once
// Readable Qt values in test failures: GoogleTest prints a type without a PrintTo as bytes.
// In the global namespace, beside QString and friends, so that argument lookup finds them.

#include <QDate>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// An invalid value (a null field) prints as null.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    if (!value.isValid()) {
        *out << "null";
        return;
    }
    *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}

inline void PrintTo(const QDate& fecha, std::ostream* out)
{
    *out << fecha.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
}
