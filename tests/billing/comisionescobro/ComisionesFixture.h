#pragma once

// A practice on each engine as the charge window finds it: users ANA (logged in, proposed as
// commissionist), LUIS and PEPE; one company (1) whose concepts 10 and 20 pay percentages and 30
// pays none; the consultation of patient "P1" on `dia`; and the moves the charge window makes on a
// charge (a range of CosteConsulta on doctor, patient and date).

#include "billing/ComisionesCobro.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ProgramaFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace velmora::test {

class ComisionesTest : public ProgramaMotorTest
{
protected:
    const QString paciente = QStringLiteral("P1");
    const QDate dia = QDate(2026, 3, 5);

    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        NumeroDecimales = 2;
        EsperaTotalDoctor = 100; // the locked-row cases give up at once, not after the usual wait
        anadirDoctor(*datos, QStringLiteral("ANA"),
                     [this] { datos->DoctoresAPLICAR_COMISION->setAsBoolean(true); });
        anadirDoctor(*datos, QStringLiteral("LUIS"), [] {});
        anadirDoctor(*datos, QStringLiteral("PEPE"), [] {});
        iniciarSesion(*datos, QStringLiteral("ANA"));

        // Claimed as the charge window claims them.
        for (db::Table* t :
             {datos->Consulta, datos->CosteConsulta, datos->ComisionesDoctores, datos->ComisionesConsulta})
            datos->AbrirTabla(t, QStringLiteral("FinConsulta"));
        porcentaje(10, QStringLiteral("ANA"), 10.0);
        porcentaje(10, QStringLiteral("LUIS"), 5.0);
        porcentaje(20, QStringLiteral("ANA"), 12.5);
        porcentaje(20, QStringLiteral("LUIS"), QVariant()); // a row without a percentage

