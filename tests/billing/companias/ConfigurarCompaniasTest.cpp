// The companies window driven as a person would: new companies and their codes, typing stored
// on leaving, deletion questions, the default company box, the province list, the keyboard
// grid, the information mode and rows another workstation holds.
#include "VentanasFixture.h"

#include "billing/ConConfigurarCompanias.h"
#include "billing/ConPruebasMedicas.h"
#include "billing/VentanasFacturacion.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

using namespace velmora;
using namespace velmora::test;
using ui::InformationMode;

namespace {

// The window is worked through simulated keys and clicks, and the outcome is read back with SQL or
// from the data module's tables. Rows are added before abrir, so that the window opens on them.
// Leaving a company, by moving, adding another or closing, is what stores it, which is why many
// tests press a navigation key before they look at the store.
class ConfigurarCompaniasTest : public VentanasTest
{
protected:
    void TearDown() override
    {
        // The window works on the data module's tables, so it goes before the base fixture takes
        // down what it set up.
        ventana.reset();
        VentanasTest::TearDown();
    }

    void compania(qint64 codigo, const QString& nombre, const QVariant& provincia = {})
    {
        // Without a province the default QVariant is invalid, which stores the field as null.
        addRow(*datos->Companias, {{"COMPANIA", codigo}, {"NOMBRE", nombre}, {"PROVINCIA", provincia}});
    }

    TConfigurarCompanias& abrir()
    {
        // The reference returned stays good until TearDown or another call of abrir, which
        // destroys the window before it.
        ventana = std::make_unique<TConfigurarCompanias>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    void pulsar(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        // The key goes to the widget that has the focus, as a real one would, so the field gets
        // its chance at it before the window. With no focus the window itself receives it.
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : ventana.get(), Qt::Key(tecla), modificadores);
    }

    // A click on the box itself, where a person clicks it.
    void pincharCasilla()
    {
        QCheckBox* casilla = ventana->LMDCheckBox7;
        // mouseClick aims at the widget's centre by default, and a check box ignores clicks beyond
        // its mark and text; 8 pixels from the left edge lands on the mark.
        QTest::mouseClick(casilla, Qt::LeftButton, {}, QPoint(8, casilla->height() / 2));
    }

    QVariant predeterminada()
    {
        return valor(QStringLiteral("SELECT COMPANIA_PREDETERMINADA FROM Contadores"));
    }

    std::unique_ptr<TConfigurarCompanias> ventana;
};

TEST_F(ConfigurarCompaniasTest, EmptyTableLeavesOnlyNewAndExitUntilTheFirstCompany)
{
    TConfigurarCompanias& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Configurar Compañías"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Compañías"));
    EXPECT_FALSE(v.GroupBox1->isEnabled());
    for (QWidget* b : {v.BotonBorrar, v.BotonInicio, v.BotonAnterior, v.BotonSiguiente, v.BotonFinal})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
    EXPECT_TRUE(v.BotonSalir->isEnabled());

    pulsar(Qt::Key_F9); // a key whose button is disabled does nothing
    pulsar(Qt::Key_F4);
    // Only an empty table stores the new company straight away. With companies present, F4 leaves
    // the row in insert until it is left.
    EXPECT_EQ(filas(QStringLiteral("Companias")), 1) << "the first company is stored at once";
    EXPECT_EQ(valor(QStringLiteral("SELECT COMPANIA FROM Companias")).toInt(), 1);
    // The row is stored with its code alone; the name is still to be typed.
    EXPECT_TRUE(valor(QStringLiteral("SELECT NOMBRE FROM Companias")).isNull());
    EXPECT_TRUE(v.GroupBox1->isEnabled());
    EXPECT_TRUE(v.BotonBorrar->isEnabled());
    // Focus may arrive through the event loop, so the test waits for it instead of checking at
    // once.
    EXPECT_TRUE(waitFor([&] { return v.CampoNombre->hasFocus(); }));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Compañía: 1/1 "));
}

