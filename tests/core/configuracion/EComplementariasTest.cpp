// The examination-type editor driven as a person uses it: numbering after the highest type
// (a deleted last number is given again), the first type stored at once, the last one deleted,
// two workstations adding at once, the search, the dental wording and the information mode.
#include "EditoresFixture.h"

#include "core/ConConfigurarEComplementarias.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QGroupBox>
#include <QLabel>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives the examination-type window by key presses and checks the outcome twice: in its captions
// and enabled states, and in the table read with SQL. A test first puts rows in the table, then
// opens the window, because captions and buttons are checked against what was there at opening. A
// new row may stay pending in the shared data module until it is left, so the SQL count and the
// dataset can differ on purpose. Where a question is expected, its answer must be scripted before
// the key that raises it.
class EComplementariasTest : public EditoresTest<TConfigurarEComplementarias>
{
protected:
    void tipo(qint64 codigo, const QString& nombre)
    {
        addRow(*datos->ExploracionesC, {{"CODIGO_EXPLORACIONC", codigo}, {"NOMBRE_EXPLORACIONC", nombre}});
    }
    // Reads the table with SQL instead of the window's dataset, so a name typed but not yet posted
    // does not show here. A NULL name comes back as an empty string.
    QString nombreDe(qint64 codigo)
    {
        return valor(QStringLiteral(
                         "SELECT NOMBRE_EXPLORACIONC FROM ExploracionesC WHERE CODIGO_EXPLORACIONC = ?"),
                     {codigo})
            .toString();
    }
};

// Follows one number through its whole life: given, stored, deleted and given again.
TEST_P(EComplementariasTest, NewTypeFollowsTheHighestAndADeletedLastNumberIsGivenAgain)
{
    tipo(1, QStringLiteral("AUDIOMETRÍA"));
    tipo(2, QStringLiteral("ESPIROMETRÍA"));
    // The gap after 2 tells the numbering rules apart: the first free number would be 3 and the
    // row count plus one would be 4, while the highest plus one is 6.
    tipo(5, QStringLiteral("ECOGRAFÍA"));
    TConfigurarEComplementarias& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Configurar Exploraciones complementarias"));
    EXPECT_EQ(v.BotonNuevo->text(), QStringLiteral("Nueva"));
    // The caption shows position and number of rows, not codes: three types read 1/3 although the
    // highest code is 5.
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Exploración Complementaria: 1/3 "));

    pulsar(Qt::Key_F4);
    EXPECT_EQ(datos->ExploracionesCCODIGO_EXPLORACIONC->AsInteger(), 6);
    // The pending row already counts here, as the fourth of four.
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Exploración Complementaria: 4/4 "));
    teclear(v.CampoNombre, QStringLiteral("OTOSCOPIA"));
    // F5 goes to the first type, and leaving the new row is what posts it.
    pulsar(Qt::Key_F5);
    EXPECT_EQ(nombreDe(6), QStringLiteral("OTOSCOPIA"));

    // Back to the last row, so that F9 deletes number 6 and not the first type.
    pulsar(Qt::Key_F8);
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(17, QDialog::Accepted);
        pulsar(Qt::Key_F9);
        // Fatal on purpose: the next line indexes the list.
        ASSERT_EQ(dialogos.seen().size(), 1);
        EXPECT_EQ(dialogos.seen().at(0).text, QStringLiteral("¿Desea borrar la exploración seleccionada?"));
    }
    EXPECT_EQ(filas(QStringLiteral("ExploracionesC")), 3);
    // With 6 gone the highest stored code is 5 again, so 5 + 1 gives 6 a second time.
    pulsar(Qt::Key_F4);
    EXPECT_EQ(datos->ExploracionesCCODIGO_EXPLORACIONC->AsInteger(), 6);
    pulsar(Qt::Key_Escape);
    EXPECT_EQ(filas(QStringLiteral("ExploracionesC")), 4) << "closing stores the pending type";
}

