// The tariffs and commission percentages as the tariffs window changes them, on each engine: the
// copy of a tariff between companies (all or nothing, commission rows hidden by a range
// included), the commission rows made before they are edited and put back on cancelling, the
// deletion of a tariff row, the stored price, and typed numbers.
#include "billing/Tarifas.h"
#include "FilasTarifas.h"
#include "core/AlmacenesPreparados.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Errors.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

using namespace velmora;
using velmora::test::anadirComision;
using velmora::test::anadirCompania;
using velmora::test::anadirConcepto;
using velmora::test::anadirFila;
using velmora::test::anadirTarifa;
using velmora::test::comisiones;
using velmora::test::tarifas;
using Filas = std::vector<std::string>;

namespace {

// SetUp stores both companies before a test begins. The copy tests read from company 1 and write
// to company 2, except the one that gives company 1 as both source and target.
constexpr int kOrigen = 1;
constexpr int kDestino = 2;

// A data folder on the engine under test with the data module over it and the tariff tables open.
class TarifasTest : public test::EngineTest
{
protected:
    TarifasTest() : EngineTest(&test::kAlmacenCompartidoNuevo) {}

    // The order matters: the files of both folders are put in place first, then the databases are
    // opened on them, then the data module is built over the open databases, and last come the
    // rows that the tests share.
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base set-up leaves just that function, so it has to
        // be asked for here. Returning keeps the rest from running on a store that was not
        // prepared; datos then stays null, which the reset in TearDown accepts.
        if (IsSkipped() || HasFatalFailure())
            return;
        // On PostgreSQL the data folder carries a file with the store's address, without its first
        // six characters. It has to be written before openFolder below, which is given nothing but
        // the folder.
        if (GetParam() == db::Engine::PostgreSQL)
            test::writeFile(QDir(folder.dataDir()).filePath(QStringLiteral("velmora.pgsql")),
                            storeAddress().mid(6).toUtf8());
        // The local folder is filled before openSqlite opens the store file inside it.
        test::copiarCarpetaLocalNueva(folder.localDataDir());
        auto compartida = std::make_unique<db::Database>(QStringLiteral("Database1"));
        compartida->openFolder(folder.dataDir());
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(folder.localDataDir()).filePath(QLatin1String(kLocalStoreFile)));
        // The data module takes ownership of both databases. The global Datos is a plain pointer
        // to the same object and owns nothing, so it is valid just as long as the fixture's datos.
        datos = std::make_unique<TDatos>(std::move(compartida), std::move(local));
        Datos = datos.get();
        // The windows' own cursors are opened while the tables have none of the test's rows. Rows
        // added later come through other cursors, so the code under test has to find them in the
        // store.
        for (db::Table* t : {datos->Companias, datos->Pruebas, datos->TarifasCompanias,
                             datos->ComisionesDoctores, datos->Doctores})
            t->Open();

        // Concepts 1, 2, 3 and 9 exist and 4 does not, which the test of conceptoExiste relies on.
        // Their names, such as "CONCEPTO 2", differ from the names given to tariff rows, so a
        // result shows which of the two a name was taken from.
        anadirCompania(*datos, kOrigen, QStringLiteral("ORIGEN"));
        anadirCompania(*datos, kDestino, QStringLiteral("DESTINO"));
        for (int concepto : {1, 2, 3, 9})
            anadirConcepto(*datos, concepto, QStringLiteral("CONCEPTO %1").arg(concepto));
    }

    // The data module goes first, while the base fixture still has its store, and the global
    // pointer is cleared straight after so that it does not dangle into the next test.
    void TearDown() override
    {
        datos.reset();
        Datos = nullptr;
        EngineTest::TearDown();
    }

    // The name given here is a full one such as "Ana Gómez", whereas anadirComision stores "Dr.
    // ANA". That difference tells a commission row made from the users table from one the test had
    // put there.
    void anadirUsuario(const QString& doctor, const QString& nombre)
    {
        anadirFila(*datos->Doctores,
                   {{QStringLiteral("DOCTOR"), doctor}, {QStringLiteral("NOMBRE"), nombre}});
    }

    // The source of most copies: three concepts.
    void tarifaOrigen()
    {
        // The three prices have exact binary values, so they can be compared as text after a trip
        // through either engine: 30.125 comes back as "30.125", with no stray digits.
        anadirTarifa(*datos, kOrigen, 1, QStringLiteral("VISITA"), 10.0);
        anadirTarifa(*datos, kOrigen, 2, QStringLiteral("RADIOGRAFIA"), 20.5);
        anadirTarifa(*datos, kOrigen, 3, QStringLiteral("ANALITICA"), 30.125);
    }

    // Another workstation editing one row of `modelo`'s table, holding its record lock.
    std::unique_ptr<db::Table> editarEnOtroPuesto(db::Table& modelo, const QVariantList& clave)
    {
        // The second database is kept in the fixture because the returned table works on it and
        // must not outlive it. A further call in the same test would replace that database, so the
        // table from the earlier call has to be gone by then.
        m_otraBase = openStore(QStringLiteral("OtroPuesto"));
        auto tabla = std::make_unique<db::Table>(*m_otraBase, modelo.definition());
        tabla->Open();
        // EXPECT is used because a fatal ASSERT cannot be placed in a function that returns a
        // value.
        EXPECT_TRUE(tabla->FindKey(clave));
        // The lock lasts while this edit is pending, so the caller must keep the returned table
        // alive for as long as the row should be in use. Cancel on it frees the row.
        tabla->Edit();
        return tabla;
    }

    std::unique_ptr<TDatos> datos;

