#pragma once

// What the benchmark programs that run the program's windows share: their start (the offscreen
// platform unless another is named, a QApplication, the library's arguments) and a run of the
// data and query modules over a data folder, with table claims as the windows make them.
#include "bench/FilledFolder.h"
#include "bench/WindowBenchMain.h"
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "platform/ui/FormBase.h"

#include <QDir>
#include <QFile>
#include <initializer_list>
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

    // A run over the data folder and the local folder of `folder`.
    explicit ProgramRun(const FilledFolder& folder) : ProgramRun(folder.dataDir(), folder.localDir()) {}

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

// Starts the run's workstation with no table claimed: no claim is left from an earlier process
// of the run.
inline void releaseEarlierClaims(TDatos& datos)
{
    datos.Database2->execWrite(QStringLiteral("UPDATE Tablas SET ACTIVA = ?, FORMULARIO = NULL"),
                               {datos.Database2->toSql(db::FieldType::Boolean, false)});
    datos.Database2->noteLocalChange();
}

// Copies the report templates `names` from `reportsDir` into the "Datos" folder of a program
// folder in the run's shared folder (a template already there stays), and makes that folder the
// program's home.
inline void installTemplates(const QString& reportsDir, std::initializer_list<const char*> names)
{
    const QString home = QDir(sharedFolder()).filePath(QStringLiteral("programa"));
    QDir().mkpath(QDir(home).filePath(QStringLiteral("Datos")));
    for (const char* name : names) {
        const QString target = QDir(home).filePath(QStringLiteral("Datos/") + QString::fromLatin1(name));
        if (!QFile::exists(target))
            QFile::copy(QDir(reportsDir).filePath(QString::fromLatin1(name)), target);
    }
    qputenv("VELMORA_HOME", QFile::encodeName(home));
}

} // namespace velmora::bench