        datos->Consulta->Append();
        datos->ConsultaCODIGO_PACIENTE->setAsString(paciente);
        datos->ConsultaFECHA->setAsDate(dia);
        datos->ConsultaUSUARIO->setAsString(QStringLiteral("ANA"));
        datos->Consulta->Post();
        abrirCobro(QStringLiteral("ANA"));
    }

    void TearDown() override
    {
        if (datos) {
            NumeroDecimales = 2;
        }
        EsperaTotalDoctor = db::RecordLockGuard::kEspera;
        ProgramaMotorTest::TearDown();
    }

    // Sets (or creates) the percentage of concept `concepto` of company 1 for `doctor`; a null
    // value leaves the row without one.
    void porcentaje(qint64 concepto, const QString& doctor, const QVariant& valor)
    {
        db::Table& t = *datos->ComisionesDoctores;
        if (t.FindKey({1, concepto, doctor})) {
            t.Edit();
        } else {
            t.Append();
            datos->ComisionesDoctoresCODIGO_COMPANIA->setAsInteger(1);
            datos->ComisionesDoctoresCODIGO_CONCEPTO->setAsInteger(concepto);
            datos->ComisionesDoctoresDOCTOR->setAsString(doctor);
        }
        datos->ComisionesDoctoresCOMISION->setValue(valor);
        t.Post();
    }

    void quitarPorcentaje(qint64 concepto, const QString& doctor)
    {
        if (datos->ComisionesDoctores->FindKey({1, concepto, doctor}))
            datos->ComisionesDoctores->Delete();
    }

    // The charge of `doctor` for the consultation, as the charge window ranges it.
    void abrirCobro(const QString& doctor)
    {
        m_doctorCobro = doctor;
        db::Table& coste = *datos->CosteConsulta;
        coste.CancelRange();
        coste.setIndexName({});
        coste.SetRange({doctor, paciente, dia}, {doctor, paciente, dia});
        coste.First();
    }

    // "Añadir Concepto": a posted line, then its commission in the line path.
    void anadirLinea(const QString& texto, qint64 concepto, double precio)
    {
        db::Table& coste = *datos->CosteConsulta;
        coste.Append();
        datos->CosteConsultaDOCTOR->setAsString(m_doctorCobro);
        datos->CosteConsultaCODIGO_PACIENTE->setAsString(paciente);
        datos->CosteConsultaFECHA->setAsDate(dia);
        datos->CosteConsultaCOMPANIA->setAsInteger(1);
        datos->CosteConsultaCODIGO_PRUEBA->setAsInteger(concepto);
        datos->CosteConsultaPRECIO->setAsFloat(precio);
        datos->CosteConsultaDESCRIPCION->setAsString(texto);
        coste.Post();
        if (!activo(ModoComisiones))
            sumarComision(*datos);
    }

    // "Modif. Concepto": the commission is taken back, the editor changes the price (or is
    // cancelled when `precio` is empty), the commission is computed again.
    void editarLinea(const QString& texto, std::optional<double> precio)
    {
        ASSERT_TRUE(situarLinea(texto));
        restarComision(*datos);
        if (precio) {
            datos->CosteConsulta->Edit();
            datos->CosteConsultaPRECIO->setAsFloat(*precio);
            datos->CosteConsulta->Post();
        }
        sumarComision(*datos);
    }

    // Ctrl+Delete in the grid.
    void borrarLinea(const QString& texto)
    {
        ASSERT_TRUE(situarLinea(texto));
        if (!activo(ModoComisiones))
            restarComision(*datos);
        datos->CosteConsulta->Delete();
    }

    bool situarLinea(const QString& texto)
    {
        return datos->CosteConsulta->Locate(QStringLiteral("DESCRIPCION"), {texto});
    }

    // The users table as the routines must leave it: filtered to the logged-in user and on his row.
    void comprobarUsuarios()
    {
        EXPECT_TRUE(datos->Doctores->Filtered());
        EXPECT_EQ(datos->Doctores->Filter(), filtroDoctor(QStringLiteral("ANA")));
        EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("ANA"));
        EXPECT_FALSE(datos->Database1->InTransaction());
    }

    // Stored values, read with SQL.
    std::optional<double> total(const QString& doctor)
    {
        const QVariant v = datos->Database1->scalar(
            QStringLiteral("SELECT COMISION FROM Doctores WHERE DOCTOR = ?"), {doctor});
        return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
    }
    double suma(const QString& sql, const QVariantList& valores)
    {
        return datos->Database1->scalar(sql, valores).toDouble();
    }
    // COMISION of every line of the consultation, by its text; null when empty.
    std::map<QString, QVariant> lineas()
    {
        std::map<QString, QVariant> resultado;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT DESCRIPCION, COMISION FROM CosteConsulta WHERE CODIGO_PACIENTE = ?"),
            {paciente});
        while (q.next())
            resultado[q.value(0).toString()] = q.value(1);
        q.finish();
        return resultado;
    }
    // COMISION of every commissionist row of the consultation, by "DOCTOR/concept".
    std::map<QString, QVariant> filasComisionistas()
    {
        std::map<QString, QVariant> resultado;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT COMISIONISTA, CODIGO_PRUEBA, COMISION FROM ComisionesConsulta"));
        while (q.next())
            resultado[q.value(0).toString() + QLatin1Char('/') + q.value(1).toString()] = q.value(2);
        q.finish();
        return resultado;
    }

    // Every doctor's total equals what is stored for him: the lines he charged in the line path,
    // his commissionist rows in the other one.
    void comprobarInvariante()
    {
        for (const char* nombre : {"ANA", "LUIS", "PEPE"}) {
            const QString doctor = QString::fromLatin1(nombre);
            const double almacenado =
                activo(ModoComisiones)
                    ? suma(QStringLiteral(
                               "SELECT SUM(COMISION) FROM ComisionesConsulta WHERE COMISIONISTA = ?"),
                           {doctor})
                    : suma(QStringLiteral("SELECT SUM(COMISION) FROM CosteConsulta WHERE DOCTOR = ?"),
                           {doctor});
            EXPECT_NEAR(total(doctor).value_or(0.0), almacenado, 1e-9) << nombre;
        }
    }

private:
    QString m_doctorCobro;
};

} // namespace velmora::test
