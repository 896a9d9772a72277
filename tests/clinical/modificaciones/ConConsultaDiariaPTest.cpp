// The history of modifications of the consultations driven as a supervisor drives it: the
// chooser, the snapshot list with its details, the read-only sections and "Cierre".
#include "ModificacionesFixture.h"

#include "clinical/ConConsultaDiariaP.h"
#include "clinical/ConHistoriaActual.h"
#include "clinical/ConHistorial.h"
#include "clinical/ConInformePaciente.h"
#include "clinical/ConInformespacientesP.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/Rtf.h"

#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the viewer of consultation snapshots through its keys, buttons and mouse, while
// ScriptedDialogs answers the windows and messages it opens. A test lays down snapshots, opens the
// viewer with abrir, sets the patient in hand, and queues the answers before sending the key,
// because the key press opens the window there and then. Tests that must leave the data alone
// compare tablasCompartidas from before the viewer opens with the state afterwards.
// ConsultaSoloLectura, EdicionReducida and the information mode are global state shared with the
// windows, so their values have to be set in the right order around a window's life.
class ConConsultaDiariaPTest : public ModificacionesTest
{
protected:
    void SetUp() override
    {
        ModificacionesTest::SetUp();
        if (!datos)
            return;
        // The chooser test runs its window by class name, so the clinical windows are registered
        // before any test body.
        registrarVentanasClinica();
    }
    // The viewer goes first because it works on tables of datos, which belong to the base. The
    // information mode is switched off here so that it does not reach the next test, even when the
    // one that set it stops early.
    void TearDown() override
    {
        ventana.reset();
        ui::InformationMode::setOn(false);
        ModificacionesTest::TearDown();
    }

    // Keeps the viewer in ventana and returns a reference that is valid until ventana is reset or
    // abrir is called again. It uses EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    TConsultaDiariaP& abrir()
    {
        ventana = std::make_unique<TConsultaDiariaP>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // The section captions in the order shown; ventana must hold an open viewer.
    QStringList secciones() const
    {
        QStringList textos;
        for (int n = 0; n < ventana->ListaBotones->count(); ++n)
            textos << ventana->ListaBotones->item(n)->text();
        return textos;
    }

    // A member and not a local, so that a test can destroy the viewer midway and check what is
    // left after it; TearDown takes care of the rest.
    std::unique_ptr<TConsultaDiariaP> ventana;
};

TEST_P(ConConsultaDiariaPTest, TheChooserOpensTheViewerChosenHoweverItCloses)
{
    // Each case gives a way of closing the chooser and the viewer expected after it. Esc with the
    // first option marked opens the same viewer as Aceptar.
    const struct
    {
        const char* como;
        bool pacientes;
        std::function<void(TConsultaModificaciones&)> cerrar;
        const char* visor;
    } casos[] = {
        {"Aceptar", false, [](TConsultaModificaciones& c) { c.BotonAceptar->click(); }, "TConsultaDiariaP"},
        {"Esc", false, [](TConsultaModificaciones& c) { QTest::keyClick(&c, Qt::Key_Escape); },
         "TConsultaDiariaP"},
        {"Pacientes", true, [](TConsultaModificaciones& c) { c.BotonAceptar->click(); }, "TPacientesP"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.como);
        // A new script for each case, so that a window left over from one cannot satisfy the next.
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TConsultaModificaciones"), [&c](QDialog& d) {
            auto& elector = static_cast<TConsultaModificaciones&>(d);
            EXPECT_EQ(elector.windowTitle(), QStringLiteral(" Consulta de Modificaciones"));
            EXPECT_TRUE(elector.RadioButton1->isChecked());
            if (c.pacientes) {
                elector.RadioButton2->click();
                // Choosing the second option moves the focus to Aceptar. The check is waived when
                // the window is not the active one, since a widget then cannot have the focus.
                EXPECT_TRUE(elector.BotonAceptar->hasFocus() || !elector.isActiveWindow());
            }
            c.cerrar(elector);
            return d.result();
        });
        // The viewer only has to appear; its handler hands back the result it already has.
        guion.onDialog(QString::fromLatin1(c.visor), [](QDialog& d) { return int(d.result()); });
        ejecutarVentana(QStringLiteral("TConsultaModificaciones"), nullptr);
        // Both the chooser and the expected viewer must have opened, or an entry of the script
        // would be left unused.
        EXPECT_TRUE(guion.allUsed());
    }
}