private:
    std::unique_ptr<db::Database> m_otraBase;
};

// ---- copy of a tariff -------------------------------------------------------------------------

TEST_P(TarifasTest, CopyIntoAnEmptyCompanyTakesEveryRowWithItsNameAndPrice)
{
    tarifaOrigen();
    const ResultadoCopiaTarifa r = copiarTarifa(*datos, kOrigen, kDestino, false);
    EXPECT_EQ(tarifas(*datos, kDestino), (Filas{"1|VISITA|10", "2|RADIOGRAFIA|20.5", "3|ANALITICA|30.125"}));
    EXPECT_EQ(tarifas(*datos, kOrigen), tarifas(*datos, kDestino)) << "the source is left as it was";
    EXPECT_EQ(r.tarifasNuevas, 3);
    EXPECT_EQ(r.preciosCambiados, 0);
}

// Concepts 1 and 3 are in both companies: their prices go from 99 to 10 and from 1 to 30.125,
// while their names stay. Concept 2 is missing in the target and is added. Concept 9 is missing in
// the source and is neither deleted nor changed.
TEST_P(TarifasTest, CopyOverACompanyWithRowsChangesOnlyThePricesOfSharedConcepts)
{
    tarifaOrigen();
    // Two of the source's concepts under names of their own and other prices, and an extra one.
    anadirTarifa(*datos, kDestino, 1, QStringLiteral("CONSULTA PROPIA"), 99.0);
    anadirTarifa(*datos, kDestino, 3, QStringLiteral("ANALISIS"), 1.0);
    anadirTarifa(*datos, kDestino, 9, QStringLiteral("EXTRA"), 7.0);
    anadirComision(*datos, kOrigen, 1, QStringLiteral("ANA"), 10.0);
    anadirComision(*datos, kDestino, 1, QStringLiteral("ANA"), 3.0, 2.0);

    const ResultadoCopiaTarifa r = copiarTarifa(*datos, kOrigen, kDestino, false);
    EXPECT_EQ(tarifas(*datos, kDestino),
              (Filas{"1|CONSULTA PROPIA|10", "2|RADIOGRAFIA|20.5", "3|ANALISIS|30.125", "9|EXTRA|7"}));
    EXPECT_EQ(r.preciosCambiados, 2);
    EXPECT_EQ(r.tarifasNuevas, 1);
    // Had commissions been copied, the percentage would be 10, the source's, instead of 3.
    EXPECT_EQ(comisiones(*datos, kDestino), Filas{"1|ANA|Dr. ANA|3|2"}) << "a copy without commissions";
}

TEST_P(TarifasTest, CopyOfACompanyOntoItselfLeavesItsTariffAsItWas)
{
    tarifaOrigen();
    const Filas antes = tarifas(*datos, kOrigen);
    const ResultadoCopiaTarifa r = copiarTarifa(*datos, kOrigen, kOrigen, true);
    EXPECT_EQ(tarifas(*datos, kOrigen), antes);
    // The count is of rows found in the target, not of prices that turned out different: all three
    // are counted although each gets the value it already had.
    EXPECT_EQ(r.preciosCambiados, 3);
}

