#pragma once

// A certificate centre's consultation on each engine: the applicant, his consultation of both
// kinds, the centre's data, and the users ANA (logged in, the director) and LUIS; Consulta and
// Pacientes stand on them as the daily consultation leaves them before it opens a questionnaire.

#include "clinical/consulta/ConsultaFixture.h"
#include "core/PacienteActual.h"
#include "exams_imaging/Permisos.h"

namespace velmora::test {

class PermisosTest : public ConsultaTest
{
protected:
    static inline const QDate kFecha{2026, 3, 5};
    static constexpr const char* kPaciente = "00001";

    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        ModoCertificados = QStringLiteral("SI");
        PermisoConductoresNormal = 1;
        PermisoArmasInterrumpido = 0;
        PermisoArmasSeguridad = 0;
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", paciente()},
                                   {"NOMBRE", QStringLiteral("JUAN")},
                                   {"APELLIDOS", QStringLiteral("MUÑOZ GARCÍA")},
                                   {"NIF", QStringLiteral("12345678Z")},
                                   {"DIRECCION", QStringLiteral("C/ MAYOR 1")},
                                   {"POBLACION", QStringLiteral("ALCALÁ")},
                                   {"EDAD", QStringLiteral("46")},
                                   {"NUMERO_MUTUA", QStringLiteral("B")},
                                   {"FECHA_NACIMIENTO", QDate(1980, 3, 5)}});
        anadirConsulta(paciente(), kFecha, QStringLiteral("Conducción y Armas"));
        ponerPacienteActual(*datos, paciente());
        situarConsulta();
    }

    static QString paciente() { return QString::fromLatin1(kPaciente); }
    static ConsultaPermiso consulta(const QString& codigo = paciente(), const QDate& fecha = kFecha)
    {
        return {codigo, fecha};
    }

    // Consulta and Pacientes on the consultation, as the hub leaves them.
    void situarConsulta(const QString& codigo = paciente(), const QDate& fecha = kFecha)
    {
        for (db::Table* t : {datos->Consulta, datos->Pacientes})
            if (!t->Active())
                t->Open();
        datos->Consulta->setIndexName({});
        ASSERT_TRUE(datos->Consulta->FindKey({codigo, fecha}));
        datos->Pacientes->setIndexName({});
        ASSERT_TRUE(datos->Pacientes->FindKey({codigo}));
    }

    // A value of the consultation's row of `tabla`, as stored.
    QVariant guardado(const QString& tabla, const QString& campo,
                      const QString& fechaCampo = QStringLiteral("FECHA"), const QString& codigo = paciente(),
                      const QDate& fecha = kFecha)
    {
        return datos->Database1->scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO_PACIENTE = ? AND %3 = ?")
                .arg(campo, tabla, fechaCampo),
            {codigo, fecha});
    }

    QVariant contador(const char* campo)
    {
        return datos->Database1->scalar(
            QStringLiteral("SELECT %1 FROM Contadores").arg(QString::fromLatin1(campo)));
    }

    void ponerContadores(Campos campos) { setFirstRow(*datos->Contadores, campos); }

    void abrirPermisos()
    {
        for (db::Table* t : {datos->Permisos, datos->Permisos2, datos->Contadores})
            if (!t->Active())
                t->Open();
    }
};

} // namespace velmora::test
