#pragma once

// The daily consultation's run on each engine with a patient in hand, his consultation of
// 10/12/2026 selected (Consulta on it, FechaConsultaActiva set), and helpers that lay out the
// exploration catalogue, the tariff and the recorded explorations.

#include "clinical/consulta/ConsultaFixture.h"
#include "core/PacienteActual.h"
#include "support/Rows.h"

#include <QSqlQuery>

namespace velmora::test {

class PruebasTest : public ConsultaTest
{
protected:
    static inline const QString kPaciente = QStringLiteral("00042");
    static inline const QDate kFecha{2026, 12, 10};

    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", kPaciente},
                                   {"NOMBRE", QStringLiteral("JUAN")},
                                   {"APELLIDOS", QStringLiteral("MUÑOZ GARCÍA")},
                                   {"COMPANIA", 7}});
        anadirConsulta(kPaciente, kFecha, QStringLiteral("REVISION"));
        ponerPacienteActual(*datos, kPaciente);
        FechaConsultaActiva = kFecha.toString(QStringLiteral("dd/MM/yyyy"));
        situarConsulta();
    }

    void TearDown() override
    {
        if (datos)
            FechaConsultaActiva.clear();
        ConsultaTest::TearDown();
    }

    // Consulta on the selected consultation, as the daily consultation leaves it.
    void situarConsulta()
    {
        db::Table& consulta = *datos->Consulta;
        if (!consulta.Active())
            consulta.Open();
        consulta.setIndexName({});
        consulta.SetRange({kPaciente, kFecha}, {kPaciente, kFecha});
        consulta.First();
    }

    void catalogo(int codigo, const QString& nombre)
    {
        addRow(*datos->ExploracionesC, {{"CODIGO_EXPLORACIONC", codigo}, {"NOMBRE_EXPLORACIONC", nombre}});
    }
    // The usual catalogue: 1 AUDIOMETRÍA, 2 ECOGRAFÍA, 3 RADIOGRAFÍA.
    void catalogoBasico()
    {
        catalogo(1, QStringLiteral("AUDIOMETRÍA"));
        catalogo(2, QStringLiteral("ECOGRAFÍA"));
        catalogo(3, QStringLiteral("RADIOGRAFÍA"));
    }
    void prueba(int codigo, const QString& paciente = kPaciente, const QDate& fecha = kFecha)
    {
        addRow(*datos->PruebasPacientes,
               {{"CODIGO_PACIENTE", paciente}, {"FECHA", fecha}, {"CODIGO_PRUEBA", codigo}});
    }
    void tarifa(int compania, int codigo)
    {
        addRow(*datos->TarifasCompanias,
               {{"COMPANIA", compania}, {"CODIGO_PRUEBA", codigo}, {"NOMBRE_PRUEBA", QStringLiteral("X")}});
    }

    // The codes stored for a consultation, in code order.
    QList<int> pruebasDe(const QString& paciente = kPaciente, const QDate& fecha = kFecha)
    {
        QList<int> codigos;
        db::Database& base = *datos->Database1;
        QSqlQuery q =
            base.exec(QStringLiteral("SELECT CODIGO_PRUEBA FROM PruebasPacientes WHERE CODIGO_PACIENTE = ? "
                                     "AND FECHA = ? ORDER BY CODIGO_PRUEBA"),
                      {paciente, base.toSql(db::FieldType::Date, fecha)});
        while (q.next())
            codigos.append(q.value(0).toInt());
        q.finish();
        return codigos;
    }
};

} // namespace velmora::test
