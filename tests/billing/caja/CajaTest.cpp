// The cash book's rules without a window: reading typed amounts and dates, writing new and
// changed entries, the date-range filter and the choice of the report template.
#include "billing/Caja.h"
#include "CajaFixture.h"

#include <cmath>

using namespace velmora;
using velmora::caja::Apunte;
using velmora::caja::TipoApunte;
using velmora::test::CajaFixture;

namespace {

// Checks the rules in two stages. The first tests call functions that turn text, dates and
// settings into values, with no table involved. The later ones run on CajaTest, which opens Cajas
// over a new data folder: they write with anadirApunte and modificarApunte, or seed rows with
// `apunte`, and then read the stored columns back by SQL. leerApunte works on the table's current
// row, so it is called straight after the row is written. Most tests loop over a list of cases and
// name the failing one in the message.
TEST(LeerImporte, NumbersAreReadAndTextThatIsNoNumberIsNeverZero)
{
    struct Caso
    {
        const char* texto;
        // No value means the text must be refused, which differs from 0.0: an empty box counts as
        // zero, a lone minus sign does not.
        std::optional<double> importe;
    };
    // The comma is accepted as a thousands separator and not as a decimal mark: "1,234.50" gives
    // 1234.5, while "12,5" is refused instead of being read as 125 or 12.5.
    const Caso casos[] = {
        {"", 0.0},
        {"   ", 0.0},
        {"25", 25.0},
        {"-12.5", -12.5},
        {"0", 0.0},
        {"1,234.50", 1234.5},
        {"12.345", 12.345},
        {"1.2.3", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"12,5", std::nullopt},
        {"12a", std::nullopt},
        {"--3", std::nullopt},
    };
    for (const Caso& caso : casos) {
        const std::optional<double> leido = caja::leerImporte(QString::fromUtf8(caso.texto));
        // Both sides must agree on having a value before either is dereferenced below.
        ASSERT_EQ(leido.has_value(), caso.importe.has_value()) << caso.texto;
        if (leido) {
            EXPECT_DOUBLE_EQ(*leido, *caso.importe) << caso.texto;
        }
    }
}

TEST(LeerFecha, OnlyRealDaysAreDates)
{
    struct Caso
    {
        const char* texto;
        QDate fecha; // null: refused
    };
    // The day comes first, so "01/02/2024" is 1 February. The two 29 February cases differ only in
    // the year: 2024 is a leap year and 2023 is not.
    const Caso casos[] = {
        {"01/02/2024", QDate(2024, 2, 1)},
        {"1/2/2024", QDate(2024, 2, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"31/02/2024", QDate()},
        {"29/02/2023", QDate()},
        {"", QDate()},
        {"12/0/2024", QDate()},
        {"32/01/2024", QDate()},
    };
    for (const Caso& caso : casos) {
        const std::optional<QDate> leida = caja::leerFecha(QString::fromUtf8(caso.texto));
        // A refusal becomes a null date here, so it can be compared directly with the null date of
        // the refused cases.
        EXPECT_EQ(leida.value_or(QDate()), caso.fecha) << caso.texto;
    }
}

TEST(TextosDeError, QuoteWhatWasTypedInSpanish)
{
    // The typed text has a blank on each side, and the message quotes it without them.
    EXPECT_EQ(
        caja::textoImporteNoValido(QStringLiteral(" 1.2.3 ")),
        QStringLiteral("El importe «1.2.3» no es un número válido. Escríbalo sólo con cifras y el punto "
                       "decimal, por ejemplo 1250.50."));
    EXPECT_EQ(
        caja::textoFechaNoValida(QStringLiteral("31/02/2024")),
        QStringLiteral("La fecha «31/02/2024» no es una fecha válida. Escríbala con el formato dd/mm/aaaa."));
    // Empty text gets a sentence of its own instead of a pair of empty quotes.
    EXPECT_EQ(caja::textoFechaNoValida(QString()),
              QStringLiteral("Debe introducir una fecha con el formato dd/mm/aaaa."));
}

TEST(FiltroFechas, OneConditionPerEndJoinedByAnd)
{
    // The whole text is compared, so day-first dates, quotes, brackets and the missing spaces
    // around "and" are all part of what is fixed here. Both comparisons include their own day.
    EXPECT_EQ(caja::filtroFechas(QDate(2024, 3, 1), QDate(2024, 3, 31)),
              QStringLiteral("(FECHA>='01/03/2024')and(FECHA<='31/03/2024')"));
}

TEST(PlantillaInforme, TheCompanySettingChoosesTheLayout)
{
    EXPECT_EQ(caja::plantillaInforme(true), QStringLiteral("Informe de Caja.rtm"));
    EXPECT_EQ(caja::plantillaInforme(false), QStringLiteral("Informe de Caja2.rtm"));
    // The argument is the three-decimal switch: false gives two decimals, true gives three.
    EXPECT_EQ(caja::formatoImporteInforme(false), QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(caja::formatoImporteInforme(true), QStringLiteral("###,###,##0.000"));
}

class CajaTest : public CajaFixture
{
protected:
    void SetUp() override
    {
        CajaFixture::SetUp();
        // The table stays open for the whole test, so `apunte` finds it active and does not close
        // it; the new row is then still the current one when leerApunte is called.
        datos->Cajas->Open();
    }
};

TEST_F(CajaTest, NewEntryFillsOnlyTheColumnOfItsType)
{
    struct Caso
    {
        TipoApunte tipo;
        double importe;
        const char* concepto;
    };
    // Zero, a negative amount and a third decimal are the values most easily lost by a rule that
    // tests for "greater than zero" or rounds to cents.
    const Caso casos[] = {
        {TipoApunte::Gasto, 25.0, "Material de oficina"},
        {TipoApunte::Ingreso, 130.75, "Consulta"},
        {TipoApunte::Gasto, 0.0, "Gasto a cero"},
        {TipoApunte::Ingreso, -40.0, "Devolución"},
        {TipoApunte::Gasto, 12.345, "Tres decimales tal cual"},
    };
    for (const Caso& caso : casos) {
        Apunte apunte;
        apunte.fecha = QDate(2024, 5, 6);
        apunte.importe = caso.importe;
        apunte.tipo = caso.tipo;
        apunte.concepto = QString::fromUtf8(caso.concepto);
        caja::anadirApunte(*datos->Cajas, apunte);
        EXPECT_EQ(datos->CajasCONCEPTO->AsString(), apunte.concepto) << "the table stays on the new entry";

        // The row is looked up by its concept, so each case needs a concept of its own for the
        // size check to hold.
        const auto filas = guardados(apunte.concepto);
        ASSERT_EQ(filas.size(), 1) << caso.concepto;
        const test::ApunteGuardado& fila = filas.first();
        // For the expense of 25.0, `lleno` is GASTO and `vacio` is INGRESO; an income swaps them.
        const QVariant& lleno = caso.tipo == TipoApunte::Ingreso ? fila.ingreso : fila.gasto;
        const QVariant& vacio = caso.tipo == TipoApunte::Ingreso ? fila.gasto : fila.ingreso;
        EXPECT_DOUBLE_EQ(lleno.toDouble(), caso.importe) << caso.concepto << ": stored as typed, not rounded";
        // A null also converts to 0.0, so for "Gasto a cero" this check, not the one on the
        // amount, proves that the zero was stored.
        EXPECT_FALSE(lleno.isNull()) << caso.concepto;
        EXPECT_TRUE(vacio.isNull()) << caso.concepto;
        EXPECT_EQ(fila.fecha.toDate(), QDate(2024, 5, 6));
    }
    EXPECT_EQ(numeroDeApuntes(), 5);
}

TEST_F(CajaTest, EmptyConceptIsStoredEmptyAndALongOneIsCutToItsField)
{
    Apunte apunte;
    apunte.fecha = QDate(2024, 5, 6);
    apunte.importe = 10;
    // The concept has not been set yet, so this first entry is the one expected to hold a null.
    caja::anadirApunte(*datos->Cajas, apunte);
    apunte.concepto = QString(120, QLatin1Char('x'));
    caja::anadirApunte(*datos->Cajas, apunte);
    EXPECT_EQ(numeroDeApuntes(), 2);
    // A null matches no "=" comparison in SQL, so guardados could not find this row and IS NULL is
    // used.
    EXPECT_EQ(
        datos->Database1->scalar(QStringLiteral("SELECT COUNT(*) FROM Cajas WHERE CONCEPTO IS NULL")).toInt(),
        1);
    // Of the 120 characters given, the first 100 are kept and the entry is stored rather than
    // refused.
    EXPECT_EQ(guardados(QString(100, QLatin1Char('x'))).size(), 1);
}

TEST_F(CajaTest, AnEntryOpensAsAnExpenseWhenOnlyItsExpenseIsFilled)
{
    struct Caso
    {
        QVariant ingreso;
        QVariant gasto;
        TipoApunte tipo;
        double importe;
    };
    const Caso casos[] = {
        {40.0, QVariant(), TipoApunte::Ingreso, 40.0},
        {QVariant(), 25.0, TipoApunte::Gasto, 25.0},
        // An expense of 0 or below stays an expense (it used to open as an empty income).
        {QVariant(), 0.0, TipoApunte::Gasto, 0.0},
        {QVariant(), -5.0, TipoApunte::Gasto, -5.0},
        {QVariant(), QVariant(), TipoApunte::Ingreso, 0.0},
        {-15.0, QVariant(), TipoApunte::Ingreso, -15.0},
        // Rows with both columns filled keep the old rule: a positive expense wins.
        {10.0, 5.0, TipoApunte::Gasto, 5.0},
        {10.0, 0.0, TipoApunte::Ingreso, 10.0},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        // The counter gives each case its own concept and day: the first is "caso 1" on 1 January,
        // the eighth "caso 8" on 8 January.
        const QString concepto = QStringLiteral("caso %1").arg(++n);
        apunte(QDate(2024, 1, n), caso.ingreso, caso.gasto, concepto);
        const Apunte leido = caja::leerApunte(*datos->Cajas);
        EXPECT_EQ(leido.tipo, caso.tipo) << concepto.toStdString();
        EXPECT_DOUBLE_EQ(leido.importe, caso.importe) << concepto.toStdString();
        EXPECT_EQ(leido.fecha, QDate(2024, 1, n));
        EXPECT_EQ(leido.concepto, concepto);
    }
}

TEST_F(CajaTest, ChangingAnEntryMovesTheAmountToTheColumnOfItsNewType)
{
    struct Caso
    {
        QVariant ingreso;
        QVariant gasto;
        TipoApunte nuevoTipo;
        double nuevoImporte;
    };
    const Caso casos[] = {
        {40.0, QVariant(), TipoApunte::Gasto, 40.0},   // income into an expense
        {QVariant(), 25.0, TipoApunte::Ingreso, 30.0}, // expense into an income
        {QVariant(), 0.0, TipoApunte::Gasto, 0.0},     // an expense of 0 stays one
        {QVariant(), -5.0, TipoApunte::Gasto, -5.0},   // and so does a negative one
        {QVariant(), QVariant(), TipoApunte::Ingreso, 7.5},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        const QString concepto = QStringLiteral("cambio %1").arg(++n);
        apunte(QDate(2024, 2, 1), caso.ingreso, caso.gasto, concepto);
        // The type is taken from the stored row, as modificarApunte needs the old type as well as
        // the new entry.
        const Apunte leido = caja::leerApunte(*datos->Cajas);
        Apunte nuevo = leido;
        nuevo.fecha = QDate(2024, 2, 10);
        nuevo.tipo = caso.nuevoTipo;
        nuevo.importe = caso.nuevoImporte;
        nuevo.concepto = concepto + QStringLiteral(" cambiado");
        // In the first case the old type is income and the new one expense, so 40.0 must end in
        // GASTO with INGRESO null.
        caja::modificarApunte(*datos->Cajas, leido.tipo, nuevo);
        EXPECT_EQ(datos->Cajas->State(), db::DataSetState::Browse);

        const auto filas = guardados(nuevo.concepto);
        // Finding the row by its new concept shows that the change was stored, and the count after
        // the loop that it replaced the old row.
        ASSERT_EQ(filas.size(), 1) << concepto.toStdString();
        const test::ApunteGuardado& fila = filas.first();
        const QVariant& lleno = caso.nuevoTipo == TipoApunte::Ingreso ? fila.ingreso : fila.gasto;
        const QVariant& vacio = caso.nuevoTipo == TipoApunte::Ingreso ? fila.gasto : fila.ingreso;
        EXPECT_FALSE(lleno.isNull()) << concepto.toStdString();
        EXPECT_DOUBLE_EQ(lleno.toDouble(), caso.nuevoImporte) << concepto.toStdString();
        EXPECT_TRUE(vacio.isNull()) << concepto.toStdString();
        EXPECT_EQ(fila.fecha.toDate(), QDate(2024, 2, 10));
    }
    EXPECT_EQ(numeroDeApuntes(), 5) << "a change never adds an entry";
}

TEST_F(CajaTest, AFailedChangeLeavesTheEntryAsItWasAndTheTableBrowsing)
{
    apunte(QDate(2024, 2, 1), 40.0, QVariant(), QStringLiteral("intacto"));
    Apunte nuevo = caja::leerApunte(*datos->Cajas);
    nuevo.tipo = TipoApunte::Gasto;
    nuevo.importe = 99.0;
    // A hook that throws makes the post fail, so the change stops after editing has begun and the
    // table has to be brought back by modificarApunte itself.
    datos->Cajas->BeforePost = [](db::Table&) { throw db::EDatabaseError(QStringLiteral("post refused")); };
    EXPECT_THROW(caja::modificarApunte(*datos->Cajas, TipoApunte::Ingreso, nuevo), db::EDatabaseError);
    // Removed at once, or later posts on this table would fail too.
    datos->Cajas->BeforePost = nullptr;
    EXPECT_EQ(datos->Cajas->State(), db::DataSetState::Browse);
    const auto filas = guardados(QStringLiteral("intacto"));
    ASSERT_EQ(filas.size(), 1);
    EXPECT_DOUBLE_EQ(filas.first().ingreso.toDouble(), 40.0);
    EXPECT_TRUE(filas.first().gasto.isNull());
    EXPECT_DOUBLE_EQ(datos->CajasINGRESO->AsFloat(), 40.0) << "the row in hand is the stored one again";

    datos->Cajas->BeforePost = [](db::Table&) { throw db::EDatabaseError(QStringLiteral("post refused")); };
    // The same refusal for a new entry: the appended row must be dropped and the table left
    // browsing.
    EXPECT_THROW(caja::anadirApunte(*datos->Cajas, nuevo), db::EDatabaseError);
    datos->Cajas->BeforePost = nullptr;
    EXPECT_EQ(datos->Cajas->State(), db::DataSetState::Browse);
    EXPECT_EQ(numeroDeApuntes(), 1) << "no half-written entry";
}

TEST_F(CajaTest, TheRangeFilterIncludesBothDays)
{
    apunte(QDate(2024, 2, 29), 1.0, QVariant(), QStringLiteral("febrero"));
    apunte(QDate(2024, 3, 1), 2.0, QVariant(), QStringLiteral("uno de marzo"));
    apunte(QDate(2024, 3, 15), QVariant(), 3.0, QStringLiteral("quince de marzo"));
    apunte(QDate(2024, 3, 15), 4.0, QVariant(), QStringLiteral("otro quince"));
    apunte(QDate(2024, 3, 31), 5.0, QVariant(), QStringLiteral("fin de marzo"));
    apunte(QDate(2024, 4, 1), 6.0, QVariant(), QStringLiteral("abril"));
    struct Caso
    {
        QDate desde;
        QDate hasta;
        qint64 apuntes;
    };
    // The whole of March holds four entries, and 15 March, as both start and end, its two. Swapped
    // ends and a month without entries give none, and a range whose ends are the outermost days
    // gives all six.
    const Caso casos[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 31), 4}, {QDate(2024, 3, 15), QDate(2024, 3, 15), 2},
        {QDate(2024, 3, 31), QDate(2024, 3, 1), 0}, {QDate(2024, 5, 1), QDate(2024, 5, 31), 0},
        {QDate(2024, 2, 29), QDate(2024, 4, 1), 6},
    };
    db::Table& cajas = *datos->Cajas;
    for (const Caso& caso : casos) {
        cajas.setFilter(caja::filtroFechas(caso.desde, caso.hasta));
        cajas.setFiltered(true);
        EXPECT_EQ(cajas.RecordCount(), caso.apuntes) << caso.desde.toString(Qt::ISODate).toStdString() << " "
                                                     << caso.hasta.toString(Qt::ISODate).toStdString();
        // Text and switch are both cleared so that the next case, and the full count after the
        // loop, start from an unfiltered table.
        cajas.setFilter(QString());
        cajas.setFiltered(false);
    }
    EXPECT_EQ(cajas.RecordCount(), 6);
}

} // namespace
