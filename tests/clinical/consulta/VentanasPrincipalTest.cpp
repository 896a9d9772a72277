// The windows side by side inside the main window, as the staff works with them: whichever window
// chooses the patient in hand, the daily consultation and the agenda show and act on that patient;
// what an open window keeps from being used stays so until the last window that keeps it closes,
// and comes back under the user's rights; after a failed login nothing but closing works.

#include "clinical/ConConsultaDiaria.h"
#include "clinical/VentanasClinica.h"
#include "core/ConClaveUsuario.h"
#include "core/ConMain.h"
#include "core/ModuloConsultas.h"
#include "core/PacienteActual.h"
#include "patients_agenda/ConBusquedaPacientes.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/ConConfiguracionAgenda.h"
#include "patients_agenda/ConPaciente.h"
#include "patients_agenda/ConSeleccionarDoctor.h"
#include "patients_agenda/VentanasPacientesAgenda.h"
#include "patients_agenda/agenda/AgendaFixture.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/UiTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace velmora::test {
namespace {

// One patient as the tests add him; the surnames are what the lists show and what the tests look
// for on a line.
struct Paciente
{
    const char* codigo;
    const char* nombre;
    const char* apellidos;
};
// Codes and surnames sort the same way, so the patient after Alonso is 00002 whether a window goes
// by code or by name.
const Paciente kPacientes[] = {
    {"00001", "Ana", "Alonso"}, {"00002", "Berta", "Bueno"}, {"00003", "Carlos", "Cano"}};

// Pass only codes from the list above. An unknown one gives an empty text, which is also what
// resaltado returns when no line is selected.
QString apellidosDe(const QString& codigo)
{
    for (const Paciente& p : kPacientes)
        if (codigo == QLatin1String(p.codigo))
            return QString::fromLatin1(p.apellidos);
    return {};
}

// The patient a list highlights: the surnames on its selected line; empty when none is.
QString resaltado(QAbstractItemView* lista)
{
    // Asks for column 0 of fully selected rows, the column in which the tests expect the surnames.
    const QModelIndexList filas = lista->selectionModel()->selectedRows(0);
    return filas.isEmpty() ? QString() : filas.first().data().toString();
}

// Each test gets a main window over an opened store with three patients and free slots for ANA
// today. The windows under test are children of that main window and share its data and the global
// settings set here.
class VentanasPrincipalTest : public AgendaTest
{
protected:
    const QDate hoy = QDate::currentDate();
    // AgendaResaltaTest books one slot per step and has seven steps; a longer list of steps needs
    // more hours here.
    const QStringList horas{"09:00", "09:30", "10:00", "10:30", "11:00", "11:30", "12:00", "12:30"};

    void SetUp() override
    {
        AgendaTest::SetUp();
        // A skip or a fatal failure in the base class only leaves the base function, so it has to
        // be asked about here before the store is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The main window opens its children through this registration, so it must be done before
        // any action is run.
        registrarVentanasPacientesAgenda();
        registrarVentanasClinica();
        ConsultaDesdeAgenda = 0;
        ModoListaPacientes = 1;
        EdicionReducida = 0;
        for (const Paciente& p : kPacientes)
            anadirPaciente(QString::fromLatin1(p.codigo), QString::fromLatin1(p.nombre),
                           QString::fromLatin1(p.apellidos));
        anadirHuecos(QStringLiteral("ANA"), hoy, horas);
        // The consultation module works on the store and is opened before the main window exists;
        // TearDown undoes the two in reverse order.
        consultas.abrir(*datos);
        principal = std::make_unique<TMain>();
        // Gives the main window the rights of ANA, as a completed login would, without showing the
        // password dialog.
        principal->AplicarDerechos(derechos, FormularioClave::Principal, QStringLiteral("ANA"));
        // Focus and shortcuts need an active window, so a main window that does not become active
        // stops the test here.
        ASSERT_TRUE(showActive(*principal));
    }

    void TearDown() override
    {
        // There is no main window when SetUp gave up early; the rest of the clean-up still has to
        // run.
        if (principal) {
            principal->areaHijas()->closeAllSubWindows();
            // Closing a child does not remove it at once. The main window and the store must stay
            // until the list is empty, since the children still use both.
            waitFor([this] { return principal->areaHijas()->subWindowList().isEmpty(); });
            // The open-window marks are global as well, and a mark left at 1 would make the next
            // test believe that the window is already there.
            waitFor([] { return ConsultaDiariaAbierto == 0 && CitasAgendaAbierto == 0; });
            principal.reset();
        }
        // The global pointer would otherwise keep pointing at the main window just destroyed.
        Main = nullptr;
        consultas.cerrar();
        ConsultaDesdeAgenda = 0;
        ModoListaPacientes = 1;
        AgendaTest::TearDown();
    }

