#pragma once

// The listings of diagnoses and treatments, the diagnosis statistics and the search of similar
// consultations on each engine: the catalogue run (query module, report templates) with helpers
// that lay out patients, companies and the diagnoses and treatments of consultations, and that
// read the scratch tables back.

#include "../tratamientos/TratamientosFixture.h"

#include "platform/db/Database.h"
#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::test {

class ListadosTest : public TratamientosTest
{
protected:
    const QDate hoy = QDate::currentDate();

    void paciente(const QString& codigo, const QString& nombre, const QString& apellidos, Campos campos = {})
    {
        db::Table& t = *datos->Pacientes;
        const bool abierta = t.Active();
        if (!abierta)
            t.Open();
        t.Append();
        datos->PacientesCODIGO_PACIENTE->setAsString(codigo);
        datos->PacientesNOMBRE->setAsString(nombre);
        datos->PacientesAPELLIDOS->setAsString(apellidos);
        for (const auto& [campo, valor] : campos)
            t.FieldByName(QString::fromLatin1(campo))->setValue(valor);
        t.Post();
        if (!abierta)
            t.Close();
    }
    void compania(int codigo, const QString& nombre)
    {
        addRow(*datos->Companias, {{"COMPANIA", codigo}, {"NOMBRE", nombre}});
    }
    // A consultation of `codigo` on `fecha` whose diagnoses are `numeros` (catalogue numbers),
    // under the treatment number `tratamiento`.
    void consultaCon(const QString& codigo, const QDate& fecha, const QString& tratamiento,
                     const QStringList& numeros, const QString& motivo = {})
    {
        anadirConsulta(codigo, fecha, motivo, {}, {{"NUMERO_TRATAMIENTO", tratamiento}});
        for (const QString& numero : numeros)
            datos->Database1
                ->execWrite(QStringLiteral("INSERT INTO DiagnosticosPacientes (NUMERO_TRATAMIENTO, "
                                           "NUMERO_DIAGNOSTICO, DIAGNOSTICO) VALUES (?, ?, ?)"),
                            {tratamiento, numero, textoDiagnostico(numero)},
                            QStringLiteral("DiagnosticosPacientes"))
                .finish();
    }
    QString textoDiagnostico(const QString& numero)
    {
        return datos->Database1
            ->scalar(QStringLiteral("SELECT DIAGNOSTICO FROM Diagnosticos WHERE NUMERO_DIAGNOSTICO = ?"),
                     {numero})
            .toString();
    }

    // The rows of a local scratch table, their columns joined by "|", in `orden`.
    QStringList local(const QString& sql)
    {
        QStringList filas;
        QSqlQuery q = datos->AuxDiagnosticos->database().exec(sql);
        while (q.next()) {
            QStringList columnas;
            for (int i = 0; i < q.record().count(); ++i) {
                // Dates as the listing prints them.
                const QString v = q.value(i).toString();
                const QDate fecha = QDate::fromString(v.left(10), Qt::ISODate);
                columnas << (v.size() >= 10 && fecha.isValid() ? fecha.toString(QStringLiteral("dd/MM/yyyy"))
                                                               : v);
            }
            filas << columnas.join(QLatin1Char('|'));
        }
        q.finish();
        return filas;
    }
    QStringList filasListado()
    {
        return local(QStringLiteral("SELECT DIAGNOSTICO, FECHA, NOMBRE, COMPANIA, CODIGO_PACIENTE FROM "
                                    "AuxDiagnosticos2 ORDER BY DIAGNOSTICO, FECHA, NOMBRE, CODIGO_PACIENTE"));
    }
    QStringList filasEstadistica()
    {
        return local(
            QStringLiteral("SELECT CODIGO, DIAGNOSTICO, TOTAL, EDAD FROM AuxEstadistica2 ORDER BY rowid"));
    }
    QString edadGuardada(const QString& codigo)
    {
        return datos->Database1
            ->scalar(QStringLiteral("SELECT EDAD FROM Pacientes WHERE CODIGO_PACIENTE = ?"), {codigo})
            .toString();
    }
};

} // namespace velmora::test
