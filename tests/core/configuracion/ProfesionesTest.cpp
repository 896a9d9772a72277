// The professions editor driven as a person uses it: the first profession and its code, codes
// that a patient still carries, typing stored on leaving, deletion, two workstations adding at
// once, a row another workstation holds and the information mode.
#include "EditoresFixture.h"

#include "core/ConConfigurarProfesiones.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QGroupBox>
#include <QLabel>

using namespace velmora;
using namespace velmora::test;

namespace {

// Exercises the professions window through the keyboard and compares what it shows with what SQL
// finds stored. The tests lean on the difference between a pending row, which the panel's counter
// and the dataset already include, and a stored one, which appears in the table only after the row
// is left or the window closed. A second data module plays another workstation, either taking a
// code first or holding a row. Rows are put in place before the window is opened, and expected
// messages are scripted before the key or typing that brings them.
class ProfesionesTest : public EditoresTest<TConfigurarProfesiones>
{
protected:
    void profesion(qint64 codigo, const QString& nombre)
    {
        addRow(*datos->Profesiones, {{"PROFESION", codigo}, {"NOMBRE", nombre}});
    }
    QString nombreDe(qint64 codigo)
    {
        // Gives a single value, so it cannot reveal two rows with the same code; a test that cares
        // has to count them.
        return valor(QStringLiteral("SELECT NOMBRE FROM Profesiones WHERE PROFESION = ?"), {codigo})
            .toString();
    }
};

// Goes from an empty table to one profession and back, then once more to a first profession.
TEST_P(ProfesionesTest, FirstProfessionIsStoredWithCode1BeforeANameAndTheLastDeletedDisablesThePanel)
{
    TConfigurarProfesiones& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Configurar Profesiones"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Profesiones"));
    EXPECT_FALSE(v.GroupBox1->isEnabled());
    // The new button is left out of the list because it is the way out of the empty state.
    for (QWidget* b : {v.BotonBorrar, v.BotonInicio, v.BotonAnterior, v.BotonSiguiente, v.BotonFinal})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    pulsar(Qt::Key_F9); // its button is disabled: nothing is asked
    pulsar(Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Profesiones")), 1) << "stored at once";
    EXPECT_EQ(valor(QStringLiteral("SELECT PROFESION FROM Profesiones")).toInt(), 1);
    // NULL shows that the row was posted by F4 alone, ahead of any typing.
    EXPECT_TRUE(valor(QStringLiteral("SELECT NOMBRE FROM Profesiones")).isNull());
    EXPECT_TRUE(v.GroupBox1->isEnabled());
    for (QWidget* b : {v.BotonBorrar, v.BotonInicio, v.BotonAnterior, v.BotonSiguiente, v.BotonFinal})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(waitFor([&] { return v.CampoNombre->hasFocus(); }));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Profesión: 1/1 "));
    teclear(v.CampoNombre, QStringLiteral("EBANISTA"));
    // Typing a name changes the row but not its place, so the counter stays at 1/1.
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Profesión: 1/1 "));

    {
        ScriptedDialogs dialogos;
        // Scripted before F9, which raises message 16 and needs an answer to go on.
        dialogos.onMessageNumber(16, QDialog::Accepted);
        pulsar(Qt::Key_F9);
        ASSERT_EQ(dialogos.seen().size(), 1);
        EXPECT_EQ(dialogos.seen().at(0).text, QStringLiteral("¿Desea borrar la profesión seleccionada?"));
    }
    EXPECT_EQ(filas(QStringLiteral("Profesiones")), 0);
    EXPECT_FALSE(v.GroupBox1->isEnabled());
    EXPECT_FALSE(v.BotonBorrar->isEnabled());
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Profesiones"));

    // Nobody carries code 1 any more: the next profession takes it again.
    pulsar(Qt::Key_F4);
    // The table is empty and no patient has a profession here, so the numbering starts again at 1.
    EXPECT_EQ(valor(QStringLiteral("SELECT PROFESION FROM Profesiones")).toInt(), 1);
    EXPECT_TRUE(v.GroupBox1->isEnabled());
}

// A code is not free merely because its profession is gone: reusing it would give the patient who
// carries it an unrelated profession.
TEST_P(ProfesionesTest, NewProfessionSkipsCodesPatientsStillCarryAndIsStoredWhenLeft)
{
    profesion(1, QStringLiteral("EBANISTA"));
    profesion(2, QStringLiteral("HERRERO"));
    // Profession 3 was deleted, but a patient still has it.
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"PROFESION", 3}});
    TConfigurarProfesiones& v = abrir();
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Profesión: 1/2 "));

    pulsar(Qt::Key_F4);
    // The highest stored code is 2, but the patient carries 3, so the new one gets 4.
    EXPECT_EQ(datos->ProfesionesPROFESION->AsInteger(), 4);
    EXPECT_EQ(filas(QStringLiteral("Profesiones")), 2) << "not stored until it is left";
    // The panel counts the pending row as the third, while the SQL count above still finds two.
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Profesión: 3/3 "));
    teclear(v.CampoNombre, QStringLiteral("PEÑISTA"));
    // Going to the first row leaves the new one and so posts it.
    pulsar(Qt::Key_F5);
    EXPECT_EQ(nombreDe(4), QStringLiteral("PEÑISTA"));
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("EBANISTA"));

    // Code 4 is now stored and is the highest, so this row becomes 5.
    pulsar(Qt::Key_F4);
    teclear(v.CampoNombre, QStringLiteral("SASTRE"));
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(nombreDe(5), QStringLiteral("SASTRE")) << "closing stores the pending profession";
    EXPECT_FALSE(datos->Profesiones->Active()) << "the claim is released";
}

