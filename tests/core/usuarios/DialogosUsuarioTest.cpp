// The change of password, the new user and the user's personal data.
#include "MainFixture.h"
#include "core/ConClaveNueva.h"
#include "core/ConDoctoresDatos.h"
#include "core/ConNuevoUsuarioConsulta.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace velmora;
using velmora::test::MainFixture;
using velmora::test::ScriptedDialogs;

namespace {

// Drives the password, new user and personal data dialogs through their widgets, then checks what
// reached the Doctores table. A test calls entrar to set the session globals and the table filter,
// and the password tests then choose whose password is edited. That order matters: entrar and
// editarClaveDe both write UsuarioActual, and the dialog has to find the later value. Results are
// read back by SQL, apart from the cursor the dialogs share with the fixture.
class DialogosUsuarioTest : public MainFixture
{
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        // Three users with three different passwords: the refusal tests expect the count to stay
        // at 3 and borrow luis1 and jefe1 as passwords already taken.
        anadirUsuario(QStringLiteral("ANA"), QStringLiteral("ana1"));
        anadirUsuario(QStringLiteral("JEFE"), QStringLiteral("jefe1"), todosLosDerechos());
        anadirUsuario(QStringLiteral("LUIS"), QStringLiteral("luis1"));
        datos->Doctores->Open();
        datos->Provincias->Open();
    }

    // The Doctores table as the users editor leaves it for its dialogs: a supervisor browses
    // every user, anybody else only his own row.
    void entrar(const QString& usuario, bool supervisor)
    {
        UsuarioActual = usuario;
        UsuarioSupervisor = supervisor ? 1 : 0;
        // The filter expression is set for both kinds of user and setFiltered alone decides
        // whether it applies. A supervisor thus carries an inactive filter, and the tests check
        // Filtered() to see that a dialog has not switched it on.
        datos->Doctores->setFilter(filtroDoctor(usuario));
        datos->Doctores->setFiltered(!supervisor);
    }

    // The editor shows `usuario` and hands him to the password dialog.
    void editarClaveDe(const QString& usuario)
    {
        // The cursor and UsuarioActual must name the same user. From here on UsuarioActual is the
        // user being edited, no longer the person who logged in. Under an active filter only the
        // user's own row can be found.
        ASSERT_TRUE(datos->Doctores->FindKey({usuario}));
        UsuarioActual = usuario;
    }

    // The column name is spliced in because a placeholder cannot stand for an identifier; callers
    // pass literals. The user is bound, so a name like DR. O'NEIL needs no quoting. A missing row
    // gives an invalid QVariant, whose isNull() is true just as for a NULL column.
    QVariant campoDoctor(const QString& usuario, const QString& campo)
    {
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT %1 FROM Doctores WHERE DOCTOR = ?").arg(campo), {usuario});
        return q.next() ? q.value(0) : QVariant();
    }

    // A NULL password and a missing row both come back as an empty string.
    QString claveGuardada(const QString& usuario)
    {
        return campoDoctor(usuario, QStringLiteral("CLAVE")).toString();
    }

