// The charge window of a consultation: its lines, the enabling of its commands, "Cobro" with the
// invoice number, the cash-book row and the receipt, and the charge's refusals.
#include "billing/cobro/CobroFixture.h"

#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/TDrawDBGrid.h"

#include <QDir>
#include <QLabel>

namespace velmora::test {
namespace {

// Drives the charge window by key presses and checks the outcome in its controls, in the stored
// rows and in the text of the saved receipt. A test first calls abrir(), which positions the
// tables and keeps the new window in `ventana`; the fixture's anadirConcepto() and cobrar() then
// send F2 and F3 to that window, so they need it open. Settings the window reads, such as the
// decimals or the read-only flag, are put in place before it opens. Tests that loop over cases
// share one store, so they clear or reuse what the previous pass left.
class FinConsultaTest : public CobroTest
{
protected:
    // Enabled state of the three commands, compared as a whole so that one expectation covers them
    // all. The order is add, modify, charge: {true, false, false} means only adding is possible.
    struct Botones
    {
        bool anadir, modificar, cobro;
        bool operator==(const Botones&) const = default;
    };
    Botones botones(const TFinConsulta& v) const
    {
        return {v.BotonNuevo->isEnabled(), v.BotonModificarPrueba->isEnabled(), v.BotonImprimir->isEnabled()};
    }
    // Lets a failed comparison print the three flags by name. Botones is nested in the test class,
    // so argument-dependent lookup finds this friend although it is not a member.
    friend std::ostream& operator<<(std::ostream& out, const Botones& b)
    {
        return out << "{anadir " << b.anadir << ", modificar " << b.modificar << ", cobro " << b.cobro << "}";
    }

    // Sends Ctrl+Del to the grid, which acts on its current row. It neither expects a dialog nor
    // checks the result: a caller that awaits a refusal scripts the message box first.
    void borrarLineaActual(TFinConsulta& v)
    {
        v.DBGrid1->setFocus();
        QTest::keyClick(v.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    }
};

TEST_P(FinConsultaTest, ANewConsultationOpensWithOnlyAddEnabledAndABlankTotal)
{
    TFinConsulta& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Cobro de la Consulta [ANA] "));
    EXPECT_EQ(botones(v), (Botones{true, false, false}));
    // With no lines the total is blank, not 0.00.
    EXPECT_TRUE(v.CampoPesetas->text().isEmpty());
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("Juan"));
    EXPECT_EQ(v.CampoApellidos->text(), QStringLiteral("García Núñez"));
    EXPECT_EQ(v.CampoCompania->text(), QStringLiteral("ASISA"));
    EXPECT_EQ(v.Label6->text(), QStringLiteral(" Total Euros:  "));
}

TEST_P(FinConsultaTest, CobroNumbersEveryLineBooksOneCashRowAndPrintsTheNumber)
{
    TFinConsulta& v = abrir();
    for (int concepto : {1, 2, 3})
        anadirConcepto(concepto);
    // Tariffs of concepts 1, 2 and 3: 10.00 + 20.50 + 5.25 = 35.75.
    EXPECT_EQ(v.CampoPesetas->text(), QStringLiteral("35.75"));
    EXPECT_EQ(botones(v), (Botones{true, true, true}));

    const QString recibo = pdf(QStringLiteral("recibo"));
    cobrar(recibo);

    // The fixture appends the counter row without values, so NUMERO_FACTURA is null before this
    // charge and the first number taken is 1.
    EXPECT_EQ(contador().toLongLong(), 1) << "the first invoice ever is number 1";
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 1);
    QSqlQuery caja =
        datos->Database1->exec(QStringLiteral("SELECT FECHA, INGRESO, GASTO, CONCEPTO FROM Cajas"));
    ASSERT_TRUE(caja.next());
    EXPECT_EQ(caja.value(0).toDate(), QDate::currentDate())
        << "the day of the charge, not of the consultation";
    EXPECT_DOUBLE_EQ(caja.value(1).toDouble(), 35.75);
    // A charge is income only: GASTO stays null instead of being stored as 0.
    EXPECT_TRUE(caja.value(2).isNull());
    // The text carries the consultation's date, 10/03/2026, while FECHA holds the day of the
    // charge, so the row keeps both.
    EXPECT_EQ(caja.value(3).toString(),
              QStringLiteral("Paciente : 0000000042  García Núñez, Juan (Consulta : 10/03/2026)"));
    // Once numbered, the charge takes no more lines or changes; the charge command stays enabled
    // because it prints the receipt again.
    EXPECT_EQ(botones(v), (Botones{false, false, true}));

