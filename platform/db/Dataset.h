#pragma once

#include "platform/db/Errors.h"
#include "platform/db/Field.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <vector>

namespace velmora::db {

enum class DataSetState { Inactive, Browse, Edit, Insert };

// The names of a field list written "A;B" (blanks around names ignored).
QStringList fieldList(const QString& text);

// A position a dataset can come back to.
struct Bookmark
{
    qint64 rowId = 0;
    bool valid() const { return rowId != 0; }
};

// What every dataset offers controls, reports and detail links: a current row of fields, moves
// in its order, its state, and notices when any of these change. Tables and queries are datasets.
class Dataset : public QObject
{
    Q_OBJECT

public:
    explicit Dataset(QObject* parent = nullptr) : QObject(parent) {}
    ~Dataset() override;

    virtual QString name() const = 0;

    virtual void Open() = 0;
    virtual void Close() = 0;
    bool Active() const { return State() != DataSetState::Inactive; }
    // A row is being edited or inserted.
    bool Editing() const { return State() == DataSetState::Edit || State() == DataSetState::Insert; }
    virtual DataSetState State() const = 0;

    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    int MoveBy(int distance);
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual bool IsEmpty() = 0;
    virtual qint64 RecNo() = 0;
    virtual qint64 RecordCount() = 0;
    virtual Bookmark GetBookmark() const = 0;
    virtual void GotoBookmark(const Bookmark& bookmark) = 0;

    virtual void Edit() = 0;
    virtual void Insert() = 0;
    void Append() { Insert(); }
    virtual void Post() = 0;
    virtual void Cancel() = 0;
    virtual void Delete() = 0;

    // The value(s) of `resultFields` ("A;B") in the first row whose `keyFields` equal `values`,
    // without moving; null when there is none.
    virtual QVariant Lookup(const QString& keyFields, const QVariantList& values,
                            const QString& resultFields) = 0;

    Field* FieldByName(const QString& name) const; // throws when missing
    Field* FindField(const QString& name) const;   // nullptr when missing
    const std::vector<std::unique_ptr<Field>>& Fields() const { return m_fields; }
    Field& addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                          Dataset* lookupDataSet, const QString& lookupKeyFields,
                          const QString& lookupResultField);
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0);

    // Controls bound through data sources are told nothing between these two calls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Used by Field.
    virtual QVariant fieldValue(const Field& field) const = 0;
    virtual void setFieldValue(Field& field, const QVariant& value) = 0;

Q_SIGNALS:
    void stateChanged();
    void recordChanged(); // the current row moved, or the whole dataset changed
    void fieldChanged(velmora::db::Field* field);

protected:
    // Look-up and calculated values of the current row: look-ups read their tables without
    // moving them, then calcFields() runs the dataset's OnCalcFields.
    void loadCalculated(bool hasRow);
    virtual void calcFields() {}
    QVariant calculatedValue(const Field& field) const { return m_calc.value(field.extraIndex()); }
    // Stores a value of a look-up or calculated field, allowed only inside calcFields().
    void setCalculatedValue(Field& field, const QVariant& value);
    void clearCalculated() { m_calc.clear(); }

    void notifyRecord();
    void notifyState();
    void notifyField(Field* field);
    int extraFieldCount() const;

    std::vector<std::unique_ptr<Field>> m_fields;

private:
    QVariantList m_calc;
    bool m_calculating = false;
    int m_disableCount = 0;
    bool m_pendingNotify = false;
};

// Connects data-aware controls and detail datasets to a dataset, relaying its changes.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(Dataset* dataSet = nullptr, QObject* parent = nullptr);
    db::Dataset* DataSet() const { return m_dataSet; }
    void setDataSet(db::Dataset* dataSet);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }

Q_SIGNALS:
    void stateChanged();
    void recordChanged();
    void fieldChanged(velmora::db::Field* field);

private:
    QPointer<db::Dataset> m_dataSet;
    bool m_enabled = true;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace velmora::db
