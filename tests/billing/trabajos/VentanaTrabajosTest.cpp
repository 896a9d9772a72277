// The works window and its dialogs driven as a person uses them, on each engine: works added,
// refused when charged and deleted; the note printed and read back with the payment records it
// opens; "Entrega" through the payment dialog; the validation dialog with its messages; the
// printed list of works in both layouts.
#include "TrabajosFixture.h"

#include "billing/ConCobroEfectivo.h"
#include "billing/ConIntroTrabajos2.h"
#include "billing/ConNuevaTarifa.h"
#include "billing/ConTrabajosConsulta.h"
#include "billing/ConValidarPresupuesto.h"
#include "billing/VentanasFacturacion.h"
#include "core/MarcoBusqueda.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace velmora::test {
namespace {

// Opens the works window over the fixture's tables, clicks its buttons or sends it function keys,
// and checks both the widgets and the stored rows. Dialogs, messages and file questions are
// answered by a `ScriptedDialogs` object, which has to be filled before the click or key that
// brings them up; its `allUsed` then tells whether they really appeared. Window and tests share
// `datos`, so the row under the cursor decides which work or day a button acts on. Printed
// documents are saved as PDF and read back as text.
class VentanaTrabajosTest : public TrabajosTest
{
protected:
    const QDate hoy = QDate::currentDate();

    // The base goes first because it prepares `datos`. If that is still null afterwards, there is
    // nothing to open a window on, and the rest is skipped.
    void SetUp() override
    {
        TrabajosTest::SetUp();
        if (!datos)
            return;
        installReportTemplates(folder);
        registrarVentanasFacturacion();
    }

    // The window works on the tables of `datos`, so it is closed and destroyed before the base
    // takes those down. The test on the pointer covers a test that opened no window or has already
    // released it.
    void TearDown() override
    {
        if (ventana && ventana->isVisible())
            ventana->close();
        ventana.reset();
        TrabajosTest::TearDown();
    }

    // `ventana` owns the window; the reference returned is good until the next `reset`. The new
    // window is built before `reset` destroys an earlier one, so a test that opens a second window
    // releases the first beforehand.
    TTrabajosConsulta& abrir()
    {
        auto* v = new TTrabajosConsulta;
        ventana.reset(v);
        EXPECT_TRUE(showActive(*v));
        return *v;
    }

    // Sends the key to the window itself rather than to a button, which tests the shortcut too.
    // Needs a window from `abrir`.
    void pulsar(int tecla) { QTest::keyClick(ventana.get(), Qt::Key(tecla)); }

    // The next print preview saves its pages to `pdf`; returns their text.
    static void guardarVista(ScriptedDialogs& dialogs, const QString& pdf)
    {
        // The handler runs later, when the preview opens. The file name is queued just below, in
        // time for the question that the save button's click raises.
        dialogs.onDialog(QStringLiteral("ReportPreview"), [](QDialog& d) {
            dynamic_cast<report::PreviewWindow&>(d).saveButton()->click();
            return int(QDialog::Accepted);
        });
        dialogs.onFile(pdf);
    }

    std::unique_ptr<TTrabajosConsulta> ventana;
};

// Follows one work through its life: added, partly charged, uncharged again, made free and
// deleted. The buttons are checked at both ends, as those that need a work must be off while there
// is none.
TEST_P(VentanaTrabajosTest, WorksAddedRefusedWhenChargedAndDeleted)
{
    TTrabajosConsulta& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Trabajos realizados"));
    EXPECT_EQ(v.Label1->text(), QStringLiteral(" García Núñez, Juan"));
    EXPECT_EQ(v.CampoCodigo->text(), kGarcia);
    for (QWidget* b : std::initializer_list<QWidget*>{v.BotonNota, v.BotonEntrega, v.BotonObserv,
                                                      v.BotonImprimir, v.BotonModificar, v.BotonEliminar})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Validation stays available with an empty list, since it can bring in the first work.
    EXPECT_TRUE(v.BotonValidar->isEnabled());

    ScriptedDialogs alta;
    alta.onDialog(QStringLiteral("TIntroTrabajos2"), [&](QDialog& d) {
        auto& dialogo = dynamic_cast<TIntroTrabajos2&>(d);
        // The concept is put into the field by code, so the handler of the change is called by
        // hand. The price is set last, so that 10.00 is what gets accepted whatever that handler
        // fills in.
        ponerBusqueda(*datos->BusquedasBUSCAR_PRUEBA, 2);
        dialogo.ComboDescripcionChange();
        dialogo.CurrencyEdit2->ponerPrecio(10.0);
        dialogo.BotonAceptar->click();
        return dialogo.result();
    });
    v.BotonIntroducir->click();
    EXPECT_TRUE(alta.allUsed());
    // Stops the test here if the work was not stored, since the steps below change and delete it.
    ASSERT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM Trabajos WHERE CODIGO_PACIENTE = ?"), {kGarcia}).toInt(),
        1);
    for (QWidget* b : std::initializer_list<QWidget*>{v.BotonNota, v.BotonEntrega, v.BotonObserv,
                                                      v.BotonImprimir, v.BotonModificar, v.BotonEliminar})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    const qint64 aux = datos->TrabajosAUX->AsInteger();