TEST_P(TarifasTest, CopyWithCommissionsFindsTheRowsTheCommissionDialogsRangeHides)
{
    tarifaOrigen();
    anadirTarifa(*datos, kDestino, 1, QStringLiteral("VISITA"), 8.0);
    anadirTarifa(*datos, kDestino, 2, QStringLiteral("RADIOGRAFIA"), 9.0);
    anadirComision(*datos, kOrigen, 1, QStringLiteral("ANA"), 10.0);
    anadirComision(*datos, kOrigen, 1, QStringLiteral("BLAS"), 5.0);
    // A null percentage, unlike 0, means that none is set; the copy has to carry it over as null.
    anadirComision(*datos, kOrigen, 2, QStringLiteral("ANA"), QVariant());
    anadirComision(*datos, kDestino, 1, QStringLiteral("ANA"), 3.0, 2.0);
    anadirComision(*datos, kDestino, 2, QStringLiteral("BLAS"), 4.0, 6.0);
    // As the commission dialog leaves it: limited to one tariff row of the target.
    db::Table& cursor = *datos->ComisionesDoctores;
    // The range leaves just BLAS's row of concept 2 in view. ANA's row of concept 1 is stored but
    // hidden, so a search through this cursor would miss it and the copy would try to add a row
    // that already exists.
    cursor.SetRange({kDestino, 2}, {kDestino, 2});
    ASSERT_EQ(cursor.RecordCount(), 1);

    const ResultadoCopiaTarifa r = copiarTarifa(*datos, kOrigen, kDestino, true);
    EXPECT_EQ(comisiones(*datos, kDestino),
              (Filas{"1|ANA|Dr. ANA|10|2",  // found: the percentage, not the backup
                     "1|BLAS|Dr. BLAS|5|-", // new: no backup
                     "2|ANA|Dr. ANA|-|-",   // an empty percentage is copied empty
                     "2|BLAS|Dr. BLAS|4|6"}));
    // ANA's row of concept 1 is the one changed, from 3 to 10. BLAS's for concept 1 and ANA's for
    // concept 2 are the two new ones. BLAS's for concept 2 has no match in the source and is not
    // counted.
    EXPECT_EQ(r.comisionesCambiadas, 1);
    EXPECT_EQ(r.comisionesNuevas, 2);
    EXPECT_EQ(comisiones(*datos, kOrigen).size(), 3u);
    EXPECT_TRUE(cursor.rangeActive()) << "the window's cursor keeps its range";
    // The range now holds two rows because the copy added ANA's for concept 2 beside BLAS's.
    EXPECT_EQ(cursor.RecordCount(), 2);
}

TEST_P(TarifasTest, CopyWithCommissionsFromACompanyWithoutTariffRowsCopiesOnlyTheCommissions)
{
    anadirComision(*datos, kOrigen, 1, QStringLiteral("ANA"), 10.0);
    // Commissions do not depend on the tariff rows: with no tariff row to go through, the
    // percentage is copied all the same.
    copiarTarifa(*datos, kOrigen, kDestino, true);
    EXPECT_EQ(tarifas(*datos, kDestino), Filas{});
    EXPECT_EQ(comisiones(*datos, kDestino), Filas{"1|ANA|Dr. ANA|10|-"});
}

TEST_P(TarifasTest, CopyStoppedByARowInUseElsewhereLeavesEveryRowAsItWas)
{
    tarifaOrigen();
    anadirTarifa(*datos, kDestino, 1, QStringLiteral("VISITA"), 8.0);
    anadirComision(*datos, kOrigen, 1, QStringLiteral("ANA"), 10.0);
    anadirComision(*datos, kOrigen, 1, QStringLiteral("BLAS"), 5.0);
    // BLAS already has a row in the target, so the copy must edit it and meets the lock. Without
    // this row it would append a new one and nothing would stop it.
    anadirComision(*datos, kDestino, 1, QStringLiteral("BLAS"), 1.0);
    const Filas tarifasAntes = tarifas(*datos, kDestino);
    const Filas comisionesAntes = comisiones(*datos, kDestino);
    // The last row the copy writes is being edited on another workstation.
    auto otroPuesto = editarEnOtroPuesto(*datos->ComisionesDoctores, {kDestino, 1, QStringLiteral("BLAS")});

    // A try block is used instead of EXPECT_THROW so that the message, which tells a lock from
    // other engine errors, can be compared.
    try {
        copiarTarifa(*datos, kOrigen, kDestino, true);
        ADD_FAILURE() << "the copy went through a locked row";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Record locked by another user."));
    }
    EXPECT_EQ(tarifas(*datos, kDestino), tarifasAntes) << "the prices written before the lock are undone";
    EXPECT_EQ(comisiones(*datos, kDestino), comisionesAntes);
    // The failed copy must also close its transaction; left open, it would take in whatever is
    // written next on this database.
    EXPECT_FALSE(datos->Database1->InTransaction());

    // With the lock released the same call succeeds, so the failure left nothing behind that
    // blocks a retry. ANA's row is added and BLAS's goes from 1 to 5, its backup still empty.
    otroPuesto->Cancel();
    copiarTarifa(*datos, kOrigen, kDestino, true);
    EXPECT_EQ(tarifas(*datos, kDestino).size(), 3u);
    EXPECT_EQ(comisiones(*datos, kDestino), (Filas{"1|ANA|Dr. ANA|10|-", "1|BLAS|Dr. BLAS|5|-"}));
}

