#pragma once

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QHash>
#include <QPointer>
#include <optional>

namespace velmora::db {

// A named value of a query, written ":NAME" in its SQL.
class Param
{
public:
    explicit Param(QString name)
        : Name(std::move(name))
    {
    }
    QString Name;
    QVariant Value;
    void setAsString(const QString& v) { Value = v; }
    void setAsInteger(qint64 v) { Value = v; }
    void setAsFloat(double v) { Value = v; }
    void setAsDate(const QDate& v) { Value = v; }
    void setAsBoolean(bool v) { Value = v; }
    void Clear() { Value = QVariant(); }
};

// A read-only result of an SQL statement, navigated like a table. The statement runs once when
// the query opens; a plain "SELECT ... FROM <table> ..." keeps only the row ids of its result
// and reads the rows a few at a time, any other statement keeps its rows. Values come from
// parameters, or from the master data source's fields of the same names.
class Query : public Dataset
{
    Q_OBJECT

public:
    explicit Query(Database& db, QString name = {}, QObject* parent = nullptr);
    ~Query() override;

    QString name() const override { return m_name; }
    Database& database() const { return m_db; }

    QString SQL() const { return m_sql; }
    void setSQL(const QString& sql); // closes the query
    Param* ParamByName(const QString& name);

    // Declared (persistent) fields: only these are reachable once declared; with none, every
    // column of the result is a field.
    Field& addField(const QString& name, FieldType type, int size = 0, const QString& displayFormat = {});

    void setMasterSource(DataSource* source);
    DataSource* MasterSource() const { return m_master; }

    void Open() override;
    void Close() override;
    DataSetState State() const override { return m_open ? DataSetState::Browse : DataSetState::Inactive; }
    // Runs a statement that returns no rows (UPDATE, INSERT, DELETE, structure statements).
    void ExecSQL();
    qint64 RowsAffected() const { return m_rowsAffected; }

    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return m_eof; }
    bool Bof() const override { return m_bof; }
    bool IsEmpty() override;
    qint64 RecNo() override;
    qint64 RecordCount() override;
    Bookmark GetBookmark() const override;
    void GotoBookmark(const Bookmark& bookmark) override;

    void Edit() override;
    void Insert() override;
    void Post() override;
    void Cancel() override;
    void Delete() override;

    QVariant Lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields) override;

    std::function<void(Query&)> AfterOpen, AfterScroll, OnCalcFields;

    QVariant fieldValue(const Field& field) const override;
    void setFieldValue(Field& field, const QVariant& value) override;

private:
    struct Prepared
    {
        QString sql;
        QVariantList values;
    };
    Prepared prepare(const QString& sql) const;
    bool openById(const QString& sql);
    void openMaterialised(const QString& sql);
    void moveTo(qint64 index);
    const QVariantList* rowAt(qint64 index);
    void loadCalculated();
    void calcFields() override;
    [[noreturn]] void readOnly() const;

    Database& m_db;
    QString m_name;
    QString m_sql;
    std::vector<std::unique_ptr<Param>> m_params;
    QPointer<DataSource> m_master;
    bool m_declaredFields = false;
    bool m_open = false;
    qint64 m_rowsAffected = 0;

    // By id: the table, its ids in result order, and a window of fetched rows.
    const TableDef* m_table = nullptr;
    std::vector<qint64> m_ids;
    QHash<qint64, QVariantList> m_window; // row id -> values of the declared columns
    QStringList m_columns;                // the columns read, in field order
    std::vector<FieldType> m_columnTypes;
    // Materialised: every row.
    std::vector<QVariantList> m_rows;
    bool m_byId = false;

    qint64 m_index = -1; // current row, 0-based
    bool m_bof = true;
    bool m_eof = true;
};

} // namespace velmora::db