TEST_F(ConfigurarCompaniasTest, NewCompanyTakesTheNextFreeCodeAndIsStoredWhenLeft)
{
    compania(1, QStringLiteral("ASISA"));
    compania(2, QStringLiteral("MAPFRE"));
    compania(5, QStringLiteral("SANITAS"));
    // Company 7 is gone, but a patient still carries it.
    addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"COMPANIA", 7}});
    TConfigurarCompanias& v = abrir();
    // The caption gives position and row count, not codes: companies 1, 2 and 5 make three.
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Compañía: 1/3 "));
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("ASISA"));

    pulsar(Qt::Key_F4);
    EXPECT_EQ(datos->Companias->State(), db::DataSetState::Insert);
    // The patient's 7 beats the highest stored company, 5, so the new one gets 8 and not 6.
    EXPECT_EQ(datos->CompaniasCOMPANIA->AsInteger(), 8);
    EXPECT_EQ(filas(QStringLiteral("Companias")), 3) << "not stored until it is left";
    // The pending row is already counted, so the caption says four while the store still holds
    // three.
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Compañía: 4/4 "));
    teclear(v.CampoNombre, QStringLiteral("PEÑA SALUD"));
    // F5 goes to the first company, and leaving the new one is what stores it.
    pulsar(Qt::Key_F5);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = 8")).toString(),
              QStringLiteral("PEÑA SALUD"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Compañía: 1/4 "));
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("ASISA"));

    // "Nueva" twice: the first new company is stored, the second takes the code after it.
    pulsar(Qt::Key_F4);
    teclear(v.CampoNombre, QStringLiteral("UNA"));
    pulsar(Qt::Key_F4);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = 9")).toString(),
              QStringLiteral("UNA"));
    EXPECT_EQ(datos->CompaniasCOMPANIA->AsInteger(), 10);
    v.close();
    // The six are 1, 2 and 5 from the start and 8, 9 and 10 made here; 10 was still in insert when
    // the window closed.
    EXPECT_EQ(filas(QStringLiteral("Companias")), 6) << "closing stores the pending new company";
}

TEST_F(ConfigurarCompaniasTest, CompanyCreatedAtTheSameMomentElsewhereMakesThisOneTakeTheNextCode)
{
    compania(1, QStringLiteral("ASISA"));
    TConfigurarCompanias& v = abrir();
    pulsar(Qt::Key_F4);
    ASSERT_EQ(datos->CompaniasCOMPANIA->AsInteger(), 2);
    teclear(v.CampoNombre, QStringLiteral("DE AQUÍ"));

    // The second connection stores company 2 after this window was offered the same code and
    // before it stores its own row.
    auto otra = openStore();
    auto companias = tablaDe(*otra, QStringLiteral("Companias"));
    companias->Open();
    companias->Append();
    companias->FieldByName(QStringLiteral("COMPANIA"))->setAsInteger(2);
    companias->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("DE ALLÍ"));
    companias->Post();

    ScriptedDialogs dialogos; // nothing is said
    // Moving away posts the pending row; its 2 is taken, so it is stored as 3 with the name typed
    // here.
    pulsar(Qt::Key_F8);
    EXPECT_EQ(datos->Companias->State(), db::DataSetState::Browse);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = 2")).toString(),
              QStringLiteral("DE ALLÍ"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = 3")).toString(),
              QStringLiteral("DE AQUÍ"));
    EXPECT_TRUE(dialogos.seen().isEmpty());
}

TEST_F(ConfigurarCompaniasTest, ClosingStoresTypingAndGivesTheMenuActionsBack)
{
    compania(1, QStringLiteral("ASISA"));
    // The main window has to exist before the companies window opens, since opening that one is
    // what disables the two actions.
    TMain& principal = crearMain();
    // The state before opening is kept because closing must restore it, whatever it was, rather
    // than simply enable the actions.
    const bool antes15 = principal.Action(15)->isEnabled();
    const bool antes33 = principal.Action(33)->isEnabled();
    TConfigurarCompanias& v = abrir();
    EXPECT_FALSE(principal.Action(15)->isEnabled());
    EXPECT_FALSE(principal.Action(33)->isEnabled());

    teclear(v.CampoContacto, QStringLiteral("Dña. Núñez"));
    // Esc is pressed with the typing still in the field, so closing has to store it first.
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(valor(QStringLiteral("SELECT CONTACTO FROM Companias WHERE COMPANIA = 1")).toString(),
              QStringLiteral("Dña. Núñez"));
    EXPECT_EQ(principal.Action(15)->isEnabled(), antes15);
    EXPECT_EQ(principal.Action(33)->isEnabled(), antes33);
    EXPECT_FALSE(datos->Companias->Active()) << "the claims are released";
    EXPECT_FALSE(datos->Contadores->Active());
}