// ---- commission rows --------------------------------------------------------------------------

TEST_P(TarifasTest, PreparingCommissionsMakesARowPerUserAndBacksUpOnlySetPercentages)
{
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("Ana Gómez"));
    anadirUsuario(QStringLiteral("BLAS"), QStringLiteral("Blas Ruiz"));
    anadirUsuario(QStringLiteral("CARMEN"), QStringLiteral("Carmen Díaz"));
    anadirUsuario(QStringLiteral("ÑAKI"), QStringLiteral("Iñaki Peña"));
    anadirTarifa(*datos, kDestino, 1, QStringLiteral("VISITA"), 10.0);
    anadirComision(*datos, kDestino, 1, QStringLiteral("ANA"), 12.0, 10.0);
    anadirComision(*datos, kDestino, 1, QStringLiteral("BLAS"), 0.0, 4.0);
    anadirComision(*datos, kDestino, 2, QStringLiteral("CARMEN"), 8.0, 1.0); // another tariff row
    // The users table is placed on a row in the middle, so that the check further down notices if
    // preparing the rows moves the cursor and does not bring it back.
    ASSERT_TRUE(datos->Doctores->FindKey({QStringLiteral("BLAS")}));

    // ANA's 12 is copied over her backup of 10. BLAS's 0 counts as no percentage, so his backup
    // stays 4. CARMEN and ÑAKI have no row for concept 1 and get one with both amounts empty;
    // CARMEN's row for concept 2 does not count as one and is left alone.
    prepararComisiones(*datos, kDestino, 1);
    EXPECT_EQ(comisiones(*datos, kDestino),
              (Filas{"1|ANA|Dr. ANA|12|12", "1|BLAS|Dr. BLAS|0|4", "1|CARMEN|Carmen Díaz|-|-",
                     "1|ÑAKI|Iñaki Peña|-|-", "2|CARMEN|Dr. CARMEN|8|1"}));
    db::Table& cursor = *datos->ComisionesDoctores;
    EXPECT_TRUE(cursor.rangeActive());
    // Four of the five stored rows: the cursor is left limited to the tariff row that was
    // prepared.
    EXPECT_EQ(cursor.RecordCount(), 4);
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("BLAS"))
        << "the users table stays where it was";

    // Again: nothing new, and only the set percentages are backed up.
    prepararComisiones(*datos, kDestino, 1);
    // Still five: preparing the same tariff row twice adds no duplicates.
    EXPECT_EQ(comisiones(*datos, kDestino).size(), 5u);
}

TEST_P(TarifasTest, RestoringPutsBackThePreviousPercentageOrNone)
{
    // Each case gives the percentage and the backup before restoring, then both as stored
    // afterwards. The backup itself is not altered, even when it is 0 and the percentage becomes
    // empty.
    const struct
    {
        const char* doctor;
        QVariant comision;
        QVariant anterior;
        const char* despues;
    } casos[] = {
        {"ANA", 12.0, 10.0, "10|10"},     // changed from 10 to 12, cancelled
        {"BLAS", 5.0, QVariant(), "-|-"}, // given 5 where there was none, cancelled
        {"CARMEN", 7.0, 0.0, "-|0"},      // a backup of 0 is no percentage
        {"DIEGO", QVariant(), 3.0, "3|3"},
    };
    for (const auto& caso : casos)
        anadirComision(*datos, kDestino, 1, QString::fromLatin1(caso.doctor), caso.comision, caso.anterior);
    anadirComision(*datos, kDestino, 2, QStringLiteral("ANA"), 12.0, 10.0); // outside the range
    db::Table& cursor = *datos->ComisionesDoctores;
    // restaurarComisiones works on the rows the cursor shows, so the caller sets the range first.
    // ANA's row for concept 2 is outside it and keeps 12, where restoring would have given 10.
    cursor.SetRange({kDestino, 1}, {kDestino, 1});
    cursor.First();
    cursor.Edit(); // an edit in progress is dropped
    datos->ComisionesDoctoresCOMISION->setAsFloat(50.0);

    restaurarComisiones(cursor);
    Filas esperadas;
    for (const auto& caso : casos)
        esperadas.push_back(std::string("1|") + caso.doctor + "|Dr. " + caso.doctor + "|" + caso.despues);
    esperadas.push_back("2|ANA|Dr. ANA|12|10");
    EXPECT_EQ(comisiones(*datos, kDestino), esperadas);
    EXPECT_EQ(cursor.State(), db::DataSetState::Browse);
}

