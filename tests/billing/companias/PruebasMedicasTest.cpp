// The billing concepts window and its search dialog driven as a person would: new concepts and
// their codes, deletion questions, typing stored on leaving, the search and where it leaves the
// window.
#include "VentanasFixture.h"

#include "billing/ConBusquedaConceptosF.h"
#include "billing/ConPruebasMedicas.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QListView>

using namespace velmora;
using namespace velmora::test;
using ui::InformationMode;

namespace {

// Tests store the concepts they need, open the window with abrir, press keys with pulsar and then
// check the database, the current record in datos and the labels. The search dialog hands over its
// choice through Busquedas.BUSCAR_PRUEBA in Database2, which elegido writes and buscarPrueba
// reads. Steps inside a dialog run in a handler given to ScriptedDialogs, which has to be
// registered before the key that opens the dialog.
class PruebasMedicasTest : public VentanasTest
{
protected:
    // The window goes first: ventana is a member, so left alone it would be destroyed only after
    // the base has closed the query module.
    void TearDown() override
    {
        ventana.reset();
        VentanasTest::TearDown();
    }

    void concepto(qint64 codigo, const QString& nombre)
    {
        addRow(*datos->Pruebas, {{"CODIGO_PRUEBA", codigo}, {"NOMBRE_PRUEBA", nombre}});
    }

    // Codes 3 and 7 are the pair the search test rests on: both hold "revisión", while "Peña" and
    // "pena" differ by a letter.
    void siete()
    {
        concepto(1, QStringLiteral("EXTRACCIÓN PIEZA"));
        concepto(2, QStringLiteral("Limpieza bucal"));
        concepto(3, QStringLiteral("Revisión de la Peña"));
        concepto(4, QStringLiteral("Informe O'Brien"));
        concepto(5, QStringLiteral("RADIOGRAFÍA PANORÁMICA"));
        concepto(6, QStringLiteral("Consulta de urgencia"));
        concepto(7, QStringLiteral("Revisión de pena"));
    }

    TPruebasMedicas& abrir()
    {
        ventana = std::make_unique<TPruebasMedicas>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // The key goes to the widget with the focus, as a real key press would, and otherwise to the
    // window. That fallback needs abrir to have run, since ventana is null before it.
    void pulsar(int tecla)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : ventana.get(), Qt::Key(tecla));
    }

    // The UPDATE inserts nothing, so it needs the row of Busquedas to exist already; with an empty
    // table the choice would be lost silently.
    void elegido(qint64 codigo)
    {
        datos->Database2->exec(QStringLiteral("UPDATE Busquedas SET BUSCAR_PRUEBA = ?"), {codigo});
    }

    QVariant buscarPrueba()
    {
        return datos->Database2->scalar(QStringLiteral("SELECT BUSCAR_PRUEBA FROM Busquedas"));
    }

    std::unique_ptr<TPruebasMedicas> ventana;
};

TEST_F(PruebasMedicasTest, EmptyTableLeavesOnlyNewAndExitUntilTheFirstConcept)
{
    TPruebasMedicas& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Configurar Conceptos de Facturación"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Conceptos de Facturación"));
    EXPECT_FALSE(v.GroupBox1->isEnabled());
    for (QWidget* b :
         {v.BotonBuscar, v.BotonBorrar, v.BotonInicio, v.BotonAnterior, v.BotonSiguiente, v.BotonFinal})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    {
        ScriptedDialogs dialogos; // F2 opens no search on an empty table
        pulsar(Qt::Key_F2);
    }
    // F4 stores the new row at once: the count is read from the database before a name is typed or
    // the record is left.
    pulsar(Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Pruebas")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PRUEBA FROM Pruebas")).toInt(), 1);
    EXPECT_TRUE(v.BotonBuscar->isEnabled());
    EXPECT_TRUE(v.GroupBox1->isEnabled());
    EXPECT_TRUE(waitFor([&] { return v.CampoNombre->hasFocus(); }));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Concepto de Facturación: 1/1 "));
}

