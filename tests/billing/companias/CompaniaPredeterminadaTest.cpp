// The default company: read as it is stored now, and written only when it changes, since its
// row also holds the invoice counter that every charge locks.
#include "CatalogosFixture.h"

#include "billing/Companias.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Each check sets or reads the default through the billing functions and compares it with the
// stored value, while a second connection plays the other workstation, either locking the counters
// row or changing it.
class CompaniaPredeterminadaTest : public CatalogosTest
{
protected:
    void SetUp() override
    {
        CatalogosTest::SetUp();
        // A skipped or failed base set-up may leave no data module, and the helpers below would
        // dereference it.
        if (IsSkipped() || HasFatalFailure())
            return;
        compania(1, QStringLiteral("ASISA"));
        compania(2, QStringLiteral("MAPFRE"));
        datos->Contadores->Open();
    }

    QVariant guardada()
    {
        // Read with SQL from the store, so a value merely pending in the Contadores component
        // would not pass for a stored one.
        return datos->Database1->scalar(QStringLiteral("SELECT COMPANIA_PREDETERMINADA FROM Contadores"));
    }
};

TEST_P(CompaniaPredeterminadaTest, WrittenOnlyWhenItChanges)
{
    EXPECT_EQ(companiaPredeterminada(*datos), std::nullopt) << "no company chosen yet";
    EXPECT_TRUE(ponerCompaniaPredeterminada(*datos, 1));
    EXPECT_EQ(guardada().toInt(), 1);
    EXPECT_EQ(companiaPredeterminada(*datos), 1);

    // A charge on another workstation holds the counters row for its invoice number.
    auto otra = openStore(QStringLiteral("OtroPuesto"));
    auto contadores = tablaDe(*otra, QStringLiteral("Contadores"));
    contadores->Open();
    // Edit takes the row's lock, which lasts until the Cancel further down.
    contadores->Edit();
    EXPECT_FALSE(ponerCompaniaPredeterminada(*datos, 1))
        << "the same company writes nothing, and waits on nothing";
    try {
        ponerCompaniaPredeterminada(*datos, 2);
        ADD_FAILURE() << "the default moved under another workstation's lock";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Record locked by another user."));
    }
    // The refused change must not leave the row half edited here.
    EXPECT_EQ(datos->Contadores->State(), db::DataSetState::Browse);
    EXPECT_EQ(guardada().toInt(), 1);
    contadores->Cancel();

    EXPECT_TRUE(ponerCompaniaPredeterminada(*datos, 2));
    EXPECT_EQ(guardada().toInt(), 2);
}

TEST_P(CompaniaPredeterminadaTest, ReadsWhatAnotherWorkstationStored)
{
    ASSERT_TRUE(ponerCompaniaPredeterminada(*datos, 1));
    auto otra = openStore(QStringLiteral("OtroPuesto"));
    otra->exec(QStringLiteral("UPDATE Contadores SET COMPANIA_PREDETERMINADA = 2"));
    EXPECT_EQ(companiaPredeterminada(*datos), 2);
    EXPECT_FALSE(ponerCompaniaPredeterminada(*datos, 2));
    // 1 was also the last value set from here. Compared with that instead of the stored 2, this
    // call would write nothing.
    EXPECT_TRUE(ponerCompaniaPredeterminada(*datos, 1));
    EXPECT_EQ(guardada().toInt(), 1);
}

VELMORA_ENGINE_TESTS(CompaniaPredeterminadaTest);

} // namespace
