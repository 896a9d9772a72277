#pragma once

#include "platform/db/FieldType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

namespace velmora::db {

class Dataset;

// One column of a dataset's current row: a stored field, a look-up field (a value of another
// table found through this row's key fields) or a calculated field (set by OnCalcFields).
class Field
{
public:
    enum class Kind { Data, Lookup, Calculated };

    Field(Dataset& dataSet, QString name, FieldType type, int size, Kind kind, int index);

    const QString& FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    Kind kind() const { return m_kind; }
    db::Dataset* DataSet() const { return &m_dataSet; }

    QVariant Value() const;
    void setValue(const QVariant& value);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { setValue(QVariant()); }

    QString AsString() const;
    void setAsString(const QString& text); // read as the field's type; no OnSetText
    qint64 AsInteger() const;
    void setAsInteger(qint64 value) { setValue(value); }
    double AsFloat() const;
    void setAsFloat(double value) { setValue(value); }
    bool AsBoolean() const;
    void setAsBoolean(bool value) { setValue(value); }
    QDate AsDate() const;
    void setAsDate(const QDate& value) { setValue(value); }
    QTime AsTime() const;
    void setAsTime(const QTime& value) { setValue(value); }
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime& value) { setValue(value); }
    QByteArray AsBytes() const;
    void setAsBytes(const QByteArray& value) { setValue(value); }

    // Text as shown (DisplayFormat) and as edited (EditFormat); assigning Text is what typing
    // does: it runs OnSetText when there is one.
    QString DisplayText() const;
    QString Text() const;
    void setText(const QString& text);

    QString DisplayFormat;
    QString EditFormat;
    bool ReadOnly = false;
    bool Required = false;
    QString DisplayLabel;

    std::function<void(Field&)> OnChange;
    std::function<void(Field&, const QString&)> OnSetText;
    std::function<void(Field&)> OnValidate;

    // Look-up fields.
    QString KeyFields;
    db::Dataset* LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;

    int storedIndex() const { return m_kind == Kind::Data ? m_index : -1; }
    int extraIndex() const { return m_kind == Kind::Data ? -1 : m_index; }

private:
    db::Dataset& m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_size;
    Kind m_kind;
    int m_index;
};

// Numbers and dates in the windows' display formats: "###,##0.00", "0.000", "dd/mm/yyyy",
// "hh:nn". Decimal separator ".", thousands ",".
QString formatFloat(const QString& format, double value);
// A value of a field's type as shown with `format` (plain text when the format is empty).
QString formatValue(FieldType type, const QVariant& value, const QString& format);
QString formatDateTime(const QString& format, const QDateTime& value);

} // namespace velmora::db
