// The main window: its menus by edition, the rights a login applies, single child windows, the
// refusals while child windows are open, and the actions whose windows this version lacks.
#include "MainFixture.h"
#include "platform/ui/UiTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velmora;
using velmora::test::MainFixture;
using velmora::test::ScriptedDialogs;

namespace {

// A window that stands for one a later part of the program builds.
class VentanaPrueba : public ui::FormBase
{
public:
    // FormBase takes the name without the leading T and the object name carries it, so "Paciente"
    // gives an object called "TPaciente".
    VentanaPrueba(const QString& nombre, QWidget* parent) : ui::FormBase(nombre, parent)
    {
        // Scripted dialogs are registered under names of this kind, such as "TCopiaSeguridad".
        setObjectName(QLatin1Char('T') + nombre);
    }
};

// Has to run before the action that opens the window, not necessarily before crearMain(). mid(1)
// drops the T that the constructor adds again: "TPaciente" is passed on as "Paciente".
void registrarPrueba(const QString& clase)
{
    registrarVentana(clase, [clase](QWidget* parent) { return new VentanaPrueba(clase.mid(1), parent); });
}

// Captions of the visible menus from left to right, with the & of the mnemonic kept. Anything
// after a tab, where a menu text carries its shortcut, is cut off.
QStringList titulosBarra(TMain& main)
{
    QStringList titulos;
    for (QAction* a : main.menuBar()->actions()) {
        if (a->isVisible())
            titulos << a->text().section(QLatin1Char('\t'), 0, 0);
    }
    return titulos;
}

// Goes through the action numbers 1 to 57, so the result is in ascending order and not in that of
// the menu. Some numbers have no entry and give a null pointer.
QList<int> entradasVisibles(TMain& main, const QString& menu)
{
    QList<int> numeros;
    for (int n = 1; n <= 57; ++n) {
        QAction* e = main.entrada(n);
        if (e && e->isVisible() && main.menu(menu)->actions().contains(e))
            numeros << n;
    }
    return numeros;
}

class MainTest : public MainFixture
{
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        // The full menus are the starting point; the test of the reduced menu sets this to 1
        // itself.
        EdicionReducida = 0;
    }

    // Needs a main window, so crearMain() must have been called.
    QMdiArea& area() { return *main->areaHijas(); }

    // Closes the child windows and waits until they are really gone. It waits for the flags of two
    // kinds of window only; a test that depends on another flag waits for it too, as
    // HiddenEntryKeepsItsShortcut does.
    void cerrarHijas()
    {
        area().closeAllSubWindows();
        ASSERT_TRUE(test::waitFor([this] { return area().subWindowList().isEmpty(); }));
        // The windows go with deleteLater; their flags are cleared when they are gone.
        ASSERT_TRUE(test::waitFor([] { return PacienteAbierto == 0 && ConsultaDiariaAbierto == 0; }));
    }
};