// The code offered goes past those of the stored concepts and also past one that only a charge
// line still carries.
TEST_F(PruebasMedicasTest, NewConceptCodeAfterDeletingTheLastOne)
{
    for (int c = 1; c <= 4; ++c)
        concepto(c, QStringLiteral("CONCEPTO %1").arg(c));
    TPruebasMedicas& v = abrir();
    pulsar(Qt::Key_F4);
    ASSERT_EQ(datos->PruebasCODIGO_PRUEBA->AsInteger(), 5);
    teclear(v.CampoNombre, QStringLiteral("NUEVO"));
    // F5 goes to the first record, and leaving the new one is what stores the typed name.
    pulsar(Qt::Key_F5);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE_PRUEBA FROM Pruebas WHERE CODIGO_PRUEBA = 5")).toString(),
              QStringLiteral("NUEVO"));

    // Deleting 5, unused, gives 5 again; once a charge line carries 5, the next is 6.
    for (const bool cobrado : {false, true}) {
        SCOPED_TRACE(cobrado ? "charged" : "never charged");
        // F8 goes to the last record, which must be 5 in both passes: first the row named NUEVO,
        // then the row added by the F4 that ended the first pass.
        pulsar(Qt::Key_F8);
        ASSERT_EQ(datos->PruebasCODIGO_PRUEBA->AsInteger(), 5);
        // The line is added while concept 5 still exists and does not stop its deletion: the count
        // below still falls to 4.
        if (cobrado)
            addRow(*datos->CosteConsulta, {{"DOCTOR", QStringLiteral("ANA")},
                                           {"CODIGO_PACIENTE", QStringLiteral("00001")},
                                           {"FECHA", QDate(2024, 3, 1)},
                                           {"CODIGO_PRUEBA", 5}});
        {
            ScriptedDialogs dialogos;
            dialogos.onMessageNumber(42, QDialog::Accepted);
            pulsar(Qt::Key_F9);
        }
        EXPECT_EQ(filas(QStringLiteral("Pruebas")), 4);
        pulsar(Qt::Key_F4);
        // First pass: concepts 1 to 4 remain and nothing carries 5, so 5 is given again. Second
        // pass: the same four remain, but the charge line keeps 5 taken, so 6 is given.
        EXPECT_EQ(datos->PruebasCODIGO_PRUEBA->AsInteger(), cobrado ? 6 : 5);
    }
}

// Deletion asks in two steps: 42 for the concept itself, then 24 because tariffs exist. Refusing
// the second cancels the whole deletion, although the first was accepted.
TEST_F(PruebasMedicasTest, DeletingAConceptPricedByTwoCompanies)
{
    concepto(1, QStringLiteral("CONSULTA"));
    addRow(*datos->TarifasCompanias, {{"COMPANIA", 1}, {"CODIGO_PRUEBA", 1}, {"PRECIO", 20.0}});
    addRow(*datos->TarifasCompanias, {{"COMPANIA", 2}, {"CODIGO_PRUEBA", 1}, {"PRECIO", 25.0}});
    TPruebasMedicas& v = abrir();
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(42, QDialog::Accepted).onMessageNumber(24, QDialog::Rejected);
        pulsar(Qt::Key_F9);
        EXPECT_EQ(dialogos.seen().at(1).text,
                  QStringLiteral("¡Existen Tarifas para el Concepto de Facturación!. ¿Borrar?"));
    }
    EXPECT_EQ(filas(QStringLiteral("Pruebas")), 1);
    EXPECT_EQ(filas(QStringLiteral("TarifasCompanias")), 2);
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(42, QDialog::Accepted).onMessageNumber(24, QDialog::Accepted);
        pulsar(Qt::Key_F9);
    }
    EXPECT_EQ(filas(QStringLiteral("Pruebas")), 0);
    // One yes to question 24 covers the tariffs of both companies.
    EXPECT_EQ(filas(QStringLiteral("TarifasCompanias")), 0);
    EXPECT_FALSE(v.GroupBox1->isEnabled());
    EXPECT_FALSE(v.BotonBuscar->isEnabled());
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Conceptos de Facturación"));
}