    // The child window of class T that ActionN opens, or the one already open.
    template <class T> T* abrir(int accion)
    {
        // Looks for an open window first because its action may be disabled while it is open;
        // calling the method again is then a plain look-up.
        if (T* abierta = hija<T>())
            return abierta;
        principal->ejecutar(accion);
        // Gives null when the action was refused, so callers check the result before using it.
        return hija<T>();
    }
    // Searches the whole tree under the child area, since a window sits inside its frame and not
    // directly in the area.
    template <class T> T* hija() const { return principal->areaHijas()->findChild<T*>(); }

    // A failed assertion here leaves only this helper; a caller that must stop has to ask
    // HasFatalFailure itself.
    static void activar(QWidget* ventana) { ASSERT_TRUE(activateFrameOf(*ventana)); }

    template <class T> void cerrar()
    {
        if (T* ventana = hija<T>()) {
            ventana->close();
            // Waits until the window object is gone, so that a later call to abrir creates a new
            // one instead of finding the old.
            ASSERT_TRUE(waitFor([this] { return hija<T>() == nullptr; }));
        }
    }

    // Reads the stored dates straight from the database, so the result does not depend on what a
    // window happens to show.
    QStringList consultasDe(const QString& paciente)
    {
        QStringList fechas;
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT FECHA FROM Consulta WHERE CODIGO_PACIENTE = ? ORDER BY FECHA"),
            {paciente});
        while (q.next())
            fechas << q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        q.finish();
        return fechas;
    }

    void anadirConsulta(const QString& paciente, const QDate& fecha, const QString& motivo)
    {
        // No user is stored, so these consultations are open and their lines show an empty second
        // field, as in 05/01/2026;;B PRIMERA.
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO Consulta (CODIGO_PACIENTE, FECHA, DIAGNOSTICO) VALUES (?, ?, ?)"),
                {paciente, fecha, motivo}, QStringLiteral("Consulta"))
            .finish();
    }

    // Full rights to begin with. A test that changes a field has to call AplicarDerechos again,
    // because the main window is not told of the change.
    DerechosUsuario derechos{true, true, true, true, true, true};
    ModuloConsultas consultas;
    std::unique_ptr<TMain> principal;
};

// ---- the daily consultation follows the patient in hand ---------------------------------------

class ConsultaDiariaSigueTest : public VentanasPrincipalTest
{
public:
    // Each makes patient "00002" the patient in hand through another window of the program.
    void elegirEnAgenda()
    {
        auto* agenda = abrir<TCitasAgenda>(1);
        ASSERT_NE(agenda, nullptr);
        clickLineOf(agenda->ListaPacientes, QStringLiteral("Bueno"));
    }
    // Goes through the search dialog that F2 opens in the agenda, looking for the patient by code.
    void buscarEnAgenda()
    {
        auto* agenda = abrir<TCitasAgenda>(1);
        ASSERT_NE(agenda, nullptr);
        activar(agenda);
        // The answers must be prepared before the key is pressed: the dialog is modal, and the key
        // press does not return until it has closed.
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TBusquedaPacientes"), [](QDialog& d) {
            auto& busqueda = static_cast<TBusquedaPacientes&>(d);
            busqueda.BCodigo->setChecked(true);
            busqueda.Edit1->setText(QStringLiteral("00002"));
            busqueda.BotonBuscarClick();
            return busqueda.result();
        });
        QTest::keyClick(agenda, Qt::Key_F2);
        EXPECT_TRUE(guion.allUsed());
    }
    // Moves through the patient file and closes it with Esc; the choice takes effect on closing.
    void fichaDelPaciente()
    {
        auto* ficha = abrir<TPaciente>(5);
        ASSERT_NE(ficha, nullptr);
        activar(ficha);
        // The patient file moves through the patients in their code order and closes on the
        // second: he becomes the patient in hand.
        datos->Pacientes->setIndexName({});
        QTest::keyClick(ficha, Qt::Key_F5);
        QTest::keyClick(ficha, Qt::Key_F7);
        // Stops here if the keys led to another patient, so that a wrong move is not mistaken
        // later for a fault in the hub.
        ASSERT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
        QTest::keyClick(ficha, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([this] { return hija<TPaciente>() == nullptr; }));
    }
};

