// The examination listings: the count by dates (its ranges, its types, the works of the dental
// edition), the templates each edition and company setting chooses, and both windows printing.
#include "PruebasFixture.h"

#include "core/ConMensajeInformacion.h"
#include "exams_imaging/ConListadoExploracionesC.h"
#include "exams_imaging/ConListadoExploracionesCFechas.h"
#include "exams_imaging/ListadoExploraciones.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"
#include "platform/ui/UiTestSupport.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velmora::test {

using namespace listado_exploraciones;

// The suffix 2 doesn't mean the same in both functions: plantillaCatalogo adds it when its
// argument is true, plantillaFechas when its second argument is false. The first argument of
// plantillaFechas swaps Pruebas for Trabajos. No data is needed, hence a plain TEST outside the
// engine runs.
TEST(PlantillasExploraciones, EachEditionAndCompanySettingHasItsTemplate)
{
    EXPECT_EQ(plantillaCatalogo(false), QStringLiteral("Listado Pruebas Medicas.rtm"));
    EXPECT_EQ(plantillaCatalogo(true), QStringLiteral("Listado Pruebas Medicas2.rtm"));
    EXPECT_EQ(plantillaFechas(false, true), QStringLiteral("Impreso Pruebas Por Fechas.rtm"));
    EXPECT_EQ(plantillaFechas(false, false), QStringLiteral("Impreso Pruebas Por Fechas2.rtm"));
    EXPECT_EQ(plantillaFechas(true, true), QStringLiteral("Impreso Trabajos Por Fechas.rtm"));
    EXPECT_EQ(plantillaFechas(true, false), QStringLiteral("Impreso Trabajos Por Fechas2.rtm"));
}

class ListadoExploracionesTest : public PruebasTest
{
protected:
    void SetUp() override
    {
        PruebasTest::SetUp();
        // The base fixture can leave datos null; everything below dereferences it.
        if (!datos)
            return;
        installReportTemplates(folder);
        catalogoBasico();
    }

    void TearDown() override
    {
        // The window is destroyed before the base fixture takes its data down; left to the
        // member's own destruction it would live on until after TearDown.
        fechas.reset();
        PruebasTest::TearDown();
    }

    // AuxPruebas as "CODIGO DESCRIPCION TOTAL dd/mm" in code order.
    QStringList recuento()
    {
        QStringList filas;
        db::Database& local = *datos->Database2;
        // Read straight from the scratch table, so the tests see what contar wrote there. FECHA
        // comes back in the database's stored form and needs fromSql before it is a date.
        QSqlQuery q = local.exec(QStringLiteral(
            "SELECT CODIGO_PRUEBA, DESCRIPCION, TOTAL, FECHA FROM AuxPruebas ORDER BY CODIGO_PRUEBA"));
        while (q.next())
            filas << QStringLiteral("%1 %2 %3 %4")
                         .arg(q.value(0).toInt())
                         .arg(q.value(1).toString())
                         .arg(q.value(2).toInt())
                         .arg(local.fromSql(db::FieldType::Date, q.value(3))
                                  .toDate()
                                  .toString(QStringLiteral("dd/MM")));
        q.finish();
        return filas;
    }

    void trabajo(const QString& paciente, const QDate& fecha, int codigo)
    {
        addRow(*datos->Trabajos,
               {{"CODIGO_PACIENTE", paciente}, {"FECHA", fecha}, {"CODIGO_PRUEBA", codigo}});
    }

    // "Imprimir" (F3) to the PDF file `nombre`; its text.
    QString imprimirPdf(QWidget& ventana, ui::ListingFrame* opciones, const QString& nombre)
    {
        const QString fichero = folder.path(nombre);
        // Loops print again under the same name; without this, a print that wrote nothing would be
        // judged by the file of the previous round.
        QFile::remove(fichero);
        opciones->BPDF->click();
        // The answer is queued before the key press, because the file dialog opens while keyClick
        // is still running.
        ScriptedDialogs dialogos;
        dialogos.onFile(fichero);
        QTest::keyClick(&ventana, Qt::Key_F3);
        // Fails if F3 never asked for a file name.
        EXPECT_TRUE(dialogos.allUsed());
        // Pages are joined into one string, so a search covers the whole listing.
        return pdfPages(fichero).join(QLatin1Char('\f'));
    }