    // 5.00 charged: no modify (145), no delete (146), no free-of-charge entry.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Trabajos SET COBRADO = 5, PENDIENTE = 5"), {},
                    QStringLiteral("Trabajos"))
        .finish();
    // The SQL update bypasses the open table; without the refresh the window could go on judging
    // the work by its old amounts.
    datos->Trabajos->Refresh();
    ScriptedDialogs rechazos;
    // The numbers follow the order of the two clicks below: 145 for modifying, 146 for deleting.
    rechazos.onMessageNumber(145).onMessageNumber(146);
    v.BotonModificar->click();
    v.BotonEliminar->click();
    EXPECT_TRUE(rechazos.allUsed());
    EXPECT_EQ(trabajosCon(aux), 1);
    // The menu entry is brought up to date when the pop-up opens, so its handler has to run before
    // state or caption is read.
    v.MenuRejillaPopup();
    EXPECT_FALSE(v.Cargo1->isEnabled());

    // Nothing charged: free of charge from the pop-up, then deleted after question 38.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Trabajos SET COBRADO = NULL, PENDIENTE = 10"), {},
                    QStringLiteral("Trabajos"))
        .finish();
    datos->Trabajos->Refresh();
    v.MenuRejillaPopup();
    ASSERT_TRUE(v.Cargo1->isEnabled());
    // The caption names what the entry will do, not how the work stands: a work with charge offers
    // "Sin Cargo", a free one "Con Cargo".
    EXPECT_EQ(v.Cargo1->text(), QStringLiteral("Sin Cargo"));
    v.Cargo1->trigger();
    EXPECT_EQ(deTrabajo(aux, "SIN_CARGO").toString(), QStringLiteral("SI"));
    v.MenuRejillaPopup();
    EXPECT_EQ(v.Cargo1->text(), QStringLiteral("Con Cargo"));
    ScriptedDialogs borrar;
    borrar.onMessageNumber(38, QDialog::Accepted);
    v.BotonEliminar->click();
    EXPECT_TRUE(borrar.allUsed());
    EXPECT_EQ(trabajosCon(aux), 0);
    for (QWidget* b :
         std::initializer_list<QWidget*>{v.BotonNota, v.BotonEntrega, v.BotonModificar, v.BotonEliminar})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

