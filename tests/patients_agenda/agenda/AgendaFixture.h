#pragma once

// A run of the program on each engine as the login leaves it for the appointment book: a new
// shared store (SQLite, and PostgreSQL when VELMORA_TEST_PGSQL is set) and local store, the
// data module with its rules, the message dialogs, the table registry behind the windows'
// claims, and the user ANA logged in; helpers to lay out slots, appointments and patients.

#include "core/ConMain.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ProgramaFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "patients_agenda/ConSeleccionarDoctor.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "support/ScriptedDialogs.h"
#include "support/QtPrinters.h"

#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QSqlQuery>
#include <memory>

namespace velmora::test {

class AgendaTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        UsuarioSupervisor = 0;
        NombresDoctores = QStringList(20, QStringLiteral("$"));
        CitaOtroDoctor = 0;
        CitasAgendaAbierto = 0;
        anadirUsuario(QStringLiteral("ANA"));
        anadirUsuario(QStringLiteral("LUIS"));
        entrarComo(QStringLiteral("ANA"));
    }

    void TearDown() override
    {
        if (datos) {
            UsuarioSupervisor = 0;
            NombresDoctores = QStringList(20, QStringLiteral("$"));
        }
        ProgramaMotorTest::TearDown();
    }

    void anadirUsuario(const QString& nombre, bool citasConsulta = false, const QString& especialidad = {})
    {
        anadirDoctor(*datos, nombre, [&] {
            datos->DoctoresCITAS_CONSULTA->setAsBoolean(citasConsulta);
            datos->DoctoresESPECIALIDAD->setAsString(especialidad);
        });
    }

    void entrarComo(const QString& usuario) { iniciarSesion(*datos, usuario); }

    void anadirPaciente(const QString& codigo, const QString& nombre, const QString& apellidos,
                        const QString& telefono = {}, const QString& movil = {},
                        const QVariant& compania = {})
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, TELEFONO, MOVIL, "
                               "COMPANIA) VALUES (?, ?, ?, ?, ?, ?)"),
                {codigo, nombre, apellidos, nulo(telefono), nulo(movil), compania},
                QStringLiteral("Pacientes"))
            .finish();
    }
    void anadirCompania(int codigo, const QString& nombre)
    {
        datos->Database1
            ->execWrite(QStringLiteral("INSERT INTO Companias (COMPANIA, NOMBRE) VALUES (?, ?)"),
                        {codigo, nombre}, QStringLiteral("Companias"))
            .finish();
    }
    void anadirHuecos(const QString& doctor, const QDate& fecha, const QStringList& horas)
    {
        for (const QString& hora : horas)
            datos->Database1
                ->execWrite(QStringLiteral("INSERT INTO ConfiguracionAgenda (MES, ANIO, DIA, HORA, DOCTOR, "
                                           "HORA_MODIFICADA) VALUES (?, ?, ?, ?, ?, 0)"),
                            {fecha.month(), fecha.year(), fecha.day(), hora, doctor},
                            QStringLiteral("ConfiguracionAgenda"))
                .finish();
    }
    void anadirCita(const QString& doctor, const QDate& fecha, const QString& hora, const QString& paciente,
                    const QString& notas = {}, const QString& usuario = QStringLiteral("LUIS"),
                    bool enEspera = false)
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, CODIGO_PACIENTE, "
                               "OBSERVACIONES, USUARIO, EN_ESPERA, EN_CONSULTA, FIN_CONSULTA) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {fecha.month(), fecha.day(), fecha.year(), hora, doctor, nulo(paciente), nulo(notas), usuario,
                 enEspera, false, false},
                QStringLiteral("AgendaConsulta"))
            .finish();
    }

    QVariant guardado(const QString& sql, const QVariantList& valores = {})
    {
        QSqlQuery q = datos->Database1->exec(sql, valores);
        const QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    }
    qint64 cuentaCitas(const QString& doctor = {})
    {
        if (doctor.isEmpty())
            return guardado(QStringLiteral("SELECT count(*) FROM AgendaConsulta")).toLongLong();
        return guardado(QStringLiteral("SELECT count(*) FROM AgendaConsulta WHERE DOCTOR = ?"), {doctor})
            .toLongLong();
    }
    QVariant campoCita(const QString& doctor, const QDate& fecha, const QString& hora, const QString& campo)
    {
        return guardado(
            QStringLiteral("SELECT %1 FROM AgendaConsulta WHERE MES = ? AND DIA = ? AND ANIO = ? AND "
                           "HORA = ? AND DOCTOR = ?")
                .arg(campo),
            {fecha.month(), fecha.day(), fecha.year(), hora, doctor});
    }

    static QVariant nulo(const QString& texto) { return texto.isEmpty() ? QVariant() : QVariant(texto); }

    // The doctor chooser, when it comes, answered with `doctor` picked.
    static void elegirEnSelector(ScriptedDialogs& guion, const QString& doctor)
    {
        guion.onDialog(QStringLiteral("TSeleccionarDoctor"), [doctor](QDialog& d) {
            auto& selector = static_cast<TSeleccionarDoctor&>(d);
            for (int i = 0; i < selector.ListaSeleccion->count(); ++i)
                if (selector.ListaSeleccion->item(i)->text() == doctor)
                    selector.ListaSeleccion->setCurrentRow(i);
            return int(QDialog::Accepted);
        });
    }
};

} // namespace velmora::test