TEST_F(ConfigurarCompaniasTest, DeletionAsksItsQuestionsAndAnEmptyTableDisablesThePanel)
{
    compania(1, QStringLiteral("ASISA"));
    addRow(*datos->TarifasCompanias, {{"COMPANIA", 1}, {"CODIGO_PRUEBA", 10}, {"PRECIO", 20.0}});
    TConfigurarCompanias& v = abrir();
    {
        ScriptedDialogs dialogos;
        // Refusing the first question ends the matter: no answer is scripted for a second one.
        dialogos.onMessageNumber(15, QDialog::Rejected);
        pulsar(Qt::Key_F9);
    }
    {
        ScriptedDialogs dialogos;
        // Message 23 comes after 15 is accepted. Refusing it cancels the whole deletion, so the
        // company stays along with its tariff row, as the two counts below confirm.
        dialogos.onMessageNumber(15, QDialog::Accepted).onMessageNumber(23, QDialog::Rejected);
        pulsar(Qt::Key_F9);
    }
    EXPECT_EQ(filas(QStringLiteral("Companias")), 1);
    EXPECT_EQ(filas(QStringLiteral("TarifasCompanias")), 1);
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(15, QDialog::Accepted).onMessageNumber(23, QDialog::Accepted);
        pulsar(Qt::Key_F9);
        EXPECT_EQ(dialogos.seen().at(0).text, QStringLiteral("¿Desea borrar la compañía seleccionada?"));
    }
    EXPECT_EQ(filas(QStringLiteral("Companias")), 0);
    // The company's tariff row goes with it.
    EXPECT_EQ(filas(QStringLiteral("TarifasCompanias")), 0);
    EXPECT_FALSE(v.GroupBox1->isEnabled());
    // With the last company gone the window is back in the state it has over an empty table.
    EXPECT_FALSE(v.BotonBorrar->isEnabled());
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Compañías"));
}

TEST_F(ConfigurarCompaniasTest, DefaultCompanyBoxShowsAndSetsTheDefault)
{
    compania(1, QStringLiteral("ASISA"));
    compania(2, QStringLiteral("MAPFRE"));
    TConfigurarCompanias& v = abrir();
    EXPECT_FALSE(v.LMDCheckBox7->isChecked());
    pincharCasilla();
    EXPECT_EQ(predeterminada().toInt(), 1);
    // F7 shows company 2, which is not the default, and F6 returns to company 1, which is: the box
    // follows the company shown.
    pulsar(Qt::Key_F7);
    EXPECT_FALSE(v.LMDCheckBox7->isChecked());
    pulsar(Qt::Key_F6);
    EXPECT_TRUE(v.LMDCheckBox7->isChecked());
    pincharCasilla(); // unticking leaves the default where it is
    EXPECT_FALSE(v.LMDCheckBox7->isChecked());
    EXPECT_EQ(predeterminada().toInt(), 1);
    pulsar(Qt::Key_F7);
    pulsar(Qt::Key_F6);
    EXPECT_TRUE(v.LMDCheckBox7->isChecked()) << "shown ticked again when the company comes back";

    // A charge on another workstation holds the counters row: showing companies never waits on
    // it, moving the default is refused with message 53.
    auto otra = openStore();
    auto contadores = tablaDe(*otra, QStringLiteral("Contadores"));
    contadores->Open();
    // The lock is held until the Cancel below, through the moves and the refused click.
    contadores->Edit();
    {
        ScriptedDialogs dialogos;
        pulsar(Qt::Key_F7);
        pulsar(Qt::Key_F6);
        // The three moves go from company 1 to 2, back to 1 and to 2 again, so the next click asks
        // to move the default from 1 to 2.
        pulsar(Qt::Key_F7);
        EXPECT_TRUE(dialogos.seen().isEmpty());
    }
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(53);
        pincharCasilla();
    }
    // After the refusal the box must show what is stored, so the tick is taken back.
    EXPECT_FALSE(v.LMDCheckBox7->isChecked());
    EXPECT_EQ(predeterminada().toInt(), 1);
    contadores->Cancel();
    // The same click succeeds once the counters row is free, and the default becomes 2.
    pincharCasilla();
    EXPECT_EQ(predeterminada().toInt(), 2);

    // A new company ticked before it was left is stored first, under the code the default names.
    pulsar(Qt::Key_F4);
    EXPECT_FALSE(v.LMDCheckBox7->isChecked());
    teclear(v.CampoNombre, QStringLiteral("NUEVA"));
    pincharCasilla();
    // Browse shows that the tick posted the new row; had it stayed in insert, the default would
    // name a company 3 that is not stored.
    EXPECT_EQ(datos->Companias->State(), db::DataSetState::Browse);
    EXPECT_EQ(predeterminada().toInt(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = 3")).toString(),
              QStringLiteral("NUEVA"));
    EXPECT_TRUE(v.LMDCheckBox7->isChecked());
}