TEST_P(TarifasTest, ZeroAcceptedThenSevenCancelledGivesBackTheLastNonZeroPercentage)
{
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("Ana Gómez"));
    anadirComision(*datos, kDestino, 1, QStringLiteral("ANA"), 10.0);
    db::Table& cursor = *datos->ComisionesDoctores;
    // First is enough to find the row because prepararComisiones leaves the cursor limited to this
    // tariff row, which has a single user.
    const auto fijar = [&](double porcentaje) {
        cursor.First();
        cursor.Edit();
        datos->ComisionesDoctoresCOMISION->setAsFloat(porcentaje);
        cursor.Post();
    };

    // Percentage and backup go from 10 and none to 10 and 10 here, then to 0 and 10 when 0 is
    // accepted. The second preparation does not back up the 0, so 7 is typed over a backup that is
    // still 10, and cancelling returns to 10.
    prepararComisiones(*datos, kDestino, 1);
    fijar(0.0); // accepted
    prepararComisiones(*datos, kDestino, 1);
    fijar(7.0);
    restaurarComisiones(cursor); // cancelled
    EXPECT_EQ(comisiones(*datos, kDestino), Filas{"1|ANA|Dr. ANA|10|10"});
}

// ---- deleting a tariff row --------------------------------------------------------------------

TEST_P(TarifasTest, DeletingATariffRowTakesItsCommissionRowsOfEveryDoctor)
{
    tarifaOrigen();
    anadirComision(*datos, kOrigen, 2, QStringLiteral("ANA"), 10.0);
    anadirComision(*datos, kOrigen, 2, QStringLiteral("BLAS"), 5.0);
    anadirComision(*datos, kOrigen, 3, QStringLiteral("ANA"), 1.0);
    anadirComision(*datos, kDestino, 2, QStringLiteral("ANA"), 2.0);
    db::Table& tarifasCursor = *datos->TarifasCompanias;
    tarifasCursor.SetRange({kOrigen}, {kOrigen});
    // borrarTarifa is given no key: it deletes the row on which the tariffs cursor stands.
    ASSERT_TRUE(tarifasCursor.FindKey({kOrigen, 2}));
    // The commissions cursor is left on concept 3, so the rows to delete, those of concept 2, are
    // hidden from it. The deletion must drop this range to reach them.
    datos->ComisionesDoctores->SetRange({kOrigen, 3}, {kOrigen, 3});

    borrarTarifa(*datos);
    EXPECT_EQ(tarifas(*datos, kOrigen), (Filas{"1|VISITA|10", "3|ANALITICA|30.125"}));
    EXPECT_EQ(comisiones(*datos, kOrigen), Filas{"3|ANA|Dr. ANA|1|-"});
    // Same concept but another company: both have to match for a commission row to go.
    EXPECT_EQ(comisiones(*datos, kDestino), Filas{"2|ANA|Dr. ANA|2|-"});
    EXPECT_FALSE(datos->ComisionesDoctores->rangeActive());
}

