#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QSqlQuery>
#include <optional>

namespace velmora {

// Appends many rows to one stored table without a dataset: multi-row INSERT statements prepared
// once and reused, values brought to the engine's storage form. Used to fill new stores and demo
// data folders; the caller holds the transaction around it. Auto-increment fields left null are
// numbered from the table's counter, which finish() moves past the last number used. Rows are
// written in full batches by add() and the rest by finish(): an insert dropped without finish()
// (after an error, before the caller rolls back) writes nothing more.
class BulkInsert
{
public:
    // `fields` names the columns each row gives, in order; empty means every field of `def`.
    BulkInsert(db::Database& database, const db::TableDef& def, const QStringList& fields = {});
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row: a value per column, typed or as text ("dd/mm/yyyy", "True", "12.50"); text longer
    // than its field, or a value the field's type cannot hold, throws and nothing of it is kept.
    void add(const QVariantList& values);
    // Writes the rows still pending and updates the auto-increment counters.
    void finish();
    qint64 rowCount() const { return m_rows; }

private:
    void flush(int rows);
    QString statement(int rows) const;

    db::Database& m_db;
    db::TableDef m_def;
    std::vector<const db::FieldDef*> m_columns; // given columns, then auto-increment ones not given
    int m_givenColumns = 0;
    int m_batchRows = 1;
    QVariantList m_pending;
    int m_pendingRows = 0;
    std::optional<QSqlQuery> m_fullBatch;
    std::vector<std::pair<int, qint64>> m_autoInc; // column, last number used
    qint64 m_rows = 0;
    bool m_finished = false;
};

} // namespace velmora
