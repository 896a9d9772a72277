#pragma once

// The history of modifications as a supervisor reads it: patient 00001 (Ana Ruiz Núñez) and
// patient 00002 (Berta Bueno), the report templates and the company's row, the user ANA logged
// in. Each test writes the snapshot rows (ConsultaP and the rows hanging on it) directly, and
// may compare every shared table before and after a viewer ran.

#include "../historia/HistoriaFixture.h"

#include "core/TableDefinitions.h"
#include "platform/db/Database.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::test {

class ModificacionesTest : public HistoriaTest
{
protected:
    static inline const QString kPaciente2 = QStringLiteral("00002");

    void SetUp() override
    {
        HistoriaTest::SetUp();
        if (!datos)
            return;
        EdicionReducida = 0;
        addRow(*datos->Pacientes,
               {{"CODIGO_PACIENTE", kPaciente2}, {"NOMBRE", "Berta"}, {"APELLIDOS", "Bueno"}});
    }

    void TearDown() override
    {
        if (datos)
            EdicionReducida = 0;
        HistoriaTest::TearDown();
    }

    // A snapshot of the consultation (paciente, fecha): its number, the consultation's closer,
    // and the other fields given.
    void anadirInstantanea(const QString& paciente, const QDate& fecha, int numero, const QString& usuario,
                           Values campos = {})
    {
        db::Table& copias = *datos->ConsultaP;
        const bool abierta = copias.Active();
        if (!abierta)
            copias.Open();
        copias.Append();
        datos->ConsultaPCODIGO_PACIENTE->setAsString(paciente);
        datos->ConsultaPFECHA->setAsDate(fecha);
        datos->ConsultaPAUTO->setAsInteger(numero);
        if (!usuario.isEmpty())
            datos->ConsultaPUSUARIO->setAsString(usuario);
        for (const auto& [campo, valor] : campos)
            copias.FieldByName(QString::fromLatin1(campo))->setValue(valor);
        copias.Post();
        if (!abierta)
            copias.Close();
    }

    // Every row of every shared table, as text, each table's rows sorted; `sin` leaves a table out.
    QMap<QString, QStringList> tablasCompartidas(const QString& sin = {})
    {
        QMap<QString, QStringList> volcado;
        db::Database& base = *datos->Database1;
        for (const TableDefinition* tabla : storedTables(QString::fromLatin1(kSharedDatabase))) {
            const QString nombre = tabla->table.name;
            if (nombre.compare(sin, Qt::CaseInsensitive) == 0)
                continue;
            QStringList filas;
            QSqlQuery fila = base.exec(QStringLiteral("SELECT * FROM %1").arg(base.identifier(nombre)));
            while (fila.next()) {
                QStringList valores;
                for (int c = 0; c < fila.record().count(); ++c)
                    valores << fila.value(c).toString();
                filas << valores.join(QChar(0x1f));
            }
            fila.finish();
            filas.sort();
            volcado.insert(nombre, filas);
        }
        return volcado;
    }

    // The closer of consultation (paciente, fecha) as stored; "(ninguna)" without one.
    QString cerrador(const QString& paciente, const QDate& fecha)
    {
        const QVariant usuario = datos->Database1->scalar(
            QStringLiteral(
                "SELECT COALESCE(USUARIO, '') FROM Consulta WHERE CODIGO_PACIENTE = ? AND FECHA = ?"),
            {paciente, datos->Database1->toSql(db::FieldType::Date, fecha)});
        return usuario.isValid() ? usuario.toString() : QStringLiteral("(ninguna)");
    }
};

} // namespace velmora::test
