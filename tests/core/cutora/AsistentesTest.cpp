// The first-run wizards, the notice, the import window, the about box and the links window, driven
// as a person uses them, on each engine.
#include "CutoraFixture.h"
#include "core/ConAcercaDe.h"
#include "core/ConAsistenteInicio.h"
#include "core/ConAsistenteInicio2.h"
#include "core/ConDisclaimer.h"
#include "core/ConEnlacesInteres.h"
#include "core/ConFiltrarCutora.h"
#include "core/PanelDesplazable.h"
#include "core/Usuarios.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTest>

using namespace velmora;
using velmora::test::CutoraTest;
using velmora::test::ScriptedDialogs;
using velmora::test::showActive;
using velmora::test::typeText;
using velmora::test::waitFor;

namespace {

// Runs the first-run wizards and the small windows around them with mouse and keys, against a data
// module that already holds one user, OTRO. The import tests build an old database and a disk
// folder to search through the base fixture, then compare the rows brought over, the registered
// data source and the messages shown. A count of 1 in Doctores therefore means that nobody was
// made, and 2 that the wizard's supervisor was added. The wizard helpers fill the user page and
// walk to the last page, so the tests start from the step they are about.
class AsistentesTest : public CutoraTest
{
protected:
    void SetUp() override
    {
        CutoraTest::SetUp();
        if (!datos)
            return;
        // A user of a workstation installed again over the practice's data.
        test::anadirDoctor(*datos, QStringLiteral("OTRO"), [this] {
            // The password is stored enciphered, as the program expects it, so that typing otra1
            // in a wizard can be recognised as one already in use.
            datos->DoctoresCLAVE->setAsString(cifrarClave(QStringLiteral("otra1")));
        });
    }

    QVariant doctor(const QString& usuario, const QString& nombreCampo)
    {
        // Looks the row up by user name and returns the raw value, which lets a test tell NULL
        // from false.
        return campo(*datos->Doctores, {usuario}, nombreCampo);
    }

    static void rellenar(AsistenteUsuario& asistente, const QString& nombre, const QString& clave,
                         const QString& confirmacion)
    {
        // Emptied first because a test may fill the same page several times, and text from the
        // last case would spoil the next. An empty argument then leaves its edit empty.
        for (QLineEdit* edit : {asistente.Edit1, asistente.NuevaClave, asistente.RepetirClave})
            edit->clear();
        typeText(asistente.Edit1, nombre);
        typeText(asistente.NuevaClave, clave);
        typeText(asistente.RepetirClave, confirmacion);
    }

    // The Cutora wizard shown on its last page, with the supervisor JEFA typed and the import
    // ticked.
    static void hastaElFiltro(TAsistenteInicio& asistente)
    {
        // A failed assertion here returns only from this helper; the calling test goes on and
        // fails at its later checks.
        ASSERT_TRUE(showActive(asistente));
        QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
        rellenar(asistente, QStringLiteral("JEFA"), QStringLiteral("jefa1"), QStringLiteral("jefa1"));
        // Passes the checks of the user page, which is why it has to be filled with valid values
        // first.
        QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
        asistente.CheckFiltrar->setChecked(true);
    }