// The printed note and the payment records cover different works. The paper adds up the patient's
// three, 10.00 + 20.00 + 30.00 = 60.00, while records are opened for the two of the day under the
// cursor.
TEST_P(VentanaTrabajosTest, TheNoteIsPrintedAndOpensTheDaysPaymentRecords)
{
    ponerEmpresa();
    const qint64 hoy1 = trabajo(hoy, 10.0, QStringLiteral("ANA"));
    const qint64 hoy2 = trabajo(hoy, 20.0, QStringLiteral("LUIS"));
    const qint64 antes = trabajo(hoy.addDays(-4), 30.0, QStringLiteral("LUIS"));
    TTrabajosConsulta& v = abrir();
    // Chooses the day of the note; from the older work it would be that day's works that get the
    // records.
    situar(hoy2);
    const QString pdf = folder.path(QStringLiteral("nota.pdf"));
    ScriptedDialogs dialogs;
    guardarVista(dialogs, pdf);
    pulsar(Qt::Key_F5);
    EXPECT_TRUE(dialogs.allUsed());
    const QString texto = pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("NOTA DE CONSULTA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Juan García Núñez"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CLÍNICA DENTAL"))) << "the layout with the letterhead";
    EXPECT_TRUE(texto.contains(QStringLiteral("60.00"))) << "the patient's works";
    EXPECT_EQ(registros(hoy1), 1);
    EXPECT_EQ(registros(hoy2), 1);
    EXPECT_EQ(registros(antes), 0);
    // The day's works are covered: no free-of-charge entry for them.
    situar(hoy1);
    // The entry depends on the current row, so the pop-up handler is run again after each move of
    // the cursor.
    v.MenuRejillaPopup();
    EXPECT_FALSE(v.Cargo1->isEnabled());
    situar(antes);
    v.MenuRejillaPopup();
    EXPECT_TRUE(v.Cargo1->isEnabled());
}

// The payment dialog works on a filtered list without the free works. If that leaves nothing,
// message 144 appears instead; in both cases the filter has to be gone afterwards, or the grid
// would go on hiding works.
TEST_P(VentanaTrabajosTest, EntregaTakesAPaymentOverTheWorksNotFree)
{
    const qint64 libre =
        trabajo(hoy.addDays(-1), kSinImporte, QStringLiteral("ANA"), {{"SIN_CARGO", QStringLiteral("SI")}});
    abrir();
    ScriptedDialogs nada;
    nada.onMessageNumber(144);
    pulsar(Qt::Key_F8);
    EXPECT_TRUE(nada.allUsed());
    EXPECT_FALSE(datos->Trabajos->Filtered()) << "the grid shows every work again";

    const qint64 cobrable = trabajo(hoy, 40.0, QStringLiteral("LUIS"));
    ScriptedDialogs pago;
    // The dialog's checks run inside the handler, while it is open and the filter is in force;
    // afterwards the table shows both works again.
    pago.onDialog(QStringLiteral("TCobroEfectivo"), [&](QDialog& d) {
        auto& cobro = dynamic_cast<TCobroEfectivo&>(d);
        EXPECT_EQ(cobro.windowTitle(), QStringLiteral(" Cobro de Trabajos"));
        EXPECT_EQ(cobro.LCDLabel1->text(), QStringLiteral("Total      40.00"));
        EXPECT_TRUE(cobro.LCDLabel2->text().isEmpty());
        EXPECT_EQ(datos->Trabajos->RecordCount(), 1) << "only the works not free";
        cobro.CurrencyEdit1->setFocus();
        QTest::keyClicks(cobro.CurrencyEdit1, QStringLiteral("50"));
        // The change is worked out when the field is left, so its exit handler is called after
        // typing: 50.00 handed over for 40.00 gives 10.00 back.
        EXPECT_TRUE(cobro.CurrencyEdit1Exit());
        EXPECT_EQ(cobro.LCDLabel2->text(), QStringLiteral("Cambio     10.00"));
        cobro.BotonAceptar->click();
        return cobro.result();
    });
    pulsar(Qt::Key_F8);
    EXPECT_TRUE(pago.allUsed());
    // What is charged is the work's 40.00, not the 50.00 handed over.
    EXPECT_DOUBLE_EQ(deTrabajo(cobrable, "COBRADO").toDouble(), 40.0);
    EXPECT_EQ(registros(libre), 0);
    EXPECT_FALSE(datos->Trabajos->Filtered());
    EXPECT_EQ(datos->Trabajos->RecordCount(), 2);

    // Esc records nothing.
    ScriptedDialogs cancelar;
    // An amount is entered before Escape, so the unchanged 40.00 shows that leaving the dialog
    // discards it.
    cancelar.onDialog(QStringLiteral("TCobroEfectivo"), [&](QDialog& d) {
        auto& cobro = dynamic_cast<TCobroEfectivo&>(d);
        cobro.CurrencyEdit1->ponerPrecio(-40);
        QTest::keyClick(&cobro, Qt::Key_Escape);
        return cobro.result();
    });
    pulsar(Qt::Key_F8);
    EXPECT_TRUE(cancelar.allUsed());
    EXPECT_DOUBLE_EQ(deTrabajo(cobrable, "COBRADO").toDouble(), 40.0);
}

// The validate button answers with 143 when the list is empty and with 142 when it has rows but
// none is selected. After that, one line out of two is validated and the window has to take
// notice.
TEST_P(VentanaTrabajosTest, ValidationDialogMessagesAndRows)
{
    TTrabajosConsulta& v = abrir();
    ScriptedDialogs vacia;
    vacia.onDialog(QStringLiteral("TValidarPresupuesto"), [](QDialog& d) {
        auto& validar = dynamic_cast<TValidarPresupuesto&>(d);
        EXPECT_EQ(validar.windowTitle(), QStringLiteral(" Validar Presupuestos"));
        // A second script inside the handler, because the message comes up while the dialog is
        // still open. The outer one has only the dialog itself to answer.
        ScriptedDialogs mensaje;
        mensaje.onMessageNumber(143);
        validar.BotonLinea->click();
        EXPECT_TRUE(mensaje.allUsed());
        validar.BotonSalir->click();
        return validar.result();
    });
    pulsar(Qt::Key_F10);
    EXPECT_TRUE(vacia.allUsed());
    EXPECT_FALSE(v.BotonNota->isEnabled());

    presupuesto(QStringLiteral("0007"), kGarcia, true, hoy,
                {{12, QStringLiteral("Empaste"), 45.0}, {1, QStringLiteral("Limpieza"), 20.0}});
    ScriptedDialogs dialogo;
    dialogo.onDialog(QStringLiteral("TValidarPresupuesto"), [](QDialog& d) {
        auto& validar = dynamic_cast<TValidarPresupuesto&>(d);
        EXPECT_EQ(validar.Lista->count(), 2);
        EXPECT_TRUE(
            validar.Lista->item(0)->text().startsWith(QStringLiteral("0007                         12")));
        ScriptedDialogs mensaje;
        mensaje.onMessageNumber(142);
        validar.BotonLinea->click();
        EXPECT_TRUE(mensaje.allUsed());
        // Picks the second row, concept 1, so the work stored must be "Limpieza"; taking the first
        // row regardless would give "Empaste".
        validar.Lista->item(1)->setSelected(true);
        QTest::keyClick(&validar, Qt::Key_F9);
        EXPECT_EQ(validar.Lista->count(), 1) << "the validated line disappears";
        // F12 selects without validating: the remaining row is marked, Escape closes the dialog,
        // and there is still one work at the end.
        QTest::keyClick(&validar, Qt::Key_F12);
        EXPECT_TRUE(validar.Lista->item(0)->isSelected());
        QTest::keyClick(&validar, Qt::Key_Escape);
        return validar.result();
    });
    pulsar(Qt::Key_F10);
    EXPECT_TRUE(dialogo.allUsed());
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE_PRUEBA FROM Trabajos")).toString(),
              QStringLiteral("Limpieza"));
    // The window was opened without works and its buttons were off; they must come on once the
    // dialog has closed, without opening the window again.
    EXPECT_TRUE(v.BotonNota->isEnabled());
    EXPECT_TRUE(v.BotonModificar->isEnabled());
    EXPECT_EQ(datos->Trabajos->RecordCount(), 1);
}