// An empty table is the special case: the first type is posted by F4 itself, whereas a later one
// waits until it is left.
TEST_P(EComplementariasTest, FirstTypeIsStoredAtOnceAndDeletingTheLastLeavesOnlyNewAndExit)
{
    TConfigurarEComplementarias& v = abrir();
    // The widgets that make sense only with a current record; they are switched on and off
    // together.
    const QList<QWidget*> conRegistro = {v.GroupBox1,     v.BotonBorrar,    v.BotonBuscar, v.BotonInicio,
                                         v.BotonAnterior, v.BotonSiguiente, v.BotonFinal};
    for (QWidget* c : conRegistro)
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    {
        ScriptedDialogs dialogos; // keys of disabled buttons do nothing
        pulsar(Qt::Key_F2);
        pulsar(Qt::Key_F9);
        EXPECT_TRUE(dialogos.seen().isEmpty());
    }
    pulsar(Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("ExploracionesC")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_EXPLORACIONC FROM ExploracionesC")).toInt(), 1);
    // The row is stored before a name has been typed, so the name must be allowed to be NULL.
    EXPECT_TRUE(valor(QStringLiteral("SELECT NOMBRE_EXPLORACIONC FROM ExploracionesC")).isNull());
    for (QWidget* c : conRegistro)
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    // Focus may arrive only after events are processed, hence the wait.
    EXPECT_TRUE(waitFor([&] { return v.CampoNombre->hasFocus(); }));

    {
        ScriptedDialogs dialogos;
        // Answering no must keep the row; the same key is then answered yes below.
        dialogos.onMessageNumber(17, QDialog::Rejected);
        pulsar(Qt::Key_F9);
    }
    EXPECT_EQ(filas(QStringLiteral("ExploracionesC")), 1) << "answered no";
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(17, QDialog::Accepted);
        pulsar(Qt::Key_F9);
    }
    EXPECT_EQ(filas(QStringLiteral("ExploracionesC")), 0);
    for (QWidget* c : conRegistro)
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
    EXPECT_TRUE(v.BotonSalir->isEnabled());
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Exploraciones Complementarias"));
}

// Two workstations work out the same number, and the one that posts second has to give way without
// losing what was typed.
TEST_P(EComplementariasTest, TypeAddedElsewhereUnderTheSameNumberMakesThisOneTakeTheNext)
{
    tipo(1, QStringLiteral("AUDIOMETRÍA"));
    TConfigurarEComplementarias& v = abrir();
    pulsar(Qt::Key_F4);
    // Fatal if it is not 2, because the clash below is built on that number.
    ASSERT_EQ(datos->ExploracionesCCODIGO_EXPLORACIONC->AsInteger(), 2);
    teclear(v.CampoNombre, QStringLiteral("DE AQUÍ"));

    auto otro = segundoPuesto();
    otro->ExploracionesC->Open();
    // This row is stored while the window's own number 2 is still pending.
    addRow(*otro->ExploracionesC,
           {{"CODIGO_EXPLORACIONC", 2}, {"NOMBRE_EXPLORACIONC", QStringLiteral("DE ALLÍ")}});

    ScriptedDialogs dialogos; // nothing is said
    // Closing posts the pending row: 2 is taken by now, so it goes in as 3 with its name kept.
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(nombreDe(2), QStringLiteral("DE ALLÍ"));
    EXPECT_EQ(nombreDe(3), QStringLiteral("DE AQUÍ"));
    EXPECT_TRUE(dialogos.seen().isEmpty());
}