    // The -1 of a failed query cannot be mistaken for a real count.
    int usuarios()
    {
        QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT COUNT(*) FROM Doctores"));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Sends key events instead of calling setText, so the input passes through the edit as a
    // person's typing would. Clearing first lets a test type into the same edit twice.
    static void teclear(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->clear();
        // Letters beyond ASCII (ñ, accents) have no key of their own in QTest: they go as text.
        for (const QChar c : texto) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Focus can arrive only after events are processed, so this waits for it instead of looking
    // once.
    static bool conFoco(QWidget* control)
    {
        return test::waitFor([control] { return control->hasFocus(); });
    }
};

// ---- change of password ----------------------------------------------------------------------

TEST_F(DialogosUsuarioTest, PasswordChangeIsRefusedWithItsMessageAndNothingStored)
{
    struct Caso
    {
        const char* nombre;
        const char* actual;
        const char* nueva;
        const char* repetida;
        int mensaje;
        // Where the focus must land after the refusal: true for the current password, false for
        // the new one.
        bool focoEnActual;
    };
    // Each row breaks one rule and satisfies the ones around it. The empty passwords equal each
    // other, so 63 is expected and not the 61 of a mismatch; luis1 and jefe1 are typed twice alike
    // and fail only because another user has them.
    const Caso casos[] = {
        {"wrong current password", "ana2", "nueva1", "nueva1", 62, true},
        {"current password of another user", "luis1", "nueva1", "nueva1", 62, true},
        {"new passwords differ", "ana1", "nueva1", "nueva2", 61, false},
        {"empty new password", "ana1", "", "", 63, false},
        {"another user's password", "ana1", "luis1", "luis1", 64, false},
        {"the logged-in supervisor's password", "ana1", "jefe1", "jefe1", 64, false},
    };
    // The supervisor JEFE changes ANA's password from the users editor.
    entrar(QStringLiteral("JEFE"), true);
    const QString antes = claveGuardada(QStringLiteral("ANA"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Repeated in each round so that every dialog opens on ANA, whatever the one before left
        // behind.
        editarClaveDe(QStringLiteral("ANA"));
        TClaveNueva clave;
        ASSERT_TRUE(test::showActive(clave));
        EXPECT_EQ(clave.windowTitle(), QStringLiteral(" Nueva/Modificar Clave de Usuario"));
        // ANA already has a password, so the dialog asks for it; the first-password panel belongs
        // to users without one.
        EXPECT_TRUE(clave.PanelClaveActual->isVisible());
        EXPECT_FALSE(clave.PanelPrimeraClave->isVisible());
        teclear(clave.ClaveActual, QString::fromUtf8(caso.actual));
        teclear(clave.NuevaClave, QString::fromUtf8(caso.nueva));
        teclear(clave.RepetirClave, QString::fromUtf8(caso.repetida));

        ScriptedDialogs dialogs;
        // The reply is queued before the click, because the message appears while the click is
        // still being handled.
        dialogs.onMessageNumber(caso.mensaje);
        clave.BotonAceptar->click();

        EXPECT_EQ(dialogs.messageNumbers(), QList<int>{caso.mensaje});
        EXPECT_TRUE(clave.isVisible()) << "the dialog stays open";
        EXPECT_TRUE(conFoco(caso.focoEnActual ? clave.ClaveActual : clave.NuevaClave));
        EXPECT_EQ(claveGuardada(QStringLiteral("ANA")), antes);
        // The dialog's own copy of the hash must not run ahead of the table when the change is
        // refused.
        EXPECT_EQ(clave.ClaveGuardada, antes);
        EXPECT_FALSE(datos->Doctores->Filtered()) << "a supervisor's editor keeps browsing every user";
    }
}

TEST_F(DialogosUsuarioTest, NewPasswordIsStoredHashedAndCutToEightCharacters)
{
    const struct
    {
        const char* nombre;
        // Decides both who logs in and whether the table is filtered: ANA works on her own row
        // alone, JEFE on the whole table.
        bool supervisor;
    } casos[] = {{"user changing his own password", false}, {"supervisor changing another's", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        entrar(caso.supervisor ? QStringLiteral("JEFE") : QStringLiteral("ANA"), caso.supervisor);
        editarClaveDe(QStringLiteral("ANA"));
        TClaveNueva clave;
        ASSERT_TRUE(test::showActive(clave));
        EXPECT_EQ(clave.ClaveGuardada, claveGuardada(QStringLiteral("ANA")))
            << "the stored hash, never clear text";
        EXPECT_TRUE(clave.ClaveActual->text().isEmpty());
        teclear(clave.ClaveActual, QStringLiteral("ana1"));
        // Nine characters typed: the edits take eight, as the password field once did.
        teclear(clave.NuevaClave, QStringLiteral("nueva1234"));
        teclear(clave.RepetirClave, QStringLiteral("nueva1234"));
        // displayText returns the mask, one # for each character held, so nine keystrokes leave
        // eight marks.
        EXPECT_EQ(clave.NuevaClave->displayText(), QStringLiteral("########"));
        clave.BotonAceptar->click();

        EXPECT_EQ(clave.result(), QDialog::Accepted);
        EXPECT_FALSE(clave.isVisible());
        const QString guardada = claveGuardada(QStringLiteral("ANA"));
        EXPECT_TRUE(guardada.startsWith(QLatin1String("$argon2id$")));
        EXPECT_FALSE(guardada.contains(QLatin1String("nueva123")));
        // The typed nueva1234 was cut to nueva123, and that is the text the hash must verify
        // against.
        EXPECT_TRUE(claveCoincide(guardada, QStringLiteral("nueva123")));
        EXPECT_FALSE(claveCoincide(guardada, QStringLiteral("ana1")));
        EXPECT_EQ(clave.ClaveGuardada, guardada);
        // The filter has to come back as entrar set it: on for ANA, off for JEFE.
        EXPECT_EQ(datos->Doctores->Filtered(), !caso.supervisor);
        EXPECT_EQ(datos->Doctores->State(), db::DataSetState::Browse);
        // The next round starts from ANA's first password again.
        datos->Doctores->setFiltered(false);
        // Without this reset the second round would type ana1 against the hash of nueva123 and be
        // refused for a wrong current password.
        ASSERT_TRUE(datos->Doctores->FindKey({QStringLiteral("ANA")}));
        datos->Doctores->Edit();
        datos->DoctoresCLAVE->setAsString(cifrarClave(QStringLiteral("ana1")));
        datos->Doctores->Post();
    }
}

TEST_F(DialogosUsuarioTest, UserWithoutPasswordGetsTheFirstPasswordPanelAndCannotLeaveWithoutOne)
{
    anadirUsuario(QStringLiteral("NUEVA"), QString());
    // Precondition of the test: the first-password panel is expected because nothing is stored for
    // this user.
    ASSERT_TRUE(campoDoctor(QStringLiteral("NUEVA"), QStringLiteral("CLAVE")).isNull())
        << "no password stays empty";
    entrar(QStringLiteral("JEFE"), true);
    editarClaveDe(QStringLiteral("NUEVA"));

    TClaveNueva clave;
    ASSERT_TRUE(test::showActive(clave));
    EXPECT_TRUE(clave.ClaveGuardada.isEmpty());
    EXPECT_FALSE(clave.PanelClaveActual->isVisible());
    EXPECT_TRUE(clave.PanelPrimeraClave->isVisible());
    EXPECT_EQ(clave.PanelPrimeraClave->text(), QStringLiteral("Primera Clave de Usuario"));
    EXPECT_TRUE(conFoco(clave.NuevaClave));
    for (QLineEdit* edit : {clave.ClaveActual, clave.NuevaClave, clave.RepetirClave}) {
        EXPECT_EQ(edit->maxLength(), 8);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }

    {
        ScriptedDialogs dialogs;
        // Two replies for two attempts to leave, first the Cancel button and then Esc.
        dialogs.onMessageNumber(63).onMessageNumber(63);
        // Moves the focus off NuevaClave, where it has been since opening, so that finding it
        // there again proves the refusal put it back.
        clave.RepetirClave->setFocus();
        clave.BotonCancelar->click();
        EXPECT_TRUE(clave.isVisible());
        EXPECT_TRUE(conFoco(clave.NuevaClave));
        QTest::keyClick(clave.NuevaClave, Qt::Key_Escape);
        EXPECT_TRUE(clave.isVisible());
        EXPECT_EQ(dialogs.messageNumbers(), (QList<int>{63, 63}));
    }

    // With a first password typed twice, the same dialog closes normally and the hash goes to
    // NUEVA's row.
    teclear(clave.NuevaClave, QStringLiteral("primera1"));
    teclear(clave.RepetirClave, QStringLiteral("primera1"));
    clave.BotonAceptar->click();
    EXPECT_EQ(clave.result(), QDialog::Accepted);
    EXPECT_FALSE(clave.isVisible());
    EXPECT_TRUE(claveCoincide(claveGuardada(QStringLiteral("NUEVA")), QStringLiteral("primera1")));
}

TEST_F(DialogosUsuarioTest, PasswordOfAUserWhoseRowIsGoneIsNotReportedAsSaved)
{
    entrar(QStringLiteral("JEFE"), true);
    ASSERT_TRUE(datos->Doctores->FindKey({QStringLiteral("ANA")}));
    // No row bears this name, while the cursor still stands on ANA. A dialog that simply wrote to
    // the current row would change her password and report success.
    UsuarioActual = QStringLiteral("BORRADO");
    const QString antes = claveGuardada(QStringLiteral("ANA"));

    TClaveNueva clave;
    ASSERT_TRUE(test::showActive(clave));
    // The dialog holds the hash of the row under the cursor, so ANA's password passes the first
    // check and the save itself is reached.
    teclear(clave.ClaveActual, QStringLiteral("ana1"));
    teclear(clave.NuevaClave, QStringLiteral("otra1"));
    teclear(clave.RepetirClave, QStringLiteral("otra1"));
    ScriptedDialogs dialogs;
    dialogs.onMessageBox(QMessageBox::Ok);
    clave.BotonAceptar->click();

    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_TRUE(clave.isVisible());
    EXPECT_EQ(clave.ClaveGuardada, antes);
    EXPECT_EQ(claveGuardada(QStringLiteral("ANA")), antes);
    // Asks across the users, not just ANA: nobody may have ended up with the new password.
    EXPECT_EQ(usuarioConClave(*datos, QStringLiteral("otra1")), std::nullopt);
}

// ---- new user --------------------------------------------------------------------------------

TEST_F(DialogosUsuarioTest, NewUserRowGetsItsDefaultsBySwitch)
{
    struct Caso
    {
        const char* nombre;
        const char* usuario;
        bool certificados;
        bool comisiones;
    };
    // Each switch is tried on its own against a plain case. The last name adds a dot, a space and
    // an apostrophe, which must survive the SQL unharmed.
    const Caso casos[] = {
        {"plain", "PEDRO", false, false},
        {"commission switch", "MARIA", false, true},
        {"certificate centre", "DR. O'NEIL", true, false},
    };
    entrar(QStringLiteral("JEFE"), true);
    // Running count, raised by one for each accepted user: 3 at the start, then 4, 5 and 6.
    int filas = usuarios();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The switches are globals, so both are set in every round; otherwise a SI would carry
        // over into the next case.
        ModoCertificados = caso.certificados ? QStringLiteral("SI") : QStringLiteral("NO");
        ModoComisiones = caso.comisiones ? QStringLiteral("SI") : QStringLiteral("NO");
        const QString usuario = QString::fromUtf8(caso.usuario);

        TNuevoUsuarioConsulta nuevo;
        ASSERT_TRUE(test::showActive(nuevo));
        EXPECT_EQ(nuevo.windowTitle(), QStringLiteral(" Nuevo Usuario"));
        EXPECT_EQ(nuevo.PanelCertificados->isVisible(), caso.certificados);
        EXPECT_EQ(nuevo.PanelUsuario->isVisible(), !caso.certificados);
        // The name is typed in a different edit in each mode, and editUsuario() has to return the
        // one on the visible panel.
        EXPECT_EQ(nuevo.editUsuario(), caso.certificados ? nuevo.Edit1 : nuevo.Edit3);
        EXPECT_EQ(nuevo.editUsuario()->maxLength(), 30);
        EXPECT_EQ(nuevo.NuevaClave->maxLength(), 8);
        teclear(nuevo.editUsuario(), usuario);
        if (caso.certificados)
            teclear(nuevo.Edit2, QStringLiteral("Pedro O'Neil Núñez"));
        // Passwords must differ between users, so each is built from the name: PEDpw, MARpw and
        // DR.pw.
        teclear(nuevo.NuevaClave, usuario.left(3) + QStringLiteral("pw"));
        teclear(nuevo.RepetirClave, usuario.left(3) + QStringLiteral("pw"));
        nuevo.BotonAceptar->click();

        EXPECT_EQ(nuevo.result(), QDialog::Accepted);
        EXPECT_FALSE(nuevo.isVisible());
        EXPECT_EQ(usuarios(), ++filas);
        // Rights a new user starts with, whichever switch is on.
        for (const char* campo : {"TARIFAS", "CONFIGURAR_AGENDA", "CITAS_CONSULTA", "CONSULTA_DIARIA",
                                  "ALMACEN", "PRESUPUESTOS", "DIAGNOSTICOS_TRATAMIENTOS"})
            EXPECT_TRUE(campoDoctor(usuario, QString::fromLatin1(campo)).toBool()) << campo;
        for (const char* campo : {"PACIENTES_PROPIOS", "SUPERVISOR", "DIRECTOR", "SUBDIRECTOR"}) {
            const QVariant valor = campoDoctor(usuario, QString::fromLatin1(campo));
            // Checked apart from the value, because toBool() is false for NULL too and would hide
            // a column left unset.
            EXPECT_FALSE(valor.isNull()) << campo;
            EXPECT_FALSE(valor.toBool()) << campo;
        }
        const QVariant comision = campoDoctor(usuario, QStringLiteral("APLICAR_COMISION"));
        // With the commission switch the column is stored as false; without it, it stays NULL. The
        // toBool() check below holds in both cases.
        EXPECT_EQ(comision.isNull(), !caso.comisiones);
        EXPECT_FALSE(comision.toBool());
        const QVariant nombre = campoDoctor(usuario, QStringLiteral("NOMBRE"));
        // Only the certificate panel asks for a full name. Otherwise NOMBRE must be NULL, not an
        // empty string.
        if (caso.certificados)
            EXPECT_EQ(nombre.toString(), QStringLiteral("Pedro O'Neil Núñez"));
        else
            EXPECT_TRUE(nombre.isNull());
        const QString guardada = claveGuardada(usuario);
        EXPECT_TRUE(guardada.startsWith(QLatin1String("$argon2id$")));
        EXPECT_FALSE(guardada.contains(usuario.left(3) + QStringLiteral("pw")));
        EXPECT_TRUE(claveCoincide(guardada, usuario.left(3) + QStringLiteral("pw")));
        // The supervisor's editor goes on browsing every user, now on the new one.
        EXPECT_FALSE(datos->Doctores->Filtered());
        // Reads the shared cursor, not the table, to see that it moved to the row just added.
        EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), usuario);
    }
}

TEST_F(DialogosUsuarioTest, NewUserIsRefusedWithItsMessageAndNoRowAdded)
{
    struct Caso
    {
        const char* nombre;
        const char* usuario;
        const char* clave;
        const char* repetida;
        int mensaje;
        bool focoEnNombre;
    };
    // The existing name comes with a valid password, and the other rows use the free name PEDRO,
    // so each case fails for one reason. Here UsuarioActual is still JEFE, which makes jefe1 the
    // password of the logged-in user.
    const Caso casos[] = {
        {"existing name", "ANA", "nueva1", "nueva1", 114, true},
        {"passwords differ", "PEDRO", "nueva1", "nueva2", 61, false},
        {"empty password", "PEDRO", "", "", 63, false},
        {"another user's password", "PEDRO", "luis1", "luis1", 64, false},
        {"the logged-in user's password", "PEDRO", "jefe1", "jefe1", 64, false},
    };
    entrar(QStringLiteral("JEFE"), true);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TNuevoUsuarioConsulta nuevo;
        ASSERT_TRUE(test::showActive(nuevo));
        teclear(nuevo.Edit3, QString::fromUtf8(caso.usuario));
        teclear(nuevo.NuevaClave, QString::fromUtf8(caso.clave));
        teclear(nuevo.RepetirClave, QString::fromUtf8(caso.repetida));
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(caso.mensaje);
        nuevo.BotonAceptar->click();

        EXPECT_EQ(dialogs.messageNumbers(), QList<int>{caso.mensaje});
        EXPECT_TRUE(nuevo.isVisible());
        EXPECT_TRUE(conFoco(caso.focoEnNombre ? nuevo.Edit3 : nuevo.NuevaClave));
        // The three users from SetUp; the same number in every round shows that no refused case
        // left a row behind.
        EXPECT_EQ(usuarios(), 3);
        EXPECT_FALSE(datos->Doctores->Filtered());
    }
}

