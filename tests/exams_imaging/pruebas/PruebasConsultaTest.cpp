// The complementary explorations of a consultation without their window: the list the scratch
// table holds, the tariff variant, the rewrite on closing, and the search of the catalogue.
#include "PruebasFixture.h"

#include "core/Consultas.h"
#include "core/ModuloConsultas.h"
#include "exams_imaging/PruebasConsulta.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace velmora::test {

// Drives PruebasConsulta directly: cargar fills AuxLista from the catalogue and the recorded rows,
// marcar changes a tick, and guardar rewrites the consultation from that list. The tests check
// both ends with plain SQL, lista for the scratch table and pruebasDe for the stored rows.
class PruebasConsultaTest : public PruebasTest
{
protected:
    void SetUp() override
    {
        PruebasTest::SetUp();
        if (!datos)
            return;
        // No window is there to open the scratch table, so it is opened before any test calls
        // cargar.
        datos->AuxLista->Open();
    }

    // The scratch list: "ORDEN:CODIGO:X" (X checked, - not) in ORDEN order.
    QStringList lista()
    {
        QStringList filas;
        db::Database& local = *datos->Database2;
        QSqlQuery q =
            local.exec(QStringLiteral("SELECT ORDEN, NUMERO_PRUEBA, CHECKED FROM AuxLista ORDER BY ORDEN"));
        while (q.next())
            filas << QStringLiteral("%1:%2:%3")
                         .arg(q.value(0).toInt())
                         .arg(q.value(1).toInt())
                         .arg(local.fromSql(db::FieldType::Boolean, q.value(2)).toBool() ? "X" : "-");
        // Ends the read, since the next cargar rewrites this table.
        q.finish();
        return filas;
    }

    static QStringList nombres(const QList<LineaPrueba>& lineas)
    {
        QStringList n;
        for (const LineaPrueba& l : lineas)
            n << l.nombre + (l.marcada ? QStringLiteral(" X") : QString());
        return n;
    }
};

TEST_P(PruebasConsultaTest, TheListIsTheCatalogueTickedWhereTheConsultationHasTheExploration)
{
    catalogoBasico();
    // Recorded as 3 then 2, so the order of the lines can only come from the catalogue.
    prueba(3);
    prueba(2);
    prueba(1, kPaciente, kFecha.addDays(-1)); // another consultation of the patient
    prueba(1, QStringLiteral("00043"));       // another patient on the same day
    PruebasConsulta pruebas(*datos, kPaciente, kFecha);
    const QList<LineaPrueba> lineas = pruebas.cargar();
    EXPECT_EQ(nombres(lineas), (QStringList{QStringLiteral("AUDIOMETRÍA"), QStringLiteral("ECOGRAFÍA X"),
                                            QStringLiteral("RADIOGRAFÍA X")}));
    // Lines count from 0, so 1 is ECOGRAFÍA, code 2.
    EXPECT_EQ(PruebasConsulta::lineaInicial(lineas), 1) << "the first ticked line in catalogue order";
    EXPECT_EQ(lista(),
              (QStringList{QStringLiteral("0:1:-"), QStringLiteral("1:2:X"), QStringLiteral("2:3:X")}));

    // Nothing ticked: line 0; the scratch list of a previous opening is emptied first.
    PruebasConsulta otra(*datos, kPaciente, kFecha.addDays(5));
    EXPECT_EQ(PruebasConsulta::lineaInicial(otra.cargar()), 0);
    // Three lines and not six: the second cargar did not add to the first.
    EXPECT_EQ(lista().size(), 3);
}

TEST_P(PruebasConsultaTest, ClosingReplacesTheConsultationsRowsByTheTicksAndTouchesNoOtherConsultation)
{
    catalogoBasico();
    prueba(2);
    prueba(3);
    prueba(2, kPaciente, kFecha.addDays(-1));
    PruebasConsulta pruebas(*datos, kPaciente, kFecha);
    pruebas.cargar();

    // guardar writes what the list holds, so cargar has to come first.
    pruebas.guardar();
    EXPECT_EQ(pruebasDe(), (QList<int>{2, 3})) << "closing unchanged keeps the same rows";

    pruebas.marcar(0, true);
    pruebas.marcar(2, false);
    pruebas.guardar();
    EXPECT_EQ(pruebasDe(), (QList<int>{1, 2}));
    EXPECT_EQ(pruebasDe(kPaciente, kFecha.addDays(-1)), QList<int>{2});
}

TEST_P(PruebasConsultaTest, AnEmptyCatalogueListsNothingAndClosingDeletesTheConsultationsRows)
{
    // Neither code has a catalogue entry, so no line can carry them and the rewrite has nothing to
    // put back.
    prueba(4);
    prueba(5);
    PruebasConsulta pruebas(*datos, kPaciente, kFecha);
    EXPECT_TRUE(pruebas.cargar().isEmpty());
    EXPECT_TRUE(lista().isEmpty());
    pruebas.guardar();
    EXPECT_TRUE(pruebasDe().isEmpty());
}

