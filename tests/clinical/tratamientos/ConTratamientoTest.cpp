// The catalogue window and its dialogs, driven as a person drives them.
#include "TratamientosFixture.h"

#include "clinical/ConBusquedaDiagnosticosTratamientos.h"
#include "clinical/ConNombretratamiento.h"
#include "clinical/ConTextoTratamiento.h"
#include "clinical/ConTratamiento.h"
#include "clinical/VentanasClinica.h"
#include "core/ReclamoTabla.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the catalogue window and its dialogs with keys, clicks and list entries, and compares
// what they show with the rows in the database. A test usually fills the tables with catalogo(),
// opens the window with abrir() and then runs entries of the action list through accion(), which
// needs the window already open. Modal dialogs are answered by a ScriptedDialogs, whose answers
// must be in place before the action that opens the dialog. The window lives in ventana, and
// TearDown destroys it before the base fixture goes.
class ConTratamientoTest : public TratamientosTest
{
protected:
    void SetUp() override
    {
        TratamientosTest::SetUp();
        if (!datos)
            return;
        registrarVentanasClinica();
    }
    void TearDown() override
    {
        // The window works on the tables of datos, so it has to go before the base class takes the
        // fixture down.
        ventana.reset();
        // The mode is shared by the whole process; left on, it would make the controls of the next
        // test describe themselves instead of acting.
        ui::InformationMode::setOn(false);
        TratamientosTest::TearDown();
    }

    // Two diagnoses, the second with three treatments.
    void catalogo()
    {
        diagnostico(QStringLiteral("1"), QStringLiteral("Faringitis"), QStringLiteral("J02.9"));
        diagnostico(QStringLiteral("2"), QStringLiteral("Otitis media"));
        tratamiento(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Gárgaras"),
                    QStringLiteral("Con sal"));
        tratamiento(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Analgésico"),
                    QStringLiteral("<p>Paracetamol <b>1 g</b></p>"));
        tratamiento(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Gotas óticas"),
                    QStringLiteral("Tres gotas"));
        tratamiento(QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("Antibiótico"),
                    QStringLiteral("Amoxicilina"));
        // The counters hold the last numbers used above, so the next diagnosis is 3 and the next
        // treatment 5.
        ponerContador(QStringLiteral("NUMERO_DIAGNOSTICO"), 2);
        ponerContador(QStringLiteral("TRATAMIENTO"), 4);
    }

    // The reference is good until ventana is reset or replaced, so a second call makes the earlier
    // one dangle.
    TTratamiento& abrir()
    {
        ventana = std::make_unique<TTratamiento>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // The texts in row order, so that a comparison also checks the order.
    QStringList lista(const QListWidget* l) const
    {
        QStringList textos;
        for (int i = 0; i < l->count(); ++i)
            textos << l->item(i)->text();
        return textos;
    }

    // Runs entry `entrada` of the action list as a double click does.
    void accion(int entrada)
    {
        // The entries are 0 new, 1 delete, 2 view or edit and 3 print; the last three are there
        // only when the diagnosis has treatments.
        QListWidget* acciones = ventana->ListaBotones;
        acciones->setCurrentRow(entrada);
        // The signal is emitted directly, so the action runs to its end, dialogs included, before
        // this returns.
        Q_EMIT acciones->itemActivated(acciones->item(entrada));
    }

    std::unique_ptr<TTratamiento> ventana;
};

TEST_P(ConTratamientoTest, AnEmptyCatalogueOffersOnlyNewAndTheFirstNewDiagnosisIsStoredAtOnce)
{
    TTratamiento& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Diagnósticos / Tratamientos"));
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Diagnósticos"));
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
    // The element type is spelled out because the controls are of different classes and would not
    // deduce a common one.
    for (QWidget* apagado :
         std::initializer_list<QWidget*>{v.BotonBuscar, v.BotonBorrar, v.BotonInicio, v.BotonAnterior,
                                         v.BotonSiguiente, v.BotonFinal, v.ListaBotones, v.GroupBox1})
        EXPECT_FALSE(apagado->isEnabled()) << apagado->objectName().toStdString();

    // The key goes to the window itself, not to the button, so the shortcut is tested too.
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos"), QStringLiteral("NUMERO_DIAGNOSTICO = ?"),
                    {QStringLiteral("1")}),
              1);
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Diagnóstico: 1/1 "));
    EXPECT_EQ(QApplication::focusWidget(), v.CampoDiagnostico);
    EXPECT_TRUE(v.BotonBuscar->isEnabled());
    EXPECT_TRUE(v.ListaBotones->isEnabled());
    // Without treatments there is nothing to delete, see or print, so the list is cut to its first
    // entry.
    EXPECT_EQ(lista(v.ListaBotones), QStringList{QStringLiteral("Nuevo Tratamiento")});
    EXPECT_FALSE(v.DBLookupListBox1->isEnabled());

    // Leaving the name empty names the diagnosis after its number; Enter goes to the actions.
    QTest::keyClick(v.CampoDiagnostico, Qt::Key_Return);
    // The name is made up on leaving the field, from number 1, and is in the database without any
    // separate save.
    EXPECT_EQ(QApplication::focusWidget(), v.ListaBotones);
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos"), QStringLiteral("DIAGNOSTICO = ?"),
                    {QStringLiteral("DIAGNOSTICO1")}),
              1);

    // A second one: typed names are stored when another diagnosis is shown.
    QTest::keyClick(&v, Qt::Key_F4);
    // F4 has left the focus in the name field, so the typing needs no setFocus.
    QTest::keyClicks(v.CampoDiagnostico, QStringLiteral("Sinusitis"));
    // F5 goes to the first diagnosis; leaving the second one is what stores its name.
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos"), QStringLiteral("DIAGNOSTICO = ?"),
                    {QStringLiteral("Sinusitis")}),
              1);
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Diagnóstico: 1/2 "));
}