    const QStringList paginas = paginasPdf(recibo);
    ASSERT_EQ(paginas.size(), 1);
    // The number is stored as 1 but printed padded to five digits.
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("00001"))) << paginas[0].toStdString();
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("RADIOGRAFÍA")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("35.75")));

    // A charge that has its number only prints again.
    const QString copia = pdf(QStringLiteral("copia"));
    cobrar(copia);
    EXPECT_EQ(contador().toLongLong(), 1);
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 1);
    EXPECT_TRUE(paginasPdf(copia).value(0).contains(QStringLiteral("00001")));
}

TEST_P(FinConsultaTest, AReceiptThatCannotBeLaidOutIsToldWithTheChargeShownMadeAndCobroPrintsItAgain)
{
    // The practice's receipt template names a field the lines do not have.
    const QString plantilla =
        QDir(folder.localDataDir()).filePath(QStringLiteral("Impreso Fin Consulta.rtm"));
    const QByteArray buena = readFile(plantilla);
    // Guards the replacement below: if the template no longer held this exact text, replace()
    // would change nothing and the receipt would print normally.
    ASSERT_TRUE(buena.contains("\"field\": \"DESCRIPCION\""));
    writeFile(plantilla, QByteArray(buena).replace("\"field\": \"DESCRIPCION\"", "\"field\": \"NO_EXISTE\""));

    TFinConsulta& v = abrir();
    anadirConcepto(1);
    anadirConcepto(2);
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageBox(QMessageBox::Ok);
        // F3 is sent directly because cobrar() scripts a preview and a file name, and here a
        // message box comes up instead of the preview.
        QTest::keyClick(&v, Qt::Key_F3);
        ASSERT_TRUE(dialogs.allUsed());
        EXPECT_TRUE(dialogs.seen().value(0).text.contains(QStringLiteral("NO_EXISTE")))
            << dialogs.seen().value(0).text.toStdString();
    }
    // The number, the numbered lines and the cash row are stored before the receipt is laid out,
    // so the failed layout undoes none of them.
    EXPECT_EQ(contador().toLongLong(), 1);
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1", "1"}));
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 1);
    EXPECT_EQ(botones(v), (Botones{false, false, true})) << "the window shows the charge made";

    // The window stays open while the file is restored, so the next F3 has to work from the
    // restored template and not from the broken one.
    writeFile(plantilla, buena);
    const QString recibo = pdf(QStringLiteral("recibo"));
    cobrar(recibo);
    EXPECT_EQ(contador().toLongLong(), 1) << "not numbered a second time";
    EXPECT_EQ(filas(QStringLiteral("Cajas")), 1) << "not booked a second time";
    EXPECT_TRUE(paginasPdf(recibo).value(0).contains(QStringLiteral("00001")));
}

TEST_P(FinConsultaTest, TotalFollowsTheThreeDecimalSwitch)
{
    struct Caso
    {
        const char* tresDecimales;
        const char* total;
    };
    // Concepts 4 and 5 add up to 1000.00 + 234.50 = 1234.50, enough to show the thousands
    // separator as well as two or three decimals.
    for (const Caso& caso : {Caso{"NO", "1,234.50"}, Caso{"SI", "1,234.500"}}) {
        SCOPED_TRACE(caso.tresDecimales);
        TresDecimales = QString::fromLatin1(caso.tresDecimales);
        // Both passes charge the same consultation; lines kept from the first would double the
        // total of the second.
        datos->Database1->exec(QStringLiteral("DELETE FROM CosteConsulta"));
        TFinConsulta& v = abrir();
        anadirConcepto(4);
        anadirConcepto(5);
        EXPECT_EQ(v.CampoPesetas->text(), QString::fromLatin1(caso.total));
        EXPECT_EQ(NumeroDecimales, TresDecimales == QLatin1String("SI") ? 3 : 2);
        // Destroys this window before the next pass deletes its lines. abrir() alone would build
        // the new window while the old one still exists.
        ventana.reset();
    }
}