    static bool cerrada(QDialog& ventana)
    {
        // Waits instead of looking once, since the window may close only after events are
        // processed. The dialog must still exist, so this is no use for one that may have been
        // deleted.
        return waitFor([&] { return !ventana.isVisible(); });
    }
};

// One wrong filling of the user page, with the edit the balloon must point at and its text.
struct CasoUsuario
{
    const char* nombre;
    const char* usuario;
    const char* clave;
    const char* confirmacion;
    // A pointer to member of the common base, so the table can name an edit before any wizard
    // exists.
    QLineEdit* AsistenteUsuario::*campo;
    const char* texto;
};

// The four checks of the user page, and the password another user has, each with its balloon
// beside its field; the page stays and nobody is made. Then a one-character password passes.
TEST_P(AsistentesTest, TheUserPageKeepsWrongInputWithABalloonAndMakesASupervisor)
{
    // The checks need the data module; without one the test ends here.
    if (!datos)
        return;
    // Each case is valid up to the check it aims at. The blank password is repeated identically,
    // so only the check for blanks can refuse it, and x against X shows that upper and lower case
    // count as different.
    const CasoUsuario casos[] = {
        {"a name of blanks", "   ", "x", "x", &AsistenteUsuario::Edit1,
         "El nombre de Usuario NO puede estar vacío."},
        {"no password", "ANA", "", "x", &AsistenteUsuario::NuevaClave,
         "Debe teclear una clave para el usuario."},
        {"a password of blanks", "ANA", "  ", "  ", &AsistenteUsuario::NuevaClave,
         "Debe teclear una clave para el usuario."},
        {"no confirmation", "ANA", "x", "", &AsistenteUsuario::RepetirClave,
         "Confirme la clave de usuario introducida."},
        {"different passwords", "ANA", "x", "X", &AsistenteUsuario::NuevaClave,
         "La clave de usuario y la repetición de la misma NO coinciden. Teclee de nuevo la clave y "
         "confírmela a "
         "continuación."},
        {"another user's password", "ANA", "otra1", "otra1", &AsistenteUsuario::NuevaClave,
         "La Clave que ha introducido ya está siendo utilizada por otro usuario. Cambie dicha clave por "
         "otra."},
    };
    TAsistenteInicio2 asistente;
    ASSERT_TRUE(showActive(asistente));
    EXPECT_EQ(asistente.windowTitle(), QStringLiteral(" Asistente Inicial"));
    EXPECT_EQ(asistente.Titulo->text(), QStringLiteral("Consideraciones Generales"));
    QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
    EXPECT_EQ(asistente.Titulo->text(), QStringLiteral("Configuración de Usuario Inicial"));
    ui::Balloon* globo = ui::Balloon::of(&asistente);
    for (const CasoUsuario& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        rellenar(asistente, QString::fromUtf8(caso.usuario), QString::fromUtf8(caso.clave),
                 QString::fromUtf8(caso.confirmacion));
        QTest::mouseClick(asistente.BotonFinalizar, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return globo->isShowing(); }));
        EXPECT_EQ(globo->control(), asistente.*caso.campo);
        EXPECT_EQ(globo->text(), QString::fromUtf8(caso.texto));
        EXPECT_TRUE(asistente.isVisible());
        // Pages are counted from 0, so 1 is the user page.
        EXPECT_EQ(asistente.pagina(), 1);
        // The one row is OTRO, put there by SetUp.
        EXPECT_EQ(filas(QStringLiteral("Doctores")), 1);
        // A click on an edit takes the balloon away.
        QTest::mouseClick(asistente.Edit1, Qt::LeftButton);
        EXPECT_FALSE(globo->isShowing());
    }

    // The same name that was refused above is accepted once the password is neither blank nor in
    // use.
    rellenar(asistente, QStringLiteral("ANA"), QStringLiteral("x"), QStringLiteral("x"));
    QTest::mouseClick(asistente.BotonFinalizar, Qt::LeftButton);
    ASSERT_TRUE(cerrada(asistente));
    EXPECT_EQ(asistente.result(), QDialog::Accepted);
    // Compared through claveCoincide because the stored value is not the typed text.
    EXPECT_TRUE(claveCoincide(doctor(QStringLiteral("ANA"), QStringLiteral("CLAVE")).toString(),
                              QStringLiteral("x")));
    for (const char* derecho : {"TARIFAS", "CONFIGURAR_AGENDA", "CITAS_CONSULTA", "CONSULTA_DIARIA",
                                "ALMACEN", "PRESUPUESTOS", "DIAGNOSTICOS_TRATAMIENTOS", "SUPERVISOR"})
        EXPECT_EQ(doctor(QStringLiteral("ANA"), QString::fromLatin1(derecho)), QVariant(true)) << derecho;
    // The one right in this test that is expected to be off: a supervisor is not limited in that
    // way.
    EXPECT_EQ(doctor(QStringLiteral("ANA"), QStringLiteral("PACIENTES_PROPIOS")), QVariant(false));
    // NULL, not false: with the commission switch not set by this test, the field is left
    // unwritten.
    EXPECT_TRUE(doctor(QStringLiteral("ANA"), QStringLiteral("APLICAR_COMISION")).isNull());
    EXPECT_TRUE(doctor(QStringLiteral("ANA"), QStringLiteral("ESPECIALIDAD")).isNull());
}

