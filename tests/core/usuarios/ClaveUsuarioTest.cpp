// The login forms: passwords, wrong attempts, users left logged in, the per-user rows and filters,
// the greeting and what each edition's form does differently.
#include "MainFixture.h"
#include "core/ConClaveUsuario.h"
#include "platform/ui/UiTestSupport.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velmora;
using velmora::test::MainFixture;
using velmora::test::ScriptedDialogs;

namespace {

// Message 31 is compared character by character, so the two leading spaces and the double space
// before the number count. %1 is the number of attempts left: 4 after the first wrong password, 1
// after the fourth.
const QString kDetalle31 =
    QStringLiteral("  Ha sido introducida una clave de usuario que no concuerda con ninguna clave "
                   "predefinida. Vuelva a intentarlo. Le restan  %1 intentos más.");
// Text of message 35. %1 takes the name of the user whose ACTIVO mark is still set.
const QString kDetalle35 =
    QStringLiteral("  El usuario %1 ya está activo en estos momentos. Debe entrar en el programa "
                   "como otro usuario o bien desbloquear dicho usuario, pulsando el botón "
                   "desbloquear.");

// Gives the dialog name under which a scripted handler is registered for each login form.
// Principal leaves the switch for the common return, and having no default lets the compiler warn
// when a new form is added to the enumeration.
QString objetoFormulario(FormularioClave formulario)
{
    switch (formulario) {
    case FormularioClave::ZEV:
        return QStringLiteral("TClaveUsuarioZEV");
    case FormularioClave::NUB:
        return QStringLiteral("TClaveUsuarioNUB");
    case FormularioClave::Principal:
        break;
    }
    return QStringLiteral("TClaveUsuario");
}

// Common base of the login tests. Its helpers play the user at the form, read and write the tables
// behind it, and queue the expected messages. A handler given to `dialogs` runs while PedirClave()
// or ejecutarClaveUsuario() is still executing, so the checks after that call see the finished
// login.
class ClaveUsuarioTest : public MainFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, so that nothing it sets up can overwrite the switch below.
        MainFixture::SetUp();
        EdicionReducida = 0;
    }

    // The form the runner is showing, made active with the clock at 9:30.
    static TClaveUsuarioBase& formulario(QDialog& dialogo)
    {
        auto* clave = qobject_cast<TClaveUsuarioBase*>(&dialogo);
        EXPECT_NE(clave, nullptr);
        // Set before any password is typed, because the greeting depends on the hour: 9:30 gives
        // "Buenos Días" at whatever time the tests run.
        clave->ponerReloj([] { return QTime(9, 30); });
        // The helpers check hasFocus(), which is false for a widget in a window that is not
        // active.
        EXPECT_TRUE(test::showActive(*clave));
        return *clave;
    }

    // Types `clave` into the password edit and presses Enter, which moves to "Continuar".
    static void teclear(TClaveUsuarioBase& f, const QString& clave)
    {
        // A failed ASSERT leaves only this helper; the handler that called it carries on.
        ASSERT_TRUE(f.CampoClave->isVisible());
        f.CampoClave->setFocus();
        // Focus may settle only once events have been processed, hence the wait.
        ASSERT_TRUE(test::waitFor([&] { return f.CampoClave->hasFocus(); }));
        // Drops what an earlier step left in the edit, such as the "abc" typed in
        // EachEditionsForm, so that it holds just `clave`.
        f.CampoClave->clear();
        QTest::keyClicks(f.CampoClave, clave);
        // Enter does more than move the focus. The form looks for the password's user here, so on
        // a match CampoDoctor is already filled before continuar() is called.
        QTest::keyClick(f.CampoClave, Qt::Key_Return);
        ASSERT_TRUE(f.BotonAceptar->hasFocus()) << "Enter in the password moves to Continuar";
    }

    // Enter on the focused "Continuar".
    static void continuar(TClaveUsuarioBase& f)
    {
        ASSERT_TRUE(f.BotonAceptar->isVisible());
        // This helper does not set the focus itself. It relies on teclear() or the unlocking
        // having left it on the button, so a form that sends it elsewhere fails here.
        ASSERT_TRUE(f.BotonAceptar->hasFocus());
        QTest::keyClick(f.BotonAceptar, Qt::Key_Return);
    }

    // The next message is the information dialog showing `detalle`.
    void esperarMensaje(const QString& detalle)
    {
        // `detalle` is captured by value because the handler runs later, when the string built by
        // the caller is gone. Messages have to be queued in the order in which they will come up.
        dialogs.onDialog(QStringLiteral("TMensajeInformacion"), [detalle](QDialog&) {
            EXPECT_EQ(MensajeInformacion->MemoDetalles->toPlainText(), detalle);
            return int(QDialog::Accepted);
        });
    }

    // Writes CLAVE exactly as given; hashing it first, or not, is up to the caller.
    void ponerClaveGuardada(const QString& usuario, const QString& guardada)
    {
        escribirDoctor(usuario, [&] { datos->DoctoresCLAVE->setAsString(guardada); });
    }

    // Sets the ACTIVO mark straight in the table, without a login or a logout. That is how a test
    // gets a user left logged in, or one freed from another workstation.
    void ponerActivo(const QString& usuario, bool activo)
    {
        escribirDoctor(usuario, [&] { datos->DoctoresACTIVO->setAsBoolean(activo); });
    }

    // Edits one user's row through the same Doctores table object the program uses, then puts back
    // its filter and its open or closed state. `cambio` runs between Edit() and Post(), so it
    // should only set fields and not move or close the table.
    template <class Cambio> void escribirDoctor(const QString& usuario, Cambio cambio)
    {
        db::Table& t = *datos->Doctores;
        const bool abierta = t.Active();
        if (!abierta)
            t.Open();
        const QString filtro = t.Filter();
        // A login leaves the table filtered on one user, which could hide the row that FindKey()
        // has to reach.
        t.setFilter(QString());
        ASSERT_TRUE(t.FindKey({usuario}));
        t.Edit();
        cambio();
        t.Post();
        // The form may still be open when a test calls this, so the table must get back the filter
        // it was working with.
        t.setFilter(filtro);
        if (!abierta)
            t.Close();
    }

    // Reads with SQL instead of the Doctores object, so the answer is what was really stored,
    // whatever filter or unposted edit that object has. A user without a row gives an invalid
    // QVariant, which reads as false or as an empty string.
    QVariant campoDoctor(const QString& usuario, const QString& campo)
    {
        // A column name cannot be a bound parameter, so it is put into the text. The user is
        // bound, which lets a name with a quote such as O'BRIEN through.
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT %1 FROM Doctores WHERE DOCTOR = ?").arg(campo), {usuario});
        return q.next() ? q.value(0) : QVariant();
    }

    // Also false for a user who has no row, so the user must have been added for a false to mean
    // anything.
    bool activoGuardado(const QString& usuario)
    {
        return campoDoctor(usuario, QStringLiteral("ACTIVO")).toBool();
    }

    // Counts a user's rows in one of the per-user tables. The result is -1 when the query gives no
    // row at all, so a failed query is not mistaken for a count of 0.
    int filasDe(const QString& tabla, const QString& usuario)
    {
        // The calendar settings are in Database1; any other table named here is looked for in
        // Database2.
        db::Database& base =
            tabla == QLatin1String("SistemaCalendario") ? *datos->Database1 : *datos->Database2;
        QSqlQuery q =
            base.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE USUARIO = ?").arg(tabla), {usuario});
        return q.next() ? q.value(0).toInt() : -1;
    }

    // The registry's holder of a table.
    QString titularDe(const QString& tabla)
    {
        // The registry is opened when needed and left open for later calls.
        db::Table& registro = *datos->NombresTablas;
        if (!registro.Active())
            registro.Open();
        // A table without a registry row and one whose FORMULARIO is empty both give an empty
        // string, which the tests read as "released".
        return registro.FindKey({tabla}) ? registro.FieldByName(QStringLiteral("FORMULARIO"))->AsString()
                                         : QString();
    }

    // What every window that opens the user's tables sees after a login of `usuario`.
    void comprobarFiltros(const QString& usuario)
    {
        // Doctores has a filter expression of its own, and the three per-user tables share
        // another. The Filtered() switch is checked beside the text because a filter that is set
        // but switched off would let other users' rows through.
        EXPECT_EQ(datos->Doctores->Filter(), filtroDoctor(usuario));
        EXPECT_TRUE(datos->Doctores->Filtered());
        for (db::Table* t : {datos->AuxAgendaConsulta, datos->AuxAgendaDoctor, datos->SistemaCalendario}) {
            EXPECT_EQ(t->Filter(), filtroUsuario(usuario)) << t->TableName().toStdString();
            EXPECT_TRUE(t->Filtered());
        }
    }

    // Many handlers queued here capture locals of the test body by reference, so they have to run
    // before that body returns.
    ScriptedDialogs dialogs;
};