    TListadoExploracionesCFechas& abrirFechas(const QDate& desde, const QDate& hasta)
    {
        // A second call replaces the window of the first, so a reference returned earlier is no
        // longer valid.
        fechas = std::make_unique<TListadoExploracionesCFechas>();
        EXPECT_TRUE(showActive(*fechas));
        // Dates go in after the window is shown, so they replace whatever it holds on opening. The
        // range of types is left as the window sets it.
        fechas->Calendario1->setDate(desde);
        fechas->Calendario2->setDate(hasta);
        return *fechas;
    }

    // Held by the fixture so that the reference abrirFechas returns outlives that call.
    std::unique_ptr<TListadoExploracionesCFechas> fechas;
};

// The expected FECHA is the latest date among the rows counted for the type: type 1 has two rows
// on 01/03 and one on 15/03, which gives "1 AUDIOMETRÍA 3 15/03".
TEST_P(ListadoExploracionesTest, CountsPerTypeWithBothEndsOfEachRangeIncluded)
{
    const QDate marzo(2026, 3, 1);
    prueba(1, QStringLiteral("00001"), marzo);
    prueba(1, QStringLiteral("00002"), marzo);
    prueba(1, QStringLiteral("00003"), QDate(2026, 3, 15));
    prueba(2, QStringLiteral("00001"), QDate(2026, 3, 31));
    prueba(3, QStringLiteral("00001"), QDate(2026, 3, 10));
    prueba(9, QStringLiteral("00001"), QDate(2026, 3, 10)); // no longer in the catalogue
    // These two fall one day outside March on either side; counting them would raise type 1 to 4
    // and type 2 to 2.
    prueba(1, QStringLiteral("00001"), QDate(2026, 2, 28));
    prueba(2, QStringLiteral("00001"), QDate(2026, 4, 1));

    struct Caso
    {
        const char* nombre;
        QDate desde, hasta;
        int de, a;
        // Kept apart from filas because the two can disagree: type 9 has a row in March, so
        // hayFilas is true, yet without a catalogue entry it gets no line and tipos is 0.
        bool hayFilas;
        QStringList filas;
    };
    const Caso casos[] = {
        {"whole month, every type",
         marzo,
         QDate(2026, 3, 31),
         1,
         9,
         true,
         {"1 AUDIOMETRÍA 3 15/03", "2 ECOGRAFÍA 1 31/03", "3 RADIOGRAFÍA 1 10/03"}},
        {"one type", marzo, QDate(2026, 3, 31), 1, 1, true, {"1 AUDIOMETRÍA 3 15/03"}},
        {"both ends of the types",
         marzo,
         QDate(2026, 3, 31),
         2,
         3,
         true,
         {"2 ECOGRAFÍA 1 31/03", "3 RADIOGRAFÍA 1 10/03"}},
        {"one day", marzo, marzo, 1, 3, true, {"1 AUDIOMETRÍA 2 01/03"}},
        {"only a lost type", marzo, QDate(2026, 3, 31), 9, 9, true, {}},
        {"dates crossed", QDate(2026, 3, 31), marzo, 1, 3, false, {}},
        {"types crossed", marzo, QDate(2026, 3, 31), 3, 1, false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Nothing empties AuxPruebas between cases, so each count must also clear the lines of the
        // one before; the crossed ranges at the end expect an empty table.
        const Recuento r =
            contar(*datos, {.desde = c.desde, .hasta = c.hasta, .dePrueba = c.de, .aPrueba = c.a});
        EXPECT_EQ(r.hayFilas, c.hayFilas);
        EXPECT_EQ(r.tipos, c.filas.size());
        EXPECT_EQ(recuento(), c.filas);
    }
}

// Were the range on patient 00001 to limit the count, only his work of 04/05 would be seen: one
// type, with a total of 1, instead of type 2 twice and type 3 once.
TEST_P(ListadoExploracionesTest, TheDentalCountReadsEveryPatientsWorksWhateverTheWorksWindowLeftOnTheTable)
{
    trabajo(QStringLiteral("00001"), QDate(2026, 5, 4), 2);
    trabajo(QStringLiteral("00002"), QDate(2026, 5, 6), 2);
    trabajo(QStringLiteral("00002"), QDate(2026, 5, 6), 3);
    // Type 1 is inside the range asked for, so reading the explorations by mistake would add an
    // AUDIOMETRÍA line.
    prueba(1, QStringLiteral("00001"), QDate(2026, 5, 4)); // an exploration: not a work
    // The works window of patient 00001 keeps the table ranged on him.
    db::Table& trabajos = *datos->Trabajos;
    trabajos.Open();
    trabajos.setIndexName({});
    trabajos.SetRange({QStringLiteral("00001")}, {QStringLiteral("00001")});
    const Recuento r = contar(*datos, {.desde = QDate(2026, 5, 1),
                                       .hasta = QDate(2026, 5, 31),
                                       .dePrueba = 1,
                                       .aPrueba = 3,
                                       .trabajos = true});
    EXPECT_EQ(r.tipos, 2);
    EXPECT_EQ(recuento(), (QStringList{"2 ECOGRAFÍA 2 06/05", "3 RADIOGRAFÍA 1 06/05"}));
    // One record is patient 00001's single work: contar has to leave the caller's range in place
    // as well as see past it.
    EXPECT_EQ(trabajos.RecordCount(), 1) << "the range stays";
}

TEST_P(ListadoExploracionesTest, TheDatesListingPrintsOneLinePerTypeUnderTheLayoutTheCompanyChooses)
{
    prueba(2, QStringLiteral("00001"), QDate(2026, 3, 2));
    prueba(2, QStringLiteral("00002"), QDate(2026, 3, 3));
    prueba(2, QStringLiteral("00003"), QDate(2026, 3, 4));
    struct Caso
    {
        bool sinMembrete;
        const char* total;
        bool conEmpresa;
    };
    // With CHECK_EMPRESA true the company name is absent and the total has the longer label; with
    // false the name is printed and the label is short.
    for (const Caso& c : {Caso{true, "Total Exploraciones Complementarias:", false},
                          Caso{false, "Total Exploraciones:", true}}) {
        SCOPED_TRACE(c.total);
        // Set before the window opens, so the setting is already there when the listing is made.
        ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica Núñez")},
                      {"DESCRIPCION", QStringLiteral("Otorrinolaringología")},
                      {"CHECK_EMPRESA", c.sinMembrete}});
        TListadoExploracionesCFechas& v = abrirFechas(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // The untouched type boxes span the catalogue from its first code to its last, which is
        // why ECOGRAFÍA is found without choosing a type.
        EXPECT_EQ(v.DePrueba->displayText(), QStringLiteral("AUDIOMETRÍA"));
        EXPECT_EQ(v.APrueba->displayText(), QStringLiteral("RADIOGRAFÍA"));
        const QString t = imprimirPdf(v, v.Opciones, QStringLiteral("fechas.pdf"));
        EXPECT_TRUE(t.contains(QStringLiteral("LISTADO DE EXPLORACIONES COMPLEMENTARIAS POR FECHAS")))
            << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("ECOGRAFÍA"))) << t.toStdString();
        // AUDIOMETRÍA is within the range of types but has no rows, so it gets no line.
        EXPECT_FALSE(t.contains(QStringLiteral("AUDIOMETRÍA")));
        // The total counts types, not explorations: three rows of type 2 make a total of 1, while
        // the 3 appears on the type's own line. The word boundary keeps 10 or 13 from passing as
        // 1.
        EXPECT_TRUE(t.contains(QRegularExpression(QString::fromUtf8(c.total) + QStringLiteral("\\s*1\\b"))))
            << t.toStdString();
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("ECOGRAFÍA\\s+3")))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("01/03/2026")));
        EXPECT_TRUE(t.contains(QStringLiteral("31/03/2026")));
        EXPECT_EQ(t.contains(QStringLiteral("Clínica Núñez")), c.conEmpresa);
        fechas->close();
    }
}

