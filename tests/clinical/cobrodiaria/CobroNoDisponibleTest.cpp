// "Cobro" of the daily consultation in a version without the charge window: the notice only.

#include "clinical/CobroConsultaDiaria.h"
#include "clinical/cobrodiaria/CobroFixture.h"
#include "core/ConMain.h"

#include <QMessageBox>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using CobroNoDisponibleTest = CobroTest;

// Eva is in consultation and in the queue, the two things that a charge would change. Both must be
// as before once the notice has been answered.
TEST_P(CobroNoDisponibleTest, ChargeWindowMissingOnlyTellsAndChangesNothing)
{
    // A window cannot be unregistered within a run, so the test stops here if another one has
    // registered the charge window.
    ASSERT_FALSE(ventanaRegistrada(QStringLiteral("TFinConsulta")));
    anadirConsulta(eva, dia, QStringLiteral("Dolor"));
    anadirCita(QStringLiteral("ANA"), QStringLiteral("10:00"), eva, "consultation");
    encolar(eva);
    ScriptedDialogs guion;
    guion.onMessageBox(QMessageBox::Ok);
    cobrarConsultaDiaria(nullptr, eva, dia);
    EXPECT_TRUE(guion.allUsed());
    // One entry means the notice alone, with no numbered message after it.
    ASSERT_EQ(guion.seen().size(), 1);
    EXPECT_TRUE(guion.seen().first().text.contains(QStringLiteral("Cobro")));
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("10:00")), "010");
    EXPECT_TRUE(enCola(eva));
    EXPECT_EQ(ConsultaSoloLectura, 0);
}

VELMORA_ENGINE_TESTS(CobroNoDisponibleTest);

} // namespace
} // namespace velmora::test
