// The charge window left open while another workstation charges the same consultation: every
// command that would write to the lines is refused as the store stands, and the invoiced lines,
// the cash row and the doctor's commissions keep agreeing.
#include "billing/cobro/CobroFixture.h"

#include "billing/Cobro.h"
#include "billing/ConModificarCosteConsulta.h"
#include "billing/ConNuevaTarifa.h"
#include "platform/report/Report.h"
#include "platform/ui/Spanish.h"
#include "platform/ui/TDrawDBGrid.h"
#include "platform/ui/UiTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace velmora::test {
namespace {

// A receipt reduced to the lines, for the other workstation's "Cobro".
const char* const kPlantillaLineas = R"({
  "format": "velmora-report", "version": 1, "documentName": "Prueba",
  "page": {"size": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "pipeline": "CosteConsulta",
  "bands": {
    "detail": {"name": "ppDetailBand1", "height": 6, "components": [
      {"type": "dbText", "name": "ppDescripcion", "field": "DESCRIPCION", "x": 0, "y": 0, "width": 80, "height": 5}
    ]}
  }
})";

// Plays two workstations on one store: datos with its charge window `ventana`, and puesto2, a
// second TDatos that charges or deletes behind its back. A test opens the window, adds lines, lets
// puesto2 act and then drives the window with real keys and clicks. Results are judged by
// estado(), which reads the stored rows by SQL and so doesn't depend on what either workstation
// has on screen or in its tables.
class CobradaEnOtroPuestoTest : public CobroTest
{
protected:
    // The base may leave datos null, and then nothing more is prepared. The receipt is written to
    // disk because cobrarEnOtroPuesto() loads it by path; the QFile closes at the end of this
    // method, so the text is complete by then.
    void SetUp() override
    {
        CobroTest::SetUp();
        if (!datos)
            return;
        // ANA earns 10 % of a consultation and 20 % of an X-ray of company 7.
        porcentaje(1, 10.0);
        porcentaje(2, 20.0);
        QFile plantilla(folder.path(QStringLiteral("lineas.rtm")));
        ASSERT_TRUE(plantilla.open(QIODevice::WriteOnly));
        plantilla.write(kPlantillaLineas);
    }

    // The window and the second workstation go before the base tears down the fixture they were
    // built on.
    void TearDown() override
    {
        ventana.reset();
        puesto2.reset();
        CobroTest::TearDown();
    }

    // Stores the percentage ANA earns on one concept of the company. With 10 for concept 1 and 20
    // for concept 2, a line of 10 earns 1 and an X-ray of 20.5 earns 4.1.
    void porcentaje(int concepto, double comision)
    {
        addRow(*datos->ComisionesDoctores, {{"CODIGO_COMPANIA", kCompania},
                                            {"CODIGO_CONCEPTO", concepto},
                                            {"DOCTOR", QStringLiteral("ANA")},
                                            {"COMISION", comision}});
    }

    // The other workstation makes "Cobro" of ANA's charge of the consultation.
    void cobrarEnOtroPuesto()
    {
        // Each one a workstation of its own: its local data folder is made anew.
        puesto2 = segundoPuesto(QStringLiteral("Puesto%1").arg(++puestos));
        // The tables must be open before the FindKey() calls, which place this workstation on the
        // same consultation, patient and company as the window under test.
        for (db::Table* t :
             {puesto2->Consulta, puesto2->Pacientes, puesto2->Companias, puesto2->TarifasCompanias,
              puesto2->CosteConsulta, puesto2->Cajas, puesto2->Contadores})
            t->Open();
        ASSERT_TRUE(puesto2->Consulta->FindKey({kPaciente, kFechaConsulta}));
        ASSERT_TRUE(puesto2->Pacientes->FindKey({kPaciente}));
        ASSERT_TRUE(puesto2->Companias->FindKey({kCompania}));
        CobroConsulta cobro2(*puesto2, VentanaCobro::ConsultaDiaria);
        cobro2.situar(QStringLiteral("ANA"));
        report::Report recibo;
        recibo.loadTemplate(folder.path(QStringLiteral("lineas.rtm")));
        // The name must match the "pipeline" of the template, or the detail band has no lines to
        // print.
        recibo.bindPipeline(QStringLiteral("CosteConsulta"), puesto2->CosteConsulta);
        ASSERT_NE(cobro2.cobrar(recibo), nullptr);
        // Expects exactly two lines on the charge and a counter that starts at 1. A failed ASSERT
        // leaves only this method, so callers check estado() afterwards as well.
        ASSERT_EQ(numerosDeLineas(), (QStringList{"1", "1"}));
    }

