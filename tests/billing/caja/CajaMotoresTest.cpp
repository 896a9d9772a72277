// The cash book's writes and its date-range filter on each storage engine: SQLite, and
// PostgreSQL when the tests have a server.
#include "billing/Caja.h"
#include "core/TableDefinitions.h"
#include "platform/db/DbTestSupport.h"

#include <QSqlQuery>

using namespace velmora;
using velmora::caja::Apunte;
using velmora::caja::TipoApunte;

namespace {

// Writes entries through the caja functions on one connection and checks them on a second one, so
// a value that passes has reached the store. SetUp creates the Cajas table from its program
// definition and opens it. The tests then add, locate and change entries through that shared
// table, or filter it and walk the rows.
class CajaMotoresTest : public test::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this test the lines below would run with no usable store.
        if (IsSkipped() || HasFatalFailure())
            return;
        const TableDefinition* def = findTableDefinition(QStringLiteral("Cajas"));
        ASSERT_NE(def, nullptr);
        db::createTable(*db, def->table);
        cajas = std::make_unique<db::Table>(*db, def->table);
        cajas->Open();
    }

    void anadir(const QDate& fecha, double importe, TipoApunte tipo, const QString& concepto)
    {
        Apunte apunte;
        apunte.fecha = fecha;
        apunte.importe = importe;
        apunte.tipo = tipo;
        apunte.concepto = concepto;
        caja::anadirApunte(*cajas, apunte);
    }

    // (INGRESO, GASTO) of the entry `concepto` as stored, read through another connection.
    std::pair<QVariant, QVariant> importes(const QString& concepto)
    {
        // A separate connection sees committed rows only, so edits still pending in `cajas` would
        // not show here.
        auto otra = openStore(QStringLiteral("Lector"));
        QSqlQuery q =
            otra->exec(QStringLiteral("SELECT INGRESO, GASTO FROM Cajas WHERE CONCEPTO = ?"), {concepto});
        // With no row both values come back null, so the check on the filled column is what shows
        // the entry was found.
        if (!q.next())
            return {};
        return {q.value(0), q.value(1)};
    }

    std::unique_ptr<db::Table> cajas;
};

TEST_P(CajaMotoresTest, EntriesKeepTheOtherColumnEmptyAndChangesMoveTheAmount)
{
    anadir(QDate(2024, 3, 1), 40.0, TipoApunte::Ingreso, QStringLiteral("cobro"));
    anadir(QDate(2024, 3, 2), 0.0, TipoApunte::Gasto, QStringLiteral("gasto a cero"));
    auto [ingreso, gasto] = importes(QStringLiteral("cobro"));
    EXPECT_DOUBLE_EQ(ingreso.toDouble(), 40.0);
    EXPECT_TRUE(gasto.isNull());

    // Adding the second entry moved the table off the first, and leerApunte reads the current row.
    ASSERT_TRUE(cajas->Locate(QStringLiteral("CONCEPTO"), {QStringLiteral("cobro")}));
    Apunte leido = caja::leerApunte(*cajas);
    ASSERT_EQ(leido.tipo, TipoApunte::Ingreso);
    Apunte nuevo = leido;
    nuevo.tipo = TipoApunte::Gasto;
    // The type as read goes in beside the changed entry; 40.0 must leave INGRESO null and appear
    // in GASTO.
    caja::modificarApunte(*cajas, leido.tipo, nuevo);
    std::tie(ingreso, gasto) = importes(QStringLiteral("cobro"));
    EXPECT_TRUE(ingreso.isNull());
    EXPECT_DOUBLE_EQ(gasto.toDouble(), 40.0);

    ASSERT_TRUE(cajas->Locate(QStringLiteral("CONCEPTO"), {QStringLiteral("gasto a cero")}));
    leido = caja::leerApunte(*cajas);
    EXPECT_EQ(leido.tipo, TipoApunte::Gasto);
    // Saved back unchanged, the zero must stay a stored 0 in GASTO and not turn into a null.
    caja::modificarApunte(*cajas, leido.tipo, leido);
    std::tie(ingreso, gasto) = importes(QStringLiteral("gasto a cero"));
    EXPECT_TRUE(ingreso.isNull());
    EXPECT_FALSE(gasto.isNull());
}

TEST_P(CajaMotoresTest, TheRangeFilterIncludesBothDays)
{
    anadir(QDate(2024, 2, 29), 1.0, TipoApunte::Ingreso, QStringLiteral("febrero"));
    anadir(QDate(2024, 3, 1), 2.0, TipoApunte::Ingreso, QStringLiteral("uno"));
    anadir(QDate(2024, 3, 31), 3.0, TipoApunte::Gasto, QStringLiteral("treinta y uno"));
    anadir(QDate(2024, 4, 1), 4.0, TipoApunte::Gasto, QStringLiteral("abril"));
    cajas->setFilter(caja::filtroFechas(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    cajas->setFiltered(true);
    QStringList vistos;
    for (cajas->First(); !cajas->Eof(); cajas->Next())
        vistos << cajas->FieldByName(QStringLiteral("CONCEPTO"))->AsString();
    EXPECT_EQ(vistos, (QStringList{"uno", "treinta y uno"})) << "in the order they were written";
    // With the ends swapped no date can meet both conditions; filtering is still on, so the new
    // text applies at once.
    cajas->setFilter(caja::filtroFechas(QDate(2024, 3, 31), QDate(2024, 3, 1)));
    EXPECT_TRUE(cajas->IsEmpty());
}

VELMORA_ENGINE_TESTS(CajaMotoresTest);

} // namespace
