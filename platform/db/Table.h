#pragma once

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Filter.h"
#include "platform/db/Schema.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace velmora::db {

// What a post-error handler decides: raise the error (Fail), end the caller silently (Abort),
// or try the write again (Retry).
enum class DataAction { Fail, Abort, Retry };

// The write a table's OnRowWritten event follows.
enum class RowWrite { Inserted, Updated, Deleted };

// Options of Locate.
enum LocateOption { NoLocateOptions = 0, CaseInsensitive = 1, PartialKey = 2 };

// A cursor over one stored table, shared by every window of the process: current row, state,
// index, range, filter and master link. Rows are fetched a few at a time by keyset on the
// active order (index fields, then the primary key or the hidden row id, nulls first), so
// opening and moving cost the same on a table of a thousand or a million rows.
class Table : public Dataset
{
    Q_OBJECT

public:
    Table(Database& db, TableDef def, QObject* parent = nullptr);
    ~Table() override;

    Database& database() const { return m_db; }
    const TableDef& definition() const { return m_def; }
    QString TableName() const { return m_def.name; }

    QString name() const override { return m_def.name; }

    // Lifecycle.
    void Open() override;
    void Close() override;
    DataSetState State() const override { return m_state; }

    // Navigation in the active order, within range, filter and master link.
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return m_eof; }
    bool Bof() const override { return m_bof; }
    bool IsEmpty() override;
    qint64 RecNo() override;       // 1-based position of the current row; 0 when empty
    qint64 RecordCount() override; // rows within range, filter and master link
    void Refresh();                // re-reads the current row and drops cached rows

    // Order.
    QString IndexName() const { return m_indexName; }
    void setIndexName(const QString& name); // "" = primary key
    QString IndexFieldNames() const;
    void setIndexFieldNames(const QString& names); // "A;B"; an index whose fields match, or a plain order
    QStringList indexFields() const;               // the fields of the active order before its tie-breakers

    // Searches; a miss leaves the position as it was.
    bool FindKey(const QVariantList& values);
    void FindNearest(const QVariantList& values);
    bool Locate(const QString& fields, const QVariantList& values, int options = NoLocateOptions);
    // The value(s) of `resultFields` ("A;B") in the first row whose `keyFields` equal `values`,
    // without moving; null when there is none.
    QVariant Lookup(const QString& keyFields, const QVariantList& values,
                    const QString& resultFields) override;

    // Range on a prefix of the active order's fields.
    void SetRange(const QVariantList& start, const QVariantList& end);
    void CancelRange();
    bool rangeActive() const { return m_rangeActive; }
    const QVariantList& rangeStart() const { return m_rangeStart; }
    const QVariantList& rangeEnd() const { return m_rangeEnd; }

    // Filter text, applied while Filtered is true.
    QString Filter() const { return m_filterText; }
    void setFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool on);

    // Master link: rows whose first fields of the active order equal the master's `masterFields`
    // ("A;B"). nullptr clears it.
    void setMasterSource(DataSource* source, const QString& masterFields = {});
    DataSource* MasterSource() const;

    // Editing.
    void Edit() override;
    void Insert() override;
    void Post() override;
    void Cancel() override;
    void Delete() override;
    bool modified() const { return m_modified; }

    Bookmark GetBookmark() const override;
    void GotoBookmark(const Bookmark& bookmark) override;
    qint64 currentRowId() const { return m_current ? m_current->rowId : 0; }

    // Rows of the active order and conditions, for grids: up to `count` rows after (or before)
    // `anchor` (nullptr = from the start, or from the end when backwards).
    struct RowData
    {
        qint64 rowId = 0;
        QVariantList values; // stored fields, in definition order
    };
    // `skip` rows are passed over first (one OFFSET read: for jumps in a long grid).
    std::vector<RowData> fetchRows(const RowData* anchor, bool backwards, int count, qint64 skip = 0);
    // Moves whenever the rows the table selects or their order may have changed: index, range,
    // filter, master link, open and close.
    quint64 conditionsStamp() const { return m_conditionsStamp; }
    // The stamp that changes whenever any workstation changes the table.
    quint64 changeStamp() { return m_db.changeStamp(m_def.name); }

    // Events, named as the windows know them.
    // AfterEdit sees the row as the edit read it again under its lock; when it throws, the edit
    // is cancelled (the lock given back) and the error goes on to the caller.
    std::function<void(Table&)> BeforeOpen, AfterOpen, BeforeClose, BeforeInsert, OnNewRecord, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeDelete, AfterDelete, AfterScroll, AfterCancel, OnCalcFields;
    std::function<void(Table&, const EDatabaseError&, DataAction&)> OnPostError;
    // The rows that must be stored together with a posted or deleted row (a history copy and the
    // counter that numbers it): run after the row's statement, inside the same transaction (the
    // caller's, or one the post opens for it), with the row still in hand as it is being written
    // (a deleted row as it was). When it throws, nothing of the write is kept: the post fails with
    // the edit and its typed values still in hand, and the deletion fails with the row in place.
    std::function<void(Table&, RowWrite)> OnRowWritten;

    // While a grid draws one of its lines as the table is edited: the stored fields read
    // `values` (that line's row as the grid read it) rather than the record in hand, which stays
    // as it is; nullptr ends it.
    void setDrawnValues(const QVariantList* values) { m_drawnValues = values; }

    // Used by Field.
    QVariant fieldValue(const Field& field) const override;
    void setFieldValue(Field& field, const QVariant& value) override;

