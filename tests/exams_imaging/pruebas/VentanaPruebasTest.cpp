// The complementary explorations window and its search driven as a person would.
#include "PruebasFixture.h"

#include "clinical/ConConsultaDiaria.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "core/ModuloConsultas.h"
#include "exams_imaging/ConBusquedaPruebasConsulta.h"
#include "exams_imaging/ConPruebasConsulta.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <gtest/gtest.h>

namespace velmora::test {

// Drives the complementary explorations window by key presses and compares the ticks it shows with
// the rows left in the database. A test seeds the catalogue, the tariffs and the consultation's
// rows, sets the global mode flags and then calls abrir(), since the list is built on opening.
// Ticks are changed with pulsarLinea() and read with marcas(). Leaving through salir() is what
// writes them, so pruebasDe() is read after it. The hub widget plays the daily consultation that
// owns the window and carries the waiting panel.
class VentanaPruebasTest : public PruebasTest
{
protected:
    void SetUp() override
    {
        PruebasTest::SetUp();
        if (!datos)
            return;
        registrarVentanasExploraciones();
        consultas.abrir(*datos);
        // The daily consultation behind, with its "Espere unos instantes" up.
        hub = std::make_unique<QWidget>();
        // hub is a plain QWidget, so the panel carries the object name PanelEspera2, like the
        // member of TConsultaDiaria in the last test. hub owns it as its Qt parent, so espera must
        // not be deleted here.
        espera = new QFrame(hub.get());
        espera->setObjectName(QStringLiteral("PanelEspera2"));
        // Both are shown before the window opens: isVisible() is false under a hidden parent, and
        // the check that the panel was hidden would then pass without proving anything.
        hub->show();
        espera->show();
    }

    void TearDown() override
    {
        // The window is a Qt child of hub, so it goes first. Destroying hub first would delete it
        // too and leave ventana with a dangling pointer.
        ventana.reset();
        hub.reset();
        consultas.cerrar();
        PruebasTest::TearDown();
    }

    TPruebasConsulta& abrir()
    {
        ventana = std::make_unique<TPruebasConsulta>(hub.get());
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // The person ticks or unticks line `linea` with the space bar.
    void pulsarLinea(TPruebasConsulta& v, int linea)
    {
        // The space key acts on the current row, so focus and row are set before it is sent.
        v.Lista->setFocus();
        v.Lista->setCurrentRow(linea);
        QTest::keyClick(v.Lista, Qt::Key_Space);
    }

    // Positions in the result are list lines, not exploration codes: {false, false, true} means
    // that the third line is ticked.
    static QList<bool> marcas(const TPruebasConsulta& v)
    {
        QList<bool> m;
        for (int i = 0; i < v.Lista->lineCount(); ++i)
            m << v.Lista->isChecked(i);
        return m;
    }

    // Closes the window with Esc, as the person leaves it.
    void salir(TPruebasConsulta& v)
    {
        QTest::keyClick(&v, Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !v.isVisible(); }));
    }

    ModuloConsultas consultas;
    std::unique_ptr<QWidget> hub;
    QFrame* espera = nullptr;
    std::unique_ptr<TPruebasConsulta> ventana;
};

TEST_P(VentanaPruebasTest, ShowsTheTickedCatalogueAndWritesTheTicksOnLeaving)
{
    catalogoBasico();
    prueba(3);
    ScriptedDialogs guion; // no dialog may open: F5 is idle without the audiometry switch
    TPruebasConsulta& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Exploraciones realizadas al paciente "));
    EXPECT_EQ(v.Panel->text(), QStringLiteral("JUAN MUÑOZ GARCÍA. 10/12/2026"));
    EXPECT_EQ(v.Lista->lineText(1), QStringLiteral("ECOGRAFÍA"));
    EXPECT_EQ(marcas(v), (QList<bool>{false, false, true}));
    EXPECT_EQ(v.Lista->itemIndex(), 2) << "the first ticked line";
    EXPECT_FALSE(espera->isVisible()) << "the list is built";
    EXPECT_FALSE(v.BAudio->isVisible());
    QTest::keyClick(&v, Qt::Key_F5);

    pulsarLinea(v, 0);
    pulsarLinea(v, 2);
    EXPECT_EQ(marcas(v), (QList<bool>{true, false, false}));
    salir(v);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(pruebasDe(), QList<int>{1});
}