TEST_P(AsistentesTest, AnExistingNameMakesNobodyAndTheWizardCloses)
{
    if (!datos)
        return;
    // Set for the second half; in the first half no user is made, so it has nothing to act on.
    ModoComisiones = QStringLiteral("SI");
    // Kept to prove that the existing user's password is not replaced by the one typed in the
    // wizard.
    const QString antes = doctor(QStringLiteral("OTRO"), QStringLiteral("CLAVE")).toString();
    TAsistenteInicio2 asistente;
    ASSERT_TRUE(showActive(asistente));
    QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
    rellenar(asistente, QStringLiteral("OTRO"), QStringLiteral("nueva1"), QStringLiteral("nueva1"));
    QTest::mouseClick(asistente.BotonFinalizar, Qt::LeftButton);
    // Unlike a wrong field, a name that exists does not hold the page: the wizard ends and the
    // table stays as it was.
    ASSERT_TRUE(cerrada(asistente));
    EXPECT_EQ(filas(QStringLiteral("Doctores")), 1);
    EXPECT_EQ(doctor(QStringLiteral("OTRO"), QStringLiteral("CLAVE")).toString(), antes);

    // With the commission switch the new supervisor applies no commission.
    TAsistenteInicio2 otro;
    ASSERT_TRUE(showActive(otro));
    QTest::mouseClick(otro.BotonSiguiente, Qt::LeftButton);
    rellenar(otro, QStringLiteral("JEFA"), QStringLiteral("jefa1"), QStringLiteral("jefa1"));
    QTest::mouseClick(otro.BotonFinalizar, Qt::LeftButton);
    ASSERT_TRUE(cerrada(otro));
    // With the switch on, the field is written as false, where the previous test finds it NULL.
    EXPECT_EQ(doctor(QStringLiteral("JEFA"), QStringLiteral("APLICAR_COMISION")), QVariant(false));
}

// The wizard closes only while "Finalizar" is enabled; only the shown page's text runs.
TEST_P(AsistentesTest, TheWizardsPagesButtonsAndClosing)
{
    if (!datos)
        return;
    TAsistenteInicio asistente;
    ASSERT_TRUE(showActive(asistente));
    struct Estado
    {
        int pagina;
        // The expected enabled state of each of the three buttons on that page.
        bool atras, siguiente, finalizar;
    };
    // Checks the page, the buttons and the running texts together, so that a page change that
    // forgets one of them is caught.
    const auto comprobar = [&](const Estado& e) {
        EXPECT_EQ(asistente.pagina(), e.pagina);
        EXPECT_EQ(asistente.BotonAtras->isEnabled(), e.atras);
        EXPECT_EQ(asistente.BotonSiguiente->isEnabled(), e.siguiente);
        EXPECT_EQ(asistente.BotonFinalizar->isEnabled(), e.finalizar);
        // Exactly one of the three texts may be running: the one of the page shown.
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(asistente.textoPagina(p)->enMarcha(), p == e.pagina) << p;
    };
    comprobar({0, false, true, false});
    EXPECT_EQ(asistente.Titulo->text(), QStringLiteral("Consideraciones Generales"));
    // Finishing is not possible on this page, so neither the close box nor Escape may end the
    // wizard.
    asistente.close();
    QTest::keyClick(&asistente, Qt::Key_Escape);
    EXPECT_TRUE(asistente.isVisible());

    QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
    comprobar({1, true, true, false});
    EXPECT_EQ(asistente.Titulo->text(), QStringLiteral("Paso 1. Configuración de Usuario Supervisor"));
    // The page is still empty, so this click must stay on it and raise the balloon.
    QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
    comprobar({1, true, true, false});
    EXPECT_TRUE(ui::Balloon::of(&asistente)->isShowing());
    rellenar(asistente, QStringLiteral("JEFA"), QStringLiteral("j"), QStringLiteral("j"));
    QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
    comprobar({2, true, false, true});
    EXPECT_FALSE(ui::Balloon::of(&asistente)->isShowing());
    EXPECT_EQ(asistente.Titulo->text(), QStringLiteral("Paso 2. Filtro de Datos"));
    EXPECT_FALSE(asistente.CheckFiltrar->isChecked());
    // Passing the user page only checks the input; the supervisor is not stored until the wizard
    // is finished.
    EXPECT_EQ(filas(QStringLiteral("Doctores")), 1);

    QTest::mouseClick(asistente.BotonAtras, Qt::LeftButton);
    comprobar({1, true, true, false});
    QTest::mouseClick(asistente.BotonAtras, Qt::LeftButton);
    comprobar({0, false, true, false});
    asistente.close();
    EXPECT_TRUE(asistente.isVisible());

    // Two clicks are enough to reach the last page again, because the user page has kept what was
    // typed before going back.
    QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
    QTest::mouseClick(asistente.BotonSiguiente, Qt::LeftButton);
    comprobar({2, true, false, true});
    // Closed here, by its close box, it makes nobody; its texts stop.
    asistente.close();
    ASSERT_TRUE(cerrada(asistente));
    EXPECT_EQ(filas(QStringLiteral("Doctores")), 1);
    // A text that kept running would go on working for a window that has been closed.
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE(asistente.textoPagina(p)->enMarcha());
}