    // A NULL result reads as 0, which covers the SUM over an empty Cajas and a commission not yet
    // set.
    double suma(const QString& sql) { return datos->Database1->scalar(sql).toDouble(); }

    // What the charge stands for as stored: its lines "DESCRIPCION|PRECIO|COMISION|NUMERO", the
    // cash rows' income and ANA's running commission total.
    struct Estado
    {
        QStringList lineas;
        double ingresos = 0;
        qint64 filasCaja = 0;
        double comisionAna = 0;
        // Compares every member, the doubles without tolerance, so one EXPECT_EQ covers lines,
        // cash and commission.
        bool operator==(const Estado&) const = default;
    };
    // GoogleTest uses this to print both states when a comparison fails.
    friend std::ostream& operator<<(std::ostream& out, const Estado& e)
    {
        return out << e.lineas.join(QLatin1Char(';')).toStdString() << " caja " << e.filasCaja << "/"
                   << e.ingresos << " ANA " << e.comisionAna;
    }
    // Sorting by CONTADOR gives the lines a fixed order that tests can index. A line without an
    // invoice number ends in a bare bar: "CONSULTA|10|1|" is still open, "CONSULTA|10|1|1" is
    // charged.
    Estado estado()
    {
        Estado e;
        QSqlQuery q = datos->Database1->exec(QStringLiteral(
            "SELECT DESCRIPCION, PRECIO, COMISION, NUMERO_FACTURA FROM CosteConsulta ORDER BY CONTADOR"));
        while (q.next())
            e.lineas << QStringLiteral("%1|%2|%3|%4")
                            .arg(q.value(0).toString())
                            .arg(q.value(1).toDouble())
                            .arg(q.value(2).toDouble())
                            .arg(q.value(3).isNull() ? QString() : q.value(3).toString());
        e.ingresos = suma(QStringLiteral("SELECT SUM(INGRESO) FROM Cajas"));
        e.filasCaja = filas(QStringLiteral("Cajas"));
        e.comisionAna = suma(QStringLiteral("SELECT COMISION FROM Doctores WHERE DOCTOR = 'ANA'"));
        return e;
    }

    // "Modif. Concepto" with the line editor answered by `accion`.
    void modificarConcepto(const std::function<void(TModificarCosteConsulta&)>& accion)
    {
        ScriptedDialogs dialogs;
        // The handler runs while the F4 key click below is still being processed. `accion`
        // therefore works on the open editor and has to close it, and its result is handed back as
        // the dialog's answer.
        dialogs.onDialog(QStringLiteral("TModificarCosteConsulta"), [&](QDialog& d) {
            auto& editor = dynamic_cast<TModificarCosteConsulta&>(d);
            editor.show();
            accion(editor);
            EXPECT_FALSE(editor.isVisible()) << "the editor closes";
            return editor.result();
        });
        QTest::keyClick(ventana.get(), Qt::Key_F4);
        // Fails when F4 opened no editor, since `accion` would then never have run.
        EXPECT_TRUE(dialogs.allUsed());
    }

    // A member, not a local, so the other workstation stays connected after the method that opened
    // it returns.
    std::unique_ptr<TDatos> puesto2;
    // Numbers the folders "Puesto1", "Puesto2" and so on, since one test may open several
    // workstations.
    int puestos = 0;
};