TEST_P(ConConsultaDiariaPTest, ListsEachSnapshotByDateAndNumberAndShowsItsDetails)
{
    // Numbers 7 and 12345 share a date, so the date alone does not tell them apart, and the
    // January snapshot is added last, so the list has to sort.
    anadirInstantanea(kPaciente, QDate(2026, 3, 5), 7, QStringLiteral("LUIS"),
                      {{"CONSULTA", "historia siete"},
                       {"USUARIO_MOD", "LUIS"},
                       {"FECHA_MOD", QDate(2026, 3, 6)},
                       {"HORA_MOD", QTime(9, 15)}});
    anadirInstantanea(kPaciente, QDate(2026, 3, 5), 12345, QStringLiteral("LUIS"),
                      {{"CONSULTA", "historia grande"},
                       {"USUARIO_MOD", "ANA"},
                       {"FECHA_MOD", QDate(2026, 3, 8)},
                       {"HORA_MOD", QTime(10, 30, 5)}});
    // Number 1 is the first change ever copied in the store, as much a change as any other.
    anadirInstantanea(kPaciente, QDate(2026, 1, 2), 1, QStringLiteral("ANA"),
                      {{"CONSULTA", "historia uno"},
                       {"USUARIO_MOD", "ANA"},
                       {"FECHA_MOD", QDate(2026, 1, 3)},
                       {"HORA_MOD", QTime(8, 5)}});
    ponerPacienteActual(*datos, kPaciente);
    TConsultaDiariaP& v = abrir();
    // Opening the viewer moves to the first patient in its list, as the next test shows, so
    // kPaciente is set again once it is open.
    ponerPacienteActual(*datos, kPaciente);

    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Consulta Diaria (Modificaciones)"));
    // The global is 1 while the viewer exists and is back to 0 once it is destroyed, which the end
    // of this test checks.
    EXPECT_EQ(ConsultaSoloLectura, 1);
    // Numbers are padded to four digits, so 7 reads 0007, while 12345 keeps all five.
    EXPECT_EQ(v.lineasConsultas(),
              (QStringList{QStringLiteral("02/01/2026;(0001);ANA"), QStringLiteral("05/03/2026;(0007);LUIS"),
                           QStringLiteral("05/03/2026;(12345);LUIS")}));
    // The last line, the newest snapshot, is the one selected on opening.
    EXPECT_EQ(v.ListaConsultas->currentItem(), v.ListaConsultas->topLevelItem(2));
    EXPECT_TRUE(v.ListaBotones->isEnabled());
    EXPECT_EQ(secciones(), (QStringList{QStringLiteral("Historial"), QStringLiteral("Historia actual"),
                                        QStringLiteral("Tratamiento"), QStringLiteral("Informe")}));

    // A number of five digits opens its own snapshot.
    v.ListaConsultasDblClick();
    EXPECT_TRUE(v.Panel1->isVisible());
    EXPECT_FALSE(v.ListaConsultas->isVisible());
    // The date and the number together identify the snapshot opened; they are what separates 12345
    // from 7 here.
    EXPECT_EQ(FechaConsultaP, QStringLiteral("05/03/2026"));
    EXPECT_EQ(AutoConsultaP, 12345);
    EXPECT_EQ(v.EtiquetaFecha->text(), QStringLiteral("05/03/2026"));
    // LUIS made the consultation and ANA made the change, so a mix-up of the two labels would
    // show.
    EXPECT_EQ(v.EtiquetaRealizadaPor->text(), QStringLiteral("LUIS"));
    EXPECT_EQ(v.EtiquetaNumero->text(), QStringLiteral("12345"));
    EXPECT_EQ(v.EtiquetaModificadaPor->text(), QStringLiteral("ANA"));
    EXPECT_EQ(v.EtiquetaFechaMod->text(), QStringLiteral("08/03/2026"));
    EXPECT_EQ(v.EtiquetaHoraMod->text(), QStringLiteral("10:30:05"));
    // A click on the details puts the list back in their place.
    QTest::mouseClick(v.GroupBox1, Qt::LeftButton);
    EXPECT_FALSE(v.Panel1->isVisible());
    EXPECT_TRUE(v.ListaConsultas->isVisible());

    // Number 1 shows who changed it and when, as every other number does.
    QTreeWidgetItem* primera = v.ListaConsultas->topLevelItem(0);
    // The item's rectangle is in viewport coordinates, so the clicks go to the viewport and not to
    // the list itself. The single click selects the row before the double click opens it.
    const QPoint centro = v.ListaConsultas->visualItemRect(primera).center();
    QTest::mouseClick(v.ListaConsultas->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(v.ListaConsultas->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_TRUE(v.Panel1->isVisible());
    EXPECT_EQ(v.EtiquetaFecha->text(), QStringLiteral("02/01/2026"));
    EXPECT_EQ(v.EtiquetaRealizadaPor->text(), QStringLiteral("ANA"));
    EXPECT_EQ(v.EtiquetaNumero->text(), QStringLiteral("0001"));
    EXPECT_EQ(v.EtiquetaModificadaPor->text(), QStringLiteral("ANA"));
    EXPECT_EQ(v.EtiquetaFechaMod->text(), QStringLiteral("03/01/2026"));
    // The time was stored without seconds and is shown with them.
    EXPECT_EQ(v.EtiquetaHoraMod->text(), QStringLiteral("08:05:00"));

    ventana.reset();
    EXPECT_EQ(ConsultaSoloLectura, 0);
}

TEST_P(ConConsultaDiariaPTest, APatientWithoutSnapshotsHasTheSectionsOffAndTheirKeysDoNothing)
{
    // This snapshot belongs to the other patient, so an empty list also shows that the viewer
    // keeps to the patient in hand.
    anadirInstantanea(kPaciente, QDate(2026, 3, 5), 2, QStringLiteral("LUIS"));
    // Berta Bueno comes first in the list: she is the patient in hand, without snapshots.
    TConsultaDiariaP& v = abrir();
    EXPECT_EQ(PacienteActual(*datos), kPaciente2);
    EXPECT_TRUE(v.lineasConsultas().isEmpty());
    EXPECT_FALSE(v.ListaBotones->isEnabled());
    // With no answers queued, the script only records: an empty seen() means that no window or
    // message appeared.
    ScriptedDialogs guion;
    // The keys of the four sections: F5 for the history, F6 for the story, F11 for the treatment
    // and F12 for the reports.
    for (const Qt::Key tecla : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F11, Qt::Key_F12})
        QTest::keyClick(&v, tecla);
    EXPECT_TRUE(guion.seen().isEmpty());

    // Changing the patient refreshes the list and turns the sections on without reopening the
    // viewer.
    ponerPacienteActual(*datos, kPaciente);
    EXPECT_EQ(v.lineasConsultas(), QStringList{QStringLiteral("05/03/2026;(0002);LUIS")});
    EXPECT_TRUE(v.ListaBotones->isEnabled());
}

TEST_P(ConConsultaDiariaPTest, TheSectionsShowTheSnapshotReadOnlyAndWriteNothing)
{
    // The live consultation has the same patient and date but another text, so an editor that read
    // it in place of the snapshot would fail the check on "historia siete".
    anadirConsulta(kPaciente, QDate(2026, 3, 5), QStringLiteral("ACTUAL"), QStringLiteral("LUIS"),
                   {{"CONSULTA", "historia de hoy"}});
    anadirInstantanea(kPaciente, QDate(2026, 3, 5), 7, QStringLiteral("LUIS"),
                      {{"CONSULTA", "historia siete"}, {"DIAGNOSTICO", "GRIPE"}});
    anadirInstantanea(kPaciente, QDate(2026, 3, 5), 8, QStringLiteral("LUIS"),
                      {{"CONSULTA", "historia ocho"}, {"DIAGNOSTICO", "CATARRO"}});
    ponerPacienteActual(*datos, kPaciente);
    // Taken after the data is laid down and before the viewer opens, so that whatever the viewer
    // writes would show as a difference.
    const auto antes = tablasCompartidas();
    TConsultaDiariaP& v = abrir();
    ponerPacienteActual(*datos, kPaciente);
    // Picks snapshot 7, because the viewer opens with the newest, 8, selected.
    v.seleccionarConsulta(0);

    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("THistoriaActual"), [](QDialog& d) {
        auto& editor = static_cast<THistoriaActual&>(d);
        EXPECT_TRUE(editor.Panel->text().endsWith(QStringLiteral("05/03/2026")))
            << editor.Panel->text().toStdString();
        EXPECT_EQ(editor.Texto->toPlainText(), QStringLiteral("historia siete"));
        EXPECT_TRUE(editor.Texto->isReadOnly());
        EXPECT_FALSE(editor.BotonImportar->isEnabled());
        EXPECT_FALSE(editor.BotonImprimirHistoria->isEnabled());
        // Typing into the read-only text must leave no trace in the tables, which the comparison
        // at the end confirms.
        QTest::keyClicks(editor.Texto, QStringLiteral("XYZ"));
        editor.close();
        return d.result();
    });
    QTest::keyClick(&v, Qt::Key_F6);
    EXPECT_TRUE(guion.allUsed());

    // "Historial": a tab per snapshot, the newest shown; a tab shows its own snapshot.
    guion.onDialog(QStringLiteral("THistorialP"), [](QDialog& d) {
        auto& historial = static_cast<THistorialP&>(d);
        EXPECT_EQ(historial.Carpeta->count(), 2);
        EXPECT_EQ(historial.Carpeta->tabText(0), QStringLiteral("05/03/2026 (0007)"));
        EXPECT_EQ(historial.Carpeta->tabText(1), QStringLiteral("05/03/2026 (0008)"));
        // The history opens on the newest snapshot, 8, although 7 is the one selected in the
        // viewer.
        EXPECT_EQ(historial.Carpeta->currentIndex(), 1);
        EXPECT_EQ(historial.Texto->toPlainText(), QStringLiteral("historia ocho"));
        // The panel ends with the diagnosis of the tab shown, and it must follow when the tab
        // changes.
        EXPECT_TRUE(historial.Panel->text().endsWith(QStringLiteral("CATARRO")));
        historial.Carpeta->setCurrentIndex(0);
        EXPECT_EQ(historial.Texto->toPlainText(), QStringLiteral("historia siete"));
        EXPECT_TRUE(historial.Panel->text().endsWith(QStringLiteral("GRIPE")));
        EXPECT_TRUE(historial.Texto->isReadOnly());
        historial.close();
        return d.result();
    });
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());

    // A snapshot without diagnoses and treatments: message 109, nothing opens.
    guion.onMessageNumber(109);
    QTest::keyClick(&v, Qt::Key_F11);
    EXPECT_TRUE(guion.allUsed());

    // The viewer is destroyed before the comparison, so a write made on closing would be caught
    // too.
    ventana.reset();
    EXPECT_EQ(tablasCompartidas(), antes);
}