TEST_P(ConTratamientoTest, TheCounterAndTheTreatmentsFollowTheDiagnosisShown)
{
    catalogo();
    TTratamiento& v = abrir();
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Diagnóstico: 1/2 "));
    EXPECT_EQ(lista(v.DBLookupListBox1), QStringList{QStringLiteral("Gárgaras")});
    // F8 goes to the last diagnosis, and its treatments replace those of the first in the list.
    QTest::keyClick(&v, Qt::Key_F8);
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Diagnóstico: 2/2 "));
    EXPECT_EQ(lista(v.DBLookupListBox1),
              (QStringList{QStringLiteral("Analgésico"), QStringLiteral("Gotas óticas"),
                           QStringLiteral("Antibiótico")}));
    // Changing diagnosis selects the first treatment, so the text below is never that of the
    // previous diagnosis.
    EXPECT_EQ(v.DBLookupListBox1->currentRow(), 0);
    // The stored text is HTML; the tags show as formatting and not as characters.
    EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("Paracetamol 1 g"));
    EXPECT_EQ(lista(v.ListaBotones),
              (QStringList{QStringLiteral("Nuevo Tratamiento"), QStringLiteral("Borrar Tratamiento"),
                           QStringLiteral("Ver/Modif. Tratamiento"), QStringLiteral("Imprimir")}));
    v.DBLookupListBox1->setCurrentRow(1);
    EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("Tres gotas"));
    // Selecting a treatment also saves its number. Row 1 is the second entry, "Gotas óticas",
    // whose number is 3.
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_TRATAMIENTO")).toString(), QStringLiteral("3"));
    QTest::keyClick(&v, Qt::Key_F6);
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Diagnóstico: 1/2 "));
    EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("Con sal"));
}

