// The concept search of the charge window: the tariff rows of the company in use whose name holds
// the typed text, alphabetically; the text and the company are bound values, "%" and "_" plain
// characters; a search without result says so and keeps the earlier pick; the pick lands in
// Busquedas.BUSCAR_PRUEBA.
#include "LineasCobroFixture.h"

#include "billing/ConBusquedaPruebas.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QLineEdit>
#include <QListWidget>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr qint64 kAdeslas = 1;
constexpr qint64 kSanitas = 2;

class BusquedaPruebasTest : public LineasCobroTest
{
protected:
    void SetUp() override
    {
        LineasCobroTest::SetUp();
        if (!datos)
            return;
        compania(kAdeslas, QStringLiteral("Adeslas"));
        compania(kSanitas, QStringLiteral("Sanitas"));
        tarifa(kAdeslas, 1, QStringLiteral("RECONSULTA"));
        tarifa(kAdeslas, 2, QStringLiteral("CONSULTA"));
        tarifa(kAdeslas, 3, QStringLiteral("RADIOGRAFÍA PANORÁMICA"));
        tarifa(kAdeslas, 4, QStringLiteral("Extracción de la Peña"));
        tarifa(kAdeslas, 5, QStringLiteral("DESCUENTO 50%"));
        tarifa(kAdeslas, 6, QStringLiteral("RX_TORAX"));
        tarifa(kAdeslas, 7, QStringLiteral("INFORME O'BRIEN"));
        // Another company's tariff with the same names.
        tarifa(kSanitas, 1, QStringLiteral("RECONSULTA"));
        tarifa(kSanitas, 2, QStringLiteral("CONSULTA"));
        tarifa(kSanitas, 8, QStringLiteral("CONSULTA DE SANITAS"));
    }

    // The codes the search finds, in the order it lists them.
    QList<qint64> encontrados(const QVariant& compania, const QString& texto)
    {
        db::Query& consulta = *consultas->CTarifasCompanias;
        const bool hay = buscarTarifasCompania(consulta, compania, texto);
        QList<qint64> codigos;
        for (consulta.First(); !consulta.Eof(); consulta.Next()) {
            EXPECT_EQ(consulta.FieldByName(QStringLiteral("COMPANIA"))->AsInteger(), compania.toLongLong());
            codigos << consulta.FieldByName(QStringLiteral("CODIGO_PRUEBA"))->AsInteger();
        }
        EXPECT_EQ(hay, !codigos.isEmpty());
        return codigos;
    }

    static QStringList filasLista(const TBusquedaPruebas& b)
    {
        QStringList filas;
        for (int i = 0; i < b.Lista->count(); ++i)
            filas << b.Lista->item(i)->text();
        return filas;
    }

    // Types `texto` and presses F2.
    static void buscar(TBusquedaPruebas& b, const QString& texto)
    {
        teclear(b.Edit1, texto);
        QTest::keyClick(&b, Qt::Key_F2);
    }
};

TEST_P(BusquedaPruebasTest, FindsTheCompanysRowsHoldingTheTypedTextByName)
{
    struct Caso
    {
        const char* tecleado;
        QList<qint64> esperados;
    };
    const Caso casos[] = {
        {"cons", {2, 1}}, // CONSULTA before RECONSULTA; Sanitas' rows are not listed
        {"CoNs", {2, 1}},
        {"  reconsulta  ", {1}}, // blanks around the text are trimmed
        {"panorámica", {3}},     // lower-case accented letters meet upper-case ones
        {"panoramica", {}},      // an accent is part of the letter
        {"peña", {4}},
        {"pena", {}},
        {"50%", {5}}, // "%" is a plain character...
        {"%", {5}},   // ...not "anything"
        {"_", {6}},   // nor is "_" "any letter"
        {"X_T", {6}},
        {"C_NSULTA", {}},
        {"o'brien", {7}},    // a quote is a plain character
        {"' OR '1'='1", {}}, // and never part of the statement
        {"x' OR COMPANIA = 2 OR NOMBRE_PRUEBA LIKE '%", {}},
        {"", {2, 5, 4, 7, 3, 1, 6}}, // nothing typed lists all the company's rows, in Spanish order
        {"zzz", {}},
    };
    for (const Caso& caso : casos) {
        const QString tecleado = QString::fromUtf8(caso.tecleado);
        SCOPED_TRACE(tecleado.toStdString());
        EXPECT_EQ(encontrados(kAdeslas, tecleado), caso.esperados);
    }
    EXPECT_EQ(encontrados(kSanitas, QStringLiteral("cons")), (QList<qint64>{2, 8, 1}));
    EXPECT_EQ(encontrados(QVariant(), QString()), QList<qint64>{}) << "no company, no rows";
    // The typed text and the company travel as bound values: the statement never holds them.
    buscarTarifasCompania(*consultas->CTarifasCompanias, kSanitas, QStringLiteral("o'brien"));
    const QString sql = consultas->CTarifasCompanias->SQL();
    EXPECT_FALSE(sql.contains(QStringLiteral("BRIEN"), Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QLatin1Char('2'))) << sql.toStdString();
    EXPECT_EQ(filas(QStringLiteral("TarifasCompanias")), 10) << "no search changes the tariffs";
}

