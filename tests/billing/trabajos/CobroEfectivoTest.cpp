// Cash payments of works on each engine: a payment spread over the oldest pending works, a refund
// taken back from the newest paid ones, the payment records they keep, amounts that leave no
// rounding residue, the displays, and a failure half way that leaves everything as it was.
#include "TrabajosFixture.h"

#include "platform/db/Errors.h"

#include <cmath>
#include <optional>

namespace velmora::test {
namespace {

class CobroEfectivoTest : public TrabajosTest
{
protected:
    // Taken once per test, so that the dates given to the works and the date expected in the
    // records come from the same day.
    const QDate hoy = QDate::currentDate();

    // The works shown to the payment, as "Entrega" leaves them: García's works not free of charge.
    void filtrarCobrables()
    {
        datos->Trabajos->setFilter(QStringLiteral("(CODIGO_PACIENTE='00042')AND(SIN_CARGO<>'SI')"));
        datos->Trabajos->setFiltered(true);
        datos->Trabajos->First();
    }

    // The filter is set again before each payment because the payment goes through the works that
    // Trabajos shows. A negative amount is a refund.
    void cobrar(double importe)
    {
        filtrarCobrables();
        trabajos::cobrar(*datos, importe, trabajos::decimalesCobro());
    }

    // An amount without a value stands for an empty column, which is not the same as 0: a work
    // paid off has 0 pending, while its payment record has PENDIENTE empty.
    struct Estado
    {
        std::optional<double> cobrado;
        std::optional<double> pendiente;
        std::optional<double> registro; // the payment record's PENDIENTE; none: empty
        bool hayRegistro;
        bool fechadoHoy = true; // the record was visited by the last payment
    };
    static std::optional<double> importe(const QVariant& v)
    {
        return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
    }
    void comprobar(qint64 aux, const Estado& e, const char* que)
    {
        SCOPED_TRACE(que);
        // ASSERT leaves just this lambda, so the other columns are still compared after a
        // mismatch. It also makes sure that both amounts exist before they are read.
        auto igual = [](const std::optional<double>& a, const std::optional<double>& b, const char* campo) {
            ASSERT_EQ(a.has_value(), b.has_value()) << campo;
            if (a) {
                EXPECT_NEAR(*a, *b, 1e-9) << campo;
            }
        };
        igual(importe(deTrabajo(aux, "COBRADO")), e.cobrado, "COBRADO");
        igual(importe(deTrabajo(aux, "PENDIENTE")), e.pendiente, "PENDIENTE");
        // One record at most is expected per work, however many payments have touched it: a later
        // payment updates the record instead of adding another.
        ASSERT_EQ(registros(aux), e.hayRegistro ? 1 : 0);
        if (e.hayRegistro) {
            igual(importe(deRegistro(aux, "PENDIENTE")), e.registro, "record PENDIENTE");
            if (e.fechadoHoy) {
                EXPECT_EQ(deRegistro(aux, "FECHA").toDate(), hoy);
            }
        }
    }
};

TEST_P(CobroEfectivoTest, APaymentThenARefund)
{
    const qint64 viejo = trabajo(hoy.addDays(-10), 100.0, QStringLiteral("ANA"));
    const qint64 nuevo = trabajo(hoy.addDays(-2), 50.0, QStringLiteral("LUIS"));
    filtrarCobrables();
    EXPECT_DOUBLE_EQ(trabajos::pendienteTotal(*datos), 150.0);
    EXPECT_EQ(trabajos::textoCambio(120.0 - 150.0, 2), QStringLiteral("Cambio    -30.00"));

    // The older work takes 100 of the 120 and the newer one the remaining 20, which leaves 30 of
    // its 50 pending.
    cobrar(120);
    comprobar(viejo, {100.0, 0.0, std::nullopt, true}, "older paid off, its record with nothing pending");
    comprobar(nuevo, {20.0, 30.0, 30.0, true}, "newer paid in part");
    EXPECT_EQ(deTrabajo(viejo, "NOTA").toString(), QStringLiteral("SI"));
    EXPECT_EQ(deTrabajo(nuevo, "NOTA").toString(), QStringLiteral("SI"));
    EXPECT_EQ(deRegistro(nuevo, "USUARIO").toString(), QStringLiteral("LUIS")) << "the work's own doctor";
    EXPECT_EQ(deRegistro(viejo, "USUARIO").toString(), QStringLiteral("ANA"));
    EXPECT_DOUBLE_EQ(deRegistro(viejo, "IMPORTE").toDouble(), 100.0);

    // The refund runs the other way: the newer work gives back its 20 first and the older one the
    // other 20, so 80 stays paid there. The newer work's COBRADO becomes 0, not empty.
    cobrar(-40);
    comprobar(nuevo, {0.0, 50.0, 50.0, true}, "newer given back whole");
    comprobar(viejo, {80.0, 20.0, 20.0, true}, "older given back the rest");
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Entregas")).toLongLong(), 2)
        << "one record per work";
}

// The 100 that pays off the older work exactly still leads to a record for the newer one, with 0
// paid and 50 pending. A payment of 0 after one of 120 only dates the newer work's record. With
// 500, the 350 over the debt is stored in neither work.
TEST_P(CobroEfectivoTest, ExactPayoffNothingAndMoreThanOwed)
{
    const struct
    {
        const char* caso;
        double primero; // a payment made before, or 0
        double importe;
        Estado viejo;
        Estado nuevo;
    } casos[] = {
        {"exact payoff reaches the next work with nothing left",
         0,
         100,
         {100.0, 0.0, std::nullopt, true},
         {0.0, 50.0, 50.0, true}},
        {"0 dates the last work with something paid",
         120,
         0,
         {100.0, 0.0, std::nullopt, true, false},
         {20.0, 30.0, 30.0, true}},
        {"more than owed pays everything",
         0,
         500,
         {100.0, 0.0, std::nullopt, true},
         {50.0, 0.0, std::nullopt, true}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The cases share one test and one store, so both tables are emptied first; rows of an
        // earlier case would otherwise take part in the payment.
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Trabajos"), {}, QStringLiteral("Trabajos"))
            .finish();
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Entregas"), {}, QStringLiteral("Entregas"))
            .finish();
        const qint64 viejo = trabajo(hoy.addDays(-10), 100.0, QStringLiteral("ANA"));
        const qint64 nuevo = trabajo(hoy.addDays(-2), 50.0, QStringLiteral("LUIS"));
        if (caso.primero != 0) {
            cobrar(caso.primero);
            // The records of the earlier payment look older, so that dating them shows.
            datos->Database1
                ->execWrite(QStringLiteral("UPDATE Entregas SET FECHA = ?"), {hoy.addDays(-5)},
                            QStringLiteral("Entregas"))
                .finish();
        }
        cobrar(caso.importe);
        comprobar(viejo, caso.viejo, "older");
        comprobar(nuevo, caso.nuevo, "newer");
        if (caso.primero != 0) {
            // This is why the older work's expected state has fechadoHoy false in that case:
            // comprobar skips the date, and here it must still be the one set back five days.
            EXPECT_EQ(deRegistro(viejo, "FECHA").toDate(), hoy.addDays(-5)) << "not visited";
        }
    }
}

// In binary, 100 - 99.99 is slightly more than 0.01, so plain subtraction would leave about 5e-15
// pending after the last cent. The amounts have to be rounded to the decimals in use for the work
// to count as paid off.
TEST_P(CobroEfectivoTest, ACentPaidAfterANinetyNineLeavesNothingPending)
{
    for (const char* tres : {"NO", "SI"}) {
        SCOPED_TRACE(tres);
        TresDecimales = QString::fromLatin1(tres);
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Trabajos"), {}, QStringLiteral("Trabajos"))
            .finish();
        const qint64 aux = trabajo(hoy, 100.0, QStringLiteral("ANA"));
        cobrar(99.99);
        cobrar(0.01);
        // The comparison allows a few units in the last place, which next to 0 is practically
        // nothing, so even a residue of 5e-15 would fail.
        EXPECT_DOUBLE_EQ(deTrabajo(aux, "PENDIENTE").toDouble(), 0.0);
        EXPECT_DOUBLE_EQ(deTrabajo(aux, "COBRADO").toDouble(), 100.0);
        EXPECT_TRUE(deRegistro(aux, "PENDIENTE").isNull());
    }
}

TEST_P(CobroEfectivoTest, FreeWorksAreLeftOutAndTheDisplays)
{
    trabajo(hoy, kSinImporte, QStringLiteral("ANA"), {{"SIN_CARGO", QStringLiteral("SI")}});
    const qint64 cobrable = trabajo(hoy, 1234.5, QStringLiteral("ANA"));
    filtrarCobrables();
    EXPECT_EQ(datos->Trabajos->RecordCount(), 1);
    const double total = trabajos::pendienteTotal(*datos);
    EXPECT_DOUBLE_EQ(total, 1234.5);

    // Each text is 16 characters long, with the label on the left and the amount on the right, so
    // the spaces between them shrink as the amount grows. A negative amount that rounds to zero
    // loses its sign: -0.001 with two decimals shows 0.00, not -0.00.
    const struct
    {
        QString texto;
        QString esperado;
    } pantallas[] = {
        {trabajos::textoTotal(total, 2), QStringLiteral("Total   1,234.50")},
        {trabajos::textoTotal(total, 3), QStringLiteral("Total  1,234.500")},
        {trabajos::textoTotal(5, 2), QStringLiteral("Total       5.00")},
        {trabajos::textoCambio(0, 2), QStringLiteral("Cambio      0.00")},
        {trabajos::textoCambio(-0.001, 2), QStringLiteral("Cambio      0.00")},
        {trabajos::textoCambio(-0.0, 2), QStringLiteral("Cambio      0.00")},
        {trabajos::textoCambio(-0.0001, 3), QStringLiteral("Cambio     0.000")},
        {trabajos::textoCambio(1265.5 - total, 2), QStringLiteral("Cambio     31.00")},
        {trabajos::textoCambio(-1234.5, 2), QStringLiteral("Cambio -1,234.50")},
    };
    for (const auto& p : pantallas)
        EXPECT_EQ(p.texto, p.esperado);
    // 65.5 more than is owed: the work is paid up to its own 1234.5 and no further.
    cobrar(1300);
    EXPECT_DOUBLE_EQ(deTrabajo(cobrable, "COBRADO").toDouble(), 1234.5);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Entregas")).toLongLong(), 1)
        << "the free work untouched";
}

TEST_P(CobroEfectivoTest, AFailureAtTheSecondWorkChangesNothing)
{
    const qint64 viejo = trabajo(hoy.addDays(-10), 100.0, QStringLiteral("ANA"));
    const qint64 nuevo = trabajo(hoy.addDays(-2), 50.0, QStringLiteral("LUIS"));
    // The first post of Trabajos goes through and the second throws, so there is already a written
    // work to undo when the payment fails.
    int posts = 0;
    datos->Trabajos->BeforePost = [&](db::Table&) {
        if (++posts == 2)
            throw db::EDatabaseError(QStringLiteral("Fallo de prueba"), QStringLiteral("Trabajos"));
    };
    EXPECT_THROW(cobrar(120), db::EDatabaseError);
    // The handler refers to the local counter, so it must be removed before that goes out of
    // scope, as the table outlives the test body.
    datos->Trabajos->BeforePost = nullptr;
    for (qint64 aux : {viejo, nuevo}) {
        // Empty, not 0: the works are back to never having been paid, and the older one again has
        // its full 100 pending.
        EXPECT_TRUE(deTrabajo(aux, "COBRADO").isNull());
        EXPECT_TRUE(deTrabajo(aux, "NOTA").isNull());
    }
    EXPECT_DOUBLE_EQ(deTrabajo(viejo, "PENDIENTE").toDouble(), 100.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Entregas")).toLongLong(), 0);
    EXPECT_EQ(datos->Trabajos->State(), db::DataSetState::Browse);
    // Once the failure is gone the same payment goes through.
    cobrar(120);
    comprobar(nuevo, {20.0, 30.0, 30.0, true}, "after");
}

VELMORA_ENGINE_TESTS(CobroEfectivoTest);

} // namespace
} // namespace velmora::test
