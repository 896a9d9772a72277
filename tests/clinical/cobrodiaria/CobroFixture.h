/*
 * Lays out a small store for the tests of the charge and gives them the means to fill it and read
 * it back. The set-up adds a company and two patients to what the base fixture provides; a test
 * then adds consultations, appointments and queue rows, runs the charge and looks at the flags and
 * the queue. Rows are written with SQL on the database, which leaves the cursors, ranges and
 * filters of the module's tables alone; the chosen doctor is the exception and is edited in its
 * table.
 */
#pragma once

// The daily consultation's charge over a store laid out for it: patients with and without a
// company, their consultations, appointments and the waiting-room queue.

#include "clinical/consulta/ConsultaFixture.h"
#include "core/ConMensajeInformacion.h"
#include "core/Usuarios.h"
#include "support/ScriptedDialogs.h"

#include <QPlainTextEdit>

namespace velmora::test {

class CobroTest : public ConsultaTest
{
protected:
    const QDate dia{2026, 3, 10};
    const QString eva = QStringLiteral("P1");
    const QString leo = QStringLiteral("P2");

    void SetUp() override
    {
        ConsultaTest::SetUp();
        if (!datos)
            return;
        // These globals outlive a test, so they are set here and put back in TearDown.
        ModoCertificados = QStringLiteral("NO");
        ProximaVisitaAsignada = 0;
        ejecutar(QStringLiteral("INSERT INTO Companias (COMPANIA, NOMBRE) VALUES (?, ?)"),
                 {7, QStringLiteral("Sanitas")}, "Companias");
        anadirPaciente(eva, QStringLiteral("Eva"), QStringLiteral("Sanz"), 7, QStringLiteral("ANA"));
        anadirPaciente(leo, QStringLiteral("Leo"), QStringLiteral("Gil"), 7, QStringLiteral("LUIS"));
    }
    void TearDown() override
    {
        // With `datos` null the set-up returned before it touched the globals, so there is nothing
        // to put back.
        if (datos) {
            ModoCertificados = QStringLiteral("NO");
            ProximaVisitaAsignada = 0;
        }
        ConsultaTest::TearDown();
    }

    void ejecutar(const QString& sql, const QVariantList& valores, const char* tabla)
    {
        // finish() ends the statement at once, so that nothing of it stays open before the next
        // one.
        datos->Database1->execWrite(sql, valores, QLatin1String(tabla)).finish();
    }
    void anadirPaciente(const QString& codigo, const QString& nombre, const QString& apellidos,
                        const QVariant& compania, const QString& doctor)
    {
        ejecutar(
            QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, COMPANIA, DOCTOR) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {codigo, nombre, apellidos, compania, doctor}, "Pacientes");
    }
    // An appointment; `estado` is "booked", "waiting", "consultation" or "finished".
    void anadirCita(const QString& doctor, const QString& hora, const QString& paciente,
                    const char* estado = "booked", const QDate& fecha = {})
    {
        // A date left out is an invalid QDate and means `dia`. `estado` falls back in the same
        // way, so both reach the same row.
        const QDate d = fecha.isValid() ? fecha : dia;
        const QByteArray e(estado);
        // Each flag is a comparison with one word, so at most one of the three is true; "booked"
        // gives three times false, read back as "000".
        ejecutar(QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, CODIGO_PACIENTE, "
                                "EN_ESPERA, EN_CONSULTA, FIN_CONSULTA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {d.month(), d.day(), d.year(), hora, doctor, paciente, e == "waiting", e == "consultation",
                  e == "finished"},
                 "AgendaConsulta");
    }
    // "EFC" flags of an appointment as 0/1 ("001": finished); empty when it does not exist.
    QString estado(const QString& doctor, const QString& hora, const QDate& fecha = {})
    {
        const QDate d = fecha.isValid() ? fecha : dia;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral(
                "SELECT EN_ESPERA, EN_CONSULTA, FIN_CONSULTA FROM AgendaConsulta WHERE MES = ? AND "
                "DIA = ? AND ANIO = ? AND HORA = ? AND DOCTOR = ?"),
            {d.month(), d.day(), d.year(), hora, doctor});
        QString s;
        if (q.next())
            for (int i = 0; i < 3; ++i)
                s += q.value(i).toBool() ? QLatin1Char('1') : QLatin1Char('0');
        q.finish();
        return s;
    }
    // A doctor left out is stored as NULL and not as an empty name.
    void encolar(const QString& paciente, const QString& doctor = {})
    {
        ejecutar(
            QStringLiteral("INSERT INTO AuxPacientes (CODIGO_PACIENTE, NOMBRE, DOCTOR) VALUES (?, ?, ?)"),
            {paciente, QStringLiteral("x"), doctor.isEmpty() ? QVariant() : QVariant(doctor)},
            "AuxPacientes");
    }
    bool enCola(const QString& paciente)
    {
        return filas(QStringLiteral("AuxPacientes"), QStringLiteral("CODIGO_PACIENTE = ?"), {paciente}) > 0;
    }
    // The doctor the user works for in the agenda (AuxAgendaDoctor.DOCTOR).
    void elegirDoctor(const QString& doctor)
    {
        // Edited through the module's own table, so code that reads AuxAgendaDoctor there finds
        // the new doctor without reopening it.
        datos->AuxAgendaDoctor->Edit();
        datos->AuxAgendaDoctorDOCTOR->setAsString(doctor);
        datos->AuxAgendaDoctor->Post();
    }
};

} // namespace velmora::test
