// The agenda options dialog, its colour dialog and the deletion of old appointments, driven as a
// person does, checked on the stored rows, on both engines.
#include "ConfiguracionFixture.h"
#include "core/ConConfigurarClaveUsuario.h"
#include "core/ConMensajeInformacion.h"
#include "patients_agenda/ConBorrarCitas.h"
#include "patients_agenda/ConColoresDiasAgenda.h"
#include "patients_agenda/ConConfigurarAgenda.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace velmora {
// Declared by hand so that SetUp can call it. The declaration must keep the signature and
// namespace of the definition, or the program does not link.
void registrarVentanasConfiguracionAgenda();
}

using namespace velmora;
using namespace velmora::test;

namespace {

// The two option helpers go to the database with plain SQL and not through the dialogs, so a test
// proves which row and column were really written, whatever the widgets show.
class OpcionesAgendaTest : public ConfiguracionTest
{
protected:
    void SetUp() override
    {
        ConfiguracionTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so
        // without this check the code below would go on with a half-prepared fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        registrarVentanasConfiguracionAgenda();
        // The mode is set through a static call and so outlives a test; left on, it would turn the
        // clicks of the next test into descriptions.
        ui::InformationMode::setOn(false);
    }
    void TearDown() override
    {
        // InformationModeDescribesTheBoxesInsteadOfChangingThem ends with the mode still on, so it
        // is put back here, also after a test that stopped early.
        ui::InformationMode::setOn(false);
        ConfiguracionTest::TearDown();
    }

    // A column name cannot be a bound value, so it is pasted into the statement and callers must
    // pass literals. The user's name is bound.
    QVariant opcion(const QString& usuario, const QString& campo)
    {
        return compartida().scalar(
            QStringLiteral("SELECT %1 FROM SistemaCalendario WHERE USUARIO = ?").arg(campo), {usuario});
    }
    void ponerOpcion(const QString& usuario, const QString& campo, const QVariant& valor)
    {
        compartida().exec(QStringLiteral("UPDATE SistemaCalendario SET %1 = ? WHERE USUARIO = ?").arg(campo),
                          {valor, usuario});
        // The UPDATE went past the table object, so the change is announced first and the table
        // read again afterwards; otherwise a dialog opened next could start from the old values.
        compartida().noteLocalChange();
        datos->SistemaCalendario->Refresh();
    }
    qint64 filasAgenda(const QString& tabla)
    {
        return contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla));
    }
    // Reads the shared message window after its scripted answer, so it holds the details of the
    // last message shown.
    QString detalles() const { return informacion->MemoDetalles->toPlainText(); }
};

TEST_P(OpcionesAgendaTest, TheColourOfTheOtherKindOfDayIsCrossedOutAndTheLastClickStays)
{
    // The two colours must differ and be stored before the dialog is built: 8 becomes the marked
    // one and 7, Rojo, the blocked one.
    ponerOpcion(QStringLiteral("ANA"), QStringLiteral("COLOR_CITA"), 8);
    ponerOpcion(QStringLiteral("ANA"), QStringLiteral("COLOR_DESCANSO"), 7);
    // This global chooses the column the colour dialog edits, 1 for COLOR_CITA and 0 for
    // COLOR_DESCANSO, so it has to be set before the constructor runs.
    ColorDiasConsulta = 1;
    TColoresDiasAgenda colores;
    ASSERT_TRUE(showActive(colores));
    EXPECT_EQ(colores.windowTitle(), QStringLiteral(" Selección de color"));
    QLabel* rojo = colores.findChild<QLabel*>(QStringLiteral("Rojo"));
    ASSERT_TRUE(rojo);
    EXPECT_FALSE(rojo->isEnabled());
    EXPECT_EQ(rojo->text(), QStringLiteral("X"));
    EXPECT_TRUE(colores.marcado(8)); // Lima
    // The crossed-out colour takes no click.
    QTest::mouseClick(rojo, Qt::LeftButton);
    // Had the click been taken, 7 would be stored here and both kinds of day would share a colour.
    EXPECT_EQ(opcion(QStringLiteral("ANA"), QStringLiteral("COLOR_CITA")).toInt(), 8);

    // Each click is stored at once, with the dialog still open: the column goes from 8 to 11 here
    // and to 2 with the next click.
    QTest::mouseClick(colores.findChild<QLabel*>(QStringLiteral("Azul")), Qt::LeftButton);
    EXPECT_EQ(opcion(QStringLiteral("ANA"), QStringLiteral("COLOR_CITA")).toInt(), 11);
    QTest::mouseClick(colores.findChild<QLabel*>(QStringLiteral("Verde")), Qt::LeftButton);
    EXPECT_EQ(opcion(QStringLiteral("ANA"), QStringLiteral("COLOR_CITA")).toInt(), 2);
    EXPECT_EQ(opcion(QStringLiteral("ANA"), QStringLiteral("COLOR_DESCANSO")).toInt(), 7);
    // Walks all twelve marks, because 8 and 11 must have lost theirs when 2 got its own.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(colores.marcado(i), i == 2) << i;
    EXPECT_TRUE(colores.isVisible()) << "the dialog stays open";

    // The rest days' colour: the days with consultation's colour is the crossed-out one.
    ColorDiasConsulta = 0;
    // This dialog is never shown, so the blocked label and the mark must be ready when the
    // constructor returns.
    TColoresDiasAgenda descanso;
    // COLOR_CITA is 2 since the last click above, which makes Verde the blocked colour now.
    EXPECT_FALSE(descanso.findChild<QLabel*>(QStringLiteral("Verde"))->isEnabled());
    EXPECT_TRUE(descanso.marcado(7));
}

