// The cash report printed to PDF and read back: the entries of the range with their totals,
// the layout the company setting chooses, the three-decimal switch and long reports.
#include "CajaFixture.h"
#include "billing/Caja.h"
#include "platform/report/Report.h"

#include <QFileInfo>

using namespace velmora;
using velmora::test::CajaFixture;
using velmora::test::imagenesPdf;
using velmora::test::paginasPdf;

namespace {

// Long enough to overrun a single printed row, so the layout has to wrap it. The tests look for
// its beginning and its last words separately.
const QString kConceptoLargo = QStringLiteral("Compra de material fungible para el gabinete dos: guantes, "
                                              "mascarillas, baberos y vasos desechables");

// Prints the cash book to a real PDF and checks the text read back from it, so filter, layout
// choice and number format are tested together. SetUp books the entries; a test then calls
// empresa() to choose the layout, or leaves it out, and imprimirMarzo() filters, prints and
// returns one string per page. Further entries must be booked before imprimirMarzo().
class InformeCajaTest : public CajaFixture
{
protected:
    void SetUp() override
    {
        // 29 February and 1 April lie one day outside the printed range, 1 and 31 March on its
        // limits, so an off-by-one at either end changes the totals. March adds up to 100.5 +
        // 1234.567 = 1335.067 income and 20.25 expense.
        CajaFixture::SetUp();
        apunte(QDate(2024, 2, 29), 50.0, QVariant(), QStringLiteral("Cobro de febrero"));
        apunte(QDate(2024, 3, 1), 100.5, QVariant(), QStringLiteral("Consulta Ana Núñez"));
        apunte(QDate(2024, 3, 15), QVariant(), 20.25, kConceptoLargo);
        apunte(QDate(2024, 3, 31), 1234.567, QVariant(), QStringLiteral("Cobro tratamiento"));
        apunte(QDate(2024, 4, 1), QVariant(), 9.0, QStringLiteral("Gasto de abril"));
    }