TEST_P(ConsultaDiariaSigueTest, AnotherWindowChoosesThePatientAndTheHubShowsAndDeletesHisOwn)
{
    const QDate d1(2026, 1, 5), d2(2026, 2, 5), d3(2026, 3, 1);
    anadirConsulta(QStringLiteral("00001"), d1, QStringLiteral("A PRIMERA"));
    anadirConsulta(QStringLiteral("00001"), d2, QStringLiteral("A SEGUNDA"));
    anadirConsulta(QStringLiteral("00002"), d1, QStringLiteral("B PRIMERA"));

    const struct
    {
        const char* nombre;
        // Points to the method that makes the choice, so that the same checks run for every way of
        // choosing.
        void (ConsultaDiariaSigueTest::*elegir)();
    } casos[] = {
        {"the agenda's patient list", &ConsultaDiariaSigueTest::elegirEnAgenda},
        {"the agenda's patient search", &ConsultaDiariaSigueTest::buscarEnAgenda},
        {"the patient file", &ConsultaDiariaSigueTest::fichaDelPaciente},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each round deletes this consultation at its end, so it has to be added again for the
        // next one.
        anadirConsulta(QStringLiteral("00002"), d3, QStringLiteral("B TERCERA"));
        auto* hub = abrir<TConsultaDiaria>(4);
        ASSERT_NE(hub, nullptr);
        // The hub opens on the first patient; the doctor picks A's oldest consultation.
        ASSERT_EQ(PacienteActual(*datos), QStringLiteral("00001"));
        ASSERT_EQ(hub->lineasConsultas().size(), 2);
        hub->seleccionarConsulta(0);

        (this->*caso.elegir)();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(PacienteActual(*datos), QStringLiteral("00002"));

        // Before any command can act the hub shows B: highlighted, with his consultations.
        EXPECT_EQ(resaltado(hub->ListaPacientes), QStringLiteral("Bueno"));
        // Checked before the hub is activated, so a hub that only refreshed on coming to the front
        // would fail here.
        EXPECT_EQ(hub->lineasConsultas(), (QStringList{QStringLiteral("05/01/2026;;B PRIMERA"),
                                                       QStringLiteral("01/03/2026;;B TERCERA")}));
        activar(hub);
        EXPECT_EQ(hub->lineasConsultas().size(), 2);
        ScriptedDialogs guion;
        // Answers yes to the question that comes before the deletion.
        guion.onMessageNumber(8, QDialog::Accepted);
        QTest::keyClick(hub, Qt::Key_F9);
        EXPECT_TRUE(guion.allUsed());
        // "Borrar" deleted the consultation the hub showed selected: B's newest.
        EXPECT_EQ(consultasDe(QStringLiteral("00001")), (QStringList{"05/01/2026", "05/02/2026"}));
        EXPECT_EQ(consultasDe(QStringLiteral("00002")), (QStringList{"05/01/2026"}));
        EXPECT_EQ(hub->lineasConsultas(), (QStringList{QStringLiteral("05/01/2026;;B PRIMERA")}));

        // Does nothing in the round that never opened the agenda.
        cerrar<TCitasAgenda>();
        cerrar<TConsultaDiaria>();
        ponerPacienteActual(*datos, QStringLiteral("00001"));
    }
}

VELMORA_ENGINE_TESTS(ConsultaDiariaSigueTest);

// ---- the agenda highlights the patient in hand, the one "Nueva" books --------------------------

class AgendaResaltaTest : public VentanasPrincipalTest
{
};