// Runs each command against a fresh charge of 30.50 that the other workstation has already
// collected. The window was opened before that, so what it shows is out of date and only the store
// can tell that the consultation is charged. Every case must leave the stored state as it was and
// the window with its writing buttons disabled.
TEST_P(CobradaEnOtroPuestoTest, EveryCommandThatWritesIsRefusedOnceTheConsultationIsChargedElsewhere)
{
    struct Caso
    {
        const char* comando;
        std::function<void(TFinConsulta&)> ejecutar;
    };
    const QString yaCobrada = QStringLiteral("La consulta ya está cobrada con la factura Nº 00001.");
    const Caso casos[] = {
        {"Añadir Concepto (F2)",
         [&](TFinConsulta&) {
             ScriptedDialogs dialogs;
             dialogs.onDialog(QStringLiteral("TBusquedaPruebas"), [&](QDialog&) {
                 // Stands in for the user's choice in the search dialog: the window reads the
                 // selection from Busquedas and ConceptoElegido once the dialog is accepted.
                 datos->Busquedas->Edit();
                 datos->BusquedasBUSCAR_PRUEBA->setAsInteger(3);
                 datos->Busquedas->Post();
                 ConceptoElegido = 1;
                 return int(QDialog::Accepted);
             });
             dialogs.onMessageBox(QMessageBox::Ok);
             QTest::keyClick(ventana.get(), Qt::Key_F2);
             // An ASSERT inside a lambda returns from the lambda only; the checks after ejecutar()
             // still run.
             ASSERT_TRUE(dialogs.allUsed());
             EXPECT_EQ(dialogs.seen().last().text, yaCobrada);
         }},
        {"Modif. Concepto (F4), Aceptar",
         [&](TFinConsulta&) {
             // Must exist before the editor opens, so that it catches the message raised by
             // "Aceptar".
             CapturedErrors errores;
             modificarConcepto([](TModificarCosteConsulta& editor) {
                 editor.CampoPesetas->setFocus();
                 editor.CampoPesetas->selectAll();
                 QTest::keyClicks(editor.CampoPesetas, QStringLiteral("99"));
                 QTest::mouseClick(editor.BotonAceptar, Qt::LeftButton);
             });
             EXPECT_EQ(errores.messages, QStringList{yaCobrada});
         }},
        {"Modif. Concepto (F4), Cancelar",
         [&](TFinConsulta&) {
             // Cancelling raises no message, yet the common checks below still expect the buttons
             // disabled: the window has to notice the charge without a refused write.
             CapturedErrors errores;
             modificarConcepto([](TModificarCosteConsulta& editor) {
                 QTest::mouseClick(editor.BotonCancelar, Qt::LeftButton);
             });
             EXPECT_TRUE(errores.messages.isEmpty()) << "nothing was asked to be stored";
         }},
        {"Ctrl+Delete",
         [&](TFinConsulta& v) {
             ScriptedDialogs dialogs;
             dialogs.onMessageBox(QMessageBox::Ok);
             v.DBGrid1->setFocus();
             QTest::keyClick(v.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
             ASSERT_TRUE(dialogs.allUsed());
             EXPECT_TRUE(dialogs.seen().value(0).text.contains(QStringLiteral("00001")));
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.comando);
        // The cases share one store, so each starts from no lines, no cash rows, no invoice
        // counter and no commission. Without this the second case would not get invoice 1 or a
        // commission total of 5.1.
        for (const char* tabla : {"CosteConsulta", "Cajas"})
            datos->Database1->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
        datos->Database1->exec(QStringLiteral("UPDATE Contadores SET NUMERO_FACTURA = NULL"));
        datos->Database1->exec(QStringLiteral("UPDATE Doctores SET COMISION = NULL"));
        // The SQL above went past the open tables, so they are read again before the window uses
        // them.
        datos->Contadores->Refresh();
        datos->Doctores->Refresh();

        TFinConsulta& v = abrir();
        anadirConcepto(1);
        anadirConcepto(2);
        // 10 for the consultation plus 20.5 for the X-ray.
        ASSERT_EQ(v.CampoPesetas->text(), QStringLiteral("30.50"));

        cobrarEnOtroPuesto();
        const Estado cobrada = estado();
        // Proves the starting point before the command runs: 10 % of 10 is 1 and 20 % of 20.5 is
        // 4.1, together 5.1, with one cash row of 30.5 and both lines on invoice 1.
        ASSERT_EQ(cobrada,
                  (Estado{{QStringLiteral("CONSULTA|10|1|1"), QStringLiteral("RADIOGRAFÍA|20.5|4.1|1")},
                          30.5,
                          1,
                          5.1}));

        caso.ejecutar(v);

        EXPECT_EQ(estado(), cobrada) << "lines, cash row and commissions as the charge left them";
        EXPECT_EQ(v.CampoPesetas->text(), QStringLiteral("30.50"));
        EXPECT_FALSE(v.BotonNuevo->isEnabled());
        EXPECT_FALSE(v.BotonModificarPrueba->isEnabled());
        EXPECT_TRUE(v.BotonImprimir->isEnabled()) << "\"Cobro\" prints the charge again";
        EXPECT_EQ(datos->CosteConsulta->State(), db::DataSetState::Browse);
        // Window and workstation are closed before the next case empties the tables they were
        // showing.
        ventana.reset();
        puesto2.reset();
    }
}

// The counterpart of the refusals: with no invoice on the lines, the editor does store. It opens
// on the X-ray, the line added last.
TEST_P(CobradaEnOtroPuestoTest, TheLineEditorStoresTheLineWithItsCommissionWhileTheChargeIsOpen)
{
    TFinConsulta& v = abrir();
    anadirConcepto(1);
    anadirConcepto(2);
    modificarConcepto([](TModificarCosteConsulta& editor) {
        editor.CampoPesetas->setFocus();
        editor.CampoPesetas->selectAll();
        QTest::keyClicks(editor.CampoPesetas, QStringLiteral("30"));
        QTest::mouseClick(editor.BotonAceptar, Qt::LeftButton);
    });
    // 10 + 30, the X-ray having gone from 20.5 to 30.
    EXPECT_EQ(v.CampoPesetas->text(), QStringLiteral("40.00"));
    EXPECT_EQ(estado().lineas,
              (QStringList{QStringLiteral("CONSULTA|10|1|"), QStringLiteral("RADIOGRAFÍA|30|6|")}));
    // 1 for the consultation plus 20 % of 30, which is 6.
    EXPECT_DOUBLE_EQ(estado().comisionAna, 7.0) << "the total follows the line's new commission";

    // A new percentage is taken up even when the editor is left without a change.
    datos->Database1->exec(
        QStringLiteral("UPDATE ComisionesDoctores SET COMISION = 50 WHERE CODIGO_CONCEPTO = 2"));
    // Leaving with "Cancelar" keeps the price of 30 but works the commission out again: 50 % of 30
    // is 15, and 1 + 15 gives the total of 16.
    modificarConcepto(
        [](TModificarCosteConsulta& editor) { QTest::mouseClick(editor.BotonCancelar, Qt::LeftButton); });
    EXPECT_EQ(estado().lineas,
              (QStringList{QStringLiteral("CONSULTA|10|1|"), QStringLiteral("RADIOGRAFÍA|30|15|")}));
    EXPECT_DOUBLE_EQ(estado().comisionAna, 16.0);
}

TEST_P(CobradaEnOtroPuestoTest, ALineDeletedElsewhereClosesTheEditorWithNothingWritten)
{
    TFinConsulta& v = abrir();
    anadirConcepto(1);
    anadirConcepto(2);
    anadirConcepto(3);
    // The window stands on the X-ray line, between the other two.
    datos->CosteConsulta->First();
    // The middle line is chosen so that, once it is gone, there is a neighbour on either side that
    // could wrongly take the typed amount.
    datos->CosteConsulta->Next();
    ASSERT_EQ(datos->CosteConsultaDESCRIPCION->AsString(), QStringLiteral("RADIOGRAFÍA"));
    const Estado antes = estado();

    CapturedErrors errores;
    // The deletion has to happen inside the callback, when the editor is already open on the line;
    // done earlier, F4 would open on another line.
    modificarConcepto([&](TModificarCosteConsulta& editor) {
        // The other workstation deletes the line and adds another to the charge meanwhile.
        puesto2 = segundoPuesto();
        puesto2->CosteConsulta->Open();
        ASSERT_TRUE(
            puesto2->CosteConsulta->Locate(QStringLiteral("DESCRIPCION"), {QStringLiteral("RADIOGRAFÍA")}));
        puesto2->CosteConsulta->Delete();
        addRow(*puesto2->CosteConsulta, {{"DOCTOR", QStringLiteral("ANA")},
                                         {"CODIGO_PACIENTE", kPaciente},
                                         {"FECHA", kFechaConsulta},
                                         {"COMPANIA", kCompania},
                                         {"CODIGO_PRUEBA", 4},
                                         {"PRECIO", 1000.0},
                                         {"DESCRIPCION", QStringLiteral("IMPLANTE")}});

        editor.CampoPesetas->setFocus();
        editor.CampoPesetas->selectAll();
        QTest::keyClicks(editor.CampoPesetas, QStringLiteral("99"));
        QTest::mouseClick(editor.BotonAceptar, Qt::LeftButton);
        // A person seeing the dialog still open presses "Aceptar" again.
        if (editor.isVisible())
            QTest::mouseClick(editor.BotonAceptar, Qt::LeftButton);
    });
    // Fatal, because first() below needs a message.
    ASSERT_FALSE(errores.messages.isEmpty());
    EXPECT_EQ(ui::spanishErrorText(errores.messages.first()),
              QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
    // The expected lines are the earlier ones without the X-ray at index 1, followed by the new
    // one. It was added with no commission or invoice number, hence "0" and the empty end.
    QStringList quedan = antes.lineas;
    quedan.removeAt(1);
    quedan << QStringLiteral("IMPLANTE|1000|0|");
    EXPECT_EQ(estado().lineas, quedan) << "no other line takes the typed amount";
    // Neither the other workstation's direct table changes nor the refused edit moves ANA's
    // running total.
    EXPECT_DOUBLE_EQ(estado().comisionAna, antes.comisionAna);
    EXPECT_EQ(datos->CosteConsulta->State(), db::DataSetState::Browse);
    // Only the editor closes; the charge window behind it stays open for further work.
    EXPECT_TRUE(v.isVisible());
}

// TEST_P bodies run only for the parameters supplied here, so each test above has to hold on every
// engine.
VELMORA_ENGINE_TESTS(CobradaEnOtroPuestoTest);

} // namespace
} // namespace velmora::test
