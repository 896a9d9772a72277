#pragma once

// A run of the program on each engine as the charge leaves it for the next visit: a new shared
// store (SQLite, and PostgreSQL when VELMORA_TEST_PGSQL is set) and local store, the data module
// with its rules, the message dialogs, the table registry behind the windows' claims, the users
// ANA (her own agenda) and LUIS (works on other doctors' agendas) with ANA logged in, and the
// patient being charged current in Pacientes.
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ProgramaFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/InformationMode.h"
#include "support/QtPrinters.h"

#include <QDate>

namespace velmora::test {

class ProximaTest : public ProgramaMotorTest
{
protected:
    static inline const QString kPaciente = QStringLiteral("0000000042");

    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        ProximaVisitaAsignada = 0;
        anadirDoctor(*datos, QStringLiteral("ANA"),
                     [&] { datos->DoctoresCITAS_CONSULTA->setAsBoolean(false); });
        anadirDoctor(*datos, QStringLiteral("LUIS"),
                     [&] { datos->DoctoresCITAS_CONSULTA->setAsBoolean(true); });
        iniciarSesion(*datos, QStringLiteral("ANA"));
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS) VALUES (?, ?, ?)"),
                {kPaciente, QStringLiteral("MARÍA"), QStringLiteral("NÚÑEZ GARCÍA")},
                QStringLiteral("Pacientes"))
            .finish();
        datos->Pacientes->Open();
        ASSERT_TRUE(datos->Pacientes->FindKey({kPaciente}));
    }

    void TearDown() override
    {
        if (datos) {
            ProximaVisitaAsignada = 0;
        }
        ProgramaMotorTest::TearDown();
    }

    // One consultation hour of `doctor` on `fecha`.
    void hora(const QString& doctor, const QDate& fecha, const QString& hora = QStringLiteral("10:00"))
    {
        datos->Database1
            ->execWrite(QStringLiteral("INSERT INTO ConfiguracionAgenda (MES, ANIO, DIA, HORA, DOCTOR, "
                                       "HORA_MODIFICADA) VALUES (?, ?, ?, ?, ?, 0)"),
                        {fecha.month(), fecha.year(), fecha.day(), hora, doctor},
                        QStringLiteral("ConfiguracionAgenda"))
            .finish();
    }

    // Two hours of `doctor` on every `dias` weekday of a month.
    void horasSemanales(const QString& doctor, int mes, int anio, std::initializer_list<int> dias)
    {
        for (QDate d(anio, mes, 1); d.month() == mes; d = d.addDays(1))
            if (std::find(dias.begin(), dias.end(), d.dayOfWeek()) != dias.end()) {
                hora(doctor, d, QStringLiteral("10:00"));
                hora(doctor, d, QStringLiteral("10:30"));
            }
    }

    // The patient's stored next visit, read through SQL.
    QVariant proximaVisitaGuardada()
    {
        return datos->Database1->scalar(
            QStringLiteral("SELECT PROXIMA_VISITA FROM Pacientes WHERE CODIGO_PACIENTE = ?"), {kPaciente});
    }
    QDate fechaGuardada()
    {
        const QVariant v = proximaVisitaGuardada();
        return v.isNull() ? QDate() : v.toDate();
    }
};

} // namespace velmora::test