private:
    using Row = RowData;
    struct OrderColumn
    {
        QString field;
        FieldType type;
    };

    void checkActive() const;
    void checkBrowse();
    void syncStamp();
    void takeStamp(); // the table's stamp now, as the one the cached rows belong to
    void dropCache();
    void buildOrder();
    const QString& selectList() const;
    QString whereClause(QVariantList& values) const;
    const QString& orderBy(bool backwards) const;
    QString keysetPredicate(const Row& row, bool after, bool orEqual, QVariantList& values) const;
    QString tuple(const QStringList& fields, int count) const;
    QString compareTuple(const QStringList& fields, const QVariantList& keyValues, const QString& op,
                         QVariantList& values) const;
    QString valueTuple(const QStringList& fields, const QVariantList& values, QVariantList& bound) const;
    std::vector<Row> fetch(const QString& extraWhere, const QVariantList& extraValues, bool backwards,
                           int limit, qint64 offset = 0);
    // The statement fetch runs: `where` (the conditions) and `extraWhere` joined.
    QString selectSql(const QString& where, const QString& extraWhere, bool backwards, int limit,
                      qint64 offset) const;
    std::vector<Row> readRows(const QString& sql, const QVariantList& values);
    std::optional<Row> fetchRowById(qint64 rowId);
    Row rowFromQuery(QSqlQuery& query) const;
    Row rowFrom(const ResultRow& stored) const;
    void setCurrent(std::optional<Row> row);
    void loadCalculated();
    void afterMove();
    void step(bool forward);
    void calcFields() override;
    void masterChanged();
    void writeRow();
    void postWrite();
    void insertRow();
    void updateRow();
    void deleteRow();
    void leaveRow(const Row& gone, std::optional<qint64> recNo);
    [[noreturn]] void forgetVanishedRow();
    qint64 nextAutoInc(const QString& field);
    // Whether the insert in hand takes its auto-increment number from the counter on post, in the
    // insert's own transaction (SQLite).
    bool drawsAutoInc() const;
    int storedIndex(const Field& field) const { return field.storedIndex(); }

    Database& m_db;
    TableDef m_def;
    DataSetState m_state = DataSetState::Inactive;

    QString m_indexName;
    QStringList m_indexFields;        // fields of the active order before the tie-breakers
    std::vector<OrderColumn> m_order; // full order: index fields, then key
    bool m_orderByRowId = false;      // no primary key: the row id breaks ties

    bool m_rangeActive = false;
    QVariantList m_rangeStart;
    QVariantList m_rangeEnd;
    QString m_filterText;
    bool m_filtered = false;
    SqlFragment m_filterSql;
    QPointer<DataSource> m_master;
    QStringList m_masterFields;
    QVariantList m_masterValues;

    std::optional<Row> m_current;
    QVariantList m_edit; // the row being edited or inserted
    const QVariantList* m_drawnValues = nullptr;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_lockHeld = false;
    std::optional<Row> m_beforeInsert;

    std::deque<Row> m_ahead;  // rows after the current one, nearest first
    std::deque<Row> m_behind; // rows before the current one, nearest first
    quint64 m_stamp = 0;
    bool m_stampKnown = true; // false after a post: the next move reads the stamp again
    quint64 m_conditionsStamp = 0;
    std::optional<qint64> m_recNo;
    std::optional<qint64> m_count;

    // Statement texts a cursor runs again and again, kept while its conditions (index, range,
    // filter, master link, conditionsStamp) and its engine stay the same: the order both ways,
    // the conditions with their values, and the searches' statements by their shape. A search
    // then costs the binding of its values, not the building of its text.
    struct Search
    {
        bool resolved = false;
        std::vector<const FieldDef*> keys;               // the fields searched
        std::vector<const FieldDef*> results;            // Lookup: the fields read
        std::unordered_map<quint64, QString> statements; // by the values that are null (one bit each)
        // Lookup: results already read, by the values bound, while the store cannot have changed
        // (Database::stampWhileWriting).
        std::optional<Database::WritingStamp> readWhile;
        std::vector<std::pair<QVariantList, QVariant>> read;
    };
    struct SearchKey
    {
        int kind;
        QString keys;
        QString results;
        bool operator==(const SearchKey&) const = default;
    };
    struct SearchKeyHash
    {
        size_t operator()(const SearchKey& key) const
        {
            return qHash(key.keys) ^ (qHash(key.results) * 31) ^ size_t(key.kind);
        }
    };
    struct Texts
    {
        bool built = false;
        quint64 stamp = 0;
        Engine engine = Engine::SQLite;
        bool linked = false; // a master source was there
        std::optional<QString> orderBy[2];
        std::optional<QString> where;
        QVariantList whereValues;
        std::unordered_map<quint64, QString> findKey; // by the number of values and their nulls
        std::unordered_map<SearchKey, Search, SearchKeyHash> searches;
    };
    Texts& texts() const;
    Search& search(int kind, const QString& keyFields, const QString& resultFields) const;
    // The values bound for key values `values` of `search`'s fields and which of them are null.
    quint64 searchValues(const Search& search, const QVariantList& values, QVariantList& bound) const;
    mutable Texts m_texts;
    mutable QString m_selectList;
    mutable std::optional<Engine> m_selectListEngine;
};

} // namespace velmora::db
