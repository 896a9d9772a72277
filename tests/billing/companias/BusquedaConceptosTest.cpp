// The concept search: every name that holds the typed text anywhere, whatever its case, accents
// and "ñ" included; the typed text is only ever a value, so quotes are plain characters.
#include "CatalogosFixture.h"

#include "billing/Conceptos.h"
#include "platform/db/Query.h"

using namespace velmora;
using namespace velmora::test;

namespace {

class BusquedaConceptosTest : public CatalogosTest
{
protected:
    void SetUp() override
    {
        CatalogosTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        concepto(1, QStringLiteral("EXTRACCIÓN PIEZA"));
        concepto(2, QStringLiteral("Limpieza bucal"));
        concepto(3, QStringLiteral("Revisión de la Peña"));
        concepto(4, QStringLiteral("Informe O'Brien"));
        concepto(5, QStringLiteral("RADIOGRAFÍA PANORÁMICA"));
        concepto(6, QStringLiteral("Consulta de urgencia"));
        concepto(7, QStringLiteral("Revisión de pena"));
    }

    // The codes the search finds, in the order it lists them.
    QList<qint64> encontrados(const QString& texto)
    {
        db::Query& consulta = *consultas->CPruebas;
        const bool hay = buscarConceptos(consulta, texto);
        QList<qint64> codigos;
        for (consulta.First(); !consulta.Eof(); consulta.Next())
            codigos << consulta.FieldByName(QStringLiteral("CODIGO_PRUEBA"))->AsInteger();
        EXPECT_EQ(hay, !codigos.isEmpty());
        return codigos;
    }
};

TEST_P(BusquedaConceptosTest, FindsEveryNameHoldingTheTypedText)
{
    struct Caso
    {
        const char* tecleado;
        QList<qint64> esperados;
    };
    const Caso casos[] = {
        {"limpieza", {2}},
        {"  LIMPIEZA bucal  ", {2}}, // blanks around the text are trimmed
        {"ción", {1}},               // lower-case accented letters meet upper-case ones
        {"panorámica", {5}},
        {"panoramica", {}}, // an accent is part of the letter
        {"peña", {3}},      // ñ meets Ñ...
        {"PENA", {7}},      // ...and is not n
        {"revisión", {3, 7}},
        {"o'brien", {4}},    // a quote is a plain character
        {"' OR '1'='1", {}}, // and never part of the statement
        {"x' OR NOMBRE_PRUEBA LIKE '%", {}},
        {"de", {3, 6, 7}},           // anywhere in the name
        {"", {1, 2, 3, 4, 5, 6, 7}}, // nothing typed lists every concept
        {"zzz", {}},
    };
    for (const Caso& caso : casos) {
        const QString tecleado = QString::fromUtf8(caso.tecleado);
        SCOPED_TRACE(tecleado.toStdString());
        EXPECT_EQ(encontrados(tecleado), caso.esperados);
    }
    EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT COUNT(*) FROM Pruebas")).toInt(), 7)
        << "no search changes the concepts";
}

TEST_P(BusquedaConceptosTest, PatternIsTheTrimmedUpperCaseTextBetweenPercentSigns)
{
    EXPECT_EQ(patronBusquedaConcepto(QStringLiteral("  peña  ")), QStringLiteral("%PEÑA%"));
    EXPECT_EQ(patronBusquedaConcepto(QStringLiteral("o'brien")), QStringLiteral("%O'BRIEN%"));
    EXPECT_EQ(patronBusquedaConcepto(QString()), QStringLiteral("%%"));
    // Text longer than the 70-character name finds nothing, with a pattern the engine accepts.
    const QString largo(100000, QLatin1Char('a'));
    EXPECT_EQ(patronBusquedaConcepto(largo).size(), 73);
    EXPECT_FALSE(buscarConceptos(*consultas->CPruebas, largo));
    // The typed text travels as a bound value: the statement's text never holds it.
    buscarConceptos(*consultas->CPruebas, QStringLiteral("o'brien"));
    EXPECT_FALSE(consultas->CPruebas->SQL().contains(QStringLiteral("BRIEN"), Qt::CaseInsensitive));
}

VELMORA_ENGINE_TESTS(BusquedaConceptosTest);

} // namespace