// Tariff 7 covers explorations 1 and 3, tariff 8 covers 2. Exploration 2 has a row but no line, so
// no tick can keep it on leaving, and the rows {2, 3} become {3}.
TEST_P(VentanaPruebasTest, WithAgendaNotesOnlyThePatientsTariffIsListedAndTheOthersRowsGo)
{
    catalogoBasico();
    tarifa(7, 1);
    tarifa(7, 3);
    tarifa(8, 2);
    prueba(2);
    prueba(3);
    ModoNotasAgenda = QStringLiteral("SI");
    TPruebasConsulta& v = abrir();
    ASSERT_EQ(v.Lista->lineCount(), 2);
    EXPECT_EQ(v.Lista->lineText(0), QStringLiteral("AUDIOMETRÍA"));
    EXPECT_EQ(v.Lista->lineText(1), QStringLiteral("RADIOGRAFÍA"));
    EXPECT_EQ(marcas(v), (QList<bool>{false, true}));
    EXPECT_EQ(v.Lista->itemIndex(), 1);
    salir(v);
    EXPECT_EQ(pruebasDe(), QList<int>{3});
}

TEST_P(VentanaPruebasTest, AConsultationClosedByAnotherUserCannotBeTickedAndIsNotWritten)
{
    catalogoBasico();
    prueba(2);
    ConsultaSoloLectura = 1;
    TPruebasConsulta& v = abrir();
    // One press on an unticked line and one on a ticked line, so that the undoing is checked both
    // ways.
    pulsarLinea(v, 0);
    pulsarLinea(v, 1);
    EXPECT_EQ(marcas(v), (QList<bool>{false, true, false})) << "each click is undone";
    // Its author adds an exploration from another workstation meanwhile: it stays.
    prueba(3);
    salir(v);
    EXPECT_EQ(pruebasDe(), (QList<int>{2, 3}));
}

// Without catalogoBasico() the list has no lines, so nothing can be ticked to keep row 4. The
// empty script expects F2 to open no search.
TEST_P(VentanaPruebasTest, WithAnEmptyCatalogueSearchIsIdleAndLeavingDeletesTheRows)
{
    prueba(4);
    ScriptedDialogs guion;
    TPruebasConsulta& v = abrir();
    EXPECT_EQ(v.Lista->lineCount(), 0);
    QTest::keyClick(&v, Qt::Key_F2);
    salir(v);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_TRUE(pruebasDe().isEmpty());
}