TEST_P(OpcionesAgendaTest, TheBoxesAndColoursEditTheRowTheTableStandsOnAndClosingStoresThem)
{
    TConfigurarAgenda dialogo;
    ASSERT_TRUE(showActive(dialogo));
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Configurar Parámetros de la Agenda"));
    EXPECT_TRUE(dialogo.claimedTables().contains(datos->SistemaCalendario));
    dialogo.CampoAgendaAutomatica->click();
    dialogo.CampoPacientesAbreviados->click();
    ScriptedDialogs dialogos;
    // The answer is queued before the button is clicked, because the colour dialog opens and
    // closes within that click.
    dialogos.onDialog(QStringLiteral("TColoresDiasAgenda"), [](QDialog& d) {
        // The rest days' button must set the global to 0 before opening the dialog; with 1,
        // Amarillo would go to COLOR_CITA.
        EXPECT_EQ(ColorDiasConsulta, 0);
        QTest::mouseClick(d.findChild<QLabel*>(QStringLiteral("Amarillo")), Qt::LeftButton);
        // Rejecting the colour dialog does not undo the choice: 9 is still expected in
        // COLOR_DESCANSO below.
        return int(QDialog::Rejected);
    });
    dialogo.BotonDiasDescanso->click();
    ASSERT_TRUE(dialogos.allUsed());
    QTest::keyClick(&dialogo, Qt::Key_Escape);
    EXPECT_FALSE(dialogo.isVisible());
    EXPECT_TRUE(opcion(QStringLiteral("ANA"), QStringLiteral("AGENDA_AUTOMATICA")).toBool());
    EXPECT_TRUE(opcion(QStringLiteral("ANA"), QStringLiteral("PACIENTE_ABREVIADO")).toBool());
    EXPECT_EQ(opcion(QStringLiteral("ANA"), QStringLiteral("COLOR_DESCANSO")).toInt(), 9);
    // LUIS's row is the control: a write without the right user would change it too.
    EXPECT_FALSE(opcion(QStringLiteral("LUIS"), QStringLiteral("AGENDA_AUTOMATICA")).toBool());
}

