#pragma once

// A run of the program on each engine as the login leaves it for the schedule configuration: a
// new shared store (SQLite, and PostgreSQL when VELMORA_TEST_PGSQL is set) and local store, the
// data module with its rules, the message dialogs, the table registry behind the windows'
// claims, and the users ANA and LUIS with ANA logged in.
#include "core/ConMain.h"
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

#include <QDir>
#include <QSqlQuery>
#include <memory>

namespace velmora::test {

class ConfiguracionTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        anadirUsuario(QStringLiteral("ANA"), false);
        anadirUsuario(QStringLiteral("LUIS"), false);
        entrarComo(QStringLiteral("ANA"));
    }

    void TearDown() override { ProgramaMotorTest::TearDown(); }

    void anadirUsuario(const QString& nombre, bool configurarAgenda)
    {
        anadirDoctor(*datos, nombre,
                     [&] { datos->DoctoresCONFIGURAR_AGENDA->setAsBoolean(configurarAgenda); });
    }

    // The login of `usuario`: the per-user tables open and filtered to the user's rows.
    void entrarComo(const QString& usuario) { iniciarSesion(*datos, usuario); }

    db::Database& compartida() { return *datos->Database1; }

    qint64 contar(const QString& sql, const QVariantList& valores = {})
    {
        return compartida().scalar(sql, valores).toLongLong();
    }
    qint64 huecos(const QString& doctor, int mes, int anio)
    {
        return contar(
            QStringLiteral("SELECT COUNT(*) FROM ConfiguracionAgenda WHERE MES=? AND ANIO=? AND DOCTOR=?"),
            {mes, anio, doctor});
    }
    qint64 huecosDia(const QString& doctor, int dia, int mes, int anio)
    {
        return contar(
            QStringLiteral(
                "SELECT COUNT(*) FROM ConfiguracionAgenda WHERE MES=? AND ANIO=? AND DIA=? AND DOCTOR=?"),
            {mes, anio, dia, doctor});
    }
    qint64 filasSistema(const QString& doctor, int mes, int anio)
    {
        return contar(
            QStringLiteral("SELECT COUNT(*) FROM SistemaAgenda WHERE MES=? AND ANIO=? AND DOCTOR=?"),
            {mes, anio, doctor});
    }
    QStringList horasDia(const QString& doctor, int dia, int mes, int anio)
    {
        QStringList horas;
        QSqlQuery q = compartida().exec(
            QStringLiteral(
                "SELECT HORA FROM ConfiguracionAgenda WHERE MES=? AND ANIO=? AND DIA=? AND DOCTOR=? "
                "ORDER BY HORA"),
            {mes, anio, dia, doctor});
        while (q.next())
            horas << q.value(0).toString();
        q.finish();
        return horas;
    }
    // A row of a table with the grid's fields (slots, cancelled hours or appointments).
    void anadirFila(const QString& tabla, const QString& doctor, int dia, int mes, int anio,
                    const QString& hora)
    {
        compartida().exec(
            QStringLiteral("INSERT INTO %1 (MES, ANIO, DIA, HORA, DOCTOR) VALUES (?,?,?,?,?)").arg(tabla),
            {mes, anio, dia, hora, doctor});
        compartida().noteLocalChange();
    }
};

} // namespace velmora::test