TEST_P(AgendaResaltaTest, TheHighlightedPatientIsThePatientInHandBothWays)
{
    // Starts with the second patient, so an agenda that merely highlighted its first line would
    // fail at the first step.
    ponerPacienteActual(*datos, QStringLiteral("00002"));
    TCitasAgenda* agenda = nullptr;
    // Opens the patient file on the first call and returns the same window on later ones.
    const auto ficha = [this] { return abrir<TPaciente>(5); };
    // The steps build on each other: windows opened by one stay open for the next, and each begins
    // with the patient the previous one left in hand. They cannot be reordered or run singly.
    const struct
    {
        const char* nombre;
        std::function<void()> hacer;
        const char* enMano;
    } pasos[] = {
        {"the agenda opens", [&] { agenda = abrir<TCitasAgenda>(1); }, "00002"},
        {"a click on another patient", [&] { clickLineOf(agenda->ListaPacientes, QStringLiteral("Alonso")); },
         "00001"},
        {"the arrow keys",
         [&] {
             agenda->ListaPacientes->setFocus();
             // Down from Alonso, chosen by the step before, lands on Bueno.
             QTest::keyClick(agenda->ListaPacientes, Qt::Key_Down);
         },
         "00002"},
        {"the patient file moves through the patients",
         [&] {
             activar(ficha());
             // F8 takes the file to 00003, yet 00002 stays in hand: browsing in the patient file
             // chooses nobody until it is closed.
             QTest::keyClick(ficha(), Qt::Key_F8);
             ASSERT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00003"));
         },
         "00002"},
        {"the patient file closes on its patient",
         [&] {
             // Only now does the patient shown in the file, 00003, become the patient in hand.
             QTest::keyClick(ficha(), Qt::Key_Escape);
             ASSERT_TRUE(waitFor([this] { return hija<TPaciente>() == nullptr; }));
         },
         "00003"},
        {"the daily consultation opens on its first patient", [&] { abrir<TConsultaDiaria>(4); }, "00001"},
        {"a click in the daily consultation's list",
         [&] { clickLineOf(hija<TConsultaDiaria>()->ListaPacientes, QStringLiteral("Cano")); }, "00003"},
    };
    // Each step books a free slot of its own: step 0 takes 09:00, step 1 takes 09:30, and so on.
    // Without moving on, the next booking would meet a slot already taken.
    int linea = 0;
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.nombre);
        paso.hacer();
        if (HasFatalFailure())
            return;
        ASSERT_NE(agenda, nullptr);
        const QString enMano = QString::fromLatin1(paso.enMano);
        EXPECT_EQ(PacienteActual(*datos), enMano);
        EXPECT_EQ(resaltado(agenda->ListaPacientes), apellidosDe(enMano));

        // "Nueva" books the highlighted patient.
        activar(agenda);
        agenda->seleccionarLinea(linea);
        ScriptedDialogs guion;
        QTest::keyClick(agenda, Qt::Key_F5);
        // The booking goes straight through on a free slot, without any question or window.
        EXPECT_TRUE(guion.seen().isEmpty());
        // Reads the stored appointment, so the highlight, the patient in hand and the row that was
        // written are all shown to agree.
        EXPECT_EQ(campoCita(QStringLiteral("ANA"), hoy, horas.at(linea), QStringLiteral("CODIGO_PACIENTE"))
                      .toString(),
                  enMano);
        ++linea;
    }
}

VELMORA_ENGINE_TESTS(AgendaResaltaTest);

// ---- what an open window keeps from being used ------------------------------------------------

class AccionesBloqueadasTest : public VentanasPrincipalTest
{
protected:
    // The actions that are disabled among those the child windows and the rights touch.
    QList<int> desactivadas() const
    {
        QList<int> numeros;
        // The result follows this order, so the expected lists must be ascending as well. Action
        // 5, the patient file, is asked about although no step expects it to be disabled: a window
        // that blocked it would be noticed.
        for (int n : {1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 27})
            if (!principal->Action(n)->isEnabled())
                numeros << n;
        return numeros;
    }
};

