// A full restore on a single workstation, from an archive made while the patient file was open:
// the table registry keeps only the claims of the windows open now, so afterwards the patient
// file and the professions editor open on the restored data, without a restart.
#include "core/ConConfigurarProfesiones.h"
#include "core/CopiaSeguridadFixture.h"
#include "patients_agenda/ConPaciente.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/UiTestSupport.h"

#include <QLabel>
#include <QMap>
#include <QSqlQuery>
#include <memory>

using namespace velmora;

namespace {

class RestauracionTest : public test::CopiaPuestoUnicoTest
{
protected:
    // The rows of the workstation's registry held now: table, and the name that holds it.
    QMap<QString, QString> reclamadas()
    {
        QMap<QString, QString> filas;
        db::Database& local = *datos->Database2;
        QSqlQuery q =
            local.exec(QStringLiteral("SELECT NOMBRE_TABLA, FORMULARIO FROM Tablas WHERE ACTIVA = ? "
                                      "OR FORMULARIO IS NOT NULL"),
                       {local.toSql(db::FieldType::Boolean, true)});
        while (q.next())
            filas.insert(q.value(0).toString(), q.value(1).toString());
        q.finish();
        return filas;
    }
};

TEST_P(RestauracionTest, ThePatientFileAndTheProfessionsOpenOnTheRestoredData)
{
    if (!datos)
        return;
    anadirPaciente(QStringLiteral("00001"), QStringLiteral("GARCÍA"));
    db->exec(QStringLiteral("INSERT INTO Profesiones (PROFESION, NOMBRE) VALUES (1, 'ALBAÑIL')"));
    QString archivo;
    {
        TPaciente ficha;
        ASSERT_TRUE(test::showActive(ficha));
        ASSERT_EQ(reclamadas().value(QStringLiteral("Pacientes")), QStringLiteral("Paciente"));
        ASSERT_EQ(reclamadas().value(QStringLiteral("Profesiones")), QStringLiteral("Paciente"));
        archivo = copiar(QStringLiteral("con la ficha abierta"));
        ASSERT_EQ(estado, QStringLiteral("Copia Finalizada"));
        ficha.close();
    }
    ASSERT_TRUE(reclamadas().isEmpty());
    anadirPaciente(QStringLiteral("00002"), QStringLiteral("LÓPEZ"));
    db->exec(QStringLiteral("INSERT INTO Profesiones (PROFESION, NOMBRE) VALUES (2, 'BOMBERO')"));

    // The professions editor stays open through the restore: its claim is one of now.
    auto editor = std::make_unique<TConfigurarProfesiones>();
    ASSERT_TRUE(test::showActive(*editor));
    restaurar(archivo);
    EXPECT_EQ(estado, QStringLiteral("Fin de Restauracion"));
    EXPECT_TRUE(dialogos.messageNumbers().isEmpty());
    EXPECT_EQ(reclamadas(), (QMap<QString, QString>{
                                {QStringLiteral("Profesiones"), QStringLiteral("ConfigurarProfesiones")}}));
    editor->close();
    editor.reset();
    EXPECT_TRUE(reclamadas().isEmpty());
    EXPECT_FALSE(datos->Profesiones->Active()) << "its holder closed it";

    {
        TPaciente ficha;
        ASSERT_TRUE(test::showActive(ficha));
        ASSERT_TRUE(datos->Pacientes->Active());
        EXPECT_EQ(ficha.CampoNombre->text(), QStringLiteral("GARCÍA"));
        EXPECT_TRUE(ficha.Panel2->text().startsWith(QStringLiteral(" Paciente: 1/1 ")))
            << ficha.Panel2->text().toStdString();
        TConfigurarProfesiones profesiones;
        ASSERT_TRUE(test::showActive(profesiones));
        ASSERT_TRUE(datos->Profesiones->Active());
        EXPECT_EQ(profesiones.CampoNombre->text(), QStringLiteral("ALBAÑIL"));
        EXPECT_EQ(profesiones.Panel3->text(), QStringLiteral(" Profesión: 1/1 "));
        profesiones.close();
        ficha.close();
    }
    EXPECT_TRUE(reclamadas().isEmpty());
    EXPECT_FALSE(datos->Pacientes->Active());
}

VELMORA_ENGINE_TESTS(RestauracionTest);

} // namespace
