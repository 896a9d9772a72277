#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "support/ProgramFolder.h"
#include "support/StoreCache.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace velmora::test {

// Tests of the data layer run once per engine: SQLite always, PostgreSQL when VELMORA_TEST_PGSQL
// names a database. Each PostgreSQL test works in a schema of its own, so tests can run in
// parallel on one server. A fixture that gives a prepared store starts each test from a copy of
// it instead of an empty store: on PostgreSQL a database of the test's own, copied from the one
// the server keeps, in place of the schema.
class EngineTest : public ::testing::TestWithParam<db::Engine>
{
protected:
    EngineTest() = default;
    // Each test starts from a copy of `prepared`, or from an empty store when it is null.
    explicit EngineTest(const PreparedStore* prepared) : m_prepared(prepared) {}

    void SetUp() override
    {
        if (GetParam() == db::Engine::PostgreSQL) {
            m_pgParameters = qEnvironmentVariable("VELMORA_TEST_PGSQL");
            if (m_pgParameters.isEmpty()) {
                if (qEnvironmentVariable("VELMORA_REQUIRE_PGSQL") == QLatin1String("1"))
                    FAIL() << "VELMORA_TEST_PGSQL is not set but PostgreSQL cases are required";
                GTEST_SKIP() << "VELMORA_TEST_PGSQL not set";
            }
            if (m_prepared) {
                m_server = std::make_unique<db::Database>(QStringLiteral("velmora.test.server"));
                m_server->openPostgres(m_pgParameters);
                m_database = createPreparedPgDatabase(*m_server, m_pgParameters, *m_prepared);
            } else {
                m_schema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
            }
        } else if (m_prepared) {
            copyPreparedSqliteStore(*m_prepared, sqliteFile());
        }
        db = openStore();
    }

    void TearDown() override
    {
        if (m_server && !m_database.isEmpty()) {
            db.reset();
            try {
                dropPgDatabase(*m_server, m_database);
            } catch (...) {
            }
        } else if (db && GetParam() == db::Engine::PostgreSQL && db->isOpen()) {
            try {
                db->exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
            } catch (...) {
            }
        }
    }

    // The store as text a child process can open: "sqlite:<file>" or "pgsql:<parameters>" (a
    // database named last overrides the one named before it).
    QString storeAddress() const
    {
        if (GetParam() == db::Engine::SQLite)
            return QStringLiteral("sqlite:") + sqliteFile();
        if (!m_database.isEmpty())
            return QStringLiteral("pgsql:") + m_pgParameters + QStringLiteral(" dbname=") + m_database;
        return QStringLiteral("pgsql:") + m_pgParameters + QStringLiteral(" search_path=") + m_schema;
    }

    // A further connection to the same store: another workstation.
    std::unique_ptr<db::Database> openStore(const QString& name = QStringLiteral("Database1"))
    {
        auto store = std::make_unique<db::Database>(name);
        openAddress(*store, storeAddress());
        return store;
    }

    static void openAddress(db::Database& store, const QString& address)
    {
        if (address.startsWith(QLatin1String("sqlite:")))
            store.openSqlite(address.mid(7));
        else
            store.openPostgres(address.mid(6));
    }

    ProgramFolder folder;
    std::unique_ptr<db::Database> db;

private:
    QString sqliteFile() const { return folder.dataDir() + QStringLiteral("/velmora.sqlite3"); }

    const PreparedStore* m_prepared = nullptr;
    QString m_pgParameters;
    QString m_schema;
    std::unique_ptr<db::Database> m_server; // creates and drops the test's database
    QString m_database;
};

inline std::string engineName(const ::testing::TestParamInfo<db::Engine>& info)
{
    return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

#define VELMORA_ENGINE_TESTS(Suite)                                                                                 \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                        \
                             ::testing::Values(velmora::db::Engine::SQLite, velmora::db::Engine::PostgreSQL),       \
                             velmora::test::engineName)

} // namespace velmora::test