TEST_P(EComplementariasTest, SearchMarksItsCallerAndOpensTheExaminationSearch)
{
    tipo(1, QStringLiteral("AUDIOMETRÍA"));
    abrir();
    // Cleared first, so the 1 read at the end can only have been set by the F2 below.
    BusquedaDesdeConfiguracion = 0;
    ScriptedDialogs dialogos;
    // Only one of the two answers is scripted, depending on whether the search window is
    // registered; allUsed() then proves that the expected one appeared.
    if (ventanaRegistrada(QStringLiteral("TBusquedaPruebasConsulta")))
        dialogos.onDialog(QStringLiteral("TBusquedaPruebasConsulta"), [](QDialog&) { return 0; });
    else
        dialogos.onMessageBox(QMessageBox::Ok); // not in this version yet: the notice
    pulsar(Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(BusquedaDesdeConfiguracion, 1);
}

TEST_P(EComplementariasTest, DentalSwitchSpeaksOfWorks)
{
    // Set before the window is opened, since its captions are checked straight after.
    ModoDental = QStringLiteral("SI");
    tipo(1, QStringLiteral("CORONA"));
    TConfigurarEComplementarias& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Configurar Trabajos"));
    EXPECT_EQ(v.BotonNuevo->text(), QStringLiteral("Nuevo"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Trabajo: 1/1 "));
    {
        ScriptedDialogs dialogos;
        // The dental wording has its own message, number 38, in place of 17.
        dialogos.onMessageNumber(38, QDialog::Rejected);
        pulsar(Qt::Key_F9);
        ASSERT_EQ(dialogos.seen().size(), 1);
        EXPECT_EQ(dialogos.seen().at(0).text, QStringLiteral("¿Desea borrar el trabajo seleccionado?"));
    }
    // From this click on, the keys describe their commands; the F9 above had to come before it to
    // raise its question.
    v.BotonAyuda->click();
    ui::Balloon* globo = ui::Balloon::of(&v);
    pulsar(Qt::Key_F4);
    EXPECT_EQ(globo->text(),
              QStringLiteral(
                  "Botón utilizado para crear un nuevo tipo de trabajo. La tecla de función asignada es F4"));
    pulsar(Qt::Key_F2);
    EXPECT_EQ(globo->text(),
              QStringLiteral(
                  "Botón utilizado para buscar trabajos en la base de datos. La tecla de función asignada "
                  "es F2"));
    entrar(v.CampoNombre);
    EXPECT_TRUE(waitFor([&] { return globo->isShowing() && globo->control() == v.CampoNombre; }));
    EXPECT_EQ(globo->text(), QStringLiteral("Nombre del trabajo. Máximo 40 caracteres."));
    // Still one row: the deletion was answered no and F4 only described itself.
    EXPECT_EQ(filas(QStringLiteral("ExploracionesC")), 1);
}

TEST_P(EComplementariasTest, InformationModeDescribesExaminationCommands)
{
    tipo(1, QStringLiteral("AUDIOMETRÍA"));
    TConfigurarEComplementarias& v = abrir();
    v.BotonAyuda->click();
    ui::Balloon* globo = ui::Balloon::of(&v);
    ScriptedDialogs dialogos; // nothing is asked or opened
    // Each key has a text of its own, so a balloon left over from the previous key would fail the
    // comparison.
    comprobarDescripciones({
        {Qt::Key_F4, "Botón utilizado para crear una nueva exploración. La tecla de función asignada es F4"},
        {Qt::Key_F9,
         "Botón utilizado para borrar la exploración que hay en pantalla. La tecla de función asignada "
         "es F9"},
        {Qt::Key_F6,
         "Botón utilizado para moverse a la exploración anterior. La tecla de función asignada es F6"},
        {Qt::Key_F7,
         "Botón utilizado para moverse a la exploración siguiente. La tecla de función asignada es F7"},
        {Qt::Key_F5, "Botón utilizado para moverse a la primera exploración de la base de datos. La tecla de "
                     "función asignada es F5"},
        {Qt::Key_F8, "Botón utilizado para moverse a la última exploración de la base de datos. La tecla de "
                     "función asignada es F8"},
        {Qt::Key_F2,
         "Botón utilizado para buscar exploraciones complementarias en la base de datos. La tecla de "
         "función asignada es F2"},
    });
    EXPECT_TRUE(dialogos.seen().isEmpty());
    EXPECT_EQ(filas(QStringLiteral("ExploracionesC")), 1);
    entrar(v.CampoNombre);
    EXPECT_TRUE(waitFor([&] { return globo->isShowing() && globo->control() == v.CampoNombre; }));
    EXPECT_EQ(globo->text(),
              QStringLiteral("Nombre de la exploración complementaria. Máximo 40 caracteres."));
}

// Runs each of the tests above once per engine, as numbering and clashes depend on what the
// database reports.
INSTANTIATE_TEST_SUITE_P(Motores, EComplementariasTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
