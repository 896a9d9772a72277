#pragma once

#include "core/AlmacenesPreparados.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "support/ProgramFolder.h"

#include <QDir>
#include <memory>

namespace velmora::test {

// A new data folder and local "Datos" folder on SQLite, with the data module over them.
class DatosTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        copiarCarpetaDatosNueva(folder.dataDir());
        copiarCarpetaLocalNueva(folder.localDataDir());
        auto shared = std::make_unique<db::Database>(QStringLiteral("Database1"));
        shared->openFolder(folder.dataDir());
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(folder.localDataDir()).filePath(QLatin1String(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(std::move(shared), std::move(local));
    }

    // A further connection to the shared store: another workstation (the same call as the engine
    // tests' one).
    std::unique_ptr<db::Database> openStore(const QString& name = QStringLiteral("OtroPuesto"))
    {
        auto store = std::make_unique<db::Database>(name);
        store->openFolder(folder.dataDir());
        return store;
    }

    std::unique_ptr<TDatos> datos;
};

} // namespace velmora::test
