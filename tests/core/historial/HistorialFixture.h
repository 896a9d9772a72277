#pragma once

// A run of the program on each engine with the history of modifications on, as the login of ANA
// leaves it: a patient, a consultation of his with diagnosis and treatment lines, and readers of
// the history tables and their counters.
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/HistorialModificaciones.h"
#include "core/ProgramaFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/db/Table.h"
#include "support/Rows.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QSqlQuery>

namespace velmora::test {

class HistorialTest : public ProgramaMotorTest
{
protected:
    static inline const QString kPaciente = QStringLiteral("00500");
    static inline const QDate kFecha = QDate(2026, 3, 10);
    static inline const QString kGrupo = QStringLiteral("T0001");

    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        anadirDoctor(*datos, QStringLiteral("ANA"), [] {});
        iniciarSesion(*datos, QStringLiteral("ANA"));
        // The rows the test starts from are no history.
        SinCopiaPaciente = 1;
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", kPaciente},
                                   {"NOMBRE", QStringLiteral("JUAN")},
                                   {"APELLIDOS", QStringLiteral("GARCÍA")},
                                   {"FECHA_NACIMIENTO", QDate(1970, 5, 1)}});
        SinCopiaPaciente = 0;
        addRow(*datos->Consulta, {{"CODIGO_PACIENTE", kPaciente},
                                  {"FECHA", kFecha},
                                  {"DIAGNOSTICO", QStringLiteral("DOLOR")},
                                  {"NUMERO_TRATAMIENTO", kGrupo},
                                  {"USUARIO", QStringLiteral("ANA")}});
        for (db::Table* t : {datos->Pacientes, datos->Consulta})
            t->Open();
    }

    void TearDown() override
    {
        SinCopiaPaciente = 0;
        ProgramaMotorTest::TearDown();
    }

    // Consulta on the consultation, as the hub leaves it for its sections.
    void situarConsulta(const QString& paciente = kPaciente, const QDate& fecha = kFecha)
    {
        db::Table& c = *datos->Consulta;
        c.setIndexName({});
        c.SetRange({paciente, fecha}, {paciente, fecha});
        c.First();
        ASSERT_FALSE(c.IsEmpty());
    }

    void situarPaciente(const QString& codigo = kPaciente)
    {
        ASSERT_TRUE(datos->Pacientes->FindKey({codigo}));
    }

    // Lines of the consultation group `grupo`: diagnoses and, per diagnosis, treatments.
    void anadirLineas(const QString& grupo, int diagnosticos, int tratamientosPorDiagnostico)
    {
        for (int d = 1; d <= diagnosticos; ++d) {
            const QString diagnostico = QStringLiteral("D%1").arg(d);
            addRow(*datos->DiagnosticosPacientes, {{"NUMERO_TRATAMIENTO", grupo},
                                                   {"NUMERO_DIAGNOSTICO", diagnostico},
                                                   {"DIAGNOSTICO", QStringLiteral("DIAGNÓSTICO %1").arg(d)}});
            for (int t = 1; t <= tratamientosPorDiagnostico; ++t)
                addRow(*datos->TratamientosPacientes,
                       {{"NUMERO_TRATAMIENTO", grupo},
                        {"NUMERO_DIAGNOSTICO", diagnostico},
                        {"TRATAMIENTO", QStringLiteral("T%1").arg(t)},
                        {"NOMBRE_TRATAMIENTO", QStringLiteral("TRATAMIENTO %1.%2").arg(d).arg(t)},
                        {"MEMO_TRATAMIENTO", QStringLiteral("Tomar %1 veces").arg(t)}});
        }
    }

    void anadirInforme(const QString& paciente, const QDate& fecha, const QString& nombre)
    {
        addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", paciente},
                                           {"CONSULTA", claveInforme(fecha)},
                                           {"NUMERO_INFORME", nombre.left(3)},
                                           {"NOMBRE_INFORME", nombre},
                                           {"CARGADO", true},
                                           {"MEMO_INFORME", QStringLiteral("<p>%1</p>").arg(nombre)}});
    }

    // A value of the shared store, read by SQL whatever the cursors show.
    QVariant valor(const QString& sql, const QVariantList& valores = {})
    {
        return datos->Database1->scalar(sql, valores);
    }
    qint64 filas(const QString& tabla, const QString& donde = {}, const QVariantList& valores = {})
    {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla);
        if (!donde.isEmpty())
            sql += QStringLiteral(" WHERE ") + donde;
        return valor(sql, valores).toLongLong();
    }
    // The AUTO values of a history table, in order, optionally of the rows `donde` selects.
    QList<qint64> numeros(const QString& tabla, const QString& donde = {}, const QVariantList& valores = {})
    {
        QString sql = QStringLiteral("SELECT AUTO FROM %1").arg(tabla);
        if (!donde.isEmpty())
            sql += QStringLiteral(" WHERE ") + donde;
        sql += QStringLiteral(" ORDER BY AUTO");
        QSqlQuery q = datos->Database1->exec(sql, valores);
        QList<qint64> lista;
        while (q.next())
            lista << q.value(0).toLongLong();
        q.finish();
        return lista;
    }
    QVariant contador(const char* campo)
    {
        return valor(QStringLiteral("SELECT %1 FROM ContadoresP").arg(QLatin1String(campo)));
    }
    void ponerContador(const char* campo, const QVariant& numero)
    {
        datos->Database1
            ->execWrite(QStringLiteral("UPDATE ContadoresP SET %1 = ?").arg(QLatin1String(campo)), {numero},
                        QStringLiteral("ContadoresP"))
            .finish();
        datos->Database1->noteLocalChange();
    }
    // A date as the store compares it in a statement.
    QVariant fechaGuardada(const QDate& fecha) { return datos->Database1->toSql(db::FieldType::Date, fecha); }
    qint64 filasHistorial()
    {
        qint64 total = 0;
        for (const char* t : {"PacientesP", "ConsultaP", "DiagnosticosPacientesP", "TratamientosPacientesP",
                              "InformesPacientesP"})
            total += filas(QString::fromLatin1(t));
        return total;
    }
};

} // namespace velmora::test