TEST_P(ConConsultaDiariaPTest, TheReducedEditionHasNoTreatmentSection)
{
    // Set before the viewer is built, since the expected sections differ in this edition. The
    // caption of the second one also differs: "Historia Actual" with a capital A.
    EdicionReducida = 1;
    anadirInstantanea(kPaciente, QDate(2026, 3, 5), 7, QStringLiteral("LUIS"));
    ponerPacienteActual(*datos, kPaciente);
    TConsultaDiariaP& v = abrir();
    ponerPacienteActual(*datos, kPaciente);
    EXPECT_EQ(secciones(), (QStringList{QStringLiteral("Historial"), QStringLiteral("Historia Actual"),
                                        QStringLiteral("Informe")}));
    ScriptedDialogs guion;
    // F11 belongs to the missing section, so it must do nothing even though the patient has a
    // snapshot.
    QTest::keyClick(&v, Qt::Key_F11);
    EXPECT_TRUE(guion.seen().isEmpty());
}

TEST_P(ConConsultaDiariaPTest, TheReportsOfTheChosenSnapshotAreShownAndNothingComesBack)
{
    const QDate fecha(2026, 3, 5);
    anadirInstantanea(kPaciente, fecha, 4, QStringLiteral("LUIS"));
    anadirInstantanea(kPaciente, fecha, 6, QStringLiteral("LUIS"));
    // A report is tied to its snapshot by patient, date and number. The date is stored as text of
    // day, month and two-digit year, so 5 March 2026 is "050326".
    const auto informe = [&](int numero, const char* nombre, const char* texto) {
        addRow(*datos->InformesPacientesP, {{"CODIGO_PACIENTE", kPaciente},
                                            {"CONSULTA", "050326"},
                                            {"AUTO", numero},
                                            {"NUMERO_INFORME", nombre},
                                            {"NOMBRE_INFORME", nombre},
                                            {"MEMO_INFORME", texto}});
    };
    informe(4, "ALTA", "texto del alta");
    // Number 5 has the same patient and date as snapshots 4 and 6, so this report would turn up
    // under them if the number were ignored.
    informe(5, "OTRO", "de otra copia");
    ponerPacienteActual(*datos, kPaciente);
    const auto antes = tablasCompartidas();
    TConsultaDiariaP& v = abrir();
    ponerPacienteActual(*datos, kPaciente);

    v.seleccionarConsulta(0);
    ScriptedDialogs guion;
    // Both handlers are queued before F12, because the second window opens from inside the first
    // one's handler, when that sends F5.
    guion
        .onDialog(QStringLiteral("TInformespacientesP"),
                  [](QDialog& d) {
                      auto& lista = static_cast<TInformespacientesP&>(d);
                      EXPECT_EQ(lista.Panel->text(), QStringLiteral("Ana Ruiz Núñez. "));
                      // Only the report of number 4 is listed, not the one of number 5.
                      EXPECT_EQ(lista.ListaInformes->count(), 1);
                      EXPECT_EQ(lista.ListaInformes->item(0)->text(), QStringLiteral("ALTA"));
                      EXPECT_TRUE(lista.BotonVer->isEnabled());
                      QTest::keyClick(&lista, Qt::Key_F5);
                      lista.close();
                      return d.result();
                  })
        .onDialog(QStringLiteral("TInformePaciente"), [](QDialog& d) {
            auto& editor = static_cast<TInformePaciente&>(d);
            EXPECT_EQ(editor.windowTitle(), QStringLiteral(" Informe : ALTA"));
            EXPECT_EQ(editor.Texto->toPlainText(), QStringLiteral("texto del alta"));
            EXPECT_TRUE(editor.Texto->isReadOnly());
            EXPECT_FALSE(editor.BotonImprimir->isEnabled());
            editor.close();
            return d.result();
        });
    QTest::keyClick(&v, Qt::Key_F12);
    EXPECT_TRUE(guion.allUsed());
    // The table must not stay limited to one snapshot's reports after the list is closed.
    EXPECT_FALSE(datos->InformesPacientesP->rangeActive());

    // A snapshot without reports: nothing to see.
    v.seleccionarConsulta(1);
    guion.onDialog(QStringLiteral("TInformespacientesP"), [](QDialog& d) {
        auto& lista = static_cast<TInformespacientesP&>(d);
        EXPECT_EQ(lista.ListaInformes->count(), 0);
        EXPECT_FALSE(lista.BotonVer->isEnabled());
        // A second script inside the handler watches for any window that F5 might open from the
        // empty list.
        ScriptedDialogs nada;
        QTest::keyClick(&lista, Qt::Key_F5);
        EXPECT_TRUE(nada.seen().isEmpty());
        lista.close();
        return d.result();
    });
    QTest::keyClick(&v, Qt::Key_F12);
    EXPECT_TRUE(guion.allUsed());

    ventana.reset();
    EXPECT_EQ(tablasCompartidas(), antes);
}

