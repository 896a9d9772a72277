// The reason dialogs of a consultation and their contract through the process-wide values.

#include "ConsultaFixture.h"

#include "clinical/ConMotivoConsulta.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "platform/ui/DateEdit.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Runs the reason dialogs from a script and checks what they leave in the process-wide values. A
// test sets those values, queues a handler under the dialog's name and opens it with
// ejecutarVentana; the handler works the widgets and returns the dialog's result, and the values
// are then read back. SetUp restores the values because they outlive a test.
class ConMotivoConsultaTest : public ConsultaTest
{
protected:
    void SetUp() override
    {
        ConsultaTest::SetUp();
        // The return in the base SetUp leaves only the base, so the check on datos is repeated
        // here.
        if (!datos)
            return;
        // Must come before the first ejecutarVentana, which finds the dialogs by name.
        registrarVentanasClinica();
        // 1 makes the dialog take its date from FechaNuevaConsulta and leave it editable; 0 makes
        // it show the current row of Consulta with the date read-only.
        ModoNuevaConsulta = 1;
        FechaNuevaConsulta = QStringLiteral("10/03/2026");
        MotivoNuevaConsulta.clear();
        NuevaConsultaCancelada = 0;
    }
};

TEST_P(ConMotivoConsultaTest, NewConsultationGivesDateAndUpperCaseReason)
{
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TMotivoConsulta"), [](QDialog& d) {
        auto& dialogo = static_cast<TMotivoConsulta&>(d);
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Motivo de la Consulta"));
        EXPECT_EQ(dialogo.DateEdit1->date(), QDate(2026, 3, 10));
        EXPECT_FALSE(dialogo.DateEdit1->isReadOnly());
        // Until "Continuar" the dialog counts as cancelled.
        EXPECT_EQ(NuevaConsultaCancelada, 1);
        // One day later than SetUp's date, so "11/03/2026" can only come from this edit.
        dialogo.DateEdit1->setDate(QDate(2026, 3, 11));
        QTest::keyClicks(dialogo.Edit1, QStringLiteral("dolor de cabeza"));
        dialogo.BotonContinuarClick();
        return d.result();
    });
    EXPECT_EQ(ejecutarVentana(QStringLiteral("TMotivoConsulta"), nullptr), int(QDialog::Accepted));
    EXPECT_EQ(NuevaConsultaCancelada, 0);
    EXPECT_EQ(FechaNuevaConsulta, QStringLiteral("11/03/2026"));
    EXPECT_EQ(MotivoNuevaConsulta, QStringLiteral("DOLOR DE CABEZA"));
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConMotivoConsultaTest, EscapeAndCancelLeaveTheValuesAndFlagCancelled)
{
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TMotivoConsulta"), [](QDialog& d) {
        auto& dialogo = static_cast<TMotivoConsulta&>(d);
        QTest::keyClicks(dialogo.Edit1, QStringLiteral("x"));
        // Sent to the dialog after an "x" was typed, which must not reach MotivoNuevaConsulta.
        QTest::keyClick(&dialogo, Qt::Key_Escape);
        return d.result();
    });
    ejecutarVentana(QStringLiteral("TMotivoConsulta"), nullptr);
    EXPECT_EQ(NuevaConsultaCancelada, 1);
    EXPECT_EQ(FechaNuevaConsulta, QStringLiteral("10/03/2026"));
    EXPECT_EQ(MotivoNuevaConsulta, QString());

    // Without this reset the 1 left by Escape would satisfy the check on the Cancel button.
    NuevaConsultaCancelada = 0;
    guion.onDialog(QStringLiteral("TMotivoConsulta"), [](QDialog& d) {
        static_cast<TMotivoConsulta&>(d).BotonCancelarClick();
        return d.result();
    });
    ejecutarVentana(QStringLiteral("TMotivoConsulta"), nullptr);
    EXPECT_EQ(NuevaConsultaCancelada, 1);
    EXPECT_EQ(MotivoNuevaConsulta, QString());
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConMotivoConsultaTest, ReasonChangeShowsTheConsultationOnWhichConsultaStands)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 1), QStringLiteral("GRIPE"));
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 2, 7), QStringLiteral("REVISION"));
    RegistrosConsulta registros(*datos);
    // Stands on the older of two rows, so a dialog that took the last one added would show
    // REVISION and fail.
    ASSERT_TRUE(registros.situar(QStringLiteral("00001"), QDate(2026, 2, 1)));
    ModoNuevaConsulta = 0;

    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TMotivoConsulta"), [](QDialog& d) {
        auto& dialogo = static_cast<TMotivoConsulta&>(d);
        EXPECT_EQ(dialogo.DateEdit1->date(), QDate(2026, 2, 1));
        EXPECT_TRUE(dialogo.DateEdit1->isReadOnly());
        EXPECT_EQ(dialogo.Edit1->text(), QStringLiteral("GRIPE"));
        dialogo.Edit1->setText(QStringLiteral("GRIPE A"));
        dialogo.BotonContinuarClick();
        return d.result();
    });
    ejecutarVentana(QStringLiteral("TMotivoConsulta"), nullptr);
    EXPECT_EQ(NuevaConsultaCancelada, 0);
    // SetUp left 10/03/2026 here, so the dialog must have written the row's own date.
    EXPECT_EQ(FechaNuevaConsulta, QStringLiteral("01/02/2026"));
    EXPECT_EQ(MotivoNuevaConsulta, QStringLiteral("GRIPE A"));
    EXPECT_TRUE(guion.allUsed());
}