TEST_P(PruebasConsultaTest, TheTariffVariantListsOnlyTheCompanysExplorationsAndClosingDropsTheOthers)
{
    catalogoBasico();
    tarifa(7, 1);
    tarifa(7, 3);
    tarifa(8, 2); // another company's
    prueba(2);
    prueba(3);
    PruebasConsulta pruebas(*datos, kPaciente, kFecha);
    int pasos = 0;
    // Progress runs over the whole catalogue, not the lines kept: it counts 1, 2, 3 of 3 although
    // only two explorations are in the tariff of company 7.
    const QList<LineaPrueba> lineas = pruebas.cargar(QVariant(7), [&](int hechos, int total) {
        ++pasos;
        EXPECT_EQ(total, 3);
        EXPECT_EQ(hechos, pasos);
    });
    EXPECT_EQ(pasos, 3) << "every catalogue entry is a step";
    EXPECT_EQ(nombres(lineas), (QStringList{QStringLiteral("AUDIOMETRÍA"), QStringLiteral("RADIOGRAFÍA X")}));
    EXPECT_EQ(lista(), (QStringList{QStringLiteral("0:1:-"), QStringLiteral("1:3:X")}))
        << "ORDEN is the line";
    EXPECT_EQ(pruebas.lineaDeCodigo(3), 1);
    EXPECT_EQ(pruebas.lineaDeCodigo(2), -1) << "outside the tariff";
    pruebas.guardar();
    // Code 2 was recorded but is not in the list, so closing loses it even though nobody unticked
    // it.
    EXPECT_EQ(pruebasDe(), QList<int>{3});

    // A null company is not the same as no argument: cargar() lists the whole catalogue,
    // cargar(QVariant()) nothing.
    EXPECT_TRUE(pruebas.cargar(QVariant()).isEmpty()) << "a patient without company has no tariff";
}

TEST_P(PruebasConsultaTest, AFailedRewriteLeavesTheRowsAsTheyWere)
{
    catalogoBasico();
    prueba(1);
    prueba(3);
    PruebasConsulta pruebas(*datos, kPaciente, kFecha);
    pruebas.cargar();
    pruebas.marcar(1, true);
    // Two ticked lines of one code: the second row is a key violation half way through.
    datos->Database2->execWrite(QStringLiteral("UPDATE AuxLista SET NUMERO_PRUEBA = 2 WHERE ORDEN = 2"))
        .finish();
    EXPECT_THROW(pruebas.guardar(), db::EDatabaseError);
    // Both the removal of the old rows and the new ones already written must be undone, or code 3
    // would be missing and code 2 present.
    EXPECT_EQ(pruebasDe(), (QList<int>{1, 3}));
}

TEST_P(PruebasConsultaTest, TheSearchMatchesWordsInAnyCaseAndTakesWhatIsTypedAsText)
{
    catalogo(1, QStringLiteral("AUDIOMETRÍA TONAL"));
    catalogo(2, QStringLiteral("PRUEBA DE NÚÑEZ"));
    // Codes 3 and 4 differ just where a pattern would go wrong: with % as a wildcard "50%" would
    // also find 500, and "_" would match every name instead of none.
    catalogo(3, QStringLiteral("TEST O'BRIEN 50%"));
    catalogo(4, QStringLiteral("TEST O BRIEN 500"));
    ModuloConsultas consultas;
    consultas.abrir(*datos);
    struct Caso
    {
        const char* tecleado;
        QList<int> codigos;
    };
    // Blanks around the text are ignored, and an empty search lists the whole catalogue.
    const Caso casos[] = {
        {"", {1, 2, 3, 4}}, {"  núñez ", {2}}, {"audiometría", {1}}, {"o'brien", {3}},
        {"50%", {3}},       {"_", {}},         {"nada", {}},
    };
    db::Query& q = *consultas->CExploracionesC;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecleado);
        EXPECT_EQ(buscarExploraciones(q, QString::fromUtf8(c.tecleado)), !c.codigos.isEmpty());
        QList<int> hallados;
        // The search leaves its result open in the query it was given, so the rows are read from
        // there; the return value only tells whether there are any.
        for (q.First(); !q.Eof(); q.Next())
            hallados << q.FieldByName(QStringLiteral("CODIGO_EXPLORACIONC"))->AsInteger();
        EXPECT_EQ(hallados, c.codigos);
    }
    q.Close();
}

VELMORA_ENGINE_TESTS(PruebasConsultaTest);

} // namespace velmora::test