TEST_P(OpcionesAgendaTest, InformationModeDescribesTheBoxesInsteadOfChangingThem)
{
    TConfigurarAgenda dialogo;
    ASSERT_TRUE(showActive(dialogo));
    ui::InformationMode::setOn(true);
    // A real mouse click on the box, which must leave it unticked and show the balloon.
    QTest::mouseClick(dialogo.CampoAgendaAutomatica, Qt::LeftButton);
    EXPECT_FALSE(dialogo.CampoAgendaAutomatica->isChecked());
    EXPECT_TRUE(dialogo.balloon()->isVisible());
    EXPECT_TRUE(
        dialogo.balloon()->text().startsWith(QStringLiteral("Asignación de citas de forma automática")))
        << dialogo.balloon()->text().toStdString();
    // click() emits the button's signals without mouse events, so this covers another path than
    // the mouse click on the box above.
    dialogo.BotonColorLaborable->click(); // describes, opens nothing
    EXPECT_TRUE(dialogo.balloon()->text().contains(QStringLiteral("días con cita")));
}

TEST_P(OpcionesAgendaTest, FromTheUsersEditorTheShownUsersRowIsEdited)
{
    // The right is granted behind the table's back, so it is announced and the login done
    // afterwards, before the editor is opened.
    compartida().exec(QStringLiteral("UPDATE Doctores SET SUPERVISOR = ? WHERE DOCTOR = ?"),
                      {true, QStringLiteral("ANA")});
    compartida().noteLocalChange();
    entrarComo(QStringLiteral("ANA"));
    TConfigurarClaveUsuario editor;
    ASSERT_TRUE(showActive(editor));
    // Moves the shared table the editor stands on to LUIS while ANA stays logged in. The options
    // dialog must follow this row and not UsuarioActual.
    ASSERT_TRUE(datos->Doctores->FindKey({QStringLiteral("LUIS")}));
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TConfigurarAgenda"), [](QDialog& d) {
        // The cast is valid because the script is tied to this class name; the two must be changed
        // together.
        auto& opciones = static_cast<TConfigurarAgenda&>(d);
        EXPECT_EQ(opciones.opciones().FieldByName(QStringLiteral("USUARIO"))->AsString(),
                  QStringLiteral("LUIS"));
        opciones.CampoAgendaAutomatica->click();
        opciones.BotonSalir->click();
        return opciones.result();
    });
    editor.BotonAgenda->click();
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(opcion(QStringLiteral("LUIS"), QStringLiteral("AGENDA_AUTOMATICA")).toBool());
    EXPECT_FALSE(opcion(QStringLiteral("ANA"), QStringLiteral("AGENDA_AUTOMATICA")).toBool());
    // Editing another user's options must not leave that user as the current one.
    EXPECT_EQ(UsuarioActual, QStringLiteral("ANA"));
}

// A suite of its own, so it needs its own instantiation at the end; the tests written for the
// parent fixture are not run again under it.
class BorrarCitasTest : public OpcionesAgendaTest
{
protected:
    // One appointment, slot and cancelled hour per year, for two doctors.
    void llenar(int desde, int hasta)
    {
        // Both end years are included. The years 1995 to 2006 with two doctors give 12 × 2 = 24
        // rows in each of the three tables; 2001 to 2002 give 4 in each.
        for (int anio = desde; anio <= hasta; ++anio)
            for (const char* doctor : {"ANA", "LUIS"})
                for (const char* tabla : {"AgendaConsulta", "ConfiguracionAgenda", "ConfiguracionAgenda2"})
                    anadirFila(QLatin1String(tabla), QLatin1String(doctor), 3, 5, anio,
                               QStringLiteral("10:00"));
        // The year 1999 lies inside the range deleted later, so this row's survival shows that the
        // table is left alone and not that its year was missed.
        compartida().exec(
            QStringLiteral("INSERT INTO SistemaAgenda (MES, ANIO, DOCTOR) VALUES (5, 1999, 'ANA')"));
        compartida().noteLocalChange();
    }
    qint64 deAnios(const QString& tabla, int desde, int hasta)
    {
        return contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ANIO >= ? AND ANIO <= ?").arg(tabla),
                      {desde, hasta});
    }
};