// "Finalizar" with the box ticked: the first "di.dat" of the depth-first walk (subfolders before
// a folder's own file) becomes the data source and its data come in.
TEST_P(AsistentesTest, TheCutoraWizardImportsTheFirstFileOfTheWalk)
{
    if (!datos)
        return;
    // Two empty files that must lose to the real one. The file in the root is read after its
    // subfolders, and the one in zz must not be chosen before base() either.
    for (const char* otro : {"/di.dat", "/zz/DI.DAT"}) {
        QDir().mkpath(QFileInfo(disco() + QString::fromLatin1(otro)).path());
        QFile vacio(disco() + QString::fromLatin1(otro));
        ASSERT_TRUE(vacio.open(QIODevice::WriteOnly));
    }
    // One row of each kind in the old database, so each count of 1 below shows that its table was
    // brought over.
    paciente(1, {{QStringLiteral("nombre"), QStringLiteral("VIEJO")}});
    compania(2, QStringLiteral("VIEJA"));
    consulta(1, QDateTime(QDate(2003, 3, 3), QTime(3, 0)));
    TAsistenteInicio asistente;
    hastaElFiltro(asistente);
    ScriptedDialogs dialogos;
    QTest::mouseClick(asistente.BotonFinalizar, Qt::LeftButton);
    ASSERT_TRUE(cerrada(asistente));
    EXPECT_TRUE(dialogos.seen().isEmpty());
    EXPECT_FALSE(asistente.GrupoFiltrando->isVisible());
    // The registered path tells which of the files was chosen, which the row counts alone would
    // not say.
    EXPECT_TRUE(odbcIniTexto().contains(base())) << odbcIniTexto().toStdString();
    // OTRO and the new supervisor JEFA.
    EXPECT_EQ(filas(QStringLiteral("Doctores")), 2);
    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 1);
    EXPECT_EQ(filas(QStringLiteral("Companias")), 1);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
    EXPECT_EQ(SinCopiaPaciente, 0);
}

TEST_P(AsistentesTest, WithoutTheOldDatabaseTheWizardSaysNothingAndTheImportWindowSays126)
{
    if (!datos)
        return;
    // The connection is let go before its file is removed.
    fuente.reset();
    QFile::remove(base());
    TAsistenteInicio asistente;
    hastaElFiltro(asistente);
    {
        ScriptedDialogs dialogos;
        QTest::mouseClick(asistente.BotonFinalizar, Qt::LeftButton);
        ASSERT_TRUE(cerrada(asistente));
        // Having nothing to import is normal on a first run, so the wizard stays silent about it.
        EXPECT_TRUE(dialogos.seen().isEmpty());
    }
    // The supervisor is made all the same, although the import found nothing.
    EXPECT_EQ(filas(QStringLiteral("Doctores")), 2);
    EXPECT_TRUE(odbcIniTexto().isEmpty());

    // In the import window the user asked for the data explicitly, so the same lack is told, with
    // message 126.
    TFiltrarCutora filtrar;
    ASSERT_TRUE(showActive(filtrar));
    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(126);
    QTest::mouseClick(filtrar.BotonContinuar, Qt::LeftButton);
    ASSERT_TRUE(cerrada(filtrar));
    EXPECT_TRUE(dialogos.allUsed());
}