TEST_P(FinConsultaTest, DeletingLinesOfAnOpenChargeAndTheRefusalOnACharged)
{
    TFinConsulta& v = abrir();
    anadirConcepto(1);
    anadirConcepto(2);
    // The line just added is the current one, so the 20.50 of concept 2 goes and the 10.00 of
    // concept 1 remains.
    borrarLineaActual(v);
    EXPECT_EQ(filas(QStringLiteral("CosteConsulta")), 1);
    EXPECT_EQ(v.CampoPesetas->text(), QStringLiteral("10.00"));
    borrarLineaActual(v);
    EXPECT_EQ(filas(QStringLiteral("CosteConsulta")), 0);
    EXPECT_TRUE(v.CampoPesetas->text().isEmpty());
    EXPECT_EQ(botones(v), (Botones{true, false, false}));

    // Once charged, a line belongs to a receipt and a cash row: it is not deleted, so a second
    // "Cobro" can never number and book the consultation again.
    anadirConcepto(3);
    cobrar(pdf(QStringLiteral("recibo")));
    ScriptedDialogs dialogs;
    dialogs.onMessageBox(QMessageBox::Ok);
    borrarLineaActual(v);
    ASSERT_TRUE(dialogs.allUsed());
    EXPECT_TRUE(dialogs.seen().value(0).text.contains(QStringLiteral("00001")));
    EXPECT_EQ(filas(QStringLiteral("CosteConsulta")), 1);
    EXPECT_EQ(botones(v), (Botones{false, false, true}));
}

TEST_P(FinConsultaTest, AConsultationClosedByAnotherUserShowsItsAuthorsLinesReadOnly)
{
    datos->Database1->exec(QStringLiteral("UPDATE Consulta SET USUARIO = 'LUIS'"));
    // The line carries LUIS as its doctor, like the consultation. The total of 10.00 below shows
    // that the window looks for the author's lines, although its title still names ANA, who is
    // logged in.
    addRow(*datos->CosteConsulta, {{"DOCTOR", QStringLiteral("LUIS")},
                                   {"CODIGO_PACIENTE", kPaciente},
                                   {"FECHA", kFechaConsulta},
                                   {"COMPANIA", kCompania},
                                   {"CODIGO_PRUEBA", 1},
                                   {"PRECIO", 10.0},
                                   {"DESCRIPCION", QStringLiteral("CONSULTA")}});
    ConsultaSoloLectura = 1;
    TFinConsulta& v = abrir();
    EXPECT_TRUE(v.soloLectura());
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Cobro de la Consulta [ANA] "));
    EXPECT_EQ(v.CampoPesetas->text(), QStringLiteral("10.00"));
    EXPECT_EQ(botones(v), (Botones{false, false, false}));
    borrarLineaActual(v);
    EXPECT_EQ(filas(QStringLiteral("CosteConsulta")), 1);
    // The flag outlives the window, so it is put back for whatever opens a charge afterwards.
    ConsultaSoloLectura = 0;
}

TEST_P(FinConsultaTest, WhileXXXIsShownTheWindowDoesNotClose)
{
    TFinConsulta& v = abrir();
    // Alt+Insert toggles XXX: this press shows it and the second one, further down, hides it so
    // that Escape can close the window.
    QTest::keyClick(&v, Qt::Key_Insert, Qt::AltModifier);
    EXPECT_TRUE(v.XXX->isVisible());
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(111);
        QTest::keyClick(&v, Qt::Key_Escape);
        ASSERT_TRUE(dialogs.allUsed());
    }
    EXPECT_TRUE(v.isVisible());
    QTest::keyClick(&v, Qt::Key_Insert, Qt::AltModifier);
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
}

TEST_P(FinConsultaTest, AddingWithoutCompaniesOrTariffsSaysWhy)
{
    struct Caso
    {
        const char* borrar;
        int mensaje;
    };
    // The order matters: the second pass finds the tariffs of company 7 already deleted, so
    // message 91 also shows that missing companies are reported ahead of missing tariffs.
    for (const Caso& caso :
         {Caso{"DELETE FROM TarifasCompanias WHERE COMPANIA = 7", 119}, Caso{"DELETE FROM Companias", 91}}) {
        SCOPED_TRACE(caso.mensaje);
        datos->Database1->exec(QString::fromLatin1(caso.borrar));
        // The rows were deleted by direct SQL; closing the table makes situarConsulta() open it
        // again on what is now stored.
        datos->Companias->Close();
        TFinConsulta& v = abrir();
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(caso.mensaje);
        // The key is sent directly because anadirConcepto() would wait for the concept search,
        // which must not open here.
        QTest::keyClick(&v, Qt::Key_F2);
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(filas(QStringLiteral("CosteConsulta")), 0);
        ventana.reset();
    }
}