// Only continuing with a name keeps the treatment. Escape, the window button and an empty name all
// drop the pending row and return its number.
TEST_P(ConTratamientoTest, ANewTreatmentIsNamedOrGivenUp)
{
    catalogo();
    TTratamiento& v = abrir();
    struct Caso
    {
        const char* nombre;
        QString tecleado;
        bool continuar;
        bool guardado;
    };
    const Caso casos[] = {
        {"named", QStringLiteral("Lavado nasal"), true, true},
        {"cancelled", QStringLiteral("Otro"), false, false},
        {"continued without a name", QString(), true, false},
        {"closed by its window button", QStringLiteral("Cerrado"), false, false},
    };
    // Starting values from catalogo(): the treatment counter and the one treatment of diagnosis 1,
    // which is the diagnosis shown.
    qint64 contadorEsperado = 4;
    qint64 filasEsperadas = 1;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TNombretratamiento"), [&](QDialog& d) {
            // The cast to a reference throws if another kind of dialog turns up, so a wrong one
            // cannot pass unnoticed.
            auto& dialogo = dynamic_cast<TNombretratamiento&>(d);
            EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Nombre asignado al tratamiento"));
            EXPECT_TRUE(showActive(dialogo));
            dialogo.CampoNombre->setFocus();
            QTest::keyClicks(dialogo.CampoNombre, caso.tecleado);
            // The typed text "Cerrado" also serves as the mark of the case that closes the window;
            // the other case that gives up uses Escape.
            if (caso.continuar)
                QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
            else if (caso.tecleado == QLatin1String("Cerrado"))
                dialogo.close();
            else
                QTest::keyClick(&dialogo, Qt::Key_Escape);
            return dialogo.result();
        });
        accion(0);
        EXPECT_TRUE(guion.allUsed());
        // Only the first case raises the figures, to 5 and 2. The three that follow must leave
        // them there.
        if (caso.guardado) {
            ++contadorEsperado;
            ++filasEsperadas;
        }
        EXPECT_EQ(contador(QStringLiteral("TRATAMIENTO")).toLongLong(), contadorEsperado);
        // No insertion may stay pending on the table, whichever way the dialog ended.
        EXPECT_EQ(datos->Tratamientos->State(), db::DataSetState::Browse);
        EXPECT_EQ(filas(QStringLiteral("Tratamientos"), QStringLiteral("NUMERO_DIAGNOSTICO = ?"),
                        {QStringLiteral("1")}),
                  filasEsperadas);
    }
    EXPECT_EQ(lista(v.DBLookupListBox1),
              (QStringList{QStringLiteral("Gárgaras"), QStringLiteral("Lavado nasal")}));
    EXPECT_EQ(v.DBLookupListBox1->currentItem()->text(), QStringLiteral("Lavado nasal"))
        << "a name given up leaves the last treatment named selected";
}

TEST_P(ConTratamientoTest, TheNewTreatmentBecomesTheSelectedOne)
{
    catalogo();
    TTratamiento& v = abrir();
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TNombretratamiento"), [](QDialog& d) {
        auto& dialogo = dynamic_cast<TNombretratamiento&>(d);
        EXPECT_TRUE(showActive(dialogo));
        dialogo.CampoNombre->setFocus();
        QTest::keyClicks(dialogo.CampoNombre, QStringLiteral("Lavado nasal"));
        QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
        return dialogo.result();
    });
    accion(0);
    EXPECT_EQ(v.DBLookupListBox1->currentItem()->text(), QStringLiteral("Lavado nasal"));
    // The new number is 4 + 1 = 5, saved like that of a treatment selected by hand.
    EXPECT_EQ(busquedaGuardada(*datos, QStringLiteral("BUSCAR_TRATAMIENTO")).toString(), QStringLiteral("5"));
    // Asks for the focus inside the window, which Qt remembers even when the window is not the
    // active one after the dialog.
    EXPECT_EQ(v.focusWidget(), v.ListaBotones);
}

TEST_P(ConTratamientoTest, DeletingTheDiagnosisAndATreatmentAskFirst)
{
    catalogo();
    TTratamiento& v = abrir();
    QTest::keyClick(&v, Qt::Key_F8);
    {
        ScriptedDialogs guion;
        // Message 18 asks before a treatment goes, message 9 before a diagnosis does.
        guion.onMessageNumber(18, QDialog::Accepted);
        // Row 1 of diagnosis 2 is "Gotas óticas", number 3.
        v.DBLookupListBox1->setCurrentRow(1);
        accion(1);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(
            filas(QStringLiteral("Tratamientos"), QStringLiteral("TRATAMIENTO = ?"), {QStringLiteral("3")}),
            0);
        EXPECT_EQ(lista(v.DBLookupListBox1),
                  (QStringList{QStringLiteral("Analgésico"), QStringLiteral("Antibiótico")}));
    }
    {
        ScriptedDialogs guion;
        // A refusal must leave both diagnoses in place; the same key with a yes then deletes.
        guion.onMessageNumber(9, QDialog::Rejected);
        QTest::keyClick(&v, Qt::Key_F9);
        EXPECT_EQ(filas(QStringLiteral("Diagnosticos")), 2);
        guion.onMessageNumber(9, QDialog::Accepted);
        QTest::keyClick(&v, Qt::Key_F9);
        EXPECT_TRUE(guion.allUsed());
    }
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos")), 1);
    // The two treatments diagnosis 2 still had went with it; only that of "Faringitis" is left.
    EXPECT_EQ(filas(QStringLiteral("Tratamientos")), 1);
    EXPECT_EQ(v.Panel3->text(), QStringLiteral(" Diagnóstico: 1/1 "));
    EXPECT_EQ(lista(v.DBLookupListBox1), QStringList{QStringLiteral("Gárgaras")});

    ScriptedDialogs guion;
    guion.onMessageNumber(9, QDialog::Accepted);
    // Deleting the last diagnosis takes the window back to the state of an empty catalogue.
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos")), 0);
    EXPECT_EQ(v.Panel3->text(), QStringLiteral("Diagnósticos"));
    EXPECT_FALSE(v.ListaBotones->isEnabled());
    EXPECT_FALSE(v.BotonBorrar->isEnabled());
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
}