// Several open windows can block the same action. Closing one must release only what no other
// window still blocks, and an action withheld by the rights must not come back at all.
TEST_P(AccionesBloqueadasTest, EachActionComesBackWhenTheLastWindowKeepingItClosesAndTheRightsAllow)
{
    // A user without the tariff right: the rights routine keeps 16 and 17 from him throughout.
    derechos.tarifas = false;
    // Hands the changed rights to the main window; from here on 16 and 17 are disabled even with
    // no window open.
    principal->AplicarDerechos(derechos, FormularioClave::Principal, QStringLiteral("ANA"));
    // What the schedule configuration blocks, together with the two tariff actions. The daily
    // consultation adds 4 to this list when it opens beside it.
    const QList<int> configuracion{1, 2, 3, 6, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 27};
    const struct
    {
        const char* nombre;
        std::function<void()> hacer;
        // The full list after the step, not the change it makes. With agenda and daily
        // consultation open, closing the agenda brings back only action 1; 2, 12, 19, 20, 21 and
        // 27 wait for the daily consultation, and 16 and 17 are held by the rights.
        QList<int> desactivadas;
    } pasos[] = {
        {"nothing open", [] {}, {16, 17}},
        {"the agenda opens",
         [this] { ASSERT_NE(abrir<TCitasAgenda>(1), nullptr); },
         {1, 2, 12, 16, 17, 19, 20, 21, 27}},
        {"the schedule configuration cannot open beside the agenda",
         [this] {
             // Calls the action directly instead of using its disabled menu entry, so the refusal
             // must come from ejecutar too.
             principal->ejecutar(2);
             EXPECT_EQ(hija<TConfiguracionAgenda>(), nullptr);
         },
         {1, 2, 12, 16, 17, 19, 20, 21, 27}},
        {"the daily consultation opens beside it",
         [this] { ASSERT_NE(abrir<TConsultaDiaria>(4), nullptr); },
         {1, 2, 4, 12, 16, 17, 19, 20, 21, 27}},
        {"the agenda closes first", [this] { cerrar<TCitasAgenda>(); }, {2, 4, 12, 16, 17, 19, 20, 21, 27}},
        {"the daily consultation closes", [this] { cerrar<TConsultaDiaria>(); }, {16, 17}},
        {"the schedule configuration opens", [this] { ASSERT_NE(abrir<TConfiguracionAgenda>(2), nullptr); },
         configuracion},
        {"the daily consultation opens beside it",
         [this] { ASSERT_NE(abrir<TConsultaDiaria>(4), nullptr); },
         {1, 2, 3, 4, 6, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 27}},
        {"the daily consultation closes first", [this] { cerrar<TConsultaDiaria>(); }, configuracion},
        {"the schedule configuration closes", [this] { cerrar<TConfiguracionAgenda>(); }, {16, 17}},
    };
    // The order is part of the test: every step works on the windows the earlier ones left open.
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.nombre);
        paso.hacer();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(desactivadas(), paso.desactivadas);
    }
}

VELMORA_ENGINE_TESTS(AccionesBloqueadasTest);

// ---- a failed login ---------------------------------------------------------------------------

class LoginFallidoTest : public VentanasPrincipalTest
{
};

TEST_P(LoginFallidoTest, NothingButClosingWorksAfterFiveWrongPasswords)
{
    ScriptedDialogs guion;
    // One dialog takes all five attempts. The script types them and presses the accept button
    // itself, then passes the dialog's result on to the caller.
    guion.onDialog(QStringLiteral("TClaveUsuario"), [](QDialog& d) {
        auto& login = static_cast<TClaveUsuarioBase&>(d);
        for (int intento = 1; intento <= 5; ++intento) {
            login.CampoClave->setText(QStringLiteral("mala%1").arg(intento));
            login.BotonAceptarClick();
        }
        return login.result();
    });
    // The first four wrong passwords each bring this message; the fifth ends the login without
    // one.
    for (int i = 0; i < 4; ++i)
        guion.onMessageNumber(31);
    // The start-up's login, and what the start-up does when it ends without a user.
    ClaveCorrecta = 0;
    // Runs the whole scripted login. The assertion stops the test if a user was accepted, since
    // nothing after it would make sense then.
    ASSERT_FALSE(principal->PedirClave(FormularioClave::Principal));
    ASSERT_TRUE(guion.allUsed());
    // PedirClave only reports the failure; this call is what takes the menus and actions away, so
    // it has to come before the checks.
    principal->OcultarMenu();

    // Every shortcut of the main window, wherever it is pressed.
    const QKeyCombination atajos[] = {Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_P,
                                      Qt::CTRL | Qt::Key_Delete};
    for (const QKeyCombination atajo : atajos) {
        SCOPED_TRACE(QKeySequence(atajo).toString().toStdString());
        QTest::keyClick(principal.get(), atajo.key(), atajo.keyboardModifiers());
        EXPECT_TRUE(principal->areaHijas()->subWindowList().isEmpty());
    }
    // Every action, as its menu entry or a dashboard button would run it.
    for (int n = 1; n <= 57; ++n) {
        // Action 31 is the way out and is checked at the end. Numbers without an action are passed
        // over.
        if (n == 31 || !principal->Action(n))
            continue;
        SCOPED_TRACE(n);
        EXPECT_FALSE(principal->Action(n)->isEnabled());
        // Both routes are tried: the menu entry, which does nothing while it is disabled, and the
        // direct call, which does not pass through the entry's enabled state.
        principal->entrada(n)->trigger();
        principal->ejecutar(n);
    }
    // Button 14 must stay usable on the dashboard, and it alone.
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(principal->botonPanel(n)->isEnabled(), n == 14) << "dashboard button " << n;
    EXPECT_TRUE(principal->areaHijas()->subWindowList().isEmpty());
    // The login dialog and its four messages make five. A sixth entry would mean that some action
    // still brought up a window or a question.
    EXPECT_TRUE(guion.seen().size() == 5) << "no window or question after the login";
    // Closing is left.
    EXPECT_TRUE(principal->Action(31)->isEnabled());
    EXPECT_EQ(ClaveCorrecta, 0);
}