// Here the clash is met by moving to another row, with the window staying open.
TEST_P(ProfesionesTest, ProfessionAddedElsewhereUnderTheSameCodeMakesThisOneTakeTheNext)
{
    profesion(1, QStringLiteral("EBANISTA"));
    TConfigurarProfesiones& v = abrir();
    pulsar(Qt::Key_F4);
    // The rest is meaningless unless both workstations chose 2.
    ASSERT_EQ(datos->ProfesionesPROFESION->AsInteger(), 2);
    teclear(v.CampoNombre, QStringLiteral("DE AQUÍ"));

    auto otro = segundoPuesto();
    otro->Profesiones->Open();
    // Takes code 2 in the table while the window's row is still pending.
    addRow(*otro->Profesiones, {{"PROFESION", 2}, {"NOMBRE", QStringLiteral("DE ALLÍ")}});

    ScriptedDialogs dialogos; // nothing is said
    pulsar(Qt::Key_F5);
    // Browse means the second attempt, with code 3, was completed and no insert is left open.
    EXPECT_EQ(datos->Profesiones->State(), db::DataSetState::Browse);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Profesiones WHERE PROFESION = 2")).toInt(), 1)
        << "one code names one profession";
    EXPECT_EQ(nombreDe(2), QStringLiteral("DE ALLÍ"));
    EXPECT_EQ(nombreDe(3), QStringLiteral("DE AQUÍ"));
    EXPECT_TRUE(dialogos.seen().isEmpty());
}

TEST_P(ProfesionesTest, ProfessionHeldByAnotherWorkstationGivesMessage53AndClosingUntouchedSaysNothing)
{
    profesion(1, QStringLiteral("EBANISTA"));
    auto otro = segundoPuesto();
    otro->Profesiones->Open();
    // Starting the edit is what holds the row; it has to happen before the window tries to change
    // the same one.
    otro->Profesiones->Edit();
    TConfigurarProfesiones& v = abrir();
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(53);
        // The refusal comes at the first attempt to change the name, not when the window opens.
        teclear(v.CampoNombre, QStringLiteral("X"));
        EXPECT_TRUE(dialogos.allUsed());
    }
    // The refused edit leaves nothing pending, which is why closing has nothing to write
    // afterwards.
    EXPECT_EQ(datos->Profesiones->State(), db::DataSetState::Browse);
    EXPECT_TRUE(v.isVisible());
    {
        ScriptedDialogs dialogos; // the row was not changed here: closing writes nothing
        pulsar(Qt::Key_Escape);
        EXPECT_TRUE(dialogos.seen().isEmpty());
    }
    EXPECT_FALSE(v.isVisible());
    // Lets the row go without writing, so the name read next must be the one first stored.
    otro->Profesiones->Cancel();
    EXPECT_EQ(nombreDe(1), QStringLiteral("EBANISTA"));
}

TEST_P(ProfesionesTest, InformationModeDescribesInsteadOfActing)
{
    profesion(1, QStringLiteral("EBANISTA"));
    TConfigurarProfesiones& v = abrir();
    v.BotonAyuda->click();
    // Fatal, because with the mode off F9 would ask its question and Escape would close the
    // window.
    ASSERT_TRUE(ui::InformationMode::isOn());
    ui::Balloon* globo = ui::Balloon::of(&v);
    // Escape is included as well: it has to describe itself and leave the window open.
    comprobarDescripciones({
        {Qt::Key_F4,
         "Botón utilizado para crear una nueva profesión en la base de datos. La tecla de función "
         "asignada es F4"},
        {Qt::Key_F9,
         "Botón utilizado para borrar la profesión que hay en pantalla de la base de datos. La tecla "
         "de función asignada es F9"},
        {Qt::Key_F7, "Botón utilizado para moverse a la siguiente profesión de la base de datos. La tecla de "
                     "función asignada es F7"},
        {Qt::Key_F6, "Botón utilizado para moverse a la anterior profesión de la base de datos. La tecla de "
                     "función asignada es F6"},
        {Qt::Key_F5, "Botón utilizado para moverse a la primera profesión de la base de datos. La tecla de "
                     "función asignada es F5"},
        {Qt::Key_F8, "Botón utilizado para moverse a la última profesión de la base de datos. La tecla de "
                     "función asignada es F8"},
        {Qt::Key_Escape,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
    });
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(filas(QStringLiteral("Profesiones")), 1);
    // Needed beside the row count: a new profession started by F4 would be pending and the count
    // would still say 1.
    EXPECT_EQ(datos->Profesiones->State(), db::DataSetState::Browse);
    entrar(v.CampoNombre);
    EXPECT_TRUE(waitFor([&] { return globo->isShowing() && globo->control() == v.CampoNombre; }));
    EXPECT_EQ(globo->text(), QStringLiteral("Nombre de la profesión. Máximo 30 caracteres."));
}

// Both engines have to pass the same checks, the clash of codes and the held row among them.
INSTANTIATE_TEST_SUITE_P(Motores, ProfesionesTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
