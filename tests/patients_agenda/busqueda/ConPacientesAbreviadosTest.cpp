// The quick creation of a patient: the new row stored as the dialog opens, "Aceptar" with and
// without a telephone or a code, "Cancelar" giving the number back (and not giving it back once
// another workstation has taken the next), the previous patient in hand restored, a counter
// locked elsewhere, a duplicate code refused without losing the typing, the NIF letter, the
// company cleared, the keys, and the exception handler it leaves installed.
#include "patients_agenda/ConPacientesAbreviados.h"
#include "BusquedaFixture.h"
#include "core/ReglasDatos.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

using namespace velmora;
using velmora::test::BusquedaTest;
using velmora::test::ScriptedDialogs;

namespace {

// Follows a new patient from the moment the dialog is built until it is accepted or cancelled.
// Building TPacientesAbreviados already takes a number from Contadores and stores a row, so the
// tests compare three things that must agree: the rows in Pacientes, the counter, and the patient
// in hand. Accepting keeps all of it and hands the new patient over, while cancelling has to undo
// it in the shared store without disturbing other workstations. OtroPuesto plays such a
// workstation through a second connection. The expected numbers follow from the counter value 41
// and company 3 that SetUp stores.
class ConPacientesAbreviadosTest : public BusquedaTest
{
protected:
    void SetUp() override
    {
        BusquedaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The agenda holds the patients; the previous patient in hand is 00007.
        abrirPacientesComo(QStringLiteral("CitasAgenda"));
        // This patient has two uses: it is the one in hand that must come back after a cancel, and
        // its code is the one that clashes in the tests on duplicates.
        anadirPaciente(QStringLiteral("00007"), QStringLiteral("ANA"), QStringLiteral("PREVIA"));
        ponerPacienteActual(*datos, QStringLiteral("00007"));
        datos->Database1
            ->execWrite(QStringLiteral("INSERT INTO Companias (COMPANIA, NOMBRE) VALUES (?, ?), (?, ?)"),
                        {3, QStringLiteral("MUTUA DEL NORTE"), 4, QStringLiteral("SEGUROS ALBA")},
                        QStringLiteral("Companias"))
            .finish();
        // With the last number at 41 the next patient gets 41 + 1 = 42, stored as 00042, and
        // company 3 becomes its default.
        ponerContadores(41, 3);
        datos->Database1->noteLocalChange();
    }

    static void teclear(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->selectAll();
        // Empties the field with the keyboard instead of clear(), so that the data field behind it
        // sees an edit. This also makes an empty text useful: it leaves the field blank as a
        // person would.
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : texto) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    static bool conFoco(QWidget* control)
    {
        return test::waitFor([control] { return control->hasFocus(); });
    }

    // Closing may need pending events to run, so this waits until the dialog is hidden.
    static bool cerrado(QDialog& dialogo)
    {
        return test::waitFor([&] { return !dialogo.isVisible(); });
    }

