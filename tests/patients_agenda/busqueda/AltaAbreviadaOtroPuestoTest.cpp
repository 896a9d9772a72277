// The quick creation's "Cancelar" when another workstation has deleted the half-made patient and
// stored a new one meanwhile: the new patient is another row, never taken for the one the dialog
// made, and stays stored.
#include "BusquedaFixture.h"
#include "patients_agenda/ConPacientesAbreviados.h"
#include "platform/db/Table.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QTest>

using namespace velmora;
using velmora::test::BusquedaTest;

namespace {

// Plays two workstations against each other on one shared store. The dialog makes its patient on
// opening; a second store object then deletes that row and adds patient 00090, and the dialog is
// cancelled by button or by Esc. The cancel must leave 00090 stored and put the user back on
// patient 00007, who was current before. The cases share the store, so each one clears up after
// itself.
class AltaAbreviadaOtroPuestoTest : public BusquedaTest
{
protected:
    void SetUp() override
    {
        BusquedaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        abrirPacientesComo(QStringLiteral("CitasAgenda"));
        anadirPaciente(QStringLiteral("00007"), QStringLiteral("ANA"), QStringLiteral("PREVIA"));
        ponerPacienteActual(*datos, QStringLiteral("00007"));
        ponerContadores(41, QVariant());
        // The counters were written by SQL and not through a table, so the change is noted on the
        // store by hand.
        datos->Database1->noteLocalChange();
    }
};

TEST_P(AltaAbreviadaOtroPuestoTest, CancelLeavesThePatientAnotherWorkstationStoredMeanwhile)
{
    const struct
    {
        const char* nombre;
        bool conEsc;
    } casos[] = {{"Cancelar", false}, {"Esc", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TPacientesAbreviados dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        const QString suyo = dialogo.alta().codigo();
        const qint64 fila = datos->Pacientes->currentRowId();
        // Being the last row matters: if the next number were simply the highest plus one,
        // deleting this row would free its number for the new patient, and the check further down
        // would have nothing to catch.
        ASSERT_EQ(fila, guardado(QStringLiteral("SELECT max(vrow_id) FROM Pacientes")).toLongLong())
            << "the half-made patient is the last row";

        // Another workstation deletes the half-made patient and stores a patient of its own.
        auto otro = openStore(QStringLiteral("Otro"));
        otro->execWrite(QStringLiteral("DELETE FROM Pacientes WHERE CODIGO_PACIENTE = ?"), {suyo},
                        QStringLiteral("Pacientes"))
            .finish();
        db::Table pacientes(*otro, datos->Pacientes->definition());
        pacientes.Open();
        pacientes.Append();
        pacientes.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00090"));
        pacientes.FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("JUAN"));
        pacientes.FieldByName(QStringLiteral("APELLIDOS"))->setAsString(QStringLiteral("ZAPATA"));
        pacientes.Post();
        // Were the number the same, a cancel that deletes by row number would hit the other
        // workstation's patient.
        EXPECT_NE(pacientes.currentRowId(), fila) << "the deleted patient's number is not given again";
        pacientes.Close();

        if (caso.conEsc)
            QTest::keyClick(dialogo.CampoNombre, Qt::Key_Escape);
        else
            QTest::mouseClick(dialogo.BotonCancelar, Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return !dialogo.isVisible(); }));
        EXPECT_EQ(campoPaciente(QStringLiteral("00090"), QStringLiteral("APELLIDOS")).toString(),
                  QStringLiteral("ZAPATA"))
            << "the other workstation's patient is still stored";
        // The half-made patient must stay gone: cancelling may not store him again.
        EXPECT_TRUE(campoPaciente(suyo, QStringLiteral("CODIGO_PACIENTE")).isNull());
        // Checked in the local store as well as on the cursor, since both have to return to the
        // patient set in SetUp.
        EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00007"));
        EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00007"));

        // Removes 00090 so that the Esc case can store the same code again. The deletion goes
        // through the other store object, so it is then noted on Database1.
        otro->execWrite(QStringLiteral("DELETE FROM Pacientes WHERE CODIGO_PACIENTE = '00090'"), {},
                        QStringLiteral("Pacientes"))
            .finish();
        datos->Database1->noteLocalChange();
    }
}

VELMORA_ENGINE_TESTS(AltaAbreviadaOtroPuestoTest);

} // namespace