TEST_P(TarifasTest, DeletingATariffRowInUseElsewhereDeletesNothing)
{
    tarifaOrigen();
    anadirComision(*datos, kOrigen, 2, QStringLiteral("ANA"), 10.0);
    auto otroPuesto = editarEnOtroPuesto(*datos->TarifasCompanias, {kOrigen, 2});
    db::Table& tarifasCursor = *datos->TarifasCompanias;
    ASSERT_TRUE(tarifasCursor.FindKey({kOrigen, 2}));

    // The tariff row is locked elsewhere, so the deletion fails as a whole: the three tariff rows
    // and the commission row must all be there afterwards.
    EXPECT_THROW(borrarTarifa(*datos), db::EDBEngineError);
    EXPECT_EQ(tarifas(*datos, kOrigen).size(), 3u);
    EXPECT_EQ(comisiones(*datos, kOrigen), Filas{"2|ANA|Dr. ANA|10|-"}) << "its commission rows come back";
    EXPECT_FALSE(datos->ComisionesDoctores->rangeActive());
    EXPECT_EQ(tarifasCursor.State(), db::DataSetState::Browse);
}

// ---- the price of a concept -------------------------------------------------------------------

TEST_P(TarifasTest, StoringAPriceKeepsTheRowsConceptNameOrNamesANewRowAfterTheConcept)
{
    anadirTarifa(*datos, kDestino, 1, QStringLiteral("NOMBRE DE ENTONCES"), 10.0);
    datos->TarifasCompanias->SetRange({kDestino}, {kDestino});

    guardarPrecio(*datos, kDestino, 1, 12.345);
    // Concept 2 has no tariff row in this company yet, so one is added under the name from the
    // concepts table. The price 0 is stored as an amount and reads "0"; an empty one would read
    // "-".
    guardarPrecio(*datos, kDestino, 2, 0.0);
    EXPECT_EQ(tarifas(*datos, kDestino), (Filas{"1|NOMBRE DE ENTONCES|12.345", "2|CONCEPTO 2|0"}));
    EXPECT_EQ(datos->TarifasCompaniasCODIGO_PRUEBA->AsInteger(), 2) << "the cursor stands on the stored row";

    auto otroPuesto = editarEnOtroPuesto(*datos->TarifasCompanias, {kDestino, 1});
    // A failed store must also leave the edit, or the window's cursor would stay in a half-made
    // change.
    EXPECT_THROW(guardarPrecio(*datos, kDestino, 1, 1.0), db::EDBEngineError);
    EXPECT_EQ(datos->TarifasCompanias->State(), db::DataSetState::Browse);
    EXPECT_EQ(tarifas(*datos, kDestino).front(), "1|NOMBRE DE ENTONCES|12.345");
}

TEST_P(TarifasTest, OnlyAnExistingConceptIsOne)
{
    EXPECT_TRUE(conceptoExiste(*datos, 9));
    EXPECT_FALSE(conceptoExiste(*datos, 4));
    EXPECT_FALSE(conceptoExiste(*datos, QVariant()));
}

VELMORA_ENGINE_TESTS(TarifasTest);

// ---- typed numbers ----------------------------------------------------------------------------

TEST(ImporteTecleado, ANumberIsReadAndAnythingElseIsNone)
{
    // Empty or blank text is 0, not an error. A comma is taken between thousands but not as the
    // decimal sign, so "1,234.50" is read and "12,5" is not. "1e999" has the form of a number but
    // is too large for a double.
    const struct
    {
        const char* texto;
        std::optional<double> valor;
    } casos[] = {
        {"12.5", 12.5},      {" 1250.50 ", 1250.5}, {"1,234.50", 1234.5},    {"-3", -3.0},
        {"", 0.0},           {"   ", 0.0},          {"1.2.3", std::nullopt}, {"12,5", std::nullopt},
        {"-", std::nullopt}, {".", std::nullopt},   {"abc", std::nullopt},   {"1e999", std::nullopt},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(leerImporte(QString::fromLatin1(caso.texto)), caso.valor) << caso.texto;
}

TEST(ImporteTecleado, TheConversionErrorOfANumberNamesTheTypedText)
{
    EXPECT_EQ(textoDeNumeroErroneo(QStringLiteral("'1.2.3' is not a valid floating point value")),
              QStringLiteral("1.2.3"));
    EXPECT_EQ(textoDeNumeroErroneo(QStringLiteral("'x' is not a valid integer value")), QStringLiteral("x"));
    // Messages about dates have the same quoted form, but give nothing here because the text at
    // fault is not a number.
    EXPECT_EQ(textoDeNumeroErroneo(QStringLiteral("'31/02/2024' is not a valid date")), std::nullopt);
    EXPECT_EQ(textoNumeroErroneo(QStringLiteral(" 1.2.3 ")),
              QStringLiteral("«1.2.3» no es un número válido.\nEscriba el número con un punto antes de los "
                             "decimales y sin otros signos, por ejemplo: 1250.50"));
}

} // namespace
