// The charge line editor: "Aceptar" stores the text in upper case, cut to 40 characters, and the
// amount with the decimals the box shows (3 with the three-decimal switch); "Cancelar" and Esc
// leave the line as it was; an amount that is no number or a line in use elsewhere keeps the
// dialog open and the line unchanged.
#include "LineasCobroFixture.h"

#include "billing/ConModificarCosteConsulta.h"
#include "billing/ConNuevaTarifa.h"

#include <QLineEdit>
#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// SetUp leaves CosteConsulta on one line, concept 1, "CONSULTA" at 30. The dialog edits whichever
// line the table is on, so a test either works on that one or appends its own with linea, which
// moves the table to it.
class ModificarCosteConsultaTest : public LineasCobroTest
{
protected:
    void SetUp() override
    {
        LineasCobroTest::SetUp();
        // Without a data module there is no table to append to, and linea would dereference a null
        // pointer.
        if (!datos)
            return;
        linea(1, QStringLiteral("CONSULTA"), 30.0);
    }

    // Returns the dialog's result. `act` has to end by closing the dialog, since ejecutar fails
    // the test if it is still visible afterwards.
    int modificar(std::function<void(TModificarCosteConsulta&)> act)
    {
        return ejecutar<TModificarCosteConsulta>(QStringLiteral("TModificarCosteConsulta"), std::move(act));
    }
};

TEST_P(ModificarCosteConsultaTest, AceptarStoresTheTypedTextAndAmountOnTheCurrentLine)
{
    struct Caso
    {
        const char* caso;
        const char* tresDecimales;
        double precio;        // the line's amount when the dialog opens
        const char* mostrado; // how the box shows it
        const char* texto;
        const char* importe;
        // Its part before the bar is also what the text field must show once typed.
        const char* guardado; // "DESCRIPCION|PRECIO"
    };
    // With two decimals 12.345 is stored as 12.35, and with three it stays whole. The long text
    // has 47 characters and is cut after "PAN", the 40th.
    const Caso casos[] = {
        {"two decimals", "NO", 20.5, "20.50", "limpieza bucal", "45.5", "LIMPIEZA BUCAL|45.5"},
        {"thousands", "NO", 1234.5, "1,234.50", "Revisión de la peña", "1234.5",
         "REVISIÓN DE LA PEÑA|1234.5"},
        {"three decimals", "SI", 20.5, "20.500", "empaste", "12.345", "EMPASTE|12.345"},
        {"more decimals than shown", "NO", 20.5, "20.50", "empaste", "12.345", "EMPASTE|12.35"},
        {"text beyond 40 characters", "NO", 20.5, "20.50", "consulta de revision con radiografia panoramica",
         "20.5", "CONSULTA DE REVISION CON RADIOGRAFIA PAN|20.5"},
    };
    // Raised before use, so the cases take concepts 11 to 15. Each needs its own because
    // lineaGuardada reads the first row of a concept, and 1 belongs to the line from SetUp.
    qint64 concepto = 10;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Set before the dialog opens, because the format of the amount is checked as soon as it
        // shows.
        TresDecimales = QString::fromLatin1(caso.tresDecimales);
        ++concepto;
        linea(concepto, QStringLiteral("RADIOGRAFIA"), caso.precio);
        const int resultado = modificar([&](TModificarCosteConsulta& m) {
            EXPECT_EQ(m.windowTitle(), QStringLiteral(" Modificar Nombre/Coste de la Consulta"));
            EXPECT_EQ(m.CampoDescripcion->text(), QStringLiteral("RADIOGRAFIA"));
            EXPECT_EQ(m.CampoPesetas->text(), QString::fromLatin1(caso.mostrado));
            teclear(m.CampoDescripcion, QString::fromUtf8(caso.texto));
            EXPECT_EQ(m.CampoDescripcion->text(),
                      QString::fromUtf8(caso.guardado).section(QLatin1Char('|'), 0, 0))
                << "typing shows in upper case, as much as the field holds";
            teclear(m.CampoPesetas, QString::fromLatin1(caso.importe));
            QTest::mouseClick(m.BotonAceptar, Qt::LeftButton);
        });
        EXPECT_EQ(resultado, QDialog::Accepted);
        EXPECT_EQ(lineaGuardada(concepto), QString::fromUtf8(caso.guardado));
    }
    // Concept 1 was never the current line here, so a change to it would mean the dialog wrote
    // beyond its own line.
    EXPECT_EQ(lineaGuardada(1), QStringLiteral("CONSULTA|30")) << "the other lines stay";
}

