// The daily consultation as a child of the main window: what it keeps from being used while it
// is open, and what the actions look like again after it closes, under the user's rights.

#include "clinical/ConConsultaDiaria.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "core/usuarios/MainFixture.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class ConConsultaDiariaMainTest : public MainFixture
{
};

TEST_F(ConConsultaDiariaMainTest, ClosingGivesBackOnlyWhatTheUsersRightsAllow)
{
    registrarVentanasClinica();
    // A doctor with the daily consultation but neither the catalogue nor the tariffs.
    const DerechosUsuario derechos{false, true, false, false, false, false};
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("1"), derechos);
    iniciarSesion(*datos, QStringLiteral("ANA"));
    TMain& m = crearMain();
    m.AplicarDerechos(derechos, FormularioClave::Principal, QStringLiteral("ANA"));
    const int bloqueadas[] = {2, 4, 12, 19, 20, 21, 27};
    const int sinDerecho[] = {6, 16, 17};
    for (int n : bloqueadas)
        ASSERT_TRUE(m.Action(n)->isEnabled()) << n;

    m.ejecutar(4);
    auto* hub = m.areaHijas()->findChild<TConsultaDiaria*>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(ConsultaDiariaAbierto, 1);
    for (int n : bloqueadas)
        EXPECT_FALSE(m.Action(n)->isEnabled()) << n;

    hub->close();
    QTRY_COMPARE(ConsultaDiariaAbierto, quint8(0));
    QTRY_VERIFY(m.areaHijas()->findChild<TConsultaDiaria*>() == nullptr);
    for (int n : bloqueadas)
        EXPECT_TRUE(m.Action(n)->isEnabled()) << n;
    for (int n : sinDerecho)
        EXPECT_FALSE(m.Action(n)->isEnabled()) << n;
}

} // namespace
} // namespace velmora::test