TEST_P(FinConsultaTest, TheAgendasChargeBelongsToTheAppointmentsDoctor)
{
    addRow(*datos->AgendaConsulta, {{"MES", 3},
                                    {"DIA", 10},
                                    {"ANIO", 2026},
                                    {"HORA", QStringLiteral("10:00")},
                                    {"DOCTOR", QStringLiteral("LUIS")},
                                    {"CODIGO_PACIENTE", kPaciente}});
    datos->AgendaConsulta->Open();
    // The appointment has to be the current record before the window opens, since TFinConsulta2
    // takes the doctor from it. The key runs month, day, year, hour, doctor.
    ASSERT_TRUE(
        datos->AgendaConsulta->FindKey({3, 10, 2026, QStringLiteral("10:00"), QStringLiteral("LUIS")}));
    TFinConsulta2& v = abrir<TFinConsulta2>();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Cobro de la Consulta [LUIS] "));
    EXPECT_EQ(v.Label6->text(), QStringLiteral(" Total Euros: "));
    anadirConcepto(1);
    // ANA is logged in, yet the stored line belongs to LUIS, the doctor of the appointment.
    EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT DOCTOR FROM CosteConsulta")).toString(),
              QStringLiteral("LUIS"));
    const QString recibo = pdf(QStringLiteral("recibo"));
    cobrar(recibo);
    EXPECT_EQ(numerosDeLineas(), (QStringList{"1"}));
    EXPECT_TRUE(paginasPdf(recibo).value(0).contains(QStringLiteral("00001")));
}

TEST_P(FinConsultaTest, ClosingAChargeWithoutLinesGivesBackOnlyWhatNoChargeStandsFor)
{
    // Commissionist path: LUIS's share of the consultation is stored. A charge left without lines
    // gives it back when nothing of the consultation was charged, and keeps it when another
    // doctor's charge of the consultation has its invoice number.
    ModoComisiones = QStringLiteral("SI");
    for (const bool otroCobro : {false, true}) {
        SCOPED_TRACE(otroCobro);
        datos->Database1->exec(QStringLiteral("DELETE FROM CosteConsulta"));
        datos->Database1->exec(QStringLiteral("DELETE FROM ComisionesConsulta"));
        addRow(*datos->ComisionesConsulta, {{"CODIGO_PACIENTE", kPaciente},
                                            {"FECHA", kFechaConsulta},
                                            {"COMISIONISTA", QStringLiteral("LUIS")},
                                            {"CODIGO_PRUEBA", 1},
                                            {"COMISION", 5.0}});
        // This line is LUIS's and already has invoice number 1, so ANA's window does not list it,
        // but the consultation does have a charge that the stored commission stands for.
        if (otroCobro)
            addRow(*datos->CosteConsulta, {{"DOCTOR", QStringLiteral("LUIS")},
                                           {"CODIGO_PACIENTE", kPaciente},
                                           {"FECHA", kFechaConsulta},
                                           {"COMPANIA", kCompania},
                                           {"CODIGO_PRUEBA", 1},
                                           {"PRECIO", 100.0},
                                           {"DESCRIPCION", QStringLiteral("CONSULTA")},
                                           {"NUMERO_FACTURA", 1},
                                           {"COMISION", 5.0}});
        TFinConsulta& v = abrir();
        ASSERT_FALSE(v.cobro().hayLineas()) << "ANA's own charge is empty";
        // Closing the window is what triggers the give-back: the commission row goes in the first
        // pass and stays in the second.
        QTest::keyClick(&v, Qt::Key_Escape);
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(filas(QStringLiteral("ComisionesConsulta")), otroCobro ? 1 : 0);
        ventana.reset();
    }
}

VELMORA_ENGINE_TESTS(FinConsultaTest);

} // namespace
} // namespace velmora::test