    // Prints the entries of March to a PDF as the listing does, and reads its pages.
    QStringList imprimirMarzo(bool tresDecimales, QString* plantilla = nullptr)
    {
        db::Table& cajas = *datos->Cajas;
        cajas.setFilter(caja::filtroFechas(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        cajas.setFiltered(true);
        cajas.Open();
        datos->Empresas->Open();
        report::Report informe;
        caja::prepararInforme(informe, cajas, *datos->Empresas, tresDecimales);
        // The template name shows which layout prepararInforme() chose; callers that don't need it
        // pass no pointer.
        if (plantilla)
            *plantilla = QFileInfo(informe.reportTemplate()->fileName()).fileName();
        informe.setDeviceType(QStringLiteral("PDFFile"));
        informe.setOutputFileName(pdf());
        // EXPECT, not ASSERT: a fatal assertion can't be used in a function that returns a value.
        EXPECT_EQ(informe.print(), report::PrintOutcome::Printed);
        return paginasPdf(pdf());
    }

    QString pdf() const { return folder.path(QStringLiteral("caja.pdf")); }
};

TEST_F(InformeCajaTest, LetterheadLayoutListsTheRangeWithItsTotals)
{
    empresa(false);
    QString plantilla;
    const QStringList paginas = imprimirMarzo(false, &plantilla);
    EXPECT_EQ(plantilla, QStringLiteral("Informe de Caja2.rtm"));
    ASSERT_EQ(paginas.size(), 1);
    const QString texto = paginas.first();
    // simplified() turns each run of blanks and line breaks into one space, so a row can be
    // matched across its columns.
    const QString plano = texto.simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("Clínica Dental Núñez")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Odontología y ortodoncia")));
    EXPECT_EQ(imagenesPdf(pdf()), 1) << "the logo";
    EXPECT_TRUE(texto.contains(QStringLiteral("INFORME DEL DIARIO DE CAJA")));
    EXPECT_TRUE(plano.contains(QStringLiteral("FECHA CONCEPTO INGRESO GASTO")));
    EXPECT_TRUE(plano.contains(QStringLiteral("01/03/2024 Consulta Ana Núñez 100.50")));
    EXPECT_TRUE(plano.contains(QStringLiteral("31/03/2024 Cobro tratamiento 1,234.57")));
    EXPECT_TRUE(plano.contains(QStringLiteral("15/03/2024 Compra de material fungible")));
    EXPECT_TRUE(plano.contains(QStringLiteral("vasos desechables"))) << "a long concept prints whole";
    EXPECT_TRUE(plano.contains(QStringLiteral("20.25")));
    // The total of 1335.067 is rounded to two decimals and grouped by thousands: 1,335.07.
    EXPECT_TRUE(plano.contains(QStringLiteral("TOTALES: 1,335.07 20.25")));
    EXPECT_FALSE(texto.contains(QStringLiteral("febrero")));
    EXPECT_FALSE(texto.contains(QStringLiteral("abril")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 de 1")));
}

TEST_F(InformeCajaTest, CompanySettingSetPrintsWithoutTheLetterhead)
{
    empresa(true);
    QString plantilla;
    const QStringList paginas = imprimirMarzo(false, &plantilla);
    EXPECT_EQ(plantilla, QStringLiteral("Informe de Caja.rtm"));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_FALSE(paginas.first().contains(QStringLiteral("Clínica Dental Núñez")));
    EXPECT_FALSE(paginas.first().contains(QStringLiteral("Odontología")));
    EXPECT_EQ(imagenesPdf(pdf()), 0);
    EXPECT_TRUE(paginas.first().contains(QStringLiteral("INFORME DEL DIARIO DE CAJA")));
    EXPECT_TRUE(paginas.first().simplified().contains(QStringLiteral("TOTALES: 1,335.07 20.25")));
}

TEST_F(InformeCajaTest, WithoutACompanyRowTheLetterheadLayoutPrintsEmpty)
{
    // No empresa() call here: Empresas is opened without the test adding a row, and the entries
    // must still print with their totals.
    const QStringList paginas = imprimirMarzo(false);
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas.first().simplified().contains(QStringLiteral("TOTALES: 1,335.07 20.25")));
}

TEST_F(InformeCajaTest, ThreeDecimalSwitchGivesAmountsAndTotalsThreeDecimals)
{
    empresa(true);
    // value(0) gives an empty string when no page came out, so the checks fail instead of reading
    // past the list.
    const QString plano = imprimirMarzo(true).value(0).simplified();
    EXPECT_TRUE(plano.contains(QStringLiteral("01/03/2024 Consulta Ana Núñez 100.500")));
    EXPECT_TRUE(plano.contains(QStringLiteral("31/03/2024 Cobro tratamiento 1,234.567")));
    EXPECT_TRUE(plano.contains(QStringLiteral("20.250")));
    EXPECT_TRUE(plano.contains(QStringLiteral("TOTALES: 1,335.067 20.250")));
}

TEST_F(InformeCajaTest, ALongRangeRunsOverPagesAndTotalsOnTheLast)
{
    empresa(false);
    db::Table& cajas = *datos->Cajas;
    cajas.Open();
    for (int i = 0; i < 150; ++i) {
        cajas.Append();
        // i % 28 keeps the dates between 1 and 28 March, so all 150 entries fall inside the
        // printed range.
        datos->CajasFECHA->setAsDate(QDate(2024, 3, 1 + i % 28));
        if (i % 3 == 0)
            datos->CajasGASTO->setAsFloat(2.0);
        else
            datos->CajasINGRESO->setAsFloat(1.25);
        datos->CajasCONCEPTO->setAsString(QStringLiteral("Apunte %1").arg(i + 1));
        cajas.Post();
    }
    // imprimirMarzo() sets its filter and opens the table itself, so it is handed over closed.
    cajas.Close();
    const QStringList paginas = imprimirMarzo(false);
    // Fatal, because last() below needs at least one page.
    ASSERT_GE(paginas.size(), 3);
    for (int i = 0; i < paginas.size(); ++i) {
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(paginas.size())))
            << i;
        EXPECT_TRUE(paginas[i].simplified().contains(QStringLiteral("FECHA CONCEPTO INGRESO GASTO"))) << i;
    }
    // 100 incomes of 1.25 and 50 expenses of 2 besides the three entries of the fixture.
    EXPECT_TRUE(paginas.last().simplified().contains(QStringLiteral("TOTALES: 1,460.07 120.25")));
    // Found once in all pages joined and, by the check above, on the last one: no earlier page
    // carries a total.
    EXPECT_EQ(paginas.join(QString()).count(QStringLiteral("TOTALES:")), 1);
}

} // namespace