// ---- logging in ------------------------------------------------------------------------------

struct CasoEntrada
{
    // Ends up in the test's name, where GoogleTest takes only letters, digits and underscores.
    const char* nombre;
    const char* usuario;
    const char* guardada; // the stored CLAVE as written
    bool cifrar;          // store `guardada` hashed (false: clear text of an older version)
    // May differ from the stored one and still match: "abcdefghX" opens the account stored with
    // "abcdefgh".
    const char* tecleada;
};

// GoogleTest finds this overload by argument lookup and shows the case's name in its output, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const CasoEntrada& caso, std::ostream* out)
{
    *out << caso.nombre;
}

class EntradaTest : public ClaveUsuarioTest, public ::testing::WithParamInterface<CasoEntrada>
{
};

// Runs a whole login through the main window, then checks what it leaves behind: the globals, the
// ACTIVO mark, the caption, the filters and the stored password.
TEST_P(EntradaTest, LogsInTheUserOfThePasswordAndSetsHisFilters)
{
    const CasoEntrada& caso = GetParam();
    const QString usuario = QString::fromUtf8(caso.usuario);
    const QString guardada = QString::fromUtf8(caso.guardada);
    const QString tecleada = QString::fromUtf8(caso.tecleada);
    TMain& m = crearMain();
    // The form is given no user name, only a password, so a second user is needed to show that the
    // password picks the right one.
    anadirUsuario(QStringLiteral("OTRO"), QStringLiteral("otraclav"), todosLosDerechos());
    anadirUsuario(usuario, QString(), todosLosDerechos());
    // CLAVE is written apart from anadirUsuario() so that the case controls its exact form: VIEJO
    // gets the clear text "viejo12", the other cases the result of cifrarClave().
    ponerClaveGuardada(usuario, caso.cifrar ? cifrarClave(guardada) : guardada);
    // A filter left on another user by an earlier login hides nobody from the password.
    datos->Doctores->setFilter(filtroDoctor(QStringLiteral("OTRO")));
    datos->Doctores->setFiltered(true);

    // This only queues the handler; PedirClave() below shows the form and runs it. The handler
    // returns the form's own result because Continuar has already closed the form.
    dialogs.onDialog(QStringLiteral("TClaveUsuario"), [&](QDialog& d) {
        TClaveUsuarioBase& f = formulario(d);
        teclear(f, tecleada);
        // The edit must hold the password as cortarClave() leaves it. In the nine-character case
        // that is what matches the stored "abcdefgh".
        EXPECT_EQ(f.CampoClave->text(), cortarClave(tecleada));
        EXPECT_EQ(f.CampoDoctor->text(), QStringLiteral("Buenos Días, ") + usuario);
        continuar(f);
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    EXPECT_TRUE(m.PedirClave(FormularioClave::Principal));

    EXPECT_TRUE(dialogs.messageNumbers().isEmpty());
    EXPECT_EQ(ClaveCorrecta, 1);
    EXPECT_EQ(UsuarioActual, usuario);
    EXPECT_EQ(UsuarioSupervisor, 1);
    EXPECT_TRUE(activoGuardado(usuario));
    EXPECT_FALSE(activoGuardado(QStringLiteral("OTRO")));
    EXPECT_EQ(m.windowTitle(), QStringLiteral(" Velmora.  ") + usuario + QStringLiteral("  "));
    comprobarFiltros(usuario);
    for (db::Table* t :
         {datos->Doctores, datos->AuxAgendaConsulta, datos->AuxAgendaDoctor, datos->SistemaCalendario}) {
        // Opening the tables tries the filters for real. Doctores holds two users, so a single
        // visible record shows that the filter left on OTRO was replaced; with O'BRIEN it also
        // shows that the quote in the name does not break the expression.
        t->Open();
        EXPECT_EQ(t->RecordCount(), 1) << t->TableName().toStdString();
        t->Close();
    }

    // No password is ever kept in clear, and the stored one still opens the door.
    const QString ahora = campoDoctor(usuario, QStringLiteral("CLAVE")).toString();
    // A user without a password keeps an empty CLAVE; the login stores no hash of an empty text.
    if (guardada.isEmpty()) {
        EXPECT_TRUE(ahora.isEmpty());
    } else {
        // For VIEJO this proves that the login itself replaced the clear text with a hash. For the
        // users stored hashed it shows that the hash needs no renewal.
        EXPECT_FALSE(claveARenovar(ahora)) << "hashed at today's cost: " << ahora.toStdString();
        EXPECT_TRUE(claveCoincide(ahora, guardada));
    }
}

// Values in order: name, user, stored password, whether to hash it, typed password. "SIN CLAVE"
// logs in with the edit left empty, and only VIEJO starts from clear text.
INSTANTIATE_TEST_SUITE_P(
    Claves, EntradaTest,
    ::testing::Values(CasoEntrada{"RightPassword", "ANA", "secreta1", true, "secreta1"},
                      CasoEntrada{"NineCharactersComparedByTheFirstEight", "ANA", "abcdefgh", true,
                                  "abcdefghX"},
                      CasoEntrada{"UserWithoutPassword", "SIN CLAVE", "", true, ""},
                      CasoEntrada{"QuoteInTheName", "O'BRIEN", "irlanda", true, "irlanda"},
                      CasoEntrada{"ClearTextOfAnOlderVersionIsHashed", "VIEJO", "viejo12", false, "viejo12"}),
    [](const ::testing::TestParamInfo<CasoEntrada>& info) { return std::string(info.param.nombre); });

// ---- wrong passwords -------------------------------------------------------------------------

struct CasoFallo
{
    const char* nombre;
    FormularioClave formulario;
    const char* anterior; // UsuarioAnterior: empty at start-up, the previous user at a change of user
};

void PrintTo(const CasoFallo& caso, std::ostream* out)
{
    *out << caso.nombre;
}

class FalloTest : public ClaveUsuarioTest, public ::testing::WithParamInterface<CasoFallo>
{
};

TEST_P(FalloTest, FourMessagesCountDownAndTheFifthWrongPasswordClosesWithoutAUser)
{
    const CasoFallo& caso = GetParam();
    // Has to be set before crearMain(), because the main window is built for the edition in force
    // and the dashboard checks at the end need the Cutora one.
    if (caso.formulario == FormularioClave::NUB)
        EdicionCutora = QStringLiteral("SI");
    TMain& m = crearMain();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("secreta1"), todosLosDerechos());
    anadirUsuario(QStringLiteral("BEA"), QStringLiteral("bea"), todosLosDerechos());
    // Written by hand in place of a real login and change of user, so that the form starts as it
    // would after that user had left.
    UsuarioAnterior = QString::fromUtf8(caso.anterior);

    dialogs.onDialog(objetoFormulario(caso.formulario), [&](QDialog& d) {
        TClaveUsuarioBase& f = formulario(d);
        for (int i = 0; i < 4; ++i) {
            // Types "secreta2" to "secreta5", which differ from ANA's password only in the last
            // character.
            teclear(f, QStringLiteral("secreta") + QString::number(i + 2));
            continuar(f);
            EXPECT_TRUE(f.isVisible());
            // After a failure the form must be ready for the next attempt, with the edit emptied
            // and focused.
            EXPECT_TRUE(f.CampoClave->text().isEmpty());
            EXPECT_TRUE(f.CampoClave->hasFocus());
            // The counter reads 2 after the first failure and 5 after the fourth, while the
            // messages count down 4, 3, 2, 1.
            EXPECT_EQ(f.IntentosClave, i + 2);
        }
        // Differs from the right password only in the capital, so it also shows that case matters.
        // This fifth failure closes the form and brings no message, which is why only four are
        // queued.
        teclear(f, QStringLiteral("Secreta1"));
        continuar(f);
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    // Queued after the form's handler, since the messages come up while the form is open, and from
    // 4 down to 1 because that is how they are shown.
    for (int restan = 4; restan >= 1; --restan)
        esperarMensaje(kDetalle31.arg(restan));

    EXPECT_FALSE(m.PedirClave(caso.formulario));
    EXPECT_EQ(dialogs.messageNumbers(), (QList<int>{31, 31, 31, 31}));
    EXPECT_EQ(ClaveCorrecta, 0);
    EXPECT_TRUE(UsuarioActual.isEmpty());
    EXPECT_FALSE(activoGuardado(QStringLiteral("ANA")));
    EXPECT_FALSE(activoGuardado(QStringLiteral("BEA")));
    // With nobody logged in, the filters go by UsuarioAnterior: BEA at the change of user, an
    // empty name at start-up.
    comprobarFiltros(UsuarioAnterior);
    if (caso.formulario == FormularioClave::NUB) {
        // Of the eighteen dashboard buttons only number 14 stays enabled, the one SoloBotonSalir()
        // also leaves on.
        for (int n = 1; n <= 18; ++n)
            EXPECT_EQ(m.botonPanel(n)->isEnabled(), n == 14) << "dashboard button " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Intentos, FalloTest,
                         ::testing::Values(CasoFallo{"AtStartUp", FormularioClave::Principal, ""},
                                           CasoFallo{"AtAChangeOfUser", FormularioClave::Principal, "BEA"},
                                           CasoFallo{"CutoraFormLeavesOnlySalir", FormularioClave::NUB, ""}),
                         [](const ::testing::TestParamInfo<CasoFallo>& info) {
                             return std::string(info.param.nombre);
                         });

// ---- a user left logged in -------------------------------------------------------------------

class YaActivoTest : public ClaveUsuarioTest, public ::testing::WithParamInterface<bool>
{
};

// The parameter tells whether another workstation clears the ACTIVO mark between the refusal and
// the click on Desbloquear. The user gets in either way, but message 37 comes only when the click
// itself freed him.
TEST_P(YaActivoTest, ActiveUserNeedsDesbloquearAndTheNextContinuarLogsIn)
{
    const bool liberadoEnOtroPuesto = GetParam();
    crearMain();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("secreta1"), todosLosDerechos());
    ponerActivo(QStringLiteral("ANA"), true);

    dialogs.onDialog(QStringLiteral("TClaveUsuario"), [&](QDialog& d) {
        TClaveUsuarioBase& f = formulario(d);
        teclear(f, QStringLiteral("secreta1"));
        // The matched password hides the edit in this form, so finding it visible further down
        // shows that the refusal brought it back.
        EXPECT_FALSE(f.CampoClave->isVisible());
        continuar(f);

        EXPECT_TRUE(f.isVisible());
        // The state between the two steps: the password was right and the user was found active,
        // yet nobody has entered. Code that looks only at ClaveAceptada would take this for a
        // login.
        EXPECT_EQ(f.ClaveAceptada, 1);
        EXPECT_EQ(f.UsuarioYaActivo, 1);
        EXPECT_FALSE(f.usuarioEntrado());
        // The refusal itself leaves the mark as it was.
        EXPECT_TRUE(activoGuardado(QStringLiteral("ANA")));
        EXPECT_FALSE(f.BotonAceptar->isVisible());
        EXPECT_TRUE(f.BotonDesbloquear->isVisible());
        EXPECT_EQ(f.BotonDesbloquear->pos(), f.BotonAceptar->pos()) << "Desbloquear takes Continuar's place";
        EXPECT_TRUE(f.CampoDoctor->text().isEmpty());
        EXPECT_TRUE(f.CampoClave->isVisible());
        EXPECT_TRUE(f.CampoClave->hasFocus());
        // Unlike a wrong password, this one stays in the edit, so after the unlocking Continuar
        // can finish the login without typing it again.
        EXPECT_EQ(f.CampoClave->text(), QStringLiteral("secreta1"));

        // Changes the row behind the open form. The form has to read the mark again on the click,
        // not go by what it saw at Continuar.
        if (liberadoEnOtroPuesto)
            ponerActivo(QStringLiteral("ANA"), false);
        QTest::mouseClick(f.BotonDesbloquear, Qt::LeftButton);
        EXPECT_FALSE(activoGuardado(QStringLiteral("ANA")));
        EXPECT_FALSE(f.BotonDesbloquear->isVisible());
        EXPECT_TRUE(f.BotonAceptar->isVisible());
        EXPECT_TRUE(f.BotonAceptar->hasFocus());

        continuar(f);
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    // Message 35 answers Continuar and 37 answers the later click, so they are queued in that
    // order.
    esperarMensaje(kDetalle35.arg(QStringLiteral("ANA")));
    if (!liberadoEnOtroPuesto)
        esperarMensaje(QStringLiteral("  El usuario ha sido desbloqueado."));

    // Runs the login directly instead of through PedirClave(), so `entrado` is the login's own
    // answer.
    EXPECT_TRUE(ejecutarClaveUsuario(FormularioClave::Principal).entrado);
    EXPECT_EQ(dialogs.messageNumbers(), liberadoEnOtroPuesto ? QList<int>{35} : (QList<int>{35, 37}));
    EXPECT_EQ(ClaveCorrecta, 1);
    EXPECT_EQ(UsuarioActual, QStringLiteral("ANA"));
    EXPECT_TRUE(activoGuardado(QStringLiteral("ANA")));
}

INSTANTIATE_TEST_SUITE_P(Desbloquear, YaActivoTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AlreadyFreedElsewhere" : "StillActive");
                         });

TEST_F(ClaveUsuarioTest, ClosingWhileTheUserIsStillActiveLogsNobodyIn)
{
    crearMain();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("secreta1"), todosLosDerechos());
    ponerActivo(QStringLiteral("ANA"), true);
    dialogs.onDialog(QStringLiteral("TClaveUsuario"), [&](QDialog& d) {
        TClaveUsuarioBase& f = formulario(d);
        teclear(f, QStringLiteral("secreta1"));
        continuar(f);
        // The form is still open at this point, unlike in the handlers that return result().
        // Rejected ends it with the password accepted but the user not entered.
        return int(QDialog::Rejected);
    });
    esperarMensaje(kDetalle35.arg(QStringLiteral("ANA")));

    EXPECT_FALSE(ejecutarClaveUsuario(FormularioClave::Principal).entrado);
    EXPECT_EQ(ClaveCorrecta, 0);
    EXPECT_TRUE(UsuarioActual.isEmpty());
    // An open form is written in the registry as holder of these four tables. Leaving without a
    // login must release them too, or they would stay claimed by a form that is gone.
    for (const char* tabla : {"Doctores", "AuxAgendaConsulta", "AuxAgendaDoctor", "SistemaCalendario"})
        EXPECT_TRUE(titularDe(QString::fromLatin1(tabla)).isEmpty()) << tabla << " released";
}

// ---- the outcome ------------------------------------------------------------------------------

// The login needs no main window: it reports the form, the user who entered and his rights, or
// that nobody did, and leaves acting on it to whoever ran it.
TEST_F(ClaveUsuarioTest, ReportsItsOutcomeWithoutAMainWindow)
{
    // Guards the premise of the test: nothing has created a main window before the login runs.
    ASSERT_EQ(Main, nullptr);
    // Only two of the six rights are given, so a result that carried none of them, or all, would
    // fail.
    DerechosUsuario deBea;
    deBea.consultaDiaria = true;
    deBea.almacen = true;
    anadirUsuario(QStringLiteral("BEA"), QStringLiteral("bea"), deBea);
    const struct
    {
        const char* nombre;
        FormularioClave formulario;
        QStringList claves;
        bool entrado;
    } casos[] = {
        {"user enters", FormularioClave::ZEV, {QStringLiteral("bea")}, true},
        {"five wrong passwords",
         FormularioClave::Principal,
         {QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3"), QStringLiteral("x4"),
          QStringLiteral("x5")},
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The first case leaves it at 1, while the second expects 0.
        ClaveCorrecta = 0;
        dialogs.onDialog(objetoFormulario(caso.formulario), [&](QDialog& d) {
            TClaveUsuarioBase& f = formulario(d);
            // The same loop serves both cases: BEA's password closes the form on the first turn,
            // the wrong ones on the fifth.
            for (const QString& clave : caso.claves) {
                teclear(f, clave);
                continuar(f);
            }
            return f.result();
        });
        if (!caso.entrado)
            for (int restan = 4; restan >= 1; --restan)
                esperarMensaje(kDetalle31.arg(restan));

        const ResultadoClave resultado = ejecutarClaveUsuario(caso.formulario);
        // A handler left over from this case would otherwise be waiting when the next one queues
        // its own.
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(resultado.formulario, caso.formulario);
        EXPECT_EQ(resultado.entrado, caso.entrado);
        EXPECT_EQ(ClaveCorrecta, caso.entrado ? 1 : 0);
        EXPECT_EQ(activoGuardado(QStringLiteral("BEA")), caso.entrado);
        const DerechosUsuario& d = resultado.derechos;
        if (caso.entrado) {
            EXPECT_EQ(resultado.usuario, QStringLiteral("BEA"));
            EXPECT_EQ(UsuarioActual, QStringLiteral("BEA"));
            EXPECT_TRUE(d.consultaDiaria && d.almacen);
            EXPECT_FALSE(d.supervisor || d.diagnosticosTratamientos || d.tarifas || d.presupuestos);
            // Undoes the login for the next case, which expects BEA's mark to be clear and starts
            // with nobody logged in.
            ponerActivo(QStringLiteral("BEA"), false);
            UsuarioActual.clear();
        } else {
            // A failed login reports no name and no rights, so applying its result would grant
            // nothing.
            EXPECT_TRUE(resultado.usuario.isEmpty());
            EXPECT_FALSE(d.supervisor || d.consultaDiaria || d.diagnosticosTratamientos || d.tarifas ||
                         d.almacen || d.presupuestos);
        }
    }
}

// ---- the three forms -------------------------------------------------------------------------

struct CasoEdicion
{
    const char* nombre;
    FormularioClave formulario;
    // This and the next two fields are the values, "SI" or "NO", given to the edition switches
    // before the main window is built.
    const char* zev;
    const char* cutora;
    const char* dental;
    // The form's formName(), which is also the name it writes in the registry as holder of the
    // four tables.
    const char* reclamo;
    // Content of the name field after a match: the greeting with the user, or the user alone in
    // the Cutora form.
    const char* campoDoctor;
    bool claveVisible; // the password edit after a matched password
    bool conImagen;    // the picture, else the label "Introduzca la clave de Usuario"
    // Caption of the main window after the login. Form and switches decide it together: with the
    // Cutora switch on, the main form gives "DERMATOLOGIA.  ANA  " and the NUB form " Cutora 2004.
    // ANA  ".
    const char* titulo;
};

void PrintTo(const CasoEdicion& caso, std::ostream* out)
{
    *out << caso.nombre;
}

class EdicionTest : public ClaveUsuarioTest, public ::testing::WithParamInterface<CasoEdicion>
{
};

// Looks at the form before any typing, then after a matched password, and at the main window once
// PedirClave() has returned. The table claims and the dashboard are checked both inside and after,
// because leaving the form must undo them.
TEST_P(EdicionTest, EachEditionsForm)
{
    const CasoEdicion& caso = GetParam();
    EdicionZEV = QString::fromLatin1(caso.zev);
    EdicionCutora = QString::fromLatin1(caso.cutora);
    ModoDental = QString::fromLatin1(caso.dental);
    TMain& m = crearMain();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("secreta1"), todosLosDerechos());
    m.LClave->show(); // as the change of user leaves it
    const bool nub = caso.formulario == FormularioClave::NUB;

    dialogs.onDialog(objetoFormulario(caso.formulario), [&](QDialog& d) {
        TClaveUsuarioBase& f = formulario(d);
        EXPECT_EQ(f.formulario(), caso.formulario);
        EXPECT_EQ(f.formName(), QString::fromLatin1(caso.reclamo));
        EXPECT_EQ(f.windowTitle(), QStringLiteral(" Clave de Usuario"));
        EXPECT_TRUE(f.isModal());
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(f.CampoClave->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f.BotonAceptar->text(), QStringLiteral("Continuar"));
        EXPECT_EQ(f.BotonDesbloquear->text(), QStringLiteral("Desbloquear"));
        EXPECT_FALSE(f.BotonDesbloquear->isVisible());
        EXPECT_EQ(f.Imagen->isVisible(), caso.conImagen);
        EXPECT_EQ(f.LClave->isVisible(), !caso.conImagen);
        for (const char* tabla : {"Doctores", "AuxAgendaConsulta", "AuxAgendaDoctor", "SistemaCalendario"})
            EXPECT_EQ(titularDe(QString::fromLatin1(tabla)), QString::fromLatin1(caso.reclamo)) << tabla;
        EXPECT_EQ(m.botonPanel(1)->isEnabled(), !nub) << "the Cutora form switches the dashboard off";

        // The password shows as stars, and Esc does not leave the login.
        f.CampoClave->setFocus();
        QTest::keyClicks(f.CampoClave, QStringLiteral("abc"));
        EXPECT_EQ(f.CampoClave->displayText(), QStringLiteral("***"));
        // A QDialog closes on Escape by default, so the form has to hold the key back itself.
        QTest::keyClick(f.CampoClave, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());

        teclear(f, QStringLiteral("secreta1"));
        EXPECT_EQ(f.CampoDoctor->text(), QString::fromUtf8(caso.campoDoctor));
        // The main form hides the edit once the password matches; the ZEV and Cutora forms keep it
        // on screen.
        EXPECT_EQ(f.CampoClave->isVisible(), caso.claveVisible);
        continuar(f);
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });

    EXPECT_TRUE(m.PedirClave(caso.formulario));
    EXPECT_EQ(ClaveCorrecta, 1);
    EXPECT_EQ(m.windowTitle(), QString::fromUtf8(caso.titulo));
    EXPECT_FALSE(m.LClave->isVisible());
    // The Cutora form had switched this button off while it was open, and a successful login must
    // switch it on again.
    EXPECT_TRUE(m.botonPanel(1)->isEnabled());
    for (const char* tabla : {"Doctores", "AuxAgendaConsulta", "AuxAgendaDoctor", "SistemaCalendario"})
        EXPECT_TRUE(titularDe(QString::fromLatin1(tabla)).isEmpty()) << tabla << " released";
}

// "MainWithCutoraSwitch" shows that form and edition are separate choices: the main form runs with
// the Cutora switch on, and then the label takes the place of the picture.
INSTANTIATE_TEST_SUITE_P(
    Formularios, EdicionTest,
    ::testing::Values(CasoEdicion{"Main", FormularioClave::Principal, "NO", "NO", "NO", "ClaveUsuario",
                                  "Buenos Días, ANA", false, true, " Velmora.  ANA  "},
                      CasoEdicion{"MainDental", FormularioClave::Principal, "NO", "NO", "SI", "ClaveUsuario",
                                  "Buenos Días, ANA", false, true, " Velmora Dental.  ANA  "},
                      CasoEdicion{"MainWithCutoraSwitch", FormularioClave::Principal, "NO", "SI", "NO",
                                  "ClaveUsuario", "Buenos Días, ANA", false, false, "DERMATOLOGIA.  ANA  "},
                      CasoEdicion{"ZEV", FormularioClave::ZEV, "SI", "NO", "NO", "ClaveUsuarioZEV",
                                  "Buenos Días, ANA", true, true, " ZEV 2004.  ANA  "},
                      CasoEdicion{"Cutora", FormularioClave::NUB, "NO", "SI", "NO", "ClaveUsuarioNUB", "ANA",
                                  true, true, " Cutora 2004.  ANA  "}),
    [](const ::testing::TestParamInfo<CasoEdicion>& info) { return std::string(info.param.nombre); });

// ---- greeting --------------------------------------------------------------------------------

TEST_F(ClaveUsuarioTest, GreetingFollowsTheClock)
{
    crearMain();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("secreta1"));
    // The times sit close to the changes of greeting. 20:00:59 is still "Buenas Tardes" and 20:01
    // is "Buenas Noches", so the seconds do not count; 5:59 still belongs to the night.
    const struct
    {
        QTime hora;
        const char* saludo;
    } casos[] = {
        {QTime(14, 0), "Buenas Tardes"}, {QTime(20, 0, 59), "Buenas Tardes"}, {QTime(20, 1), "Buenas Noches"},
        {QTime(5, 59), "Buenas Noches"}, {QTime(9, 30), "Buenos Días"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.hora.toString().toStdString());
        // Built directly rather than through the dialog runner, with a new form for each time. The
        // clock reads `caso` by reference, which is fine because the form is destroyed first in
        // each turn.
        TClaveUsuarioZEV f(main.get());
        f.ponerReloj([&] { return caso.hora; });
        ASSERT_TRUE(test::showActive(f));
        teclear(f, QStringLiteral("secreta1"));
        EXPECT_EQ(f.CampoDoctor->text(), QString::fromUtf8(caso.saludo) + QStringLiteral(", ANA"));
        // Ends the form after the match but without Continuar. The greeting alone must not log
        // anyone in or set the ACTIVO mark.
        f.terminar();
        EXPECT_FALSE(f.usuarioEntrado());
    }
    EXPECT_EQ(ClaveCorrecta, 0);
    EXPECT_FALSE(activoGuardado(QStringLiteral("ANA")));
}

// ---- per-user rows ---------------------------------------------------------------------------

TEST_F(ClaveUsuarioTest, NewWorkstationGetsOneRowPerUserAndAChangeOfUserAddsNone)
{
    TMain& m = crearMain();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("secreta1"), todosLosDerechos());
    anadirUsuario(QStringLiteral("BEA"), QStringLiteral("bea"), todosLosDerechos());
    anadirUsuario(QStringLiteral("O'BRIEN"), QStringLiteral("irlanda"), todosLosDerechos());
    // Another workstation already gave BEA her row of the shared calendar settings.
    datos->SistemaCalendario->Open();
    datos->SistemaCalendario->Append();
    datos->SistemaCalendarioUSUARIO->setAsString(QStringLiteral("BEA"));
    datos->SistemaCalendarioCOLOR_CITA->setValue(3);
    datos->SistemaCalendario->Post();
    datos->SistemaCalendario->Close();

    auto entrarCon = [&](const QString& clave) {
        dialogs.onDialog(QStringLiteral("TClaveUsuario"), [&](QDialog& d) {
            TClaveUsuarioBase& f = formulario(d);
            teclear(f, clave);
            continuar(f);
            return f.result();
        });
    };
    // Exactly one row per user and table: 0 would mean a row was not made, 2 that a login added
    // one that was already there, as could happen with BEA's calendar row.
    auto comprobarFilas = [&] {
        for (const char* usuario : {"ANA", "BEA", "O'BRIEN"})
            for (const char* tabla : {"AuxAgendaConsulta", "AuxAgendaDoctor", "SistemaCalendario"})
                EXPECT_EQ(filasDe(QString::fromLatin1(tabla), QString::fromLatin1(usuario)), 1)
                    << tabla << " " << usuario;
    };

    entrarCon(QStringLiteral("irlanda"));
    EXPECT_TRUE(ejecutarClaveUsuario(FormularioClave::Principal).entrado);
    comprobarFilas();
    // ANA has not logged in yet; O'BRIEN's login made her row. These are the values a new row
    // starts with: colours 8 and 7 and two switches off.
    QSqlQuery q = datos->Database1->exec(
        QStringLiteral("SELECT COLOR_CITA, COLOR_DESCANSO, PACIENTE_ABREVIADO, AGENDA_AUTOMATICA "
                       "FROM SistemaCalendario WHERE USUARIO = ?"),
        {QStringLiteral("ANA")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 8);
    EXPECT_EQ(q.value(1).toInt(), 7);
    // Checked apart from the value because a null also turns into false through toBool().
    EXPECT_FALSE(q.value(2).isNull());
    EXPECT_FALSE(q.value(2).toBool());
    EXPECT_FALSE(q.value(3).isNull());
    EXPECT_FALSE(q.value(3).toBool());
    // Releases the open result before the change of user writes to the tables.
    q.finish();
    EXPECT_EQ(filasDe(QStringLiteral("SistemaCalendario"), QStringLiteral("BEA")), 1);

    // The change of user: O'BRIEN leaves, BEA comes in.
    entrarCon(QStringLiteral("bea"));
    m.CambiarUsuario();
    // The outgoing user becomes UsuarioAnterior and loses his ACTIVO mark, while the incoming one
    // gets his.
    EXPECT_EQ(UsuarioAnterior, QStringLiteral("O'BRIEN"));
    EXPECT_EQ(UsuarioActual, QStringLiteral("BEA"));
    EXPECT_FALSE(activoGuardado(QStringLiteral("O'BRIEN")));
    EXPECT_TRUE(activoGuardado(QStringLiteral("BEA")));
    comprobarFilas();
    comprobarFiltros(QStringLiteral("BEA"));
    EXPECT_EQ(m.windowTitle(), QStringLiteral(" Velmora.  BEA  "));
}

// Five wrong passwords at a change of user, or at a booking for another doctor: the previous
// user goes on working, logged in again with his own rights, and no agenda opens.
TEST_F(ClaveUsuarioTest, FailedChangeOfUserKeepsThePreviousUserWithHisRights)
{
    ModoNotasAgenda = QStringLiteral("SI");
    int agendasAbiertas = 0;
    // Counts the agendas that would open; the count must still be 0 at the end.
    registrarVentana(QStringLiteral("TCitasAgenda"), [&agendasAbiertas](QWidget* parent) {
        ++agendasAbiertas;
        return new ui::FormBase(QStringLiteral("CitasAgenda"), parent);
    });
    TMain& m = crearMain();
    // BEA's rights differ from ANA's, so the actions checked below tell whose rights are in force.
    DerechosUsuario soloConsulta;
    soloConsulta.consultaDiaria = true;
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("secreta1"), todosLosDerechos());
    anadirUsuario(QStringLiteral("BEA"), QStringLiteral("bea"), soloConsulta);

    auto entrarCon = [&](const QStringList& claves) {
        // `claves` is copied because the handler runs after entrarCon() has returned, when the
        // caller's list no longer exists.
        dialogs.onDialog(QStringLiteral("TClaveUsuario"), [&, claves](QDialog& d) {
            TClaveUsuarioBase& f = formulario(d);
            for (const QString& clave : claves) {
                teclear(f, clave);
                continuar(f);
            }
            return f.result();
        });
    };
    entrarCon({QStringLiteral("bea")});
    // A real first login, so that there is a previous user to go back to.
    ASSERT_TRUE(m.PedirClave(FormularioClave::Principal));
    ASSERT_TRUE(activoGuardado(QStringLiteral("BEA")));

    // Tries both ways of asking for a login over a working user. The second pass starts from what
    // the first one left, so it also shows that BEA was fully restored.
    for (const bool porTimer : {false, true}) {
        SCOPED_TRACE(porTimer ? "booking for another doctor" : "change of user");
        entrarCon({QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3"), QStringLiteral("x4"),
                   QStringLiteral("x5")});
        for (int restan = 4; restan >= 1; --restan)
            esperarMensaje(kDetalle31.arg(restan));
        if (porTimer) {
            // Asks for the booking and calls the timer's handler at once, without waiting for it
            // to fire. The request must be cleared even though the login fails.
            CitaOtroDoctor = 1;
            m.Timer2->start();
            m.Timer2Timer();
            EXPECT_EQ(CitaOtroDoctor, 0);
        } else {
            m.CambiarUsuario();
        }
        EXPECT_TRUE(dialogs.allUsed());
        // A failed PedirClave() by itself leaves no current user and ClaveCorrecta at 0, as
        // FalloTest shows. Here BEA's login has to be put back on top of that.
        EXPECT_EQ(UsuarioActual, QStringLiteral("BEA"));
        EXPECT_EQ(ClaveCorrecta, 1);
        EXPECT_TRUE(activoGuardado(QStringLiteral("BEA")));
        EXPECT_FALSE(activoGuardado(QStringLiteral("ANA")));
        comprobarFiltros(QStringLiteral("BEA"));
        // The outcome of having consultaDiaria alone: action 4 stays enabled, while 6 and 16 are
        // off.
        EXPECT_TRUE(m.Action(4)->isEnabled());
        EXPECT_FALSE(m.Action(6)->isEnabled())
            << "the change of user gave it back; BEA's rights take it again";
        EXPECT_FALSE(m.Action(16)->isEnabled());
        EXPECT_FALSE(m.LClave->isVisible());
        EXPECT_EQ(m.windowTitle(), QStringLiteral(" Velmora.  BEA  "));
    }
    EXPECT_EQ(agendasAbiertas, 0);
}

} // namespace