// The window stays open from case to case, so the order of the cases matters: the first moves to
// "Otitis media", the second back to "Faringitis", and those without a match must stay there.
TEST_P(ConTratamientoTest, TheSearchLeavesTheCatalogueOnWhatWasPicked)
{
    catalogo();
    TTratamiento& v = abrir();
    struct Caso
    {
        const char* nombre;
        const char* opcion;
        QString texto;
        int mensaje;         // 117 when nothing matches
        QString fila;        // the row picked; empty: none
        QString diagnostico; // shown afterwards
        QString tratamiento; // selected afterwards
    };
    // Names are typed in another case and still match, while the code "j02" finds nothing, as
    // codes match only as typed.
    const Caso casos[] = {
        {"a treatment", "BTratamientos", QStringLiteral("GOTAS"), 0, QStringLiteral("Gotas óticas"),
         QStringLiteral("Otitis media"), QStringLiteral("Gotas óticas")},
        {"a diagnosis", "BDiagnosticos", QStringLiteral("faring"), 0, QStringLiteral("Faringitis"),
         QStringLiteral("Faringitis"), QStringLiteral("Gárgaras")},
        {"a code", "BCIE", QStringLiteral("J02"), 0, QStringLiteral("Faringitis"),
         QStringLiteral("Faringitis"), QStringLiteral("Gárgaras")},
        {"no diagnosis", "BDiagnosticos", QStringLiteral("gripe"), 117, QString(),
         QStringLiteral("Faringitis"), QStringLiteral("Gárgaras")},
        {"no treatment", "BTratamientos", QStringLiteral("jarabe"), 117, QString(),
         QStringLiteral("Faringitis"), QStringLiteral("Gárgaras")},
        {"no code", "BCIE", QStringLiteral("j02"), 117, QString(), QStringLiteral("Faringitis"),
         QStringLiteral("Gárgaras")},
        {"closed before any search", nullptr, QString(), 0, QString(), QStringLiteral("Faringitis"),
         QStringLiteral("Gárgaras")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TBusquedaDiagnosticosTratamientos"), [&](QDialog& d) {
            auto& busqueda = dynamic_cast<TBusquedaDiagnosticosTratamientos&>(d);
            EXPECT_EQ(busqueda.windowTitle(), QStringLiteral(" Búsqueda de Diagnósticos/Tratamientos"));
            // The dialog starts on diagnoses each time, whatever the case before had chosen.
            EXPECT_TRUE(busqueda.BDiagnosticos->isChecked());
            EXPECT_TRUE(showActive(busqueda));
            if (caso.opcion) {
                // The buttons are found by object name, so the names in the table must match those
                // in the dialog.
                busqueda.findChild<QRadioButton*>(QString::fromLatin1(caso.opcion))->click();
                EXPECT_EQ(QApplication::focusWidget(), busqueda.Edit1);
                QTest::keyClicks(busqueda.Edit1, caso.texto);
                // The answer is added just before F2, because the message comes up while the
                // search dialog is still open.
                if (caso.mensaje)
                    guion.onMessageNumber(caso.mensaje);
                QTest::keyClick(&busqueda, Qt::Key_F2);
                if (!caso.fila.isEmpty()) {
                    // A local list that hides the fixture's filas() inside this block.
                    const QList<QListWidgetItem*> filas =
                        busqueda.Lista->findItems(caso.fila, Qt::MatchExactly);
                    EXPECT_EQ(filas.size(), 1);
                    if (!filas.isEmpty())
                        busqueda.Lista->setCurrentItem(filas.first());
                }
            }
            // There is no accept button in this path: Escape closes the dialog, and the row left
            // current is the one the catalogue goes to.
            QTest::keyClick(&busqueda, Qt::Key_Escape);
            return busqueda.result();
        });
        QTest::keyClick(&v, Qt::Key_F2);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(v.CampoDiagnostico->text(), caso.diagnostico);
        ASSERT_NE(v.DBLookupListBox1->currentItem(), nullptr);
        EXPECT_EQ(v.DBLookupListBox1->currentItem()->text(), caso.tratamiento);
        // The flag must be back at 0 and both queries closed after each search, found or not, so
        // that nothing carries over into the next.
        EXPECT_EQ(ConservarTratamientoBuscado, 0);
        EXPECT_FALSE(Consultas->CDiagnosticos->Active());
        EXPECT_FALSE(Consultas->CTratamientos->Active());
    }
}

