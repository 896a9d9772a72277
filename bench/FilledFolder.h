#pragma once

// A data folder of a benchmark's own, made once per run (bench::buildOnce) and shared by the
// run's processes: the shared store created empty and filled by `fill` in one transaction, a
// local data folder beside it. With VELMORA_BENCH_PGSQL set the store is on PostgreSQL, its
// statistics gathered after the fill so the planner sees the tables as they are.
#include "bench/BenchStores.h"
#include "core/DataFolder.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"

#include <QDir>
#include <functional>

namespace velmora::bench {

// The table of a data-model component, for filling it with BulkInsert.
inline const db::TableDef& tableOf(const char* component)
{
    return findTableDefinition(QString::fromLatin1(component))->table;
}

class FilledFolder
{
public:
    FilledFolder(const QString& name, const std::function<void(db::Database&)>& fill)
    {
        const QString store = engineQualified(name);
        m_root = buildOnce(store, [&](const QString& root) {
            const QString data = QDir(root).filePath(QStringLiteral("datos"));
            prepareDataFolder(data, store);
            createDataFolder(data);
            createLocalDataFolder(QDir(root).filePath(QStringLiteral("local")));
            db::Database shared(QStringLiteral("Relleno"));
            shared.openFolder(data);
            {
                db::TransactionGuard transaction(shared);
                fill(shared);
                transaction.commit();
            }
            if (onPostgres())
                shared.exec(QStringLiteral("ANALYZE"));
        });
    }

    // The folder of a window benchmark that keeps its local data folder "Datos" inside the data
    // folder: `name` in the run's shared folder, built once per run, its shared store filled by
    // `fill` in one transaction (`fill` also receives the folder). It stays on SQLite whatever the
    // engine of the run.
    static QString withLocalInside(const QString& name,
                                   const std::function<void(db::Database&, const QString& folder)>& fill)
    {
        return buildOnce(name, [&](const QString& folder) {
            createDataFolder(folder);
            createLocalDataFolder(QDir(folder).filePath(QStringLiteral("Datos")));
            db::Database shared(QStringLiteral("Carga"));
            shared.openFolder(folder);
            db::TransactionGuard transaction(shared);
            fill(shared, folder);
            transaction.commit();
        });
    }

    QString root() const { return m_root; }
    QString dataDir() const { return QDir(m_root).filePath(QStringLiteral("datos")); }
    QString localDir() const { return QDir(m_root).filePath(QStringLiteral("local")); }

private:
    QString m_root;
};

} // namespace velmora::bench
