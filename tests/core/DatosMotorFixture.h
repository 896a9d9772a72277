#pragma once

// A new shared store on each engine (SQLite, and PostgreSQL when VELMORA_TEST_PGSQL is set) and
// a new local store, with the data module over them published in the global `Datos`.
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/DbTestSupport.h"

#include <QDir>
#include <memory>

namespace velmora::test {

class DatosMotorTest : public EngineTest
{
protected:
    // `datos` stays empty when the case is skipped or the engine failed to open.
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createSharedStore(*db);
        createLocalDataFolder(folder.localDataDir());
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(folder.localDataDir()).filePath(QString::fromLatin1(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(openStore(), std::move(local));
        Datos = datos.get();
    }

    void TearDown() override
    {
        Datos = nullptr;
        datos.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<TDatos> datos;
};

} // namespace velmora::test