TEST_F(DialogosUsuarioTest, NewUserNeedsANameAndCancelChangesNothing)
{
    entrar(QStringLiteral("JEFE"), true);
    TNuevoUsuarioConsulta nuevo;
    ASSERT_TRUE(test::showActive(nuevo));
    // Three blanks must count as no name, even with two valid matching passwords.
    teclear(nuevo.Edit3, QStringLiteral("   "));
    teclear(nuevo.NuevaClave, QStringLiteral("nueva1"));
    teclear(nuevo.RepetirClave, QStringLiteral("nueva1"));
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageBox(QMessageBox::Ok);
        nuevo.BotonAceptar->click();
        EXPECT_TRUE(dialogs.allUsed());
    }
    EXPECT_TRUE(nuevo.isVisible());
    EXPECT_TRUE(conFoco(nuevo.Edit3));
    EXPECT_EQ(usuarios(), 3);

    // The form is now complete enough to be accepted, so the unchanged count shows that Cancel
    // itself discards it.
    teclear(nuevo.Edit3, QStringLiteral("PEDRO"));
    nuevo.BotonCancelar->click();
    EXPECT_FALSE(nuevo.isVisible());
    EXPECT_EQ(nuevo.result(), QDialog::Rejected);
    EXPECT_EQ(usuarios(), 3);
}