TEST_F(MainTest, MenuBarOfTheMainEdition)
{
    TMain& m = crearMain();
    EXPECT_EQ(titulosBarra(m),
              (QStringList{"&Agenda", "&Consulta Diaria", "&Pacientes", "Al&macén", "P&resupuestos",
                           "&Listados", "C&onfigurar", "&Utilidades", "&?", "&Salir"}));
    EXPECT_EQ(m.windowTitle(), QStringLiteral(" Velmora"));
    // isVisibleTo() tells whether the picture would show along with its window, so it works while
    // the main window is hidden, when isVisible() would be false.
    EXPECT_TRUE(m.Image1->isVisibleTo(&m));
    EXPECT_FALSE(m.Image2->isVisibleTo(&m));
    EXPECT_EQ(entradasVisibles(m, QStringLiteral("Almacen")), (QList<int>{37, 38, 39, 40, 52}));
    EXPECT_FALSE(m.entrada(53)->isVisible()) << "no commissions without their switch";
    EXPECT_EQ(m.Action(1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(m.Action(4)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(m.Action(5)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(m.Action(27)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Not every number has an action, so code that goes through them must allow for a null
    // pointer.
    EXPECT_EQ(m.Action(30), nullptr);
    EXPECT_EQ(m.Action(49), nullptr);
}

TEST_F(MainTest, EditionSwitchesChangeCaptionsAndEntries)
{
    struct Caso
    {
        const char* nombre;
        // The global switch this case sets to "SI"; the others keep their standard value.
        QString* interruptor;
        const char* titulo;
        int accion;
        const char* texto; // the entry's text, or nullptr when the entry is hidden
    };
    const Caso casos[] = {
        {"ZEV", &EdicionZEV, " ZEV 2004", 19, "Directorio &Vademecum"},
        {"dental", &ModoDental, " Velmora Dental", 37, "&Materiales Fungibles / Prótesis"},
        {"dental", &ModoDental, " Velmora Dental", 41, "Pedidos de P&rótesis"},
        {"dental", &ModoDental, " Velmora Dental", 51, "T&rabajos"},
        {"Cutora", &EdicionCutora, "Cutora 2004", 23, "&Exportar Imágenes"},
        {"Cutora", &EdicionCutora, "Cutora 2004", 19, nullptr},
        {"Cutora", &EdicionCutora, "Cutora 2004", 32, nullptr},
        {"certificates", &ModoCertificados, " Velmora", 4, "&Gestión de Permisos"},
        {"certificates", &ModoCertificados, " Velmora", 15, "&Tipos de Tarifa"},
        {"certificates", &ModoCertificados, " Velmora", 13, nullptr},
        {"certificates", &ModoCertificados, " Velmora", 33, nullptr},
        {"commissions", &ModoComisiones, " Velmora", 53, "Co&misiones por Doctor"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.nombre) + " Action" + std::to_string(caso.accion));
        // Clears the switch the previous case turned on, so that the cases do not add up.
        // EdicionReducida is set after it, as in SetUp().
        ponerEdicionDeSerie();
        EdicionReducida = 0;
        *caso.interruptor = QStringLiteral("SI");
        TMain& m = crearMain();
        EXPECT_EQ(m.windowTitle(), QString::fromUtf8(caso.titulo));
        if (caso.texto) {
            EXPECT_TRUE(m.entrada(caso.accion)->isVisible());
            EXPECT_EQ(m.entrada(caso.accion)->text().section(QLatin1Char('\t'), 0, 0),
                      QString::fromUtf8(caso.texto));
        } else {
            EXPECT_FALSE(m.entrada(caso.accion)->isVisible());
        }
        // Each case needs a new window, because the switches are applied when the window is built.
        main.reset();
    }
}

TEST_F(MainTest, CutoraShowsItsDashboardAndHidesStoreAndBudgets)
{
    EdicionCutora = QStringLiteral("SI");
    TMain& m = crearMain();
    EXPECT_TRUE(m.Image3->isVisibleTo(&m));
    EXPECT_FALSE(m.Image1->isVisibleTo(&m));
    EXPECT_FALSE(m.menu(QStringLiteral("Almacen"))->menuAction()->isVisible());
    EXPECT_EQ(m.etiquetaPanel(10)->text(), QStringLiteral("Cambiar\nUsuario"));

    m.ActivarPanelBotones(false);
    EXPECT_FALSE(m.botonPanel(1)->isEnabled());
    // The label's colour follows its button: #808000 while the panel is off, #9b009b once it is on
    // again.
    EXPECT_TRUE(m.etiquetaPanel(1)->styleSheet().contains(QLatin1String("#808000")));
    m.ActivarPanelBotones(true);
    EXPECT_TRUE(m.botonPanel(18)->isEnabled());
    EXPECT_TRUE(m.etiquetaPanel(8)->styleSheet().contains(QLatin1String("#9b009b")));
    // Starts from a fully enabled panel, so button 5 being off can only come from this call.
    m.SoloBotonSalir();
    EXPECT_TRUE(m.botonPanel(14)->isEnabled());
    EXPECT_FALSE(m.botonPanel(5)->isEnabled());
}

TEST_F(MainTest, ReducedMenuKeepsConsultationAndPatientsReachable)
{
    EdicionReducida = 1;
    TMain& m = crearMain();
    // Qt runs a window's shortcuts only while that window is active, and Ctrl+P is tried below.
    ASSERT_TRUE(test::showActive(m));
    EXPECT_FALSE(m.menu(QStringLiteral("Almacen"))->menuAction()->isVisible());
    EXPECT_FALSE(m.menu(QStringLiteral("Presupuestos"))->menuAction()->isVisible());
    EXPECT_EQ(entradasVisibles(m, QStringLiteral("Listados")), (QList<int>{7, 33}));
    EXPECT_EQ(entradasVisibles(m, QStringLiteral("Configurar")), (QList<int>{12, 13, 15, 18, 19, 20, 21}));
    EXPECT_EQ(entradasVisibles(m, QStringLiteral("Utilidades")), (QList<int>{22, 24, 25, 27}));

    // Ctrl+P still opens the patient file.
    registrarPrueba(QStringLiteral("TPaciente"));
    QTest::keyClick(&m, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(area().subWindowList().size(), 1);
    EXPECT_EQ(PacienteAbierto, 1);
    cerrarHijas();
}

TEST_F(MainTest, RightsDecideActionsAndMenus)
{
    struct Caso
    {
        const char* nombre;
        DerechosUsuario derechos;
        FormularioClave formulario;
        // Among the numbers probed below, those listed here must be disabled and those in
        // `ocultas` must have their entry hidden; the rest must be enabled or visible.
        QList<int> desactivadas;
        QList<int> ocultas;
        bool almacen;
        bool presupuestos;
    };
    const DerechosUsuario nada{};
    // Disabling and hiding are separate: without rights, 3 and 12 lose their menu entry but their
    // actions stay enabled. The form matters too, as the ZEV one hides 22 where the main one hides
    // 12. In the literal rights the second value is the daily consultation, the fourth the tariffs
    // and the fifth the store.
    const Caso casos[] = {
        {"supervisor", todosLosDerechos(), FormularioClave::Principal, {}, {}, true, true},
        {"nothing", nada, FormularioClave::Principal, {4, 6, 16, 17}, {3, 12}, false, false},
        {"nothing, ZEV form", nada, FormularioClave::ZEV, {4, 6, 16, 17}, {3, 22}, false, false},
        {"consultation only",
         {false, true, false, false, false, false},
         FormularioClave::Principal,
         {6, 16, 17},
         {3, 12},
         false,
         false},
        {"tariffs and store",
         {false, false, false, true, true, false},
         FormularioClave::Principal,
         {4, 6},
         {3, 12},
         true,
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TMain& m = crearMain();
        // The order counts: this gives back the entries a former user may have lost, and
        // AplicarDerechos() then takes away what the new one lacks.
        m.RestaurarEntradasLogin(caso.formulario);
        m.AplicarDerechos(caso.derechos, caso.formulario, QStringLiteral("ANA"));
        for (int n : {1, 2, 3, 4, 5, 6, 12, 16, 17, 20, 22, 27})
            EXPECT_EQ(m.Action(n)->isEnabled(), !caso.desactivadas.contains(n)) << "Action" << n;
        for (int n : {3, 12, 22})
            EXPECT_EQ(m.entrada(n)->isVisible(), !caso.ocultas.contains(n)) << "entry of Action" << n;
        EXPECT_EQ(m.menu(QStringLiteral("Almacen"))->menuAction()->isVisible(), caso.almacen);
        EXPECT_EQ(m.menu(QStringLiteral("Presupuestos"))->menuAction()->isVisible(), caso.presupuestos);
        main.reset();
    }
}

TEST_F(MainTest, CaptionCarriesTheUserByLoginForm)
{
    EXPECT_EQ(TMain::tituloUsuario(FormularioClave::Principal, QStringLiteral("ANA")),
              QStringLiteral(" Velmora.  ANA  "));
    // The ZEV form alone does not change the caption; the EdicionZEV switch has to be on as well,
    // as the last check shows.
    EXPECT_EQ(TMain::tituloUsuario(FormularioClave::ZEV, QStringLiteral("ANA")),
              QStringLiteral(" Velmora.  ANA  "));
    EXPECT_EQ(TMain::tituloUsuario(FormularioClave::NUB, QStringLiteral("ANA")),
              QStringLiteral(" Cutora 2004.  ANA  "));
    ModoDental = QStringLiteral("SI");
    EXPECT_EQ(TMain::tituloUsuario(FormularioClave::Principal, QStringLiteral("ANA")),
              QStringLiteral(" Velmora Dental.  ANA  "));
    // ModoDental is still "SI" here, so this also shows that ZEV comes before dental in the ZEV
    // form.
    EdicionZEV = QStringLiteral("SI");
    EXPECT_EQ(TMain::tituloUsuario(FormularioClave::ZEV, QStringLiteral("ANA")),
              QStringLiteral(" ZEV 2004.  ANA  "));
}

TEST_F(MainTest, ClosingAChildWindowGivesBackOnlyWhatTheRightsAllow)
{
    registrarPrueba(QStringLiteral("TConsultaDiaria"));
    registrarPrueba(QStringLiteral("TPaciente"));
    TMain& m = crearMain();
    // May open the daily consultation but not the catalogue or the tariffs.
    m.AplicarDerechos({false, true, false, false, false, false}, FormularioClave::Principal,
                      QStringLiteral("ANA"));

    m.Action(4)->trigger();
    EXPECT_EQ(ConsultaDiariaAbierto, 1);
    EXPECT_FALSE(m.Action(4)->isEnabled());
    EXPECT_FALSE(m.Action(27)->isEnabled()) << "no change of user while a child window is open";
    m.Action(5)->trigger();
    cerrarHijas();
    // Closing gives back what opening had taken, 4 and 27 among them, but only within the user's
    // rights: 6 and 16 were off before and stay off.
    EXPECT_TRUE(m.Action(4)->isEnabled());
    EXPECT_TRUE(m.Action(5)->isEnabled());
    EXPECT_TRUE(m.Action(27)->isEnabled());
    EXPECT_FALSE(m.Action(6)->isEnabled());
    EXPECT_FALSE(m.Action(16)->isEnabled());

    // Without the right, closing another window does not give the consultation back.
    m.AplicarDerechos({}, FormularioClave::Principal, QStringLiteral("ANA"));
    // Uses the patient window, which has nothing to do with action 4, because the closing of any
    // window is what might enable it by mistake.
    m.Action(5)->trigger();
    cerrarHijas();
    EXPECT_FALSE(m.Action(4)->isEnabled());
}

TEST_F(MainTest, ChildWindowOpensOnceAndHidesTheDashboard)
{
    EdicionCutora = QStringLiteral("SI");
    registrarPrueba(QStringLiteral("TPaciente"));
    TMain& m = crearMain();
    // Three requests by two ways, ejecutar() and the QAction, must end in a single window.
    m.ejecutar(5);
    m.ejecutar(5);
    m.Action(5)->trigger();
    EXPECT_EQ(area().subWindowList().size(), 1);
    EXPECT_FALSE(m.Image3->isVisibleTo(&m));
    cerrarHijas();
    EXPECT_TRUE(m.Image3->isVisibleTo(&m));
}

TEST_F(MainTest, HiddenEntryKeepsItsShortcut)
{
    registrarPrueba(QStringLiteral("TCitasAgenda"));
    TMain& m = crearMain();
    ASSERT_TRUE(test::showActive(m));
    // Hides only the menu entry. The action stays enabled, and the shortcut belongs to the action.
    m.entrada(1)->setVisible(false);
    QTest::keyClick(&m, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CitasAgendaAbierto, 1);
    // A disabled action's shortcut does nothing.
    cerrarHijas();
    ASSERT_TRUE(test::waitFor([] { return CitasAgendaAbierto == 0; }));
    m.Action(1)->setEnabled(false);
    QTest::keyClick(&m, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CitasAgendaAbierto, 0);
    // The entry takes its enabled state from its action.
    EXPECT_FALSE(m.entrada(1)->isEnabled());
}

TEST_F(MainTest, ExitWithAChildWindowOpenShowsMessage39)
{
    registrarPrueba(QStringLiteral("TPaciente"));
    TMain& m = crearMain();
    // Shown because isVisible() is what tells below whether the exit went through.
    m.show();
    m.ejecutar(5);
    ScriptedDialogs dialogs;
    dialogs.onMessageNumber(39);
    m.ejecutar(31);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(dialogs.messageNumbers(), QList<int>{39});
    cerrarHijas();
    // The same call that was refused with message 39 now closes the window, as no child is left.
    m.ejecutar(31);
    EXPECT_FALSE(m.isVisible());
}

TEST_F(MainTest, ActionWithoutItsWindowSaysSoAndChangesNothing)
{
    TMain& m = crearMain();
    ScriptedDialogs dialogs;
    // No window is registered for action 7 in this test, so the action answers with a message box.
    dialogs.onMessageBox(QMessageBox::Ok);
    m.ejecutar(7);
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_EQ(dialogs.seen().front().text, textoNoDisponible(QStringLiteral("&Pacientes")));
    // Spelled out as well, because the check above only compares with textoNoDisponible(). It pins
    // the wording and the removal of the & from "&Pacientes".
    EXPECT_EQ(dialogs.seen().front().text,
              QStringLiteral("La opción «Pacientes» no está disponible en esta versión del programa."));
    EXPECT_TRUE(area().subWindowList().isEmpty());
    EXPECT_TRUE(m.Action(7)->isEnabled());
}

TEST_F(MainTest, ModalWindowRunsThroughTheDialogRunner)
{
    registrarPrueba(QStringLiteral("TCopiaSeguridad"));
    TMain& m = crearMain();
    ScriptedDialogs dialogs;
    // Handlers for the same dialog are used in the order they were queued: this one serves action
    // 25, which restores, and the next one action 24. Running 24 second shows that ModoRestaurar
    // goes back to 0.
    dialogs.onDialog(QStringLiteral("TCopiaSeguridad"), [](QDialog&) {
        EXPECT_EQ(ModoRestaurar, 1);
        return int(QDialog::Rejected);
    });
    dialogs.onDialog(QStringLiteral("TCopiaSeguridad"), [](QDialog&) {
        EXPECT_EQ(ModoRestaurar, 0);
        return int(QDialog::Rejected);
    });
    m.ejecutar(25);
    m.ejecutar(24);
    EXPECT_TRUE(dialogs.allUsed());
}

TEST_F(MainTest, CashBookClaimsTheCompanyDataForTheRun)
{
    registrarPrueba(QStringLiteral("TDiarioDeCaja"));
    TMain& m = crearMain();
    m.ejecutar(23);
    EXPECT_TRUE(datos->Empresas->Active());
    cerrarHijas();
    // Closing the window does not close the table, which stays open for the rest of the run.
    EXPECT_TRUE(datos->Empresas->Active());
}

TEST_F(MainTest, BookingForAnotherDoctorIsRefusedWhileAWindowIsOpen)
{
    ModoNotasAgenda = QStringLiteral("SI");
    registrarPrueba(QStringLiteral("TPaciente"));
    TMain& m = crearMain();
    m.ejecutar(5);
    CitaOtroDoctor = 1;
    ScriptedDialogs dialogs;
    dialogs.onMessageNumber(205);
    // Started only so that the check below can see the handler stop it; the handler itself is
    // called directly instead of waiting for the timer.
    m.Timer2->start();
    m.Timer2Timer();
    EXPECT_FALSE(m.Timer2->isActive());
    // The refused request is dropped, so it is not still pending when the window closes.
    EXPECT_EQ(CitaOtroDoctor, 0);
    EXPECT_EQ(dialogs.messageNumbers(), QList<int>{205});
    cerrarHijas();
}

} // namespace
