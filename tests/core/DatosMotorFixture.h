#pragma once

// A new shared store on each engine (SQLite, and PostgreSQL when VELMORA_TEST_PGSQL is set) and
// a new local store, with the data module over them published in the global `Datos`.
#include "core/AlmacenesPreparados.h"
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
    // Whether the new stores are copies of the ones made once for the test program, or are made
    // in each test by createSharedStore and createLocalDataFolder (for tests of what follows their
    // creation).
    enum class Almacenes { Copiados, Creados };

    explicit DatosMotorTest(Almacenes almacenes = Almacenes::Copiados)
        : EngineTest(almacenes == Almacenes::Copiados ? &kAlmacenCompartidoNuevo : nullptr),
          m_almacenes(almacenes)
    {
    }

    // `datos` stays empty when the case is skipped or the engine failed to open.
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (m_almacenes == Almacenes::Creados)
            createSharedStore(*db);
        nuevaCarpetaLocal(folder.localDataDir());
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(folder.localDataDir()).filePath(QString::fromLatin1(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(openStore(), std::move(local));
        Datos = datos.get();
    }

    // Another workstation on the same shared store: its own connection, its own local store and
    // its own data module.
    std::unique_ptr<TDatos> segundoPuesto(const QString& nombre = QStringLiteral("Puesto2"))
    {
        const QString carpeta = folder.path(nombre);
        nuevaCarpetaLocal(carpeta);
        auto local = std::make_unique<db::Database>(nombre + QStringLiteral("Local"));
        local->openSqlite(QDir(carpeta).filePath(QString::fromLatin1(kLocalStoreFile)));
        return std::make_unique<TDatos>(openStore(nombre), std::move(local));
    }

    void TearDown() override
    {
        Datos = nullptr;
        datos.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<TDatos> datos;

private:
    void nuevaCarpetaLocal(const QString& carpeta)
    {
        if (m_almacenes == Almacenes::Creados)
            createLocalDataFolder(carpeta);
        else
            copiarCarpetaLocalNueva(carpeta);
    }

    Almacenes m_almacenes;
};

} // namespace velmora::test