TEST_F(ConfigurarCompaniasTest, ProvinceIsClearedByDeleteInTheListAndByDoubleClickOnItsLabel)
{
    // A province that exists is needed for the box to have text to show; the lowest code will do.
    const QVariant provincia = valor(QStringLiteral("SELECT MIN(PROVINCIA) FROM Provincias"));
    ASSERT_FALSE(provincia.isNull()) << "the provinces ship with the data folder";
    compania(1, QStringLiteral("ASISA"), provincia);
    compania(2, QStringLiteral("MAPFRE"), provincia);
    TConfigurarCompanias& v = abrir();
    EXPECT_FALSE(v.CampoProvincia->currentText().isEmpty());

    v.CampoProvincia->setFocus();
    // pulsar sends Delete to the focused widget, so the list must really have the focus first.
    ASSERT_TRUE(waitFor([&] { return v.CampoProvincia->hasFocus(); }));
    pulsar(Qt::Key_Delete);
    EXPECT_TRUE(valor(QStringLiteral("SELECT PROVINCIA FROM Companias WHERE COMPANIA = 1")).isNull());
    EXPECT_TRUE(v.CampoProvincia->currentText().isEmpty());
    // Clearing is stored at once, without leaving the company: the null is in the store and no
    // edit is pending.
    EXPECT_EQ(datos->Companias->State(), db::DataSetState::Browse);

    // Company 2 still has its own province, so the double click on the label is tried on a filled
    // field.
    pulsar(Qt::Key_F7);
    QTest::mouseDClick(v.EtiquetaProvincia, Qt::LeftButton);
    EXPECT_TRUE(valor(QStringLiteral("SELECT PROVINCIA FROM Companias WHERE COMPANIA = 2")).isNull());
}

TEST_F(ConfigurarCompaniasTest, EscWithTheProvinceListOpenOnlyClosesTheList)
{
    compania(1, QStringLiteral("ASISA"));
    TConfigurarCompanias& v = abrir();
    v.CampoProvincia->setFocus();
    v.CampoProvincia->showPopup();
    ASSERT_TRUE(waitFor([&] { return v.CampoProvincia->view()->isVisible(); }));
    // Sent to the list's view rather than through pulsar, because the open list is what must take
    // the key. Esc pressed in the window itself would close it.
    QTest::keyClick(v.CampoProvincia->view(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !v.CampoProvincia->view()->isVisible(); }));
    EXPECT_TRUE(v.isVisible());
}

TEST_F(ConfigurarCompaniasTest, CtrlWithAnArrowMovesAcrossTheFields)
{
    compania(1, QStringLiteral("ASISA"));
    TConfigurarCompanias& v = abrir();
    // Each row gives the field the focus starts in, the arrow pressed with Ctrl and the field it
    // should reach; nullptr stands for an arrow that leads nowhere. From CampoContacto the right
    // arrow leaves the fields for the buttons.
    expectCtrlArrowMoves({
        {v.CampoNombre, Qt::Key_Right, v.CampoCIF},
        {v.CampoNombre, Qt::Key_Down, v.CampoDireccion},
        {v.CampoNombre, Qt::Key_Up, nullptr},
        {v.CampoCIF, Qt::Key_Left, v.CampoNombre},
        {v.CampoCIF, Qt::Key_Down, v.CampoCPostal},
        {v.CampoDireccion, Qt::Key_Up, v.CampoNombre},
        {v.CampoCPostal, Qt::Key_Down, v.CampoProvincia},
        {v.CampoPoblacion, Qt::Key_Right, v.CampoProvincia},
        {v.CampoProvincia, Qt::Key_Right, v.CampoTelefono},
        {v.CampoProvincia, Qt::Key_Down, v.CampoEMail},
        {v.CampoProvincia, Qt::Key_Up, v.CampoCPostal},
        {v.CampoTelefono, Qt::Key_Down, v.CampoContacto},
        {v.CampoFax, Qt::Key_Up, v.CampoPoblacion},
        {v.CampoEMail, Qt::Key_Up, v.CampoProvincia},
        {v.CampoEMail, Qt::Key_Right, v.CampoContacto},
        {v.CampoContacto, Qt::Key_Right, v.BotonNuevo},
        {v.CampoContacto, Qt::Key_Up, v.CampoTelefono},
        {v.CampoContacto, Qt::Key_Down, nullptr},
    });
}

