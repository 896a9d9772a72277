#pragma once

// The companies and concepts over a new store on both engines: the data module with its rules
// and the query module, as the start-up leaves them, plus helpers that add rows and read what
// is stored.
#include "core/Datos.h"
#include "core/DatosMotorFixture.h"
#include "core/Globales.h"
#include "core/ModuloConsultas.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "support/Rows.h"

#include <QSqlQuery>
#include <initializer_list>
#include <memory>
#include <utility>

namespace velmora::test {

// The rows of `tabla` that meet `condicion` ("COMPANIA = 1"), counted in the store.
inline qint64 contar(db::Database& store, const QString& tabla, const QString& condicion = {})
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla) +
                        (condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicion);
    return store.scalar(sql).toLongLong();
}

// A table of the data model over another connection: another workstation.
inline std::unique_ptr<db::Table> tablaDe(db::Database& store, const QString& componente)
{
    return std::make_unique<db::Table>(store, findTableDefinition(componente)->table);
}

class CatalogosTest : public DatosMotorTest
{
protected:
    void SetUp() override
    {
        DatosMotorTest::SetUp();
        if (!datos)
            return;
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        consultas.abrir(*datos);
    }

    void TearDown() override
    {
        consultas.cerrar();
        DatosMotorTest::TearDown();
    }

public:
    // Rows added through the data module, as the windows that own them would.
    void compania(qint64 codigo, const QString& nombre = {})
    {
        addRow(*datos->Companias, {{"COMPANIA", codigo}, {"NOMBRE", nombre.isEmpty() ? QVariant() : nombre}});
    }
    void concepto(qint64 codigo, const QString& nombre = {})
    {
        addRow(*datos->Pruebas,
               {{"CODIGO_PRUEBA", codigo}, {"NOMBRE_PRUEBA", nombre.isEmpty() ? QVariant() : nombre}});
    }
    void tarifa(qint64 compania, qint64 concepto, double precio = 10)
    {
        addRow(*datos->TarifasCompanias,
               {{"COMPANIA", compania}, {"CODIGO_PRUEBA", concepto}, {"PRECIO", precio}});
    }
    void comision(qint64 compania, qint64 concepto, const QString& doctor = QStringLiteral("ANA"))
    {
        addRow(*datos->ComisionesDoctores, {{"CODIGO_COMPANIA", compania},
                                            {"CODIGO_CONCEPTO", concepto},
                                            {"DOCTOR", doctor},
                                            {"COMISION", 5}});
    }
    void paciente(const QString& codigo, qint64 compania)
    {
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", codigo}, {"COMPANIA", compania}});
    }
    void lineaCobro(qint64 compania, qint64 concepto)
    {
        addRow(*datos->CosteConsulta, {{"DOCTOR", QStringLiteral("ANA")},
                                       {"CODIGO_PACIENTE", QStringLiteral("00001")},
                                       {"FECHA", QDate(2024, 3, 1)},
                                       {"COMPANIA", compania},
                                       {"CODIGO_PRUEBA", concepto},
                                       {"PRECIO", 30.0}});
    }

    qint64 filas(const QString& tabla, const QString& condicion = {})
    {
        return contar(*datos->Database1, tabla, condicion);
    }

    using DatosMotorTest::datos;
    ModuloConsultas consultas;
};

} // namespace velmora::test