TEST_P(VentanaPruebasTest, ASearchResultIsSelectedNotTicked)
{
    catalogoBasico();
    prueba(1);
    TPruebasConsulta& v = abrir();
    ASSERT_EQ(v.Lista->itemIndex(), 0);
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TBusquedaPruebasConsulta"), [](QDialog& d) {
        auto& b = static_cast<TBusquedaPruebasConsulta&>(d);
        EXPECT_TRUE(showActive(b));
        EXPECT_EQ(b.windowTitle(), QStringLiteral(" Búsqueda de Exploraciones complementarias"));
        typeText(b.Edit1, QStringLiteral("nada"));
        {
            // An inner script answers the message raised while the outer script's handler is still
            // running. Its scope ends before the search that finds something.
            ScriptedDialogs mensaje;
            mensaje.onMessageNumber(58);
            QTest::keyClick(&b, Qt::Key_F2);
            EXPECT_TRUE(mensaje.allUsed());
        }
        b.Edit1->clear();
        // The text is matched inside the name: "grafía" finds ECOGRAFÍA and RADIOGRAFÍA but not
        // AUDIOMETRÍA, hence two rows.
        typeText(b.Edit1, QStringLiteral("grafía"));
        QTest::keyClick(&b, Qt::Key_F2);
        EXPECT_EQ(b.Lista->model()->rowCount(), 2);
        const QModelIndex segunda = b.Lista->model()->index(1, 0);
        EXPECT_EQ(segunda.data().toString(), QStringLiteral("RADIOGRAFÍA"));
        QTest::mouseClick(b.Lista->viewport(), Qt::LeftButton, {}, b.Lista->visualRect(segunda).center());
        b.BotonSalir->click();
        // The result is Rejected although a row was picked, so the selection checked below cannot
        // depend on an accepted dialog.
        return int(QDialog::Rejected);
    });
    // Closed without a pick: the selection stays.
    guion.onDialog(QStringLiteral("TBusquedaPruebasConsulta"), [](QDialog& d) {
        static_cast<TBusquedaPruebasConsulta&>(d).BotonSalir->click();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_EQ(v.Lista->itemIndex(), 2);
    EXPECT_EQ(marcas(v), (QList<bool>{true, false, false}));
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(v.Lista->itemIndex(), 2);
    EXPECT_EQ(BusquedaDesdeConfiguracion, 0);
}

// With BusquedaDesdeConfiguracion at 1 the pick moves the cursor of the catalogue table instead of
// a list line: from the first record to ECOGRAFÍA, code 2.
TEST_P(VentanaPruebasTest, FromTheTypeEditorTheSearchPutsTheCatalogueOnTheEntryPicked)
{
    catalogoBasico();
    db::Table& catalogo = *datos->ExploracionesC;
    catalogo.Open();
    catalogo.First();
    BusquedaDesdeConfiguracion = 1;
    TBusquedaPruebasConsulta b;
    ASSERT_TRUE(showActive(b));
    typeText(b.Edit1, QStringLiteral("ECO"));
    QTest::keyClick(&b, Qt::Key_F2);
    ASSERT_EQ(b.Lista->model()->rowCount(), 1);
    QTest::mouseClick(b.Lista->viewport(), Qt::LeftButton, {},
                      b.Lista->visualRect(b.Lista->model()->index(0, 0)).center());
    b.BotonSalir->click();
    EXPECT_EQ(datos->ExploracionesCCODIGO_EXPLORACIONC->AsInteger(), 2);
    // The flag is global, and ASearchResultIsSelectedNotTicked expects it at 0.
    BusquedaDesdeConfiguracion = 0;
}

// The daily consultation's "Expl. Complementarias" (F7) opens the window over its waiting panel
// with the lock flags of a consultation another user closed, and clears them afterwards.
TEST_P(VentanaPruebasTest, TheDailyConsultationOpensTheWindowReadOnlyOnAnotherUsersClosedConsultation)
{
    catalogoBasico();
    prueba(2);
    // Gives the consultation another author, LUIS, which is what makes F7 open the window with
    // ConsultaSoloLectura at 1.
    datos->Consulta->Edit();
    datos->ConsultaUSUARIO->setAsString(QStringLiteral("LUIS"));
    datos->Consulta->Post();
    registrarVentanasClinica();
    EdicionReducida = 0;
    ModoListaPacientes = 1;
    TConsultaDiaria consultaDiaria;
    consultaDiaria.show();
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TPruebasConsulta"), [&](QDialog& d) {
        auto& v = static_cast<TPruebasConsulta&>(d);
        EXPECT_EQ(v.parentWidget(), &consultaDiaria);
        EXPECT_EQ(ConsultaSoloLectura, 1);
        EXPECT_FALSE(consultaDiaria.PanelEspera2->isVisible()) << "hidden once the list is built";
        EXPECT_EQ(marcas(v), (QList<bool>{false, true, false}));
        EXPECT_TRUE(showActive(v));
        pulsarLinea(v, 2);
        EXPECT_EQ(marcas(v), (QList<bool>{false, true, false}));
        QTest::keyClick(&v, Qt::Key_Escape);
        // Esc has already finished the dialog, so its own result is passed on.
        return v.result();
    });
    QTest::keyClick(&consultaDiaria, Qt::Key_F7);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(ConsultaSoloLectura, 0);
    EXPECT_EQ(ConsultaCerradaPropia, 0);
    EXPECT_EQ(pruebasDe(), QList<int>{2});
}

VELMORA_ENGINE_TESTS(VentanaPruebasTest);

} // namespace velmora::test