TEST_P(ListadoExploracionesTest, NothingInTheRangesGivesTheMessageAndPrintsNothing)
{
    prueba(2, QStringLiteral("00001"), QDate(2026, 3, 2));
    for (bool dental : {false, true}) {
        SCOPED_TRACE(dental ? "dental" : "main");
        // Set before the window is built, since the title, the message and the table counted
        // depend on it.
        ModoDental = dental ? QStringLiteral("SI") : QStringLiteral("NO");
        // The one exploration is in March and the range is April; the dental round has no works at
        // all.
        TListadoExploracionesCFechas& v = abrirFechas(QDate(2026, 4, 1), QDate(2026, 4, 30));
        EXPECT_EQ(v.windowTitle(),
                  dental ? QStringLiteral(" Listado de Trabajos por Fechas")
                         : QStringLiteral(" Listado de Exploraciones Complementarias por Fechas"));
        ScriptedDialogs guion;
        // Each edition has its own message number. No file name is scripted, as the listing should
        // stop at the message.
        guion.onMessageNumber(dental ? 132 : 120);
        QTest::keyClick(&v, Qt::Key_F3);
        EXPECT_TRUE(guion.allUsed());
        fechas->close();
    }
}

TEST_P(ListadoExploracionesTest, TheCatalogueListingPrintsEveryTypeInCodeOrder)
{
    // Code 0 with the name that sorts last: code order puts ZUMBIDOS first, name order would put
    // it after RADIOGRAFÍA.
    catalogo(0, QStringLiteral("ZUMBIDOS"));
    for (bool dental : {false, true}) {
        SCOPED_TRACE(dental ? "dental" : "main");
        ModoDental = dental ? QStringLiteral("SI") : QStringLiteral("NO");
        // A local window, so each edition starts with a new one and the old one is gone before
        // ModoDental changes.
        TListadoExploracionesC v;
        ASSERT_TRUE(showActive(v));
        EXPECT_EQ(v.windowTitle(), dental ? QStringLiteral(" Listado de Trabajos")
                                          : QStringLiteral(" Listado de Exploraciones Complementarias"));
        const QString t = imprimirPdf(v, v.Opciones, QStringLiteral("catalogo.pdf"));
        EXPECT_TRUE(t.contains(dental ? QStringLiteral("LISTADO DE TRABAJOS")
                                      : QStringLiteral("LISTADO DE EXPLORACIONES COMPLEMENTARIAS")))
            << t.toStdString();
        const qsizetype z = t.indexOf(QStringLiteral("ZUMBIDOS"));
        const qsizetype a = t.indexOf(QStringLiteral("AUDIOMETRÍA"));
        const qsizetype r = t.indexOf(QStringLiteral("RADIOGRAFÍA"));
        // indexOf gives -1 for a missing name, which would pass z < a; hence the check on z. A
        // missing AUDIOMETRÍA or RADIOGRAFÍA already fails the comparisons.
        EXPECT_TRUE(z >= 0 && z < a && a < r) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Página 1 de 1")));
    }
}

// The TEST_P bodies run only through an instantiation; this one supplies the engines.
VELMORA_ENGINE_TESTS(ListadoExploracionesTest);

} // namespace velmora::test
