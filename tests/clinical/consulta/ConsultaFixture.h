#pragma once

// A run of the program on each engine as the login leaves it for the daily consultation: a new
// shared and local store, the data module with its rules, the message dialogs, the table
// registry behind the claims, and the users ANA (logged in) and LUIS; helpers that lay out
// patients, consultations and the rows that hang on them.

#include "clinical/RegistrosConsulta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ProgramaFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "core/ReglasDatos.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "support/QtPrinters.h"
#include "support/Rows.h"

#include <QDate>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace velmora::test {

class ConsultaTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        limpiarBanderasConsulta();
        anadirDoctor(*datos, QStringLiteral("ANA"), [] {});
        anadirDoctor(*datos, QStringLiteral("LUIS"), [] {});
        iniciarSesion(*datos, QStringLiteral("ANA"));
    }

    void TearDown() override
    {
        if (datos) {
            limpiarBanderasConsulta();
        }
        ProgramaMotorTest::TearDown();
    }

    using Campos = std::initializer_list<std::pair<const char*, QVariant>>;

    void anadirConsulta(const QString& paciente, const QDate& fecha, const QString& motivo,
                        const QString& usuario = {}, Campos enlaces = {})
    {
        db::Table* t = datos->Consulta;
        const bool abierta = t->Active();
        if (!abierta)
            t->Open();
        t->Append();
        datos->ConsultaCODIGO_PACIENTE->setAsString(paciente);
        datos->ConsultaFECHA->setAsDate(fecha);
        datos->ConsultaDIAGNOSTICO->setAsString(motivo);
        if (!usuario.isEmpty())
            datos->ConsultaUSUARIO->setAsString(usuario);
        for (const auto& [campo, valor] : enlaces)
            t->FieldByName(QString::fromLatin1(campo))->setValue(valor);
        t->Post();
        if (!abierta)
            t->Close();
    }

    // Another workstation (`otro`, its own connection to the store) closes the consultation as
    // `usuario`, or deletes its row.
    static void cerrarEnOtroPuesto(TDatos& otro, const QString& paciente, const QDate& fecha,
                                   const QString& usuario)
    {
        db::Table& consulta = *otro.Consulta;
        consulta.Open();
        ASSERT_TRUE(consulta.FindKey({paciente, fecha}));
        consulta.Edit();
        otro.ConsultaUSUARIO->setAsString(usuario);
        consulta.Post();
        consulta.Close();
    }
    static void borrarEnOtroPuesto(TDatos& otro, const QString& paciente, const QDate& fecha)
    {
        db::Table& consulta = *otro.Consulta;
        consulta.Open();
        ASSERT_TRUE(consulta.FindKey({paciente, fecha}));
        consulta.Delete();
        consulta.Close();
    }

    // An appointment of `paciente` with `doctor` at `hora` of `fecha`, the patient in the waiting room.
    void anadirCita(const QString& doctor, const QDate& fecha, const QString& hora, const QString& paciente)
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, CODIGO_PACIENTE, "
                               "EN_ESPERA, EN_CONSULTA, FIN_CONSULTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {fecha.month(), fecha.day(), fecha.year(), hora, doctor, paciente, true, false, false},
                QStringLiteral("AgendaConsulta"))
            .finish();
    }

    // The company's one row (the data folder comes with it) with these fields.
    void ponerEmpresa(Campos campos) { setFirstRow(*datos->Empresas, campos); }

    // Rows of `tabla` that satisfy `donde` (an SQL condition over text columns with "?" for each
    // of `valores`); every row when it is empty.
    qint64 filas(const QString& tabla, const QString& donde = {}, const QVariantList& valores = {})
    {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla);
        if (!donde.isEmpty())
            sql += QStringLiteral(" WHERE ") + donde;
        return datos->Database1->scalar(sql, valores).toLongLong();
    }
};

} // namespace velmora::test