VELMORA_ENGINE_TESTS(LoginFallidoTest);

// ---- keys ------------------------------------------------------------------------------------

class TeclasTest : public VentanasPrincipalTest
{
protected:
    void SetUp() override
    {
        VentanasPrincipalTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The consultation belongs to 00001 and the appointment to 00002. A copied appointment can
        // then be told from the patient in hand, who is 00001 in every case below.
        anadirConsulta(QStringLiteral("00001"), hoy, QStringLiteral("REVISION"));
        anadirCita(QStringLiteral("ANA"), hoy, horas.at(0), QStringLiteral("00002"));
        // The charge: a stand-in window that tells it opened.
        registrarVentana(QStringLiteral("TFinConsulta"), [](QWidget* padre) {
            auto* v = new ui::FormBase(QStringLiteral("FinConsulta"), padre);
            v->setObjectName(QStringLiteral("TFinConsulta"));
            return v;
        });
    }
    void TearDown() override
    {
        // Both values are global and would reach the next test: the reduced edition hides
        // commands, and the copied appointment could be pasted.
        EdicionReducida = 0;
        PortapapelesCita.clear();
        VentanasPrincipalTest::TearDown();
    }

public:
    using AgendaTest::cuentaCitas;
    using AgendaTest::guardado;
    using VentanasPrincipalTest::hija;

    // The window of class T that ActionN opens, active, with the focus on the control `elegir`
    // gives.
    template <class T, class Elegir> QWidget* enfocar(int accion, Elegir elegir)
    {
        // Reports a missing window with EXPECT and returns null, because ASSERT cannot be used in
        // a function that returns a value.
        T* ventana = abrir<T>(accion);
        EXPECT_NE(ventana, nullptr);
        if (!ventana)
            return nullptr;
        activar(ventana);
        QWidget* control = elegir(*ventana);
        control->setFocus();
        return control;
    }
    // A text box of the patient file holding text.
    QWidget* cajaDeTexto()
    {
        return enfocar<TPaciente>(5, [](TPaciente& ficha) { return ficha.CampoNombre; });
    }
    QWidget* consultaDiaria()
    {
        return enfocar<TConsultaDiaria>(4, [](TConsultaDiaria& hub) { return hub.ListaConsultas; });
    }
    // The agenda's day list on its first line, booked.
    QWidget* listaDelDia()
    {
        return enfocar<TCitasAgenda>(1, [](TCitasAgenda& agenda) {
            agenda.seleccionarLinea(0);
            return agenda.ListaCitas;
        });
    }
    // Looks a window up by its class name, which has to include the namespace, as in
    // velmora::TPaciente.
    bool abierta(const char* clase) const
    {
        for (QMdiSubWindow* marco : principal->areaHijas()->subWindowList())
            if (marco->widget() && marco->widget()->inherits(clase))
                return true;
        return false;
    }
};