TEST_F(ConfigurarCompaniasTest, InformationModeDescribesInsteadOfActing)
{
    compania(1, QStringLiteral("ASISA"));
    TConfigurarCompanias& v = abrir();
    v.BotonAyuda->click();
    // The mode is asked of the class, not of this window, so the test switches it off again before
    // it ends.
    ASSERT_TRUE(InformationMode::isOn());
    ui::Balloon* globo = ui::Balloon::of(&v);

    v.BotonNuevo->click();
    EXPECT_EQ(globo->text(),
              QStringLiteral("Botón utilizado para crear una nueva compañía. La tecla de función "
                             "asignada es F4"));
    EXPECT_EQ(datos->Companias->State(), db::DataSetState::Browse) << "no new company";

    pincharCasilla();
    EXPECT_EQ(globo->text(), QStringLiteral("Pinche aquí para establecer la compañía como predeterminada."));
    // The click was described, not carried out: the box stays unticked and no default is stored.
    EXPECT_FALSE(v.LMDCheckBox7->isChecked());
    EXPECT_TRUE(predeterminada().isNull());

    pulsar(Qt::Key_Escape);
    EXPECT_TRUE(v.isVisible()) << "Esc describes \"Salir\" too";
    EXPECT_EQ(globo->text(),
              QStringLiteral("Botón utilizado para salir de la pantalla actual. La tecla de función "
                             "asignada es ESC"));

    // Entering a field describes it, and the field still takes typing.
    v.CampoCIF->setFocus();
    // The balloon already shows the text for Esc, so being visible proves nothing; the wait also
    // asks that it points at this field.
    EXPECT_TRUE(waitFor([&] { return globo->isShowing() && globo->control() == v.CampoCIF; }));
    EXPECT_EQ(globo->text(), QStringLiteral("C.I.F de la Compañia. Máximo 20 caracteres."));
    teclear(v.CampoCIF, QStringLiteral("B123"));
    // F5 has to act as a key again for the typing to be stored, so the mode goes off before it is
    // pressed.
    v.BotonAyuda->click();
    EXPECT_FALSE(InformationMode::isOn());
    pulsar(Qt::Key_F5);
    EXPECT_EQ(valor(QStringLiteral("SELECT CIF FROM Companias WHERE COMPANIA = 1")).toString(),
              QStringLiteral("B123"));
}

TEST_F(ConfigurarCompaniasTest, CompanyEditedOnAnotherWorkstationGivesMessage53)
{
    compania(1, QStringLiteral("ASISA"));
    auto otra = openStore();
    auto companias = tablaDe(*otra, QStringLiteral("Companias"));
    companias->Open();
    // The lock is taken before the window opens, which shows that displaying a held company is
    // allowed; the refusal comes with the typing.
    companias->Edit();
    TConfigurarCompanias& v = abrir();
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(53);
        // Typing is what asks for the row, so it must happen while the scripted answer to message
        // 53 is in place.
        teclear(v.CampoNombre, QStringLiteral("X"));
    }
    // The refused edit leaves nothing pending, so the X cannot be stored later.
    EXPECT_EQ(datos->Companias->State(), db::DataSetState::Browse);
    companias->Cancel();
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = 1")).toString(),
              QStringLiteral("ASISA"));
}

TEST_F(ConfigurarCompaniasTest, MenuOpensBothCataloguesAsModalDialogs)
{
    // Both windows are opened without naming their classes in code, one by menu number and one by
    // a string, so they have to be registered first.
    registrarVentanasFacturacion();
    TMain& principal = crearMain();
    ScriptedDialogs dialogos;
    // This runs while the dialog is open, inside the call to ejecutar; it has to close the dialog
    // for that call to return.
    dialogos.onDialog(QStringLiteral("TConfigurarCompanias"), [&](QDialog& d) {
        EXPECT_TRUE(d.isModal());
        EXPECT_FALSE(principal.Action(15)->isEnabled());
        EXPECT_TRUE(datos->Companias->Active());
        d.close();
        return int(QDialog::Rejected);
    });
    dialogos.onDialog(QStringLiteral("TPruebasMedicas"), [&](QDialog& d) {
        EXPECT_TRUE(d.isModal());
        EXPECT_TRUE(datos->Pruebas->Active());
        d.close();
        return int(QDialog::Rejected);
    });
    principal.ejecutar(15);
    ejecutarVentana(QStringLiteral("TPruebasMedicas"), &principal);
    // The checks inside the two handlers count only if the handlers ran, so a window that failed
    // to open is caught here.
    EXPECT_TRUE(dialogos.allUsed());
    // Both tables were open inside the dialogs and must be closed once these have gone.
    EXPECT_FALSE(datos->Companias->Active());
    EXPECT_FALSE(datos->Pruebas->Active());
}

} // namespace