TEST_P(BusquedaPruebasTest, PatternEscapesTheTypedWildcards)
{
    EXPECT_EQ(patronBusquedaTarifa(QStringLiteral("  peña  ")), QStringLiteral("%PEÑA%"));
    EXPECT_EQ(patronBusquedaTarifa(QString()), QStringLiteral("%%"));
    EXPECT_EQ(patronBusquedaTarifa(QStringLiteral("50%_!x")), QStringLiteral("%50!%!_!!X%"));
    EXPECT_EQ(patronBusquedaTarifa(QString(100000, QLatin1Char('a'))).size(), 73)
        << "text longer than the 70-character name is cut where it still finds nothing";
}

TEST_P(BusquedaPruebasTest, PickingARowLeavesItsCodeAndASearchWithoutResultKeepsIt)
{
    usarCompania(kAdeslas);
    ejecutar<TBusquedaPruebas>(QStringLiteral("TBusquedaPruebas"), [&](TBusquedaPruebas& b) {
        EXPECT_EQ(b.windowTitle(), QStringLiteral(" Búsqueda de Conceptos de Facturación"));
        buscar(b, QStringLiteral("cons"));
        EXPECT_EQ(filasLista(b), (QStringList{QStringLiteral("CONSULTA"), QStringLiteral("RECONSULTA")}));
        EXPECT_EQ(ConceptoElegido, 1);
        EXPECT_TRUE(b.Lista->hasFocus());
        EXPECT_TRUE(conceptoBuscado().isNull()) << "the focus alone picks nothing";

        // The first arrow press picks the first row, the next one the row below.
        QTest::keyClick(b.Lista, Qt::Key_Down);
        EXPECT_EQ(conceptoBuscado().toInt(), 2);
        QTest::keyClick(b.Lista, Qt::Key_Down);
        EXPECT_EQ(conceptoBuscado().toInt(), 1);

        dialogos.onMessageNumber(149);
        buscar(b, QStringLiteral("zzz"));
        EXPECT_EQ(dialogos.messageNumbers(), QList<int>{149});
        EXPECT_TRUE(dialogos.allUsed());
        EXPECT_EQ(b.Lista->count(), 0);
        EXPECT_TRUE(b.Edit1->hasFocus());
        EXPECT_EQ(ConceptoElegido, 1) << "the earlier search's pick still goes through";
        EXPECT_EQ(conceptoBuscado().toInt(), 1);

        // Searching again shows the concept picked as the current row.
        buscar(b, QStringLiteral("consulta"));
        ASSERT_NE(b.Lista->currentItem(), nullptr);
        EXPECT_EQ(b.Lista->currentItem()->text(), QStringLiteral("RECONSULTA"));
        EXPECT_EQ(conceptoBuscado().toInt(), 1);

        QTest::keyClick(&b, Qt::Key_Escape);
    });
    EXPECT_EQ(ConceptoElegido, 1);
    EXPECT_EQ(conceptoBuscado().toInt(), 1);
    EXPECT_FALSE(consultas->CTarifasCompanias->Active()) << "closing closes the search";
}

TEST_P(BusquedaPruebasTest, OpeningForgetsTheLastPickAndAnEmptyTextListsTheWholeTariff)
{
    usarCompania(kSanitas);
    datos->Database2->exec(QStringLiteral("UPDATE Busquedas SET BUSCAR_PRUEBA = 7")).finish();
    ConceptoElegido = 1;
    ejecutar<TBusquedaPruebas>(QStringLiteral("TBusquedaPruebas"), [&](TBusquedaPruebas& b) {
        EXPECT_EQ(ConceptoElegido, 0);
        EXPECT_TRUE(conceptoBuscado().isNull());

        QTest::mouseClick(b.BotonBuscar, Qt::LeftButton);
        EXPECT_EQ(filasLista(b),
                  (QStringList{QStringLiteral("CONSULTA"), QStringLiteral("CONSULTA DE SANITAS"),
                               QStringLiteral("RECONSULTA")}));
        EXPECT_EQ(ConceptoElegido, 1);
        EXPECT_TRUE(b.Lista->selectedItems().isEmpty()) << "nothing is picked yet";

        const QRect fila = b.Lista->visualItemRect(b.Lista->item(1));
        QTest::mouseClick(b.Lista->viewport(), Qt::LeftButton, {}, fila.center());
        EXPECT_EQ(conceptoBuscado().toInt(), 8);
        QTest::mouseClick(b.BotonSalir, Qt::LeftButton);
    });
    EXPECT_EQ(conceptoBuscado().toInt(), 8);
}

TEST_P(BusquedaPruebasTest, ASearchWithoutResultAloneLeavesNothingChosen)
{
    usarCompania(kAdeslas);
    ejecutar<TBusquedaPruebas>(QStringLiteral("TBusquedaPruebas"), [&](TBusquedaPruebas& b) {
        dialogos.onMessageNumber(149);
        buscar(b, QStringLiteral("sanitas"));
        EXPECT_TRUE(dialogos.allUsed()) << "another company's row is not found";
        QTest::keyClick(&b, Qt::Key_Escape);
    });
    EXPECT_EQ(ConceptoElegido, 0);
    EXPECT_TRUE(conceptoBuscado().isNull());
}

VELMORA_ENGINE_TESTS(BusquedaPruebasTest);

} // namespace