TEST_P(BorrarCitasTest, ContinueEmptiesTheAgendaOfTheYearsAndNothingElse)
{
    llenar(1995, 2006);
    TBorrarCitas dialogo;
    ASSERT_TRUE(showActive(dialogo));
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Borrar Citas Antiguas"));
    EXPECT_EQ(dialogo.CurrencyEdit1->value(), 1995);
    // The proposed last year moves with the calendar, so the expected value is worked out from
    // today's date.
    EXPECT_EQ(dialogo.CurrencyEdit2->value(), QDate::currentDate().year() - 1);
    EXPECT_TRUE(dialogo.SecretPanel1->text().contains(QStringLiteral("Este proceso borra las citas")));
    // A fixed end makes the counts below independent of today and leaves 2005 and 2006 as rows
    // that must survive.
    dialogo.CurrencyEdit2->setValue(2004);

    // "Cancelar" to question 22: nothing goes.
    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(22, QDialog::Rejected);
    dialogo.BotonContinuar->click();
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_EQ(filasAgenda(QStringLiteral("AgendaConsulta")), 24);

    // The question has to be accepted before message 97 can come, so the answers are queued in
    // that order.
    dialogos.onMessageNumber(22, QDialog::Accepted).onMessageNumber(97);
    dialogo.BotonContinuar->click();
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(detalles().contains(
        QStringLiteral("  Han sido borradas las citas de la agenda entre los años 1995-2004")))
        << detalles().toStdString();
    for (const char* tabla : {"AgendaConsulta", "ConfiguracionAgenda", "ConfiguracionAgenda2"}) {
        EXPECT_EQ(deAnios(QLatin1String(tabla), 1995, 2004), 0) << tabla;
        // Two years for two doctors leave 2 × 2 = 4 rows in each table.
        EXPECT_EQ(deAnios(QLatin1String(tabla), 2005, 2006), 4) << tabla;
    }
    EXPECT_EQ(filasAgenda(QStringLiteral("SistemaAgenda")), 1) << "the month settings stay";

    // "De" after "A": nothing deleted, message 97 all the same.
    dialogo.CurrencyEdit1->setValue(2006);
    dialogo.CurrencyEdit2->setValue(2005);
    dialogos.onMessageNumber(22, QDialog::Accepted).onMessageNumber(97);
    dialogo.BotonContinuar->click();
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_EQ(filasAgenda(QStringLiteral("AgendaConsulta")), 4);
}

TEST_P(BorrarCitasTest, AFailureAfterTheFirstTableDeletesNothing)
{
    llenar(2001, 2002);
    // The second table cannot be reached: its statement fails after the first one ran.
    compartida().exec(QStringLiteral("ALTER TABLE ConfiguracionAgenda RENAME TO ConfiguracionAgendaAparte"));
    // Called without the dialog, so that the exception reaches the test. The deletions must share
    // one transaction, since the first has already run when the second fails.
    EXPECT_ANY_THROW(borrarCitasAntiguas(*datos, 1995, 2004));
    // On PostgreSQL a failed transaction refuses further statements until it is rolled back, so
    // this rename also shows that the rollback was done.
    compartida().exec(QStringLiteral("ALTER TABLE ConfiguracionAgendaAparte RENAME TO ConfiguracionAgenda"));
    compartida().noteLocalChange();
    EXPECT_EQ(filasAgenda(QStringLiteral("AgendaConsulta")), 4);
    EXPECT_EQ(filasAgenda(QStringLiteral("ConfiguracionAgenda")), 4);
    // The result is the total over the three tables, 3 × 4 = 12, and the call shows that the same
    // connection still works after the failure.
    EXPECT_EQ(borrarCitasAntiguas(*datos, 1995, 2004), 12);
}

TEST_P(OpcionesAgendaTest, Screenshot)
{
    // Pictures for a person to look at: nothing is asserted about them.
    TConfigurarAgenda opciones;
    opciones.show();
    opciones.grab().save(QStringLiteral("/tmp/h29/configurar_agenda.png"));
    ColorDiasConsulta = 1;
    TColoresDiasAgenda colores;
    colores.show();
    colores.grab().save(QStringLiteral("/tmp/h29/colores_dias.png"));
    TBorrarCitas borrar;
    borrar.show();
    borrar.grab().save(QStringLiteral("/tmp/h29/borrar_citas.png"));
}

// Parameterised tests run only where their suite is instantiated, so each of the two fixtures is
// listed with both engines.
INSTANTIATE_TEST_SUITE_P(Motores, OpcionesAgendaTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));
INSTANTIATE_TEST_SUITE_P(Motores, BorrarCitasTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
