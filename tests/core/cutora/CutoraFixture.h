#pragma once

// The previous Cutora version on each engine: the program's run as ProgramaMotorTest leaves it,
// a disk of the test's own where the old database lies ("viejo/di.dat"), the SQLite ODBC driver
// and an odbc.ini of the test's folder.
#include "core/ImportacionCutora.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/db/Table.h"
#include "support/FuenteCutora.h"

#include <QDir>
#include <QSqlQuery>
#include <memory>
#include <optional>

namespace velmora::test {

class CutoraTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        odbcIni.emplace(folder.path(QStringLiteral("odbc.ini")));
        configuracionCutora() = {disco(), QStringLiteral("SQLite3")};
        QDir().mkpath(disco() + QStringLiteral("/viejo"));
        fuente = std::make_unique<FuenteCutora>(base());
    }

    void TearDown() override
    {
        fuente.reset();
        configuracionCutora() = {};
        odbcIni.reset();
        SinCopiaPaciente = 0;
        ProgramaMotorTest::TearDown();
    }

    // The old database made again: without the table `sin`, or letting keys repeat.
    void nuevaFuente(const QString& sin, ClavesFuente claves = ClavesFuente::Unicas)
    {
        fuente.reset();
        QFile::remove(base());
        fuente = std::make_unique<FuenteCutora>(base(), sin, claves);
    }

    QString disco() const { return folder.path(QStringLiteral("disco")); }
    QString base() const { return disco() + QStringLiteral("/viejo/di.dat"); }
    QString odbcIniTexto() const
    {
        QFile file(folder.path(QStringLiteral("odbc.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void paciente(qint64 id, QVariantMap valores = {})
    {
        valores.insert(QStringLiteral("idPaciente"), id);
        fuente->fila(QStringLiteral("Paciente"), valores);
    }
    void compania(qint64 id, const QString& nombre)
    {
        fuente->fila(QStringLiteral("Compañia"),
                     {{QStringLiteral("idCompañia"), id}, {QStringLiteral("nombre"), nombre}});
    }
    void consulta(const QVariant& id, const QVariant& fecha, QVariantMap valores = {})
    {
        valores.insert(QStringLiteral("idPaciente"), id);
        valores.insert(QStringLiteral("fecha"), fecha);
        fuente->fila(QStringLiteral("Consulta"), valores);
    }

    qint64 filas(const QString& tabla)
    {
        QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla));
        const qint64 n = q.next() ? q.value(0).toLongLong() : -1;
        q.finish();
        return n;
    }

    // A field of the stored row of `tabla` with primary key `clave`, read through its cursor.
    QVariant campo(db::Table& tabla, const QVariantList& clave, const QString& nombre)
    {
        const bool abierta = tabla.Active();
        if (!abierta)
            tabla.Open();
        QVariant valor;
        if (tabla.FindKey(clave))
            valor = tabla.FieldByName(nombre)->Value();
        if (!abierta)
            tabla.Close();
        return valor;
    }

    std::optional<OdbcIniDePrueba> odbcIni;
    std::unique_ptr<FuenteCutora> fuente;
};

} // namespace velmora::test