// ---- personal data ---------------------------------------------------------------------------

TEST_F(DialogosUsuarioTest, PersonalDataAreTypedAndPostedWhenTheWindowCloses)
{
    entrar(QStringLiteral("JEFE"), true);
    // The window takes its user from the shared cursor, so the cursor has to be on ANA before the
    // window is built; its title confirms it.
    ASSERT_TRUE(datos->Doctores->FindKey({QStringLiteral("ANA")}));
    // The row stores the province's code while the combo shows its name, so the expected code is
    // looked up instead of written into the test.
    QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT PROVINCIA FROM Provincias WHERE NOMBRE = ?"),
                                         {QStringLiteral("MADRID")});
    ASSERT_TRUE(q.next());
    const int madrid = q.value(0).toInt();
    q.finish();

    TDoctoresDatos ventana;
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral(" Datos complementarios del usuario ANA"));
    ASSERT_TRUE(test::showActive(ventana));
    EXPECT_TRUE(ventana.ComboProvincia->displayText().isEmpty());
    teclear(ventana.EditNombre, QStringLiteral("Ana García Núñez"));
    teclear(ventana.EditTelefono, QStringLiteral("912345678"));
    teclear(ventana.EditCodigoPostal, QStringLiteral("28001"));
    ventana.ComboProvincia->setFocus();
    ventana.ComboProvincia->showPopup();
    const int indice = ventana.ComboProvincia->findText(QStringLiteral("MADRID"));
    // findText returns -1 when the name is absent, and setCurrentIndex(-1) would quietly clear the
    // choice.
    ASSERT_GE(indice, 0);
    ventana.ComboProvincia->hidePopup();
    ventana.ComboProvincia->setCurrentIndex(indice);
    // Qt emits activated only when a person picks an entry, not on setCurrentIndex, so the test
    // sends it by hand.
    Q_EMIT ventana.ComboProvincia->activated(indice);
    teclear(ventana.EditMovil, QStringLiteral("600111222"));
    EXPECT_TRUE(campoDoctor(QStringLiteral("ANA"), QStringLiteral("NOMBRE")).isNull()) << "not stored yet";

    // Esc saves here instead of discarding: closing the window posts the pending edit, and the
    // checks below find every typed value stored.
    QTest::keyClick(ventana.EditMovil, Qt::Key_Escape);
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(datos->Doctores->State(), db::DataSetState::Browse);
    EXPECT_EQ(campoDoctor(QStringLiteral("ANA"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("Ana García Núñez"));
    EXPECT_EQ(campoDoctor(QStringLiteral("ANA"), QStringLiteral("TELEFONO")).toString(),
              QStringLiteral("912345678"));
    EXPECT_EQ(campoDoctor(QStringLiteral("ANA"), QStringLiteral("CODIGO_POSTAL")).toString(),
              QStringLiteral("28001"));
    EXPECT_EQ(campoDoctor(QStringLiteral("ANA"), QStringLiteral("MOVIL")).toString(),
              QStringLiteral("600111222"));
    EXPECT_EQ(campoDoctor(QStringLiteral("ANA"), QStringLiteral("PROVINCIA")).toInt(), madrid);
    // The edit must stay on ANA's row; LUIS still has no name.
    EXPECT_TRUE(campoDoctor(QStringLiteral("LUIS"), QStringLiteral("NOMBRE")).isNull());

    // Opened again, the window shows what was stored.
    TDoctoresDatos otra;
    // Checked without showing the window: the cursor is still on ANA and the controls already hold
    // her data after construction.
    EXPECT_EQ(otra.EditNombre->text(), QStringLiteral("Ana García Núñez"));
    EXPECT_EQ(otra.ComboProvincia->displayText(), QStringLiteral("MADRID"));
}

} // namespace
