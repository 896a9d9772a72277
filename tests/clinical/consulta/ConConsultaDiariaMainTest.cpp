// The daily consultation as a child of the main window: what it keeps from being used while it
// is open, and what the actions look like again after it closes, under the user's rights.

#include "clinical/ConConsultaDiaria.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "core/Datos.h"
#include "core/PacienteActual.h"
#include "core/usuarios/MainFixture.h"
#include "platform/ui/FunctionKeyButton.h"
#include "support/ScriptedDialogs.h"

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

// Opening the hub disables the actions in `bloqueadas`. On closing they must come back according
// to the rights: enabling everything would also turn on those in `sinDerecho`, which this user may
// not use.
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
    // Checked before the hub opens, since an action that was disabled from the start would make
    // the next loop prove nothing.
    for (int n : bloqueadas)
        ASSERT_TRUE(m.Action(n)->isEnabled()) << n;

    m.ejecutar(4);
    auto* hub = m.areaHijas()->findChild<TConsultaDiaria*>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(ConsultaDiariaAbierto, 1);
    for (int n : bloqueadas)
        EXPECT_FALSE(m.Action(n)->isEnabled()) << n;

    hub->close();
    // Closing is completed through the event loop, so the flag and the hub's disappearance are
    // polled. The actions are looked at after both.
    QTRY_COMPARE(ConsultaDiariaAbierto, quint8(0));
    QTRY_VERIFY(m.areaHijas()->findChild<TConsultaDiaria*>() == nullptr);
    for (int n : bloqueadas)
        EXPECT_TRUE(m.Action(n)->isEnabled()) << n;
    for (int n : sinDerecho)
        EXPECT_FALSE(m.Action(n)->isEnabled()) << n;
}

// Action 22 is open to a user with all the rights, is disabled once the hub has been activated and
// comes back when the hub has gone.
TEST_F(ConConsultaDiariaMainTest, HistoryOfModificationsIsKeptClosedWhileTheHubIsActive)
{
    registrarVentanasClinica();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("1"), todosLosDerechos());
    iniciarSesion(*datos, QStringLiteral("ANA"));
    TMain& m = crearMain();
    m.AplicarDerechos(todosLosDerechos(), FormularioClave::Principal, QStringLiteral("ANA"));
    ASSERT_TRUE(m.Action(22)->isEnabled());
    m.ejecutar(4);
    auto* hub = m.areaHijas()->findChild<TConsultaDiaria*>();
    ASSERT_NE(hub, nullptr);
    // Called directly, so that the result does not depend on the window system making the hub
    // active.
    hub->FormActivate();
    EXPECT_FALSE(m.Action(22)->isEnabled());
    hub->close();
    QTRY_VERIFY(m.areaHijas()->findChild<TConsultaDiaria*>() == nullptr);
    EXPECT_TRUE(m.Action(22)->isEnabled());
}

// After the charge the hub looks at ProximaVisitaAsignada. The first run leaves it alone and no
// agenda appears; the second sets it to 1 inside the window, as fixing a next visit does, and the
// agenda opens in the main window.
TEST_F(ConConsultaDiariaMainTest, ANextVisitFixedInTheChargeOpensTheAgenda)
{
    registrarVentanasClinica();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("1"), todosLosDerechos());
    iniciarSesion(*datos, QStringLiteral("ANA"));
    // The patient needs a company that exists: without one the charge gives message 66 and does
    // not open its window.
    datos->Database1
        ->execWrite(QStringLiteral("INSERT INTO Companias (COMPANIA, NOMBRE) VALUES (1, 'PRIVADO')"), {},
                    QStringLiteral("Companias"))
        .finish();
    datos->Database1
        ->execWrite(QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, COMPANIA) "
                                   "VALUES ('00001', 'Ana', 'Alonso', 1)"),
                    {}, QStringLiteral("Pacientes"))
        .finish();
    datos->Database1
        ->execWrite(
            QStringLiteral("INSERT INTO Consulta (CODIGO_PACIENTE, FECHA, DIAGNOSTICO) VALUES (?, ?, ?)"),
            {QStringLiteral("00001"), QDate::currentDate(), QStringLiteral("REVISION")},
            QStringLiteral("Consulta"))
        .finish();
    // Stand-ins for the charge and the agenda.
    for (const char* clase : {"TFinConsulta", "TCitasAgenda"})
        registrarVentana(QString::fromLatin1(clase), [clase](QWidget* padre) {
            // `clase` points to a string literal, which lives as long as the program, so the
            // pointer copied into the lambda is good after the loop. Adding 1 skips the leading T.
            auto* v = new ui::FormBase(QString::fromLatin1(clase + 1), padre);
            v->setObjectName(QString::fromLatin1(clase));
            return v;
        });
    TMain& m = crearMain();
    m.AplicarDerechos(todosLosDerechos(), FormularioClave::Principal, QStringLiteral("ANA"));
    m.ejecutar(4);
    auto* hub = m.areaHijas()->findChild<TConsultaDiaria*>();
    ASSERT_NE(hub, nullptr);
    // The hub must have a consultation listed, because the finish button works on the selected
    // one.
    ASSERT_EQ(hub->lineasConsultas().size(), 1);

    ScriptedDialogs guion;
    // Without a next visit the agenda stays closed.
    guion.onDialog(QStringLiteral("TFinConsulta"), [](QDialog&) { return int(QDialog::Accepted); });
    hub->BotonFinConsultaClick();
    EXPECT_EQ(m.areaHijas()->findChild<ui::FormBase*>(QStringLiteral("TCitasAgenda")), nullptr);

    guion.onDialog(QStringLiteral("TFinConsulta"), [](QDialog&) {
        ProximaVisitaAsignada = 1;
        return int(QDialog::Accepted);
    });
    hub->BotonFinConsultaClick();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_NE(m.areaHijas()->findChild<ui::FormBase*>(QStringLiteral("TCitasAgenda")), nullptr);
    // The flag is global; cleared here so that it does not reach the next test.
    ProximaVisitaAsignada = 0;
}

} // namespace
} // namespace velmora::test
