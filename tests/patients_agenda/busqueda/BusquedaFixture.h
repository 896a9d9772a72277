#pragma once

// A run of the program on each engine as the login leaves it for the patient search and the
// patient dialogs: a new shared store (SQLite, and PostgreSQL when VELMORA_TEST_PGSQL is set)
// and local store, the data module with its rules, the query module, the message dialogs, the
// table registry behind the windows' claims, and the user ANA logged in.
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ModuloConsultas.h"
#include "core/PacienteActual.h"
#include "core/ProgramaFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <QVariantMap>
#include <memory>

namespace velmora::test {

class BusquedaTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        SinCopiaPaciente = 0;
        IgnorarClick = 0;
        consultas.abrir(*datos);
        anadirUsuario(QStringLiteral("ANA"));
        anadirUsuario(QStringLiteral("LUIS"));
        entrarComo(QStringLiteral("ANA"));
    }

    void TearDown() override
    {
        if (datos) {
            consultas.cerrar();
        }
        // The option a search remembers lasts the run: the next case starts on surnames again.
        recordarOpcionBusqueda(OpcionBusqueda::Apellidos);
        ProgramaMotorTest::TearDown();
    }

    void anadirUsuario(const QString& nombre)
    {
        anadirDoctor(*datos, nombre, [] {});
    }

    // The login of `usuario`: the per-user tables open and filtered to the user's rows, as
    // they stay for the whole session.
    void entrarComo(const QString& usuario) { iniciarSesion(*datos, usuario); }

    // The window that opens the dialogs holds the patients under its own name.
    void abrirPacientesComo(const QString& ventana = QStringLiteral("Agenda"))
    {
        datos->AbrirTabla(datos->Pacientes, ventana);
    }

    // Appends a patient through the table, as a window posts it; `campos` are further fields.
    void anadirPaciente(const QString& codigo, const QString& nombre, const QString& apellidos,
                        const QVariantMap& campos = {})
    {
        db::Table& p = *datos->Pacientes;
        const bool abierta = p.Active();
        if (!abierta)
            p.Open();
        p.Append();
        datos->PacientesCODIGO_PACIENTE->setAsString(codigo);
        datos->PacientesNOMBRE->setAsString(nombre);
        datos->PacientesAPELLIDOS->setAsString(apellidos);
        for (auto it = campos.begin(); it != campos.end(); ++it)
            p.FieldByName(it.key())->setValue(it.value());
        p.Post();
        if (!abierta)
            p.Close();
    }

    // A value of the shared store, read by SQL whatever the cursors show.
    QVariant guardado(const QString& sql, const QVariantList& valores = {})
    {
        QSqlQuery q = datos->Database1->exec(sql, valores);
        const QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    }

    QVariant campoPaciente(const QString& codigo, const QString& campo)
    {
        return guardado(QStringLiteral("SELECT %1 FROM Pacientes WHERE CODIGO_PACIENTE = ?").arg(campo),
                        {codigo});
    }

    qint64 pacientes() { return guardado(QStringLiteral("SELECT count(*) FROM Pacientes")).toLongLong(); }

    QVariant contadorPacientes()
    {
        return guardado(QStringLiteral("SELECT CODIGO_PACIENTE FROM Contadores"));
    }

    void ponerContadores(const QVariant& codigo, const QVariant& compania)
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("UPDATE Contadores SET CODIGO_PACIENTE = ?, COMPANIA_PREDETERMINADA = ?"),
                {codigo, compania}, QStringLiteral("Contadores"))
            .finish();
    }

    // The patient in hand of a user, read from the local store.
    QString pacienteEnMano(const QString& usuario)
    {
        QSqlQuery q = datos->Database2->exec(
            QStringLiteral("SELECT CODIGO_PACIENTE FROM AuxAgendaConsulta WHERE USUARIO = ?"), {usuario});
        const QString codigo = q.next() ? q.value(0).toString() : QString();
        q.finish();
        return codigo;
    }

    ModuloConsultas consultas;
};

} // namespace velmora::test