TEST_P(ConConsultaDiariaPTest, CierreAsksTwiceThenClosesEveryOpenConsultationToTheUser)
{
    anadirConsulta(kPaciente, QDate(2026, 1, 5), QStringLiteral("A"));
    // This one is already closed by LUIS and must keep that name; the other two have no closer
    // yet.
    anadirConsulta(kPaciente, QDate(2026, 2, 5), QStringLiteral("B"), QStringLiteral("LUIS"));
    anadirConsulta(kPaciente2, QDate(2026, 1, 7), QStringLiteral("C"));
    const auto antes = tablasCompartidas();
    TConsultaDiariaP& v = abrir();
    ScriptedDialogs guion;

    // Refusing the first question ends it there; the second is asked only after the first is
    // accepted.
    guion.onMessageNumber(30, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F10);
    guion.onMessageNumber(30, QDialog::Accepted).onMessageNumber(31, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F10);
    // Neither refusal may have written anything.
    EXPECT_EQ(tablasCompartidas(), antes);

    // "Cierre" acts in the information mode as well.
    ui::InformationMode::setOn(true);
    // With both questions accepted the run ends with message 127, and the information mode set
    // above does not prevent it.
    guion.onMessageNumber(30, QDialog::Accepted).onMessageNumber(31, QDialog::Accepted).onMessageNumber(127);
    v.BotonCierre->click();
    EXPECT_TRUE(guion.allUsed());
    // The three tries in order: 30 refused; 30 accepted and 31 refused; 30 and 31 accepted, then
    // 127.
    EXPECT_EQ(guion.messageNumbers(), (QList<int>{30, 30, 31, 30, 31, 127}));
    EXPECT_EQ(cerrador(kPaciente, QDate(2026, 1, 5)), QStringLiteral("ANA"));
    EXPECT_EQ(cerrador(kPaciente, QDate(2026, 2, 5)), QStringLiteral("LUIS"));
    // The closing is not limited to the patient in hand: the consultations of both patients are
    // closed.
    EXPECT_EQ(cerrador(kPaciente2, QDate(2026, 1, 7)), QStringLiteral("ANA"));
    ventana.reset();
    // Compares every shared table except Consulta, the one that the closing changes, by taking it
    // out of the earlier state as well.
    EXPECT_EQ(tablasCompartidas(QStringLiteral("Consulta")), [&] {
        auto sinConsulta = antes;
        sinConsulta.remove(QStringLiteral("Consulta"));
        return sinConsulta;
    }());
}