TEST_P(ModificarCosteConsultaTest, AnUntouchedLineKeepsItsAmount)
{
    // A two-decimal box cannot show 20.125, so storing the box's content would lose the last
    // digit. The text, though, goes to upper case even when nobody types.
    linea(2, QStringLiteral("radiografía"), 20.125);
    modificar([&](TModificarCosteConsulta& m) {
        EXPECT_EQ(m.CampoDescripcion->text(), QStringLiteral("RADIOGRAFÍA"));
        QTest::mouseClick(m.BotonAceptar, Qt::LeftButton);
    });
    EXPECT_EQ(lineaGuardada(2), QStringLiteral("RADIOGRAFÍA|20.125"));
}

TEST_P(ModificarCosteConsultaTest, CancelarAndEscLeaveTheLineAsItWas)
{
    const std::pair<const char*, std::function<void(TModificarCosteConsulta&)>> salidas[] = {
        {"Cancelar", [](TModificarCosteConsulta& m) { QTest::mouseClick(m.BotonCancelar, Qt::LeftButton); }},
        {"Esc", [](TModificarCosteConsulta& m) { QTest::keyClick(&m, Qt::Key_Escape); }},
    };
    for (const auto& [nombre, salir] : salidas) {
        SCOPED_TRACE(nombre);
        const int resultado = modificar([&](TModificarCosteConsulta& m) {
            teclear(m.CampoDescripcion, QStringLiteral("otra cosa"));
            teclear(m.CampoPesetas, QStringLiteral("99"));
            // Takes the focus off the amount box while it holds 99, so leaving the field must not
            // store the amount either.
            m.CampoDescripcion->setFocus();
            salir(m);
        });
        EXPECT_EQ(resultado, QDialog::Rejected);
        EXPECT_EQ(lineaGuardada(1), QStringLiteral("CONSULTA|30"));
        // The table must not stay in edit, which would keep the line held after the dialog is
        // gone.
        EXPECT_EQ(datos->CosteConsulta->State(), db::DataSetState::Browse);
    }
}

TEST_P(ModificarCosteConsultaTest, AnAmountThatIsNoNumberIsRefusedAndTheDialogStays)
{
    modificar([&](TModificarCosteConsulta& m) {
        teclear(m.CampoPesetas, QStringLiteral("1.2.3"));
        // Queued before the click, because the message box opens and is answered inside it.
        dialogos.onMessageBox(QMessageBox::Ok);
        QTest::mouseClick(m.BotonAceptar, Qt::LeftButton);
        EXPECT_TRUE(dialogos.allUsed());
        // A failed ASSERT leaves only this lambda; the dialog then stays open and ejecutar reports
        // that as well.
        ASSERT_FALSE(dialogos.seen().isEmpty());
        EXPECT_EQ(dialogos.seen().last().kind, ScriptedDialogs::Kind::MessageBox);
        EXPECT_TRUE(dialogos.seen().last().text.contains(QStringLiteral("1.2.3")));
        EXPECT_TRUE(m.isVisible());
        EXPECT_EQ(lineaGuardada(1), QStringLiteral("CONSULTA|30"));
        // The same dialog must accept a valid amount after the refusal, and this click also closes
        // it as ejecutar requires.
        teclear(m.CampoPesetas, QStringLiteral("31"));
        QTest::mouseClick(m.BotonAceptar, Qt::LeftButton);
    });
    EXPECT_EQ(lineaGuardada(1), QStringLiteral("CONSULTA|31"));
}

TEST_P(ModificarCosteConsultaTest, ALineInUseElsewhereIsReportedAndTheDialogStays)
{
    auto otroPuesto = openStore(QStringLiteral("OtroPuesto"));
    auto otra = tablaDe(*otroPuesto, QStringLiteral("CosteConsulta"));
    otra->Open();
    // The first line has to be the one the dialog edits, or the two would not collide. SetUp adds
    // just one.
    otra->First();
    otra->Edit(); // the other workstation holds the line
    // Created before the dialog runs, so that it collects the error raised by the click.
    CapturedErrors errores;
    modificar([&](TModificarCosteConsulta& m) {
        teclear(m.CampoPesetas, QStringLiteral("40"));
        QTest::mouseClick(m.BotonAceptar, Qt::LeftButton);
        ASSERT_EQ(errores.messages.size(), 1);
        EXPECT_TRUE(errores.messages.first().startsWith(QStringLiteral("Record locked by another user.")));
        EXPECT_TRUE(m.isVisible());
        EXPECT_EQ(datos->CosteConsulta->State(), db::DataSetState::Browse);
        EXPECT_EQ(lineaGuardada(1), QStringLiteral("CONSULTA|30"));

        // Gives the line up, so the second click stores the 40 still in the box without typing it
        // again.
        otra->Cancel();
        QTest::mouseClick(m.BotonAceptar, Qt::LeftButton);
    });
    EXPECT_EQ(lineaGuardada(1), QStringLiteral("CONSULTA|40"));
}

VELMORA_ENGINE_TESTS(ModificarCosteConsultaTest);

} // namespace