// The certificate-centre dialog: which kinds are ticked, and the answer to question 50 when
// both are.
struct CasoPermiso
{
    const char* nombre;
    bool conduccion;
    bool armas;
    int respuesta50; // -1: question 50 must not be asked
    // Expected reason as UTF-8. It is written even when question 50 is refused, so only the
    // cancelled flag tells the two "Both" cases apart.
    const char* motivo;
    quint8 cancelada;
};

TEST(TipoPermisoTest, Kinds)
{
    EXPECT_EQ(tipoPermiso(true, false), QStringLiteral("Conducción"));
    EXPECT_EQ(tipoPermiso(false, true), QStringLiteral("Armas"));
    EXPECT_EQ(tipoPermiso(true, true), QStringLiteral("Conducción y Armas"));
}

TEST_P(ConMotivoConsultaTest, PermitKindDialogFollowsTheContract)
{
    const CasoPermiso casos[] = {
        {"Driving", true, false, -1, "Conducción", 0},
        {"Firearms", false, true, -1, "Armas", 0},
        {"BothConfirmed", true, true, QDialog::Accepted, "Conducción y Armas", 0},
        {"BothRefused", true, true, QDialog::Rejected, "Conducción y Armas", 1},
    };
    for (const CasoPermiso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The last two cases expect the same text; a leftover would hide a missing write.
        MotivoNuevaConsulta.clear();
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TMotivoConsulta2"), [&caso](QDialog& d) {
            auto& dialogo = static_cast<TMotivoConsulta2&>(d);
            EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Tipo de Permiso/s"));
            EXPECT_EQ(dialogo.DateEdit1->date(), QDate(2026, 3, 10));
            EXPECT_TRUE(dialogo.BConduccion->isChecked());
            EXPECT_FALSE(dialogo.BArmas->isChecked());
            // Armas goes first so that Firearms passes through both ticked. Unticking BConduccion
            // while it stands alone would make the dialog tick BArmas itself.
            dialogo.BArmas->setChecked(caso.armas);
            dialogo.BConduccion->setChecked(caso.conduccion);
            EXPECT_EQ(dialogo.BConduccion->isChecked(), caso.conduccion);
            EXPECT_EQ(dialogo.BArmas->isChecked(), caso.armas);
            dialogo.BotonContinuarClick();
            return d.result();
        });
        // Rejected is 0 and still an answer to queue, hence the comparison with 0 and not a test
        // for non-zero.
        if (caso.respuesta50 >= 0)
            guion.onMessageNumber(50, caso.respuesta50);
        ejecutarVentana(QStringLiteral("TMotivoConsulta2"), nullptr);
        EXPECT_EQ(MotivoNuevaConsulta, QString::fromUtf8(caso.motivo));
        EXPECT_EQ(NuevaConsultaCancelada, caso.cancelada);
        EXPECT_EQ(FechaNuevaConsulta, QStringLiteral("10/03/2026"));
        // Also fails when an answer to question 50 was queued but the question never came.
        EXPECT_TRUE(guion.allUsed());
    }
}

TEST_P(ConMotivoConsultaTest, PermitKindsCannotBothBeUnticked)
{
    // Built directly and never shown: the rule acts on the change of a tick, not on Continuar.
    TMotivoConsulta2 dialogo;
    dialogo.BConduccion->setChecked(false);
    EXPECT_TRUE(dialogo.BArmas->isChecked());
    dialogo.BArmas->setChecked(false);
    EXPECT_TRUE(dialogo.BConduccion->isChecked());
    EXPECT_TRUE(dialogo.BConduccion->isChecked() || dialogo.BArmas->isChecked());
}

// TEST_P bodies run only once their suite is instantiated; TipoPermisoTest is a plain TEST and
// does not depend on this.
VELMORA_ENGINE_TESTS(ConMotivoConsultaTest);

} // namespace
} // namespace velmora::test