// Each key case on the windows as the staff has them: what the key runs and, as much, what it must
// not run.
TEST_P(TeclasTest, EachKeyRunsItsOwnCommandWhereverTheFocusIs)
{
    using Comprobar = std::function<void(TeclasTest&)>;
    const struct
    {
        const char* nombre;
        // Prepares the window and returns the control that gets the key. It takes either a method
        // of the test or a lambda, as both can be called with the test object.
        std::function<QWidget*(TeclasTest&)> foco;
        QKeyCombination tecla;
        const char* dialogo; // the numbered message or window the key brings; none when empty
        // What to check after the key; left empty where the expected message says enough.
        Comprobar comprobar;
    } casos[] = {
        {"Ctrl+A in a text box opens the agenda instead of selecting the text", &TeclasTest::cajaDeTexto,
         Qt::CTRL | Qt::Key_A, "",
         [](TeclasTest& t) {
             EXPECT_TRUE(t.abierta("velmora::TCitasAgenda"));
             // The shortcut must win over the text box's own handling of Ctrl+A, which would have
             // selected the name.
             EXPECT_TRUE(t.hija<TPaciente>()->CampoNombre->selectedText().isEmpty());
         }},
        {"Ctrl+C in a text box opens the daily consultation", &TeclasTest::cajaDeTexto, Qt::CTRL | Qt::Key_C,
         "", [](TeclasTest& t) { EXPECT_TRUE(t.abierta("velmora::TConsultaDiaria")); }},
        {"Ctrl+P in the daily consultation opens the patient file", &TeclasTest::consultaDiaria,
         Qt::CTRL | Qt::Key_P, "", [](TeclasTest& t) { EXPECT_TRUE(t.abierta("velmora::TPaciente")); }},
        {"Ctrl+C in the agenda's day list copies the appointment", &TeclasTest::listaDelDia,
         Qt::CTRL | Qt::Key_C, "",
         [](TeclasTest& t) {
             // Here the list's own command wins instead: the code in the slot is copied and the
             // daily consultation, which the same keys open elsewhere, stays closed.
             EXPECT_EQ(PortapapelesCita, QStringLiteral("00002"));
             EXPECT_FALSE(t.abierta("velmora::TConsultaDiaria"));
         }},
        {"F10 in the daily consultation closes the consultation",
         &TeclasTest::consultaDiaria,
         Qt::Key_F10 | Qt::NoModifier,
         "29",
         {}},
        {"Ctrl+F10 in the daily consultation charges it",
         &TeclasTest::consultaDiaria,
         Qt::CTRL | Qt::Key_F10,
         "66",
         {}},
        {"Ctrl+F10 where the charge is hidden runs nothing",
         [](TeclasTest& t) {
             // Has to be set before the daily consultation opens in the next line.
             EdicionReducida = 1;
             return t.consultaDiaria();
         },
         Qt::CTRL | Qt::Key_F10,
         "",
         {}},
        {"Ctrl+F9 in the daily consultation deletes nothing", &TeclasTest::consultaDiaria,
         Qt::CTRL | Qt::Key_F9, "",
         [](TeclasTest& t) {
             // Plain F9 deletes in this window; with Ctrl added, the consultation stored by SetUp
             // must still be there.
             EXPECT_EQ(t.guardado(QStringLiteral("SELECT count(*) FROM Consulta")).toInt(), 1);
         }},
        {"Ctrl+Esc leaves the daily consultation open", &TeclasTest::consultaDiaria,
         Qt::CTRL | Qt::Key_Escape, "",
         [](TeclasTest& t) { EXPECT_TRUE(t.abierta("velmora::TConsultaDiaria")); }},
        {"Ctrl+F5 in the agenda books nothing", &TeclasTest::listaDelDia, Qt::CTRL | Qt::Key_F5, "",
         [](TeclasTest& t) { EXPECT_EQ(t.cuentaCitas(), 1); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Earlier cases may have put someone else in hand, so every case starts again from the
        // same patient.
        ponerPacienteActual(*datos, QStringLiteral("00001"));
        QWidget* foco = caso.foco(*this);
        if (HasFatalFailure())
            return;
        ASSERT_NE(foco, nullptr);
        // The focus may arrive late. The test waits, so that the key is judged with the right
        // control in use.
        ASSERT_TRUE(waitFor([&] { return foco->hasFocus(); }));
        ScriptedDialogs guion;
        const QString dialogo = QString::fromLatin1(caso.dialogo);
        bool esNumero = false;
        const int numero = dialogo.toInt(&esNumero);
        // Answers no, so the message is seen but nothing is closed or charged, and the later cases
        // still find the consultation as SetUp left it.
        if (esNumero)
            guion.onMessageNumber(numero, QDialog::Rejected);
        QTest::keyClick(foco, caso.tecla.key(), caso.tecla.keyboardModifiers());
        EXPECT_TRUE(guion.allUsed());
        // Counts every window and message that appeared. An expected 0 is as strict as an expected
        // 1: a key that runs a second command fails here.
        EXPECT_EQ(guion.seen().size(), dialogo.isEmpty() ? 0 : 1);
        if (caso.comprobar)
            caso.comprobar(*this);
        principal->areaHijas()->closeAllSubWindows();
        // Waits for the windows themselves to go and not just their frames, so that the next case
        // opens new ones under its own settings.
        ASSERT_TRUE(
            waitFor([this] { return principal->areaHijas()->findChildren<ui::FormBase*>().isEmpty(); }));
        EdicionReducida = 0;
    }
}

VELMORA_ENGINE_TESTS(TeclasTest);

// ---- a window that opens comes to the front ----------------------------------------------------

class AlFrenteTest : public VentanasPrincipalTest
{
protected:
    // The window is the active child, on top of the others, and holds the focus.
    void alFrente(QWidget* ventana)
    {
        ASSERT_NE(ventana, nullptr);
        QMdiArea* area = principal->areaHijas();
        // A child window's parent is its frame, and it is the frame that the area activates and
        // stacks.
        auto* marco = qobject_cast<QMdiSubWindow*>(ventana->parentWidget());
        ASSERT_NE(marco, nullptr);
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_EQ(area->activeSubWindow(), marco);
        // The stacking order runs from the bottom to the top, so the last frame is the one in
        // front.
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), marco);
        // The focus may lie on the window itself or on a control inside it, and it may come a
        // little after the activation.
        EXPECT_TRUE(waitFor([&] {
            return ventana->isAncestorOf(QApplication::focusWidget()) ||
                   QApplication::focusWidget() == ventana;
        }));
    }
};