// Printing must give only the selected treatment, yet afterwards the list has to show all of them
// again.
TEST_P(ConTratamientoTest, PrintingLeavesTheFirstTreatmentSelected)
{
    catalogo();
    // With CHECK_EMPRESA off the company's name is printed, which is looked for further down.
    ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica Núñez")}, {"CHECK_EMPRESA", false}});
    TTratamiento& v = abrir();
    QTest::keyClick(&v, Qt::Key_F8);
    // Row 2 is "Antibiótico", neither the first treatment nor the one selected on arriving, so
    // printing the wrong one would show.
    v.DBLookupListBox1->setCurrentRow(2);
    const QString texto = textoImpreso(folder.path(QStringLiteral("tratamiento.pdf")), [this] { accion(3); });
    EXPECT_TRUE(texto.contains(QStringLiteral("Antibiótico"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Amoxicilina"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Paracetamol"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Clínica Núñez"))) << texto.toStdString();
    EXPECT_EQ(v.DBLookupListBox1->currentItem()->text(), QStringLiteral("Analgésico"));
    // No narrowing to the printed treatment may be left on the table.
    EXPECT_EQ(datos->Tratamientos->RecordCount(), 3);
}

TEST_P(ConTratamientoTest, TheTreatmentsTextIsEditedAndStoredOnClosing)
{
    catalogo();
    TTratamiento& v = abrir();
    QTest::keyClick(&v, Qt::Key_F8);
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TTextoTratamiento"), [](QDialog& d) {
        auto& texto = dynamic_cast<TTextoTratamiento&>(d);
        EXPECT_EQ(texto.windowTitle(), QStringLiteral(" Descripción del Tratamiento"));
        EXPECT_TRUE(showActive(texto));
        EXPECT_EQ(texto.CampoDiagnostico->text(), QStringLiteral("Analgésico"));
        EXPECT_TRUE(texto.BotonVademecum->isVisible());
        // The first trigger hides the font bar and the second brings it back.
        texto.OcultarBarra->trigger();
        EXPECT_FALSE(texto.PanelFuentes->isVisible());
        texto.OcultarBarra->trigger();
        EXPECT_TRUE(texto.PanelFuentes->isVisible());
        texto.Texto->setFocus();
        // Typing starts at the end, so the new words follow the old text and do not go in front of
        // it.
        texto.Texto->moveCursor(QTextCursor::End);
        QTest::keyClicks(texto.Texto, QStringLiteral(" cada 8 horas"));
        // Escape closes the dialog but does not discard: what was typed has to be stored.
        QTest::keyClick(&texto, Qt::Key_Escape);
        return texto.result();
    });
    accion(2);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(datos->Tratamientos->State(), db::DataSetState::Browse);
    // LIKE with a wildcard on both sides, since the stored text may have markup around the words.
    EXPECT_EQ(filas(QStringLiteral("Tratamientos"), QStringLiteral("MEMO_TRATAMIENTO LIKE ?"),
                    {QStringLiteral("%cada 8 horas%")}),
              1);
    // The catalogue window must show the edited text at once, without moving to another diagnosis.
    EXPECT_EQ(v.Texto->toPlainText(), QStringLiteral("Paracetamol 1 g cada 8 horas"));
}

TEST_P(ConTratamientoTest, TheVademecumStartsFromTheUsersFolderOrGivesMessage36)
{
    catalogo();
    const QString carpeta = folder.path(QStringLiteral("vademecum"));
    QDir().mkpath(carpeta);
    const QString marca = folder.path(QStringLiteral("vademecum-arrancado"));
    const QString programa = carpeta + QStringLiteral("/viwin32.exe");
    // A small shell script takes the place of the program. It creates the file marca, whose
    // appearance is the proof that it was started.
    writeFile(programa, QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marca).toUtf8());
    // The owner's execute permission is added to those the file already has; the system will not
    // start the script without it.
    QFile::setPermissions(programa, QFile::permissions(programa) | QFileDevice::ExeOwner);
    ReclamoTabla calendario(*datos->SistemaCalendario, QStringLiteral("Prueba"));
    // Edit needs a row to work on, so the test stops here if there is none.
    ASSERT_FALSE(datos->SistemaCalendario->IsEmpty()) << "the user's row";
    datos->SistemaCalendario->Edit();
    datos->SistemaCalendarioVADEMECUM->setAsString(carpeta);
    datos->SistemaCalendario->Post();
    {
        // Nothing is scripted, because a start that works must not raise any dialog.
        ScriptedDialogs guion;
        abrirVademecum(QStringLiteral("TextoTratamiento"));
        EXPECT_TRUE(guion.seen().isEmpty());
        // The program runs on its own, so its file can appear some time after abrirVademecum has
        // returned.
        EXPECT_TRUE(waitFor([&] { return QFile::exists(marca); }));
    }
    datos->SistemaCalendario->Edit();
    // This folder is never created, so there is no program to start and message 36 has to appear.
    datos->SistemaCalendarioVADEMECUM->setAsString(folder.path(QStringLiteral("no-existe")));
    datos->SistemaCalendario->Post();
    ScriptedDialogs guion;
    guion.onMessageNumber(36);
    abrirVademecum(QStringLiteral("TextoTratamiento"));
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConTratamientoTest, TheDermatologyEditionShowsTheCodeOnlyWithOneAndNoVademecum)
{
    // Set before the window and the dialog are built, as both depend on the edition.
    EdicionCutora = QStringLiteral("SI");
    catalogo();
    TTratamiento& v = abrir();
    // The first diagnosis has the code J02.9, so the field and its label are shown.
    EXPECT_TRUE(v.DCie->isVisible());
    EXPECT_TRUE(v.LCie->isVisible());
    // F7 goes to "Otitis media", which has no code; the diagnosis created next with F4 has none
    // either.
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_FALSE(v.DCie->isVisible());
    EXPECT_FALSE(v.LCie->isVisible());
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_FALSE(v.DCie->isVisible());

    TTextoTratamiento texto;
    // isHidden and not isVisible: the dialog is never shown here, so isVisible would be false for
    // any of its controls.
    EXPECT_TRUE(texto.BotonVademecum->isHidden());
}

TEST_P(ConTratamientoTest, InTheInformationModeTheControlsDescribeThemselves)
{
    catalogo();
    TTratamiento& v = abrir();
    ui::InformationMode::setOn(true);
    // The click must bring up only the description. The number of diagnoses, still 2, shows that
    // no new one was created.
    v.BotonNuevo->click();
    EXPECT_EQ(v.balloon()->text(),
              QStringLiteral(
                  "Botón utilizado para crear un nuevo diagnóstico. La tecla de función asignada es F4"));
    EXPECT_EQ(filas(QStringLiteral("Diagnosticos")), 2);
    ScriptedDialogs guion;
    // Outside this mode the entry would open the name dialog; seen() staying empty shows that it
    // did not.
    accion(0);
    EXPECT_EQ(v.balloon()->text(),
              QStringLiteral("Lista de Opciones: Crear un nuevo tratamiento, borrar el tratamiento "
                             "seleccionado, ver o modificar el texto del tratamiento o imprimir "
                             "el tratamiento."));
    EXPECT_TRUE(guion.seen().isEmpty());
}

VELMORA_ENGINE_TESTS(ConTratamientoTest);

} // namespace
} // namespace velmora::test
