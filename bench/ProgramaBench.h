#pragma once

// What the benchmark programs that run the program's windows share: their start (the offscreen
// platform unless another is named, a QApplication, the library's arguments) and a run of the
// data and query modules over a data folder, with table claims as the windows make them.
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "platform/ui/FormBase.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace velmora::bench {

class Claims : public ui::TableClaims
{
public:
    void claim(db::Table& table, const QString& name) override { Datos->AbrirTabla(&table, name); }
    void release(db::Table& table, const QString& name) override { Datos->CerrarTabla(&table, name); }
};

// The data module and query module of a run over a data folder and its local folder.
struct ProgramRun
{
    ProgramRun(const QString& dataDir, const QString& localDir)
    {
        auto shared = std::make_unique<db::Database>(QStringLiteral("Database1"));
        shared->openFolder(dataDir);
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(localDir).filePath(QString::fromLatin1(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(std::move(shared), std::move(local));
        Datos = datos.get();
        consultas = std::make_unique<TConsultas>(*datos);
        Consultas = consultas.get();
        ui::FormBase::setTableClaims(&claims);
    }

    ~ProgramRun()
    {
        ui::FormBase::setTableClaims(nullptr);
        Consultas = nullptr;
        Datos = nullptr;
    }

    Claims claims;
    std::unique_ptr<TDatos> datos;
    std::unique_ptr<TConsultas> consultas;
};

// The main of a window benchmark program: `registerCases` registers its cases.
inline int runWindowBenchmarks(int argc, char** argv, void (*registerCases)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace velmora::bench