TEST_P(AsistentesTest, TheImportWindowAddsWhatIsMissingAndSays125)
{
    if (!datos)
        return;
    paciente(1);
    consulta(1, QDateTime(QDate(2003, 3, 3), QTime(3, 0)));
    {
        TFiltrarCutora filtrar;
        ASSERT_TRUE(showActive(filtrar));
        EXPECT_EQ(filtrar.windowTitle(),
                  QStringLiteral("Filtrar Bases de Datos de versión anterior de Cutora"));
        EXPECT_TRUE(filtrar.Texto->enMarcha());
        ScriptedDialogs dialogos;
        // Cancelled before the search has started: nothing is read and nothing said.
        QTest::mouseClick(filtrar.BotonCancelar, Qt::LeftButton);
        ASSERT_TRUE(cerrada(filtrar));
        EXPECT_TRUE(dialogos.seen().isEmpty());
        EXPECT_EQ(filas(QStringLiteral("Pacientes")), 0);
    }
    // A new window, because the first one ended with its cancellation.
    TFiltrarCutora filtrar;
    ASSERT_TRUE(showActive(filtrar));
    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(125);
    QTest::mouseClick(filtrar.BotonContinuar, Qt::LeftButton);
    ASSERT_TRUE(cerrada(filtrar));
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 1);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 1);
    // The import must not leave the table open behind it.
    EXPECT_FALSE(datos->Pacientes->Active());
    EXPECT_FALSE(filtrar.Texto->enMarcha());
}