TEST_P(ConConsultaDiariaPTest, CierreStopsAtARowAnotherWorkstationHoldsWithMessage53)
{
    anadirConsulta(kPaciente, QDate(2026, 1, 5), QStringLiteral("A"));
    anadirConsulta(kPaciente2, QDate(2026, 1, 7), QStringLiteral("B"));
    auto otro = segundoPuesto();
    db::Table& suya = *otro->Consulta;
    suya.Open();
    ASSERT_TRUE(suya.FindKey({kPaciente2, QDate(2026, 1, 7)}));
    // The second workstation holds this row in edit until Cancel at the end of the test.
    suya.Edit();

    TConsultaDiariaP& v = abrir();
    ScriptedDialogs guion;
    // Message 53 comes in place of the 127 that ends a full run.
    guion.onMessageNumber(30, QDialog::Accepted).onMessageNumber(31, QDialog::Accepted).onMessageNumber(53);
    QTest::keyClick(&v, Qt::Key_F10);
    EXPECT_TRUE(guion.allUsed());
    // The row closed before the locked one was reached stays closed; the stop does not undo it.
    EXPECT_EQ(cerrador(kPaciente, QDate(2026, 1, 5)), QStringLiteral("ANA"));
    EXPECT_EQ(cerrador(kPaciente2, QDate(2026, 1, 7)), QString());
    suya.Cancel();
}