// The two documents join the name differently: the list of works puts two spaces after the first
// name, the note one. The difference is expected here and should not be evened out.
TEST_P(VentanaTrabajosTest, ThePatientsNameAsEachDocumentPrintsIt)
{
    ponerEmpresa();
    const struct
    {
        trabajos::Impreso impreso;
        const char* nombre;
    } casos[] = {{trabajos::Impreso::ListaTrabajos, "Juan  García Núñez"},
                 {trabajos::Impreso::Nota, "Juan García Núñez"}};
    for (const auto& caso : casos) {
        report::Report informe;
        // The result is given a name so that it lives until the caption has been read.
        const auto ficha =
            trabajos::prepararImpreso(informe, *datos, caso.impreso, *datos->Empresas, kGarcia);
        // The accented letters take two bytes each in UTF-8, so reading the literal as Latin-1
        // would break the comparison.
        EXPECT_EQ(informe.component(QStringLiteral("ppPaciente"))->caption, QString::fromUtf8(caso.nombre));
    }
}

TEST_P(VentanaTrabajosTest, TheListOfWorksInBothLayouts)
{
    // 1,000.00 of 1,234.50 is charged, which leaves 234.50 pending. The other patient's 10.00 is
    // there to be missed: it would appear in the text if the list were not limited to García.
    trabajo(hoy, 1234.5, QStringLiteral("ANA"), {{"COBRADO", 1000.0}, {"PENDIENTE", 234.5}});
    trabajo(hoy, 10.0, QStringLiteral("ANA"), {}, kPerez);
    for (const bool sinMembrete : {false, true}) {
        SCOPED_TRACE(sinMembrete);
        // The window closed last time gave its tables back.
        for (db::Table* t : {datos->Empresas, datos->Pacientes, datos->Trabajos})
            if (!t->Active())
                t->Open();
        // The window shows the current patient, and reopened tables need not stand on García, so
        // he is looked up before it opens.
        ASSERT_TRUE(datos->Pacientes->FindKey({kGarcia}));
        ponerEmpresa(sinMembrete);
        abrir();
        // A file per layout, so that the second pass cannot read the document of the first.
        const QString pdf =
            folder.path(sinMembrete ? QStringLiteral("lista2.pdf") : QStringLiteral("lista.pdf"));
        ScriptedDialogs dialogs;
        guardarVista(dialogs, pdf);
        pulsar(Qt::Key_F12);
        EXPECT_TRUE(dialogs.allUsed());
        const QString texto = pdfPages(pdf).join(QLatin1Char('\n'));
        EXPECT_TRUE(texto.contains(QStringLiteral("TRABAJOS REALIZADOS"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("García Núñez"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("1,234.50")));
        EXPECT_TRUE(texto.contains(QStringLiteral("234.50")));
        EXPECT_FALSE(texto.contains(QStringLiteral("10.00"))) << "only the patient's works";
        // The clinic's name belongs to the letterhead, so it must be there in the first pass and
        // absent in the second.
        EXPECT_EQ(texto.contains(QStringLiteral("CLÍNICA DENTAL")), !sinMembrete);
        ventana->close();
        // Released here so that the next pass starts with a new window and `TearDown` finds none
        // left after the last.
        ventana.reset();
    }
}

VELMORA_ENGINE_TESTS(VentanaTrabajosTest);

} // namespace
} // namespace velmora::test
