// The user's personal data while another workstation deletes the user the window was opened on.
#include "core/ConDoctoresDatos.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>

using namespace velmora;
using velmora::test::ScriptedDialogs;

namespace {

// Two workstations share one Doctores table here: datos, supplied by the base fixture, and otro, a
// second TDatos. The test seeds ANA and LUIS, opens the window on ANA, deletes her through otro
// and then types into the window. Stored rows are compared before and after the typing, so a value
// written to either user shows up.
class DatosUsuarioOtroPuestoTest : public test::ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        // datos can still be null once the base SetUp returns, and opening the tables through it
        // would then crash.
        if (!datos)
            return;
        datos->Doctores->Open();
        datos->Provincias->Open();
    }

    void TearDown() override
    {
        // The second workstation goes first, so it does not outlive what the base teardown takes
        // down.
        otro.reset();
        ProgramaMotorTest::TearDown();
    }

    // ANA and, after her, LUIS with his data.
    void dosUsuarios()
    {
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Doctores"), {}, QStringLiteral("Doctores"))
            .finish();
        datos->Database1->noteLocalChange();
        test::anadirDoctor(*datos, QStringLiteral("ANA"), [] {});
        test::anadirDoctor(*datos, QStringLiteral("LUIS"), [this] {
            datos->DoctoresNOMBRE->setAsString(QStringLiteral("Luis Pérez"));
            datos->DoctoresTELEFONO->setAsString(QStringLiteral("911222333"));
        });
        ASSERT_TRUE(datos->Doctores->FindKey({QStringLiteral("ANA")}));
    }

    // Reads by SQL instead of the shared cursor, so unposted edits do not show and the cursor
    // stays put. Each row becomes one string in key order, such as "LUIS;Luis Pérez;911222333;"
    // while MOVIL is unset, and two snapshots compare with a plain ==.
    QStringList usuariosGuardados()
    {
        QStringList filas;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT DOCTOR, NOMBRE, TELEFONO, MOVIL FROM Doctores ORDER BY DOCTOR"));
        while (q.next())
            filas << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString()}
                         .join(QLatin1Char(';'));
        q.finish();
        return filas;
    }

    // Another workstation deletes the user.
    void borrarEnOtroPuesto(const QString& usuario)
    {
        // Built on first use and kept for the second round of the loop.
        if (!otro)
            otro = segundoPuesto();
        db::Table& doctores = *otro->Doctores;
        doctores.Open();
        ASSERT_TRUE(doctores.FindKey({usuario}));
        doctores.Delete();
        doctores.Close();
    }

    std::unique_ptr<TDatos> otro;
};

// The window tells so once and closes, however the person leaves it, and what was typed is
// stored neither on the user gone nor on the user the shared cursor moved on to.
TEST_P(DatosUsuarioOtroPuestoTest, PersonalDataOfAUserDeletedElsewhereAreStoredNowhere)
{
    for (const bool conEsc : {true, false}) {
        SCOPED_TRACE(conEsc ? "Esc" : "Salir");
        dosUsuarios();
        TDoctoresDatos ventana;
        ASSERT_TRUE(test::showActive(ventana));
        borrarEnOtroPuesto(QStringLiteral("ANA"));
        // Taken after the deletion, so it holds LUIS alone: ANA coming back or LUIS gaining the
        // mobile number would both break the later comparison.
        const QStringList antes = usuariosGuardados();

        ScriptedDialogs guion;
        guion.onMessageBox(QMessageBox::Ok);
        test::typeText(ventana.EditMovil, QStringLiteral("600111222"));
        QApplication::processEvents();
        // The first typing may already have closed the window. Either way the script must have
        // seen exactly one message by the end.
        if (ventana.isVisible()) { // the person tries again, then leaves
            test::typeText(ventana.EditMovil, QStringLiteral("600111222"));
            if (conEsc)
                QTest::keyClick(ventana.EditMovil, Qt::Key_Escape);
            else
                ventana.BotonSalir->click();
        }
        EXPECT_TRUE(test::waitFor([&] { return !ventana.isVisible(); }));

        ASSERT_EQ(guion.seen().size(), 1);
        EXPECT_EQ(guion.seen().first().text,
                  QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
        EXPECT_EQ(usuariosGuardados(), antes);
        // A dataset still in an editing state would keep the typed value pending for a later Post.
        EXPECT_EQ(datos->Doctores->State(), db::DataSetState::Browse);
    }
}

VELMORA_ENGINE_TESTS(DatosUsuarioOtroPuestoTest);

} // namespace