// Over a maximised patient file the daily consultation opens in front; so does the agenda after
// its doctor chooser was closed with Esc, which closes it as "Aceptar" does: the doctor picked
// stands.
TEST_P(AlFrenteTest, AWindowOpensInFrontOfAMaximisedOneAlsoAfterTheDoctorChooser)
{
    // The row has to be in edit state before its field is set, and Post stores the change. It must
    // be done before the agenda opens, because the doctor chooser is part of that opening.
    datos->Doctores->Edit();
    datos->DoctoresCITAS_CONSULTA->setAsBoolean(true);
    datos->Doctores->Post();
    // LUIS gets one slot at an hour ANA does not have, so the agenda's lines tell whose day is
    // shown.
    anadirHuecos(QStringLiteral("LUIS"), hoy, {"16:00"});
    auto* ficha = abrir<TPaciente>(5);
    ASSERT_NE(ficha, nullptr);
    qobject_cast<QMdiSubWindow*>(ficha->parentWidget())->showMaximized();
    alFrente(abrir<TConsultaDiaria>(4));
    // Brings the maximised file forward again, so that the agenda too has to open over it and not
    // over the daily consultation.
    activar(ficha);
    ScriptedDialogs guion;
    // The chooser appears while the agenda is being opened, so its answer has to be ready before
    // abrir is called.
    guion.onDialog(QStringLiteral("TSeleccionarDoctor"), [](QDialog& d) {
        // As a modal dialog shows: a window of its own, active, over the main window.
        auto& selector = static_cast<TSeleccionarDoctor&>(d);
        selector.setWindowModality(Qt::ApplicationModal);
        EXPECT_TRUE(showActive(selector));
        const QList<QListWidgetItem*> luis =
            selector.ListaSeleccion->findItems(QStringLiteral("LUIS"), Qt::MatchExactly);
        // EXPECT and not ASSERT, since this lambda returns a value. The test of the list below
        // keeps a missing doctor from being dereferenced.
        EXPECT_EQ(luis.size(), 1);
        if (!luis.isEmpty())
            selector.ListaSeleccion->setCurrentItem(luis.first());
        // The doctor is only selected, and no button is pressed; Esc alone has to close the
        // chooser and keep the choice.
        QTest::keyClick(selector.ListaSeleccion, Qt::Key_Escape);
        EXPECT_FALSE(selector.isVisible());
        return selector.result();
    });
    auto* agenda = abrir<TCitasAgenda>(1);
    EXPECT_TRUE(guion.allUsed());
    // The desktop gives the activation back to the main window once the dialog is gone.
    principal->activateWindow();
    ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == principal.get(); }));
    alFrente(agenda);
    EXPECT_EQ(agenda->DoctorAgenda(), QStringLiteral("LUIS"));
    EXPECT_EQ(agenda->windowTitle(), QStringLiteral(" Citas Consulta :LUIS"));
    EXPECT_EQ(agenda->lineas(), (QStringList{"16:00"}));
}

VELMORA_ENGINE_TESTS(AlFrenteTest);

} // namespace
} // namespace velmora::test