    // Another workstation: its own connection to the shared store and its own counter cursor.
    struct OtroPuesto
    {
        // The parameter has the same name as the member and has been moved from by the time the
        // tables are built, so they must take the connection from this->base. The table
        // definitions are borrowed from the first workstation's data module.
        OtroPuesto(TDatos& datos, std::unique_ptr<db::Database> base)
            : base(std::move(base)), contadores(*this->base, datos.Contadores->definition()),
              pacientes(*this->base, datos.Pacientes->definition())
        {
            contadores.Open();
            pacientes.Open();
        }
        // Declared before the tables because members are built in this order and destroyed in
        // reverse: the connection exists before them and outlives them.
        std::unique_ptr<db::Database> base;
        db::Table contadores;
        db::Table pacientes;
    };
    std::unique_ptr<OtroPuesto> otroPuesto()
    {
        return std::make_unique<OtroPuesto>(*datos, openStore(QStringLiteral("Otro")));
    }
};

TEST_P(ConPacientesAbreviadosTest, OpeningStoresTheNewPatientWithTheNextCodeAndTheDefaultCompany)
{
    // The dialog is not shown yet. Everything checked until showActive has been done by the
    // constructor.
    TPacientesAbreviados dialogo;
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Creación de pacientes (forma abreviada)"));
    // Without a close button in the title bar, the person leaves through the dialog's own buttons
    // or Esc, which decide whether the row stays.
    EXPECT_FALSE(dialogo.windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_TRUE(dialogo.alta().creado());
    EXPECT_EQ(dialogo.alta().codigo(), QStringLiteral("00042"));
    EXPECT_EQ(contadorPacientes().toInt(), 42);
    EXPECT_EQ(campoPaciente(QStringLiteral("00042"), QStringLiteral("COMPANIA")).toInt(), 3);
    EXPECT_EQ(pacientes(), 2);
    db::Table& p = *datos->Pacientes;
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00042"));
    EXPECT_EQ(datos->PacientesFECHA_ALTA->AsDate(), QDate::currentDate());
    EXPECT_TRUE(datos->PacientesTODOS->AsBoolean());
    EXPECT_EQ(datos->PacientesFILTRO_TODOS->AsString(), QStringLiteral("SI"));
    EXPECT_EQ(datos->PacientesNUM_HIST_CLINICA->AsString(), QStringLiteral("00042"));
    // Browse state means that the row is already posted, not waiting in an unfinished insert.
    EXPECT_EQ(p.State(), db::DataSetState::Browse);
    // The new row makes no history copy until its code field is left.
    EXPECT_EQ(SinCopiaPaciente, 1);
    ASSERT_TRUE(test::showActive(dialogo));
    EXPECT_TRUE(conFoco(dialogo.CampoCodigo));
    EXPECT_EQ(dialogo.CampoCodigo->text(), QStringLiteral("00042"));
    EXPECT_EQ(dialogo.CampoCompania->currentText(), QStringLiteral("MUTUA DEL NORTE"));
    // Tab leaves the code field, and leaving it is what sets SinCopiaPaciente back to 0.
    QTest::keyClick(dialogo.CampoCodigo, Qt::Key_Tab);
    EXPECT_TRUE(conFoco(dialogo.LMDDBEdit1));
    EXPECT_EQ(SinCopiaPaciente, 0);
}

TEST_P(ConPacientesAbreviadosTest, TheCodeIsTheCounterPaddedToFiveCharacters)
{
    const struct
    {
        // A null counter counts as 0, so the first code is 00001. At the other end 99999 + 1 gives
        // 100000: five is the least width of the code, and a longer number is not cut.
        QVariant contador;
        const char* codigo;
        int despues;
        bool ocupado; // 00007 belongs to a patient already: the code is refused with message 1
    } casos[] = {{QVariant(), "00001", 1, false},
                 {6, "00007", 7, true},
                 {99998, "99999", 99999, false},
                 {99999, "100000", 100000, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        const bool ocupado = caso.ocupado;
        // The null second value means no default company, hence the empty COMPANIA checked below.
        ponerContadores(caso.contador, QVariant());
        datos->Database1->noteLocalChange();
        // Must exist before the dialog does, because the message about a code in use appears while
        // the dialog is being built.
        ScriptedDialogs dialogs;
        if (ocupado)
            dialogs.onMessageNumber(1);
        TPacientesAbreviados dialogo;
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(contadorPacientes().toInt(), caso.despues);
        if (ocupado) {
            // Nothing stored, and the number stays taken so that the next attempt moves on.
            EXPECT_FALSE(dialogo.alta().creado());
            EXPECT_EQ(pacientes(), 1);
            EXPECT_EQ(campoPaciente(QStringLiteral("00007"), QStringLiteral("NOMBRE")).toString(),
                      QStringLiteral("ANA"));
            // No row was created, so there is nothing to cancel in this case.
            continue;
        }
        EXPECT_EQ(dialogo.alta().codigo(), QLatin1String(caso.codigo));
        EXPECT_TRUE(campoPaciente(QLatin1String(caso.codigo), QStringLiteral("COMPANIA")).isNull());
        // Called directly because the dialog was never shown. It deletes the row, so the next case
        // starts with 00007 alone.
        dialogo.BotonCancelarClick();
        EXPECT_EQ(pacientes(), 1);
    }
}

TEST_P(ConPacientesAbreviadosTest, AcceptKeepsThePatientAsTypedAndHandsItOver)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    // Typed in lower case to see the field turn it into capitals, accented letters included.
    teclear(dialogo.CampoNombre, QStringLiteral("josé"));
    EXPECT_EQ(dialogo.CampoNombre->text(), QStringLiteral("JOSÉ"));
    teclear(dialogo.CampoApellidos, QStringLiteral("núñez peña"));
    teclear(dialogo.CampoTelefono, QStringLiteral("600 11 22 33"));
    QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
    ASSERT_TRUE(cerrado(dialogo));
    EXPECT_EQ(dialogo.result(), int(QDialog::Accepted));
    EXPECT_EQ(campoPaciente(QStringLiteral("00042"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("JOSÉ"));
    EXPECT_EQ(campoPaciente(QStringLiteral("00042"), QStringLiteral("APELLIDOS")).toString(),
              QStringLiteral("NÚÑEZ PEÑA"));
    // The telephone keeps its blanks: it is stored as typed.
    EXPECT_EQ(campoPaciente(QStringLiteral("00042"), QStringLiteral("TELEFONO")).toString(),
              QStringLiteral("600 11 22 33"));
    // Accepting keeps the number that was taken when the dialog opened and does not take another.
    EXPECT_EQ(contadorPacientes().toInt(), 42);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00042"));
    EXPECT_EQ(datos->Pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS"));
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00042"));
    // The tables it claimed are released; the agenda still holds the patients.
    EXPECT_FALSE(datos->Contadores->Active());
    EXPECT_FALSE(datos->Companias->Active());
    EXPECT_TRUE(datos->Pacientes->Active());
    EXPECT_EQ(SinCopiaPaciente, 0);
}

TEST_P(ConPacientesAbreviadosTest, WithoutTelephoneThePersonIsAskedWhetherToGoOn)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    teclear(dialogo.CampoNombre, QStringLiteral("PEPE"));
    {
        ScriptedDialogs dialogs;
        // The order matters: first the notice about the missing telephone, then the question,
        // answered No in this round and Yes in the next.
        dialogs.onMessageNumber(128).onMessageNumber(32, QDialog::Rejected);
        QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
        EXPECT_TRUE(dialogs.allUsed());
        ASSERT_EQ(dialogs.seen().size(), 2);
        EXPECT_EQ(dialogs.seen().at(0).text, QStringLiteral("¡ Paciente sin nº de Telfóno !"));
        EXPECT_EQ(dialogs.seen().at(1).text, QStringLiteral("¿Continuar con la creación del Paciente?"));
    }
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_TRUE(conFoco(dialogo.CampoTelefono));
    // The row 00042 exists since the dialog opened, but its name is still empty: answering No must
    // not post what was typed.
    EXPECT_TRUE(campoPaciente(QStringLiteral("00042"), QStringLiteral("NOMBRE")).isNull());
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(128).onMessageNumber(32, QDialog::Accepted);
        QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
        EXPECT_TRUE(dialogs.allUsed());
    }
    ASSERT_TRUE(cerrado(dialogo));
    // Nothing was typed again after the refusal, so this also shows that the dialog had kept the
    // name.
    EXPECT_EQ(campoPaciente(QStringLiteral("00042"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("PEPE"));
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00042"));
}

TEST_P(ConPacientesAbreviadosTest, AnEmptyCodeIsStoredOnlyWhenThePersonGoesOn)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    teclear(dialogo.CampoCodigo, QString());
    // A telephone is given so that the question about a missing one does not mix with the one
    // about the code.
    teclear(dialogo.CampoTelefono, QStringLiteral("912000000"));
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(1, QDialog::Rejected);
        QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
        EXPECT_TRUE(dialogs.allUsed());
        ASSERT_EQ(dialogs.seen().size(), 1);
        // Number 1 is used both for this question and for the notice of a duplicate code; the name
        // of the window tells the two apart.
        EXPECT_EQ(dialogs.seen().first().objectName, QStringLiteral("TMensajePregunta2"));
        EXPECT_EQ(dialogs.seen().first().text, QStringLiteral("Código de Paciente NULO, ¿Desea continuar?"));
    }
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_TRUE(conFoco(dialogo.CampoCodigo));
    EXPECT_TRUE(campoPaciente(QStringLiteral("00042"), QStringLiteral("TELEFONO")).isNull());
    EXPECT_EQ(pacientes(), 2);
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(1, QDialog::Accepted);
        QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
        EXPECT_TRUE(dialogs.allUsed());
    }
    ASSERT_TRUE(cerrado(dialogo));
    // The row has to be looked for with IS NULL, since no code identifies it any more: the emptied
    // field is stored as null and not as an empty text.
    EXPECT_EQ(
        guardado(QStringLiteral("SELECT TELEFONO FROM Pacientes WHERE CODIGO_PACIENTE IS NULL")).toString(),
        QStringLiteral("912000000"));
    // The new patient is handed over even without a code, so the patient in hand becomes empty
    // instead of staying on 00007.
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QString());
}

TEST_P(ConPacientesAbreviadosTest, ACodeOfAnotherPatientIsRefusedAndTheTypingKept)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    // Takes the code of the patient stored by SetUp, so posting the row breaks the primary key.
    teclear(dialogo.CampoCodigo, QStringLiteral("00007"));
    teclear(dialogo.CampoNombre, QStringLiteral("PEPE"));
    teclear(dialogo.CampoTelefono, QStringLiteral("912000000"));
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(1);
        QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
        EXPECT_TRUE(dialogs.allUsed());
        ASSERT_EQ(dialogs.seen().size(), 1);
        EXPECT_EQ(dialogs.seen().first().text, QStringLiteral("Código de paciente duplicado"));
    }
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_TRUE(conFoco(dialogo.CampoCodigo));
    // Nothing was lost or overwritten.
    EXPECT_EQ(dialogo.CampoNombre->text(), QStringLiteral("PEPE"));
    EXPECT_EQ(campoPaciente(QStringLiteral("00007"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ANA"));
    teclear(dialogo.CampoCodigo, QStringLiteral("00050"));
    QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
    ASSERT_TRUE(cerrado(dialogo));
    EXPECT_EQ(campoPaciente(QStringLiteral("00050"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("PEPE"));
    // Still two: the row that opened as 00042 was given the code 00050, and no second row was
    // added.
    EXPECT_EQ(pacientes(), 2);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00050"));
}

TEST_P(ConPacientesAbreviadosTest, CancelDeletesThePatientGivesTheNumberBackAndKeepsThePatientInHand)
{
    const struct
    {
        const char* nombre;
        bool conEsc;
    } casos[] = {{"Cancelar", false}, {"Esc", true}};
    // The second turn also tests the first one: it gets number 42 again only if the cancel before
    // it really put the counter back to 41.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TPacientesAbreviados dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        // Leaves an edit in progress, which cancelling has to drop along with the row already
        // stored.
        teclear(dialogo.CampoNombre, QStringLiteral("PEPE"));
        if (caso.conEsc)
            QTest::keyClick(dialogo.CampoNombre, Qt::Key_Escape);
        else
            QTest::mouseClick(dialogo.BotonCancelar, Qt::LeftButton);
        ASSERT_TRUE(cerrado(dialogo));
        EXPECT_EQ(pacientes(), 1);
        EXPECT_TRUE(campoPaciente(QStringLiteral("00042"), QStringLiteral("CODIGO_PACIENTE")).isNull());
        EXPECT_EQ(contadorPacientes().toInt(), 41);
        EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00007"));
        // Not only the user's record goes back: the patients' cursor is on 00007 again as well, in
        // surname order.
        EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00007"));
        EXPECT_EQ(datos->Pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS"));
        EXPECT_EQ(SinCopiaPaciente, 0);
    }
}

TEST_P(ConPacientesAbreviadosTest, CancelKeepsTheCounterOnceAnotherWorkstationHasTakenANumber)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    ASSERT_EQ(dialogo.alta().codigo(), QStringLiteral("00042"));

    // Meanwhile another workstation creates its patient with the next number.
    auto otro = otroPuesto();
    // Taken through the other connection's own cursor: the shared counter stands at 42 from the
    // dialog above, so the result is 43.
    const qint64 suyo = tomarNumero(otro->contadores, QStringLiteral("CODIGO_PACIENTE"));
    ASSERT_EQ(suyo, 43);
    otro->pacientes.Append();
    otro->pacientes.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(numeroComoTexto(suyo, 5));
    otro->pacientes.Post();

    QTest::mouseClick(dialogo.BotonCancelar, Qt::LeftButton);
    ASSERT_TRUE(cerrado(dialogo));
    EXPECT_TRUE(campoPaciente(QStringLiteral("00042"), QStringLiteral("CODIGO_PACIENTE")).isNull());
    EXPECT_EQ(campoPaciente(QStringLiteral("00043"), QStringLiteral("CODIGO_PACIENTE")).toString(),
              QStringLiteral("00043"));
    // Going back to 42 would give 43 out a second time.
    EXPECT_EQ(contadorPacientes().toInt(), 43);
    EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00007"));

    // The next creation takes a free number.
    TPacientesAbreviados siguiente;
    // Number 42 is left unused as a gap. The next patient follows the counter, 43 + 1 = 44, and so
    // cannot clash with a row of another workstation.
    ASSERT_TRUE(siguiente.alta().creado());
    EXPECT_EQ(siguiente.alta().codigo(), QStringLiteral("00044"));
}

TEST_P(ConPacientesAbreviadosTest, ACounterLockedElsewhereCreatesNothing)
{
    auto otro = otroPuesto();
    otro->contadores.Edit(); // another workstation is taking a number
    {
        ScriptedDialogs dialogs;
        // Message 53 tells that another user is editing the record; the counter row stays locked
        // from Edit until the Cancel further down.
        dialogs.onMessageNumber(53);
        TPacientesAbreviados dialogo;
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_FALSE(dialogo.alta().creado());
        EXPECT_EQ(pacientes(), 1);
        // The dialog closes by itself, handing nothing over.
        dialogo.show();
        EXPECT_TRUE(cerrado(dialogo));
        EXPECT_EQ(pacienteEnMano(QStringLiteral("ANA")), QStringLiteral("00007"));
        EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00007"));
    }
    // Frees the counter row. The value still being 41 shows that the failed attempt used up no
    // number.
    otro->contadores.Cancel();
    EXPECT_EQ(contadorPacientes().toInt(), 41);
}

TEST_P(ConPacientesAbreviadosTest, ItsExceptionHandlerShowsEveryError)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    // Starts on another field, so that finding the focus in the code after the first error is the
    // handler's doing.
    dialogo.CampoNombre->setFocus();
    ScriptedDialogs dialogs;
    dialogs.onMessageNumber(1).onMessageNumber(53).onMessageBox(QMessageBox::Ok);
    // The errors are given straight to the installed handler, as if they had escaped from an
    // event. A key violation shows message 1 and goes to the code, a locked record shows message
    // 53, and any other exception shows its own text in a message box.
    ui::ApplicationErrors::handle(db::EDBEngineError::keyViolation(QStringLiteral("Pacientes"), {}));
    EXPECT_TRUE(conFoco(dialogo.CampoCodigo));
    ui::ApplicationErrors::handle(db::EDBEngineError::recordLocked(QStringLiteral("Pacientes")));
    // Anything else is shown, not passed over in silence.
    ui::ApplicationErrors::handle(std::runtime_error("disco lleno"));
    EXPECT_TRUE(dialogs.allUsed());
    ASSERT_EQ(dialogs.seen().size(), 3);
    EXPECT_EQ(dialogs.seen().at(0).objectName, QStringLiteral("TMensajeInformacion"));
    EXPECT_EQ(dialogs.seen().at(1).text, QStringLiteral("Registro editado por otro usuario"));
    EXPECT_TRUE(dialogs.seen().at(2).text.contains(QStringLiteral("disco lleno")));
}

TEST_P(ConPacientesAbreviadosTest, ADoubleClickOnTheNifAppendsItsLetter)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    // The letter of a NIF depends on its number modulo 23: 12345678 leaves 14, which stands for Z.
    teclear(dialogo.LMDDBEdit1, QStringLiteral("12345678"));
    QTest::mouseDClick(dialogo.LMDDBEdit1, Qt::LeftButton);
    // Read from the store and not from the field, so the double click has to post the row as well.
    EXPECT_EQ(campoPaciente(QStringLiteral("00042"), QStringLiteral("NIF")).toString(),
              QStringLiteral("12345678Z"));
    ScriptedDialogs dialogs;
    // The NIF already ends in its letter, so a second double click only shows message 115 and must
    // not add another Z.
    dialogs.onMessageNumber(115);
    QTest::mouseDClick(dialogo.LMDDBEdit1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(campoPaciente(QStringLiteral("00042"), QStringLiteral("NIF")).toString(),
              QStringLiteral("12345678Z"));
}

TEST_P(ConPacientesAbreviadosTest, DelOrADoubleClickOnItsLabelClearsTheCompany)
{
    const struct
    {
        const char* nombre;
        bool etiqueta;
    } casos[] = {{"Del in the list", false}, {"double click on the label", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TPacientesAbreviados dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        // Read from the dialog instead of being written out, so the check does not depend on which
        // number this turn was given.
        const QString codigo = dialogo.alta().codigo();
        ASSERT_EQ(campoPaciente(codigo, QStringLiteral("COMPANIA")).toInt(), 3);
        if (caso.etiqueta) {
            QTest::mouseDClick(dialogo.EtiquetaCompania, Qt::LeftButton);
        } else {
            dialogo.CampoCompania->setFocus();
            // The list must really have the focus before Del is sent, since the key is handled by
            // the control itself.
            ASSERT_TRUE(conFoco(dialogo.CampoCompania));
            QTest::keyClick(dialogo.CampoCompania, Qt::Key_Delete);
        }
        // The company has to be gone from the stored row at once, without waiting for the person
        // to accept.
        EXPECT_TRUE(campoPaciente(codigo, QStringLiteral("COMPANIA")).isNull());
        EXPECT_EQ(dialogo.CampoCompania->currentText(), QString());
        // Removes this turn's patient and closes the dialog before the next one is built.
        QTest::mouseClick(dialogo.BotonCancelar, Qt::LeftButton);
    }
}

TEST_P(ConPacientesAbreviadosTest, CtrlWithTheArrowsMovesBetweenTheFields)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    // Right and Down go forward, Left and Up go back. This path differs from Tab: from the code it
    // goes straight to the name, while Tab stops at LMDDBEdit1 in between.
    const struct
    {
        QWidget* desde;
        Qt::Key tecla;
        QWidget* hasta;
    } casos[] = {
        {dialogo.CampoCodigo, Qt::Key_Right, dialogo.CampoNombre},
        {dialogo.CampoCodigo, Qt::Key_Down, dialogo.CampoNombre},
        {dialogo.CampoNombre, Qt::Key_Right, dialogo.CampoApellidos},
        {dialogo.CampoNombre, Qt::Key_Left, dialogo.CampoCodigo},
        {dialogo.CampoNombre, Qt::Key_Up, dialogo.CampoCodigo},
        {dialogo.CampoApellidos, Qt::Key_Down, dialogo.CampoTelefono},
        {dialogo.CampoApellidos, Qt::Key_Up, dialogo.CampoNombre},
        {dialogo.CampoTelefono, Qt::Key_Right, dialogo.CampoCompania},
        {dialogo.CampoTelefono, Qt::Key_Left, dialogo.CampoApellidos},
        {dialogo.CampoCompania, Qt::Key_Right, dialogo.BotonAceptar},
        {dialogo.CampoCompania, Qt::Key_Left, dialogo.CampoTelefono},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.hasta->objectName().toStdString() + " from " +
                     caso.desde->objectName().toStdString());
        // Each case sets its own starting field, so one wrong move does not spoil the cases after
        // it.
        caso.desde->setFocus();
        ASSERT_TRUE(conFoco(caso.desde));
        QTest::keyClick(caso.desde, caso.tecla, Qt::ControlModifier);
        EXPECT_TRUE(conFoco(caso.hasta));
    }
    // One of the moves ends on the accept button. It must only receive the focus, not be pressed,
    // so the dialog is still open.
    EXPECT_TRUE(dialogo.isVisible());
}

TEST_P(ConPacientesAbreviadosTest, EscWithTheCompanyListOpenCancels)
{
    TPacientesAbreviados dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    dialogo.CampoCompania->setFocus();
    dialogo.CampoCompania->showPopup();
    // The list opens as a popup of its own, so the test waits until it is on screen before sending
    // it a key.
    ASSERT_TRUE(test::waitFor([&] { return dialogo.CampoCompania->view()->isVisible(); }));
    // Sent to the popup's view, which has the keyboard while it is open. A combo box would
    // normally just close its list on Esc; here the same key has to cancel the whole dialog and
    // undo the new patient.
    QTest::keyClick(dialogo.CampoCompania->view(), Qt::Key_Escape);
    ASSERT_TRUE(cerrado(dialogo));
    EXPECT_EQ(pacientes(), 1);
    EXPECT_EQ(contadorPacientes().toInt(), 41);
}

TEST_P(ConPacientesAbreviadosTest, TheUsageLogNotesOpeningAndClosing)
{
    FicheroLog = QStringLiteral("SI");
    RutaLog = folder.dataDir();
    {
        TPacientesAbreviados dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        QTest::mouseClick(dialogo.BotonCancelar, Qt::LeftButton);
    }
    // Logging is switched off before the file is checked, because a failed ASSERT returns from the
    // test at once and would leave this global setting on.
    FicheroLog = QStringLiteral("NO");
    QFile log(QDir(RutaLog).filePath(QStringLiteral("FicheroF.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("|Pacientes Abreviados|Abrir\r\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("|Pacientes Abreviados|Cerrar\r\n")));
}

// Supplies the engines for this fixture; the TEST_P bodies above have no parameters to run with
// otherwise.
VELMORA_ENGINE_TESTS(ConPacientesAbreviadosTest);

} // namespace
