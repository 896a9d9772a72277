// The commissionist dialog: what it proposes, Esc as "&Aceptar", and the frame's close that
// applies nothing.

#include "ComisionesFixture.h"

#include "billing/ConSeleccionarComisionistas.h"
#include "core/ConMain.h"
#include "platform/ui/CheckListBox.h"

#include <QKeyEvent>
#include <QPushButton>

namespace velmora::test {
namespace {

class SeleccionarComisionistasTest : public ComisionesTest
{
protected:
    void SetUp() override
    {
        ComisionesTest::SetUp();
        if (!datos)
            return;
        ModoComisiones = QStringLiteral("SI");
        anadirLinea(QStringLiteral("CONSULTA"), 10, 200);
        // The dialog comes after "Cobro" has numbered the charge.
        datos->CosteConsulta->Edit();
        datos->CosteConsultaNUMERO_FACTURA->setAsInteger(1);
        datos->CosteConsulta->Post();
    }

    static QStringList lineas(const TSeleccionarComisionistas& ventana)
    {
        QStringList texto;
        for (int i = 0; i < ventana.Lista->lineCount(); ++i)
            texto << ventana.Lista->lineText(i) +
                         (ventana.Lista->isChecked(i) ? QStringLiteral("+") : QString());
        return texto;
    }
};

TEST_P(SeleccionarComisionistasTest, ProposesEveryUserAndEscAppliesTheChoice)
{
    registrarVentanasComisionesCobro();
    EXPECT_TRUE(ventanaRegistrada(QStringLiteral("TSeleccionarComisionistas")));

    // The login filter is in force: the list still holds every user, in the table's order.
    TSeleccionarComisionistas ventana;
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral(" Seleccione los Comisionistas de la Consulta"));
    EXPECT_EQ(ventana.BotonAceptar->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(lineas(ventana),
              (QStringList{QStringLiteral("ANA+"), QStringLiteral("LUIS"), QStringLiteral("PEPE")}));
    ventana.Lista->setChecked(1, true);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(ventana.previewKey(&esc));
    EXPECT_EQ(ventana.result(), QDialog::Accepted);
    EXPECT_NEAR(total(QStringLiteral("ANA")).value_or(0), 20, 1e-9);
    EXPECT_NEAR(total(QStringLiteral("LUIS")).value_or(0), 10, 1e-9);
    comprobarInvariante();
    comprobarUsuarios();

    // A doctor who earns from the consultation is proposed even without APLICAR_COMISION.
    TSeleccionarComisionistas otra;
    EXPECT_EQ(lineas(otra),
              (QStringList{QStringLiteral("ANA+"), QStringLiteral("LUIS+"), QStringLiteral("PEPE")}));
}

TEST_P(SeleccionarComisionistasTest, ClosingByTheFrameAppliesNothing)
{
    TSeleccionarComisionistas ventana;
    ventana.Lista->setChecked(2, true);
    ventana.close();
    EXPECT_NE(ventana.result(), QDialog::Accepted);
    EXPECT_FALSE(total(QStringLiteral("ANA")).has_value());
    EXPECT_FALSE(total(QStringLiteral("PEPE")).has_value());
    EXPECT_TRUE(filasComisionistas().empty());
    EXPECT_TRUE(datos->CosteConsultaCOMISION->IsNull());
    comprobarUsuarios();
}

VELMORA_ENGINE_TESTS(SeleccionarComisionistasTest);

} // namespace
} // namespace velmora::test