TEST_F(PruebasMedicasTest, ClosingStoresWhatWasTyped)
{
    concepto(1, QStringLiteral("CONSULTA"));
    TPruebasMedicas& v = abrir();
    v.CampoDetalle->setFocus();
    QTest::keyClicks(v.CampoDetalle, QStringLiteral("Primera visita"));
    // Escape is pressed with the focus still in the memo, so the closing itself has to store the
    // text, without a move to another field or record.
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(valor(QStringLiteral("SELECT DETALLE FROM Pruebas WHERE CODIGO_PRUEBA = 1")).toString(),
              QStringLiteral("Primera visita"));
    EXPECT_FALSE(datos->Pruebas->Active());
}

TEST_F(PruebasMedicasTest, SearchPicksAConceptAndTheWindowGoesToIt)
{
    siete();
    TPruebasMedicas& v = abrir();
    ScriptedDialogs dialogos;
    // The handler runs while F2 is being handled and captures local variables by reference, so
    // they must outlive the pulsar call below. The cast relies on the class name given here.
    dialogos.onDialog(QStringLiteral("TBusquedaConceptosF"), [&](QDialog& d) {
        auto& busqueda = static_cast<TBusquedaConceptosF&>(d);
        EXPECT_TRUE(showActive(busqueda));
        EXPECT_EQ(busqueda.windowTitle(), QStringLiteral(" Búsqueda de Conceptos de Facturación"));
        EXPECT_TRUE(datos->Busquedas->Active()) << "claimed while the dialog is open";
        // The blanks around the text are ignored and part of a name is enough: "revisión" leaves
        // concepts 3 and 7, in that order.
        teclear(busqueda.Edit1, QStringLiteral("  revisión "));
        QTest::keyClick(busqueda.Edit1, Qt::Key_F2);
        EXPECT_TRUE(waitFor([&] { return busqueda.Lista->hasFocus(); }));
        QAbstractItemModel* modelo = busqueda.Lista->model();
        EXPECT_EQ(modelo->rowCount(), 2);
        EXPECT_EQ(modelo->index(0, 0).data().toString(), QStringLiteral("Revisión de la Peña"));
        EXPECT_EQ(modelo->index(1, 0).data().toString(), QStringLiteral("Revisión de pena"));
        EXPECT_TRUE(buscarPrueba().isNull()) << "the focus alone picks nothing";
        // The arrows pick rows, the first press the first row.
        QTest::keyClick(busqueda.Lista, Qt::Key_Down);
        EXPECT_EQ(buscarPrueba().toInt(), 3);
        QTest::keyClick(busqueda.Lista, Qt::Key_Down);
        EXPECT_EQ(buscarPrueba().toInt(), 7);
        QTest::keyClick(busqueda.Lista, Qt::Key_Up);
        EXPECT_EQ(buscarPrueba().toInt(), 3);
        // A second search shows the concept picked as picked.
        busqueda.BotonBuscar->click();
        EXPECT_EQ(busqueda.Lista->currentIndex().row(), 0);
        QTest::mouseClick(busqueda.Lista->viewport(), Qt::LeftButton, {},
                          busqueda.Lista->visualRect(modelo->index(1, 0)).center());
        EXPECT_EQ(buscarPrueba().toInt(), 7);
        // This last click changes the pick from 7 back to 3, and 3 is where the window must stand
        // afterwards.
        QTest::mouseClick(busqueda.Lista->viewport(), Qt::LeftButton, {},
                          busqueda.Lista->visualRect(modelo->index(0, 0)).center());
        QTest::keyClick(busqueda.Lista, Qt::Key_Escape);
        EXPECT_FALSE(busqueda.isVisible());
        // Rejected does not mean that nothing was picked: the choice travels through Busquedas,
        // and the window still goes to concept 3.
        return int(QDialog::Rejected);
    });
    pulsar(Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(datos->PruebasCODIGO_PRUEBA->AsInteger(), 3);
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("Revisión de la Peña"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Concepto de Facturación: 3/7 "));
    EXPECT_FALSE(consultas->CPruebas->Active());
    EXPECT_FALSE(datos->Busquedas->Active()) << "released when the dialog closes";
}

TEST_F(PruebasMedicasTest, SearchWithoutResultAndClosingWithoutAChoice)
{
    struct Caso
    {
        const char* nombre;
        qint64 anterior; // the concept picked in an earlier search
        bool borrado;    // deleted since
        qint64 despues;  // where the window stands once the dialog closes
    };
    // In both cases the window stands on 2 before the search and nothing is found. Case one:
    // choice 5 still exists, so the window moves to 5. Case two: 6 has been deleted, so it stays
    // on 2.
    const Caso casos[] = {
        {"the earlier choice still exists", 5, false, 5},
        {"the earlier choice was deleted", 6, true, 2},
    };
    siete();
    TPruebasMedicas& v = abrir();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        elegido(caso.anterior);
        if (caso.borrado)
            datos->Database1->exec(QStringLiteral("DELETE FROM Pruebas WHERE CODIGO_PRUEBA = ?"),
                                   {caso.anterior});
        // F5 goes to the first concept and F7 to the next, code 2. The second pass needs this
        // because the first one left the window on 5.
        pulsar(Qt::Key_F5);
        pulsar(Qt::Key_F7);
        ASSERT_EQ(datos->PruebasCODIGO_PRUEBA->AsInteger(), 2);
        ScriptedDialogs dialogos;
        dialogos.onDialog(QStringLiteral("TBusquedaConceptosF"), [&](QDialog& d) {
            auto& busqueda = static_cast<TBusquedaConceptosF&>(d);
            EXPECT_TRUE(showActive(busqueda));
            // "pena" is not "peña", and a quote is only a character.
            for (const QString& texto : {QStringLiteral("peña salud"), QStringLiteral("' OR '1'='1")}) {
                busqueda.Edit1->clear();
                teclear(busqueda.Edit1, texto);
                busqueda.BotonBuscar->click();
                EXPECT_TRUE(waitFor([&] { return busqueda.Edit1->hasFocus(); }));
                EXPECT_EQ(busqueda.Lista->model()->rowCount(), 0);
            }
            busqueda.BotonSalir->click();
            return int(QDialog::Rejected);
        });
        // One message 149 for each fruitless text, so two in a pass. They are queued before F2,
        // because the searches run inside that key press.
        dialogos.onMessageNumber(149).onMessageNumber(149);
        pulsar(Qt::Key_F2);
        EXPECT_TRUE(dialogos.allUsed());
        EXPECT_EQ(dialogos.messageNumbers(), (QList<int>{149, 149}));
        EXPECT_EQ(datos->PruebasCODIGO_PRUEBA->AsInteger(), caso.despues);
        EXPECT_EQ(buscarPrueba().toInt(), caso.anterior) << "nothing picked, nothing written";
    }
    EXPECT_TRUE(v.isVisible());
}

TEST_F(PruebasMedicasTest, InformationModeDescribesSearchInsteadOfOpeningIt)
{
    siete();
    TPruebasMedicas& v = abrir();
    // Information mode is a global switch; the base fixture turns it off in SetUp and TearDown, so
    // it does not leak into the next test.
    v.BotonAyuda->click();
    ASSERT_TRUE(InformationMode::isOn());
    ScriptedDialogs dialogos; // no search dialog
    pulsar(Qt::Key_F2);
    EXPECT_EQ(ui::Balloon::of(&v)->text(),
              QStringLiteral("Botón utilizado para buscar conceptos de facturación en "
                             "la base de datos. La tecla de función asignada es F2"));
    // Entering a field describes it.
    v.CampoDetalle->setFocus();
    EXPECT_TRUE(waitFor([&] { return ui::Balloon::of(&v)->control() == v.CampoDetalle; }));
    EXPECT_EQ(ui::Balloon::of(&v)->text(), QStringLiteral("Detalles relativos al concepto de facturación."));
    v.CampoNombre->setFocus();
    EXPECT_TRUE(waitFor([&] { return ui::Balloon::of(&v)->control() == v.CampoNombre; }));
    EXPECT_EQ(ui::Balloon::of(&v)->text(),
              QStringLiteral("Nombre del concepto de facturación. Máximo 40 caracteres."));
}

} // namespace