TEST_P(ConConsultaDiariaPTest, TheHistoryPrintsEverySnapshotAndExportsTheOneShownAsRtf)
{
    anadirInstantanea(kPaciente, QDate(2026, 3, 5), 7, QStringLiteral("LUIS"),
                      {{"CONSULTA", "historia siete"}});
    // Bold type and an ñ give the export and the import some formatting and a non-ASCII letter to
    // carry.
    anadirInstantanea(kPaciente, QDate(2026, 3, 5), 8, QStringLiteral("LUIS"),
                      {{"CONSULTA", "<p>historia <b>ocho</b> con ñ</p>"}});
    anadirInstantanea(kPaciente2, QDate(2026, 3, 5), 9, QStringLiteral("LUIS"),
                      {{"CONSULTA", "de otra paciente"}});
    ponerPacienteActual(*datos, kPaciente);
    // The history window is built directly here, without the viewer that would set this global, so
    // the test sets it by hand and puts it back to 0 at the end.
    ConsultaSoloLectura = 1;
    THistorialP historial;
    ASSERT_TRUE(showActive(historial));
    EXPECT_TRUE(historial.BotonImprimirHistorial->isEnabled()) << "the lock flags are not consulted";
    EXPECT_EQ(historial.Carpeta->count(), 2);
    EXPECT_EQ(historial.Texto->toPlainText(), QStringLiteral("historia ocho con ñ"));

    // F3 prints, and the text of the resulting PDF is searched. Both of the patient's snapshots
    // must be in it, not only the one on screen.
    const QString texto = textoImpreso(folder.path(QStringLiteral("historial.pdf")),
                                       [&historial] { QTest::keyClick(&historial, Qt::Key_F3); });
    EXPECT_TRUE(texto.contains(QStringLiteral("historia siete"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("historia ocho con ñ"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("de otra paciente"))) << texto.toStdString();
    // Printing goes through all the snapshots but must leave the one on screen as it was.
    EXPECT_EQ(historial.Texto->toPlainText(), QStringLiteral("historia ocho con ñ"));

    // The export proposes the patient's name and adds nothing to the name chosen.
    const QString fichero = folder.path(QStringLiteral("exportado"));
    ScriptedDialogs guion;
    guion.onFile(fichero);
    QTest::keyClick(&historial, Qt::Key_F2);
    ASSERT_TRUE(guion.allUsed());
    // The first entry seen is the file dialog, and its text is the name it proposed.
    EXPECT_EQ(guion.seen().value(0).text, QStringLiteral("Ana Ruiz Núñez"));
    // The file exists under exactly the chosen name, which has no extension.
    ASSERT_TRUE(QFile::exists(fichero));
    QFile leido(fichero);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ui::isRtf(leido.readAll()));

    // Imported back, it is the snapshot as shown.
    QTextDocument importado;
    importado.setHtml(ui::richTextFromFile(fichero));
    EXPECT_EQ(importado.toPlainText(), historial.Texto->toPlainText());
    // Equal plain text would not show a lost bold, so both documents are written as RTF and
    // compared in that form too.
    EXPECT_EQ(ui::writeRtf(importado), ui::writeRtf(*historial.Texto->document()));
    ConsultaSoloLectura = 0;
}

VELMORA_ENGINE_TESTS(ConConsultaDiariaPTest);

} // namespace
} // namespace velmora::test