// The search of the disk runs while the window answers: it shows and names where it reads, and
// "Cancelar", Esc, the end a termination request gives to modal windows, or the window's end stop
// it; a stop brings nothing over and registers no data source, though the old database is there.
TEST_P(AsistentesTest, TheImportWindowsSearchCanBeLeftAndLeavingChangesNothing)
{
    if (!datos)
        return;
    paciente(1);
    consulta(1, QDateTime(QDate(2003, 3, 3), QTime(3, 0)));
    struct Caso
    {
        const char* nombre;
        // The way of leaving, given the window so that the last case can delete it.
        std::function<void(TFiltrarCutora&)> salir;
    };
    // The first three leave a closed window that can still be examined; the fourth destroys it in
    // the middle of the search.
    const Caso casos[] = {
        {"Cancelar", [](TFiltrarCutora& v) { QTest::mouseClick(v.BotonCancelar, Qt::LeftButton); }},
        {"Esc", [](TFiltrarCutora& v) { QTest::keyClick(&v, Qt::Key_Escape); }},
        {"the program's end", [](TFiltrarCutora& v) { v.reject(); }},
        {"the window's end", [](TFiltrarCutora& v) { delete &v; }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Created on the heap because one case deletes it; the QPointer becomes null then and
        // tells the two outcomes apart.
        auto* filtrar = new TFiltrarCutora;
        QPointer<TFiltrarCutora> viva(filtrar);
        ASSERT_TRUE(showActive(*filtrar));
        ScriptedDialogs dialogos;
        QTest::mouseClick(filtrar->BotonContinuar, Qt::LeftButton);
        // Back from the click at once, the window open and the search under way.
        ASSERT_TRUE(viva);
        EXPECT_TRUE(filtrar->isVisible());
        EXPECT_TRUE(filtrar->GrupoFiltrando->isVisibleTo(filtrar));
        EXPECT_TRUE(filtrar->GrupoFiltrando->buscando());
        EXPECT_TRUE(filtrar->GrupoFiltrando->Carpeta->toolTip().startsWith(disco()));
        // Disabled during the search, so a second one cannot be started on top of it.
        EXPECT_FALSE(filtrar->BotonContinuar->isEnabled());
        EXPECT_TRUE(filtrar->BotonCancelar->isEnabled());
        caso.salir(*filtrar);
        // After the deleting case the plain pointer is dangling, so the window is read only while
        // the QPointer still holds it.
        if (viva) {
            EXPECT_FALSE(filtrar->isVisible());
            EXPECT_FALSE(filtrar->GrupoFiltrando->buscando());
        }
        // Whatever the search had reached, nothing follows.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogos.seen().isEmpty());
        EXPECT_EQ(filas(QStringLiteral("Pacientes")), 0);
        EXPECT_EQ(filas(QStringLiteral("Consulta")), 0);
        EXPECT_TRUE(odbcIniTexto().isEmpty());
        // Frees the window in the first three cases; in the fourth the pointer is null and delete
        // does nothing.
        delete viva.data();
    }
}

// An old database without its consultations, brought by the first-run wizard and later by the
// import window: each time the error box says that the import stopped, at which table and with what
// brought over; no message 125 follows, and the window is done.
TEST_P(AsistentesTest, AnImportThatStopsIsToldInTheErrorBox)
{
    if (!datos)
        return;
    // Makes an old database that lacks the table Consulta, so the import has to stop when it gets
    // there.
    nuevaFuente(QStringLiteral("Consulta"));
    paciente(1);
    const QString detenido = QStringLiteral(
        "El traspaso de datos de la versión anterior se ha detenido al leer la tabla \"Consulta\".\n");
    {
        TAsistenteInicio asistente;
        hastaElFiltro(asistente);
        ScriptedDialogs dialogos;
        dialogos.onMessageBox(QMessageBox::Ok);
        QTest::mouseClick(asistente.BotonFinalizar, Qt::LeftButton);
        ASSERT_TRUE(cerrada(asistente));
        // Exactly one dialog: the error box is not followed by the message of a finished import.
        ASSERT_EQ(dialogos.seen().size(), 1);
        const QString texto = dialogos.seen().first().text;
        EXPECT_TRUE(texto.startsWith(detenido)) << texto.toStdString();
        // What came over before the stop is kept and counted: one patient, in the singular.
        EXPECT_TRUE(texto.contains(QStringLiteral("Se han traspasado 1 paciente, 0 compañías y 0 consultas")))
            << texto.toStdString();
        // The failed import does not undo the supervisor.
        EXPECT_EQ(filas(QStringLiteral("Doctores")), 2);
    }
    TFiltrarCutora filtrar;
    ASSERT_TRUE(showActive(filtrar));
    ScriptedDialogs dialogos;
    dialogos.onMessageBox(QMessageBox::Ok);
    QTest::mouseClick(filtrar.BotonContinuar, Qt::LeftButton);
    ASSERT_TRUE(cerrada(filtrar));
    ASSERT_EQ(dialogos.seen().size(), 1);
    // Zero tells the plain error box from one of the numbered messages such as 125.
    EXPECT_EQ(dialogos.seen().first().messageNumber, 0);
    const QString texto = dialogos.seen().first().text;
    EXPECT_TRUE(texto.startsWith(detenido)) << texto.toStdString();
    // The patient is already there from the first attempt, so this time 0 are counted as brought
    // over.
    EXPECT_TRUE(texto.contains(QStringLiteral("Se han traspasado 0 pacientes, 0 compañías y 0 consultas")))
        << texto.toStdString();
    EXPECT_EQ(SinCopiaPaciente, 0);
    // The second attempt made no duplicate.
    EXPECT_EQ(filas(QStringLiteral("Pacientes")), 1);
}

TEST_P(AsistentesTest, TheNoticeClosesOnlyOnceItsTextHasRunThrough)
{
    if (!datos)
        return;
    TDisclaimer aviso;
    ASSERT_TRUE(showActive(aviso));
    EXPECT_EQ(aviso.windowTitle(), QStringLiteral(" ADVERTENCIA"));
    EXPECT_EQ(aviso.Titulo->text(), QStringLiteral("Uso del producto y Protección de Datos"));
    EXPECT_TRUE(aviso.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The clock is the test's.
    aviso.Texto->detener();
    // With the text's own clock stopped, it advances only through the calls to paso below, and the
    // result does not depend on timing.
    EXPECT_FALSE(aviso.BotonAceptar->isEnabled());
    aviso.close();
    QTest::keyClick(&aviso, Qt::Key_Escape);
    EXPECT_TRUE(aviso.isVisible());
    const int pasos = aviso.Texto->pasosPorVuelta();
    // With a single step the loop below would do nothing and the state just before the end would
    // never be tested.
    ASSERT_GT(pasos, 1);
    // Starts at 1 and so makes one step fewer than a full turn: with 10 steps it makes 9, and the
    // button must still be disabled.
    for (int i = 1; i < pasos; ++i)
        aviso.Texto->paso();
    EXPECT_FALSE(aviso.BotonAceptar->isEnabled());
    aviso.close();
    EXPECT_TRUE(aviso.isVisible());
    // The last step completes the turn, and only this one enables the button.
    aviso.Texto->paso();
    EXPECT_TRUE(aviso.BotonAceptar->isEnabled());
    QTest::mouseClick(aviso.BotonAceptar, Qt::LeftButton);
    ASSERT_TRUE(cerrada(aviso));
    EXPECT_EQ(aviso.result(), QDialog::Accepted);
}

TEST_P(AsistentesTest, TheAboutBoxShowsThePictureOfTheSwitchesAndClosesOnAClick)
{
    if (!datos)
        return;
    struct Caso
    {
        const char* nombre;
        bool certificados, dental, audiometria;
        quint8 reducida;
        // Counted from 1, like imagenVisible, whereas the list of pictures is indexed from 0.
        int imagen;
    };
    // The combined cases fix the order of precedence: the reduced menu wins over audiometry,
    // audiometry over dental, and dental over the certificate centre.
    const Caso casos[] = {
        {"the main edition", false, false, false, 0, 1},
        {"certificate centre", true, false, false, 0, 2},
        {"dental", false, true, false, 0, 3},
        {"dental over certificate centre", true, true, false, 0, 3},
        {"audiometry over dental", false, true, true, 0, 4},
        {"the reduced menu over everything", true, true, true, 1, 7},
    };
    const auto si = [](bool on) { return on ? QStringLiteral("SI") : QStringLiteral("NO"); };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // All four switches are set in each round, so nothing is carried over from the case
        // before, and the box is created only afterwards.
        ModoCertificados = si(caso.certificados);
        ModoDental = si(caso.dental);
        ModoAudiometria = si(caso.audiometria);
        EdicionReducida = caso.reducida;
        TAcercaDe acerca;
        ASSERT_TRUE(showActive(acerca));
        EXPECT_EQ(acerca.Imagenes.size(), 8);
        EXPECT_EQ(acerca.imagenVisible(), caso.imagen);
        EXPECT_TRUE(acerca.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Picture 7, for example, is at index 6.
        QTest::mouseClick(acerca.Imagenes.at(caso.imagen - 1), Qt::LeftButton);
        EXPECT_TRUE(cerrada(acerca));
    }
    // A fresh box, still under the switches of the last case, to show that Escape closes it too.
    TAcercaDe acerca;
    ASSERT_TRUE(showActive(acerca));
    QTest::keyClick(&acerca, Qt::Key_Escape);
    EXPECT_TRUE(cerrada(acerca));
}

TEST_P(AsistentesTest, TheLinksWindowHas21UnderlinedLinks)
{
    if (!datos)
        return;
    TEnlacesInteres enlaces;
    ASSERT_TRUE(showActive(enlaces));
    EXPECT_EQ(enlaces.windowTitle(), QStringLiteral("Enlaces de Interés"));
    // Fatal, since the loop indexes up to 20.
    ASSERT_EQ(enlaces.Enlaces.size(), 21);
    QSet<QString> direcciones;
    for (int i = 0; i < 21; ++i) {
        EXPECT_TRUE(enlaces.Enlaces.at(i)->font().underline()) << i;
        EXPECT_TRUE(enlaces.Enlaces.at(i)->isVisible()) << i;
        const QString direccion = QString::fromLatin1(TEnlacesInteres::enlaces().at(i).direccion);
        EXPECT_TRUE(direccion.startsWith(QStringLiteral("https://"))) << i;
        direcciones.insert(direccion);
    }
    // A set drops repeats, so 21 entries mean that no two links share an address.
    EXPECT_EQ(direcciones.size(), 21);
}

VELMORA_ENGINE_TESTS(AsistentesTest);

} // namespace
