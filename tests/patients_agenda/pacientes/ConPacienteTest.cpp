// The patient file driven as reception uses it: keys and clicks on the real window, checked on
// the stored rows, the status line and the numbered messages.
#include "patients_agenda/ConPaciente.h"
#include "PacientesFixture.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "core/usuarios/MainFixture.h"
#include "patients_agenda/VentanasPacientesAgenda.h"
#include "platform/report/Report.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/UiTestSupport.h"
#include "support/Rows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// Each test puts rows in the store of `datos`, opens the real window with abrir(), drives it with
// key and mouse events, and then reads the stored values back with campoPaciente(), contador() or
// filasCon(). Reading the store rather than the edits shows whether a change was really posted.
// Program-wide settings such as UsuarioActual or ModoCertificados are plain globals, which a test
// sets before it opens the window.
class ConPacienteTest : public MainFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because `datos` is already needed by the next line.
        MainFixture::SetUp();
        instalarReglasDatos(*datos);
        // These three are program-wide state, not members of the window, so a test that stopped
        // halfway could leave them set. Each test starts from the same values whatever ran before
        // it.
        ui::InformationMode::setOn(false);
        SinCopiaPaciente = 0;
        IgnorarClick = 0;
    }

    void TearDown() override
    {
        // The window works on the tables of `datos`, so it is destroyed before the base fixture
        // takes its own things down.
        ventana.reset();
        ui::InformationMode::setOn(false);
        MainFixture::TearDown();
    }

    // Five patients in code order; surnames sort them the other way round.
    void cincoPacientes()
    {
        // The fourth value is the company. ANA has 3 and BLAS has 4, while the other three are
        // given none; several tests pick a default company different from these to see which row
        // it was written to.
        anadirPacientes(*datos,
                        {{QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("ZAPATA"), 3},
                         {QStringLiteral("00002"), QStringLiteral("BLAS"), QStringLiteral("YUSTE"), 4},
                         {QStringLiteral("00003"), QStringLiteral("CELIA"), QStringLiteral("XIMENEZ")},
                         {QStringLiteral("00004"), QStringLiteral("DAVID"), QStringLiteral("VIDAL")},
                         {QStringLiteral("00005"), QStringLiteral("ELENA"), QStringLiteral("URIBE")}});
    }

    // Builds a new window and keeps it in `ventana`. The reference is good until cerrar() succeeds
    // or abrir() is called again. Close the old window before a second call: the new one is
    // constructed before the assignment destroys the old one, so both would stand on the same
    // tables for a moment.
    TPaciente& abrir()
    {
        ventana = std::make_unique<TPaciente>();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // Closes the window as its close box does; true when it closed.
    bool cerrar()
    {
        // close() lets the window refuse. If it stays visible it is kept, so the test can go on
        // using it; if it went away it is destroyed here, and a reference obtained from abrir()
        // must not be used afterwards.
        ventana->close();
        const bool cerrada = !ventana->isVisible();
        if (cerrada)
            ventana.reset();
        return cerrada;
    }

    // The event goes straight to `w`. Tests pass the window itself for function keys and a field
    // when the key has to act on that field, as Tab does.
    static void tecla(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w, k, m);
    }

    // Polls instead of checking once, because a focus change may need events to be processed
    // before the control reports it.
    static bool conFoco(QWidget* control)
    {
        return waitFor([control] { return control->hasFocus(); });
    }

    // Types `texto` into an edit that has the focus, as a person would.
    static void teclear(QWidget* control, const QString& texto)
    {
        // Nothing is selected or cleared first, so the text joins what the field already holds: "
        // BIS" typed after XIMENEZ is stored as "XIMENEZ BIS". The ASSERT below leaves only this
        // helper when it fails, not the calling test.
        control->setFocus();
        ASSERT_TRUE(conFoco(control));
        QTest::keyClicks(control, texto);
    }

    // Types the digits of a date into a date edit from its first position.
    static void teclearFecha(ui::DBDateEdit* fecha, const QString& digitos)
    {
        fecha->setFocus();
        ASSERT_TRUE(conFoco(fecha));
        // Only digits are typed, and they fill the places between the slashes from the left:
        // "31022024" reads as 31/02/2024. Starting anywhere else would put them in the wrong
        // places.
        fecha->setCursorPosition(0);
        QTest::keyClicks(fecha, digitos);
    }

    // Counts the rows of one patient in a table that has a CODIGO_PACIENTE column. The table name
    // is written into the statement because SQL placeholders stand for values, not for names; the
    // code is passed as a bound value.
    qint64 filasCon(const QString& tabla, const QString& codigo)
    {
        return valorGuardado(*datos,
                             QStringLiteral("SELECT count(*) FROM %1 WHERE CODIGO_PACIENTE = ?").arg(tabla),
                             {codigo})
            .toLongLong();
    }

    // Runs the external pdftotext program, which must be installed where the tests run. The final
    // "-" sends the text to standard output, and UTF-8 is asked for so that words such as "ÑANDÚ"
    // compare equal.
    static QString textoPdf(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        // A missing program, a run longer than 60 seconds and a non-zero exit code all end here.
        // The failure is recorded on the spot because the empty text returned would satisfy the
        // checks that a word is absent.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Sole owner of the window opened by abrir(). A window closed with Esc is only hidden and
    // stays here until it is replaced or TearDown() runs.
    std::unique_ptr<TPaciente> ventana;
};

// The controls that make sense only with a patient on screen; they are checked as a group,
// disabled with an empty table and enabled once a creation starts. BotonNuevo and BotonSalir are
// left out because they stay usable with no patients.
QList<QWidget*> botonesDeFicha(TPaciente& v)
{
    return {v.CajaPacientes, v.BotonBuscar, v.BotonBorrar, v.BotonAgenda,   v.BotonSiguiente,
            v.BotonAnterior, v.BotonInicio, v.BotonFinal,  v.BotonImprimir, v.BotonAntecedentes};
}

// ---- opening, creation and numbering ----------------------------------------------------------

TEST_F(ConPacienteTest, EmptyTableOpensWithNoPatientsAndTheFirstAutomaticCodeIs00001)
{
    // The patient counter is null and the default company is 6. Counting from null must give 1,
    // which is written as the five-character code 00001, and the counter must then hold 1.
    ponerContadores(*datos, QVariant(), 6);
    TPaciente& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Paciente"));
    EXPECT_EQ(v.Panel2->text(), QStringLiteral("No hay pacientes"));
    for (QWidget* w : botonesDeFicha(v))
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
    EXPECT_TRUE(v.BotonSalir->isEnabled());
    EXPECT_FALSE(v.BotonDoctor->isVisible()) << "own patients are off";
    EXPECT_FALSE(v.DBCheckBox55->isVisible()) << "certificate mode is off";
    EXPECT_EQ(PacienteAbierto, 0) << "the main window sets the flag of the windows it opens";

    // The key starts the creation: the table goes into insert state, the code field opens for
    // typing and SinCopiaPaciente goes up to 1. All of it has to be undone when the code field is
    // left, which the second half of the test checks.
    tecla(&v, Qt::Key_F4);
    EXPECT_TRUE(conFoco(v.CampoCodigo));
    EXPECT_FALSE(v.CampoCodigo->isReadOnly());
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Insert);
    EXPECT_EQ(SinCopiaPaciente, 1);
    for (QWidget* w : botonesDeFicha(v))
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    // Leaving the code field empty gives the automatic code.
    tecla(v.CampoCodigo, Qt::Key_Tab);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("COMPANIA")).toLongLong(), 6);
    EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), 1);
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    EXPECT_TRUE(v.CampoCodigo->isReadOnly());
    EXPECT_EQ(v.CampoCodigo->text(), QStringLiteral("00001"));
    EXPECT_EQ(SinCopiaPaciente, 0);
    EXPECT_FALSE(v.creando());
    // The patient has no name yet. After "1/1" come two spaces, an empty name, a space, an empty
    // surname and a space, which makes the four spaces before today's date.
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: 1/1    ") +
                                    QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

TEST_F(ConPacienteTest, TypedCodeIsKeptAndADuplicateIsRefusedWithoutTouchingAnyOtherRow)
{
    cincoPacientes();
    // Both values are unlike anything in the rows: 20 shows whether the counter was used, since
    // five patients would suggest 6, and 9 can only have come from the default company.
    ponerContadores(*datos, 20, 9);
    TPaciente& v = abrir();
    // Starting on the second patient separates the row the table returns to after the refusal,
    // 00002, from the row whose code is repeated, 00001. A wrong write to either one can then be
    // told apart.
    tecla(&v, Qt::Key_F7);
    ASSERT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));

    {
        // The answer is queued before the keys are sent, because the message comes up while the
        // Tab is being handled and needs its reply at that moment.
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(1);
        tecla(&v, Qt::Key_F4);
        teclear(v.CampoCodigo, QStringLiteral("00001"));
        tecla(v.CampoCodigo, Qt::Key_Tab);
        EXPECT_EQ(dialogs.messageNumbers(), QList<int>{1});
    }
    EXPECT_EQ(numeroPacientes(*datos), 5);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ANA"));
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("COMPANIA")).toLongLong(), 3);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00002"), QStringLiteral("COMPANIA")).toLongLong(), 4)
        << "the default company never lands on the row the table returned to";
    // A refused creation uses up no number, and the window must be back in its normal state: code
    // field read-only, no creation under way and SinCopiaPaciente at 0. Otherwise the F4 further
    // down would not begin a new creation from a known point.
    EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), 20);
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
    EXPECT_TRUE(v.CampoCodigo->isReadOnly());
    EXPECT_FALSE(v.creando());
    EXPECT_EQ(SinCopiaPaciente, 0);

    // A code typed by hand is stored as typed and leaves the counter alone; Enter leaves the field.
    tecla(&v, Qt::Key_F4);
    teclear(v.CampoCodigo, QStringLiteral("H-7"));
    tecla(v.CampoCodigo, Qt::Key_Return);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("H-7"), QStringLiteral("COMPANIA")).toLongLong(), 9);
    // The clinical history number takes the value of the code, here for a code that is not even
    // numeric.
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("H-7"), QStringLiteral("NUM_HIST_CLINICA")).toString(),
              QStringLiteral("H-7"));
    EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), 20);
    EXPECT_EQ(numeroPacientes(*datos), 6);
}

TEST_F(ConPacienteTest, ACommandKeyPressedInTheNewCodeFieldEndsTheCreationFirst)
{
    cincoPacientes();
    // With the counter at 5 the new patient must become 00006. Its company, 2, differs from the 3
    // of the first patient, so the checks show on which of the two rows it was written.
    ponerContadores(*datos, 5, 2);
    TPaciente& v = abrir();
    tecla(&v, Qt::Key_F4);
    ASSERT_TRUE(conFoco(v.CampoCodigo));
    // F5 goes to the first patient: the new one is given its code and company on the way.
    tecla(v.CampoCodigo, Qt::Key_F5);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00006"), QStringLiteral("COMPANIA")).toLongLong(), 2);
    // The order is what matters: had the move come before the end of the creation, the code and
    // company would have been written while the table stood on 00001. That patient must still have
    // company 3.
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00001"));
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("COMPANIA")).toLongLong(), 3);
    EXPECT_FALSE(v.creando());
}

TEST_F(ConPacienteTest, LeavingTheCodeFieldOfAnExistingPatientNeverChangesItsCompany)
{
    cincoPacientes();
    // Company 8 and counter 5 would show up in the stored values if leaving a read-only code field
    // were taken for the end of a creation.
    ponerContadores(*datos, 5, 8);
    TPaciente& v = abrir();
    v.CampoCodigo->setFocus();
    ASSERT_TRUE(conFoco(v.CampoCodigo));
    EXPECT_TRUE(v.CampoCodigo->isReadOnly());
    tecla(v.CampoCodigo, Qt::Key_Tab);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("COMPANIA")).toLongLong(), 3);
    EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), 5);
}

// ---- browsing and the status line -------------------------------------------------------------

TEST_F(ConPacienteTest, StatusLineShowsPositionAndCountOnEveryMove)
{
    cincoPacientes();
    TPaciente& v = abrir();
    // Each step starts where the one before it ended. Key_unknown sends nothing and checks the
    // line as the window opens. Both ends are tried: F7 on the last patient stays at 5/5 and F6 on
    // the first stays at 1/5.
    const struct
    {
        Qt::Key tecla;
        const char* linea;
    } pasos[] = {
        {Qt::Key_unknown, " Paciente: 1/5  ANA ZAPATA 01/03/2024"},
        {Qt::Key_F7, " Paciente: 2/5  BLAS YUSTE 01/03/2024"},
        {Qt::Key_F7, " Paciente: 3/5  CELIA XIMENEZ 01/03/2024"},
        {Qt::Key_F8, " Paciente: 5/5  ELENA URIBE 01/03/2024"},
        {Qt::Key_F7, " Paciente: 5/5  ELENA URIBE 01/03/2024"},
        {Qt::Key_F6, " Paciente: 4/5  DAVID VIDAL 01/03/2024"},
        {Qt::Key_F5, " Paciente: 1/5  ANA ZAPATA 01/03/2024"},
        {Qt::Key_F6, " Paciente: 1/5  ANA ZAPATA 01/03/2024"},
    };
    for (const auto& p : pasos) {
        if (p.tecla != Qt::Key_unknown)
            tecla(&v, p.tecla);
        EXPECT_EQ(v.Panel2->text(), QString::fromUtf8(p.linea));
    }
}

TEST_F(ConPacienteTest, BrowsingFollowsTheIndexOtherWindowsLeft)
{
    cincoPacientes();
    // Set before the window opens, which must leave it alone. By surname the order is URIBE,
    // VIDAL, XIMENEZ, YUSTE, ZAPATA, so the window starts on 00005 as 1/5 and F7 goes to 00004.
    datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    TPaciente& v = abrir();
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: 1/5  ELENA URIBE 01/03/2024"));
    tecla(&v, Qt::Key_F7);
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00004"));
    ASSERT_TRUE(cerrar());
    EXPECT_TRUE(datos->Pacientes->IndexName().isEmpty()) << "closing sets the primary key back";
}

TEST_F(ConPacienteTest, OwnPatientsFilterHidesOtherDoctorsPatientsAndThePosition)
{
    // The filter needs all of this: own patients switched on, a current user who is not a
    // supervisor, and that user marked for own patients. They are set before abrir() because the
    // window is expected to have the filter in place from the start.
    PacientesPropios = QStringLiteral("SI");
    UsuarioActual = QStringLiteral("PEREZ");
    UsuarioSupervisor = 0;
    UsuarioPacientesPropios = 1;
    cincoPacientes();
    db::Table& p = *datos->Pacientes;
    p.Open();
    // One patient belongs to the current user and two to other doctors, one of them with an
    // apostrophe in the name. 00003 and 00005 are not touched and must stay visible, as they are
    // not assigned to another doctor.
    const struct
    {
        const char* codigo;
        const char* doctor;
        const char* todos;
    } asignados[] = {{"00001", "PEREZ", "NO"}, {"00002", "LOPEZ", "NO"}, {"00004", "O'NEIL", "NO"}};
    for (const auto& a : asignados) {
        ASSERT_TRUE(p.FindKey({QString::fromLatin1(a.codigo)}));
        p.Edit();
        datos->PacientesDOCTOR->setAsString(QString::fromLatin1(a.doctor));
        datos->PacientesTODOS->setAsBoolean(false);
        datos->PacientesFILTRO_TODOS->setAsString(QString::fromLatin1(a.todos));
        p.Post();
    }
    // Closed again so that the window opens the table itself and starts on its first row, not on
    // the last one edited here.
    p.Close();

    TPaciente& v = abrir();
    ASSERT_TRUE(v.filtroPropio());
    EXPECT_TRUE(v.BotonDoctor->isVisible());
    // With the filter on, the line leaves out position and count and goes straight to the name.
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: ANA ZAPATA 01/03/2024"));
    QStringList vistos{datos->PacientesCODIGO_PACIENTE->AsString()};
    // Four moves would reach all five patients if nothing were hidden. With the filter, two are
    // enough to get from 00001 to 00003 and 00005, and the other two stay on the last row, which
    // is why repeated codes are skipped.
    for (int i = 0; i < 4; ++i) {
        tecla(&v, Qt::Key_F7);
        if (!vistos.contains(datos->PacientesCODIGO_PACIENTE->AsString()))
            vistos << datos->PacientesCODIGO_PACIENTE->AsString();
    }
    EXPECT_EQ(vistos,
              (QStringList{QStringLiteral("00001"), QStringLiteral("00003"), QStringLiteral("00005")}));
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: ELENA URIBE 01/03/2024"));

    ASSERT_TRUE(cerrar());
    // The table object is shared with the rest of the program, so a filter left on it would hide
    // patients in other windows too.
    EXPECT_FALSE(p.Filtered());
    EXPECT_TRUE(p.Filter().isEmpty());

    // A supervisor sees every patient, with the position.
    UsuarioSupervisor = 1;
    TPaciente& otra = abrir();
    EXPECT_FALSE(otra.filtroPropio());
    EXPECT_EQ(otra.Panel2->text(), QStringLiteral(" Paciente: 1/5  ANA ZAPATA 01/03/2024"));
}

// ---- search -------------------------------------------------------------------------------------

TEST_F(ConPacienteTest, SearchGoesToThePatientInHandOrStaysWhenItIsNotThere)
{
    cincoPacientes();
    // The patient in hand is kept for each user, so somebody has to be logged in before the search
    // can hand one over.
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("a"));
    entrarComo(*datos, QStringLiteral("ANA"));
    // The search of the other part stands in here: it leaves the surname index set, as it does.
    registrarVentana(QStringLiteral("TBusquedaPacientes"), [](QWidget* parent) {
        auto* d = new ui::FormBase(QStringLiteral("BusquedaPacientes"), parent);
        d->setObjectName(QStringLiteral("TBusquedaPacientes"));
        return d;
    });
    TPaciente& v = abrir();
    // The cases run in one window and each starts where the last one ended. 00004 is found; 99999
    // does not exist, so 00004 stays; the third makes no choice, which leaves 99999 in hand, and
    // the window still stays; 00002 is found again.
    const struct
    {
        const char* elegido; // nullptr: the search is left without a choice
        const char* queda;
    } casos[] = {{"00004", "00004"}, {"99999", "00004"}, {nullptr, "00004"}, {"00002", "00002"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.elegido ? c.elegido : "no choice");
        ScriptedDialogs dialogs;
        // Plays the person at the search. It returns Rejected even when a patient was chosen, so
        // the window has to go by the patient in hand and not by the result of the dialog.
        dialogs.onDialog(QStringLiteral("TBusquedaPacientes"), [&](QDialog&) {
            datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
            if (c.elegido)
                ponerPacienteActual(*datos, QString::fromLatin1(c.elegido));
            return int(QDialog::Rejected);
        });
        tecla(&v, Qt::Key_F2);
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_TRUE(datos->Pacientes->IndexName().isEmpty()) << "browsing follows the code after a search";
        EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QLatin1String(c.queda));
    }
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: 2/5  BLAS YUSTE 01/03/2024"));
    // Tells the two orders apart: after BLAS YUSTE comes 00003 by code, but ZAPATA, 00001, by
    // surname.
    tecla(&v, Qt::Key_F7);
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00003"));
}

TEST_F(ConPacienteTest, SearchWithoutTheSearchWindowShowsTheNoticeAndStaysPut)
{
    cincoPacientes();
    TPaciente& v = abrir();
    // Moves off the first patient, so that staying put can be told from a jump back to the start.
    tecla(&v, Qt::Key_F7);
    ScriptedDialogs dialogs;
    dialogs.onMessageBox(QMessageBox::Ok);
    tecla(&v, Qt::Key_F2);
    // ASSERT, because the next line takes the first element of the list, which must not be done
    // when it is empty.
    ASSERT_EQ(dialogs.seen().size(), 1);
    EXPECT_TRUE(dialogs.seen().first().text.contains(QStringLiteral("no está disponible")));
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
}

// ---- delete -------------------------------------------------------------------------------------

TEST_F(ConPacienteTest, DeleteRemovesOnlyThePatientRowAndARefusalLeavesEveryRow)
{
    cincoPacientes();
    const QString codigo = QStringLiteral("00002");
    // The patient gets a row in each of five tables that refer to him by code. They are the rows
    // that a delete reaching beyond Pacientes would take along.
    addRow(*datos->Consulta, {{"CODIGO_PACIENTE", codigo}, {"FECHA", QDate(2024, 5, 2)}});
    addRow(*datos->AgendaConsulta, {{"CODIGO_PACIENTE", codigo},
                                    {"MES", 5},
                                    {"DIA", 2},
                                    {"ANIO", 2024},
                                    {"HORA", QStringLiteral("10:00")},
                                    {"DOCTOR", QStringLiteral("PEREZ")}});
    addRow(*datos->CosteConsulta,
           {{"CODIGO_PACIENTE", codigo}, {"DOCTOR", QStringLiteral("PEREZ")}, {"FECHA", QDate(2024, 5, 2)}});
    addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", codigo},
                                       {"CONSULTA", QStringLiteral("1")},
                                       {"NOMBRE_INFORME", QStringLiteral("ALTA")}});
    addRow(*datos->PacientesP,
           {{"CODIGO_PACIENTE", codigo}, {"AUTO", 1}, {"NOMBRE", QStringLiteral("BLAS")}});
    const QStringList dependientes = {QStringLiteral("Consulta"), QStringLiteral("AgendaConsulta"),
                                      QStringLiteral("CosteConsulta"), QStringLiteral("InformesPacientes"),
                                      QStringLiteral("PacientesP")};
    // The history of modifications also holds the snapshots of the patient's creation here.
    QHash<QString, qint64> antes;
    // Counted and not assumed to be one each, as PacientesP already has copies of its own. The
    // counts are compared after both the refused and the confirmed delete.
    for (const QString& t : dependientes)
        antes[t] = filasCon(t, codigo);

    TPaciente& v = abrir();
    tecla(&v, Qt::Key_F7);
    ASSERT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), codigo);

    // "Cancelar": nothing goes.
    {
        ScriptedDialogs dialogs;
        // The second argument is the button pressed, here "Cancelar". Calls without it are the
        // ones where the person accepts.
        dialogs.onMessageNumber(1, QDialog::Rejected);
        tecla(&v, Qt::Key_F9);
        ASSERT_EQ(dialogs.seen().size(), 1);
        EXPECT_EQ(dialogs.seen().first().text, QStringLiteral("¿Borrar el paciente actualmente activo?"));
    }
    EXPECT_EQ(numeroPacientes(*datos), 5);

    // Another workstation is editing the patient: message 53 and nothing goes.
    {
        // A second store open on the same data plays the other workstation, and Edit() takes the
        // record for it. The store is declared before the table that uses it, so the table is
        // destroyed first.
        auto otroPuesto = openStore();
        db::Table ajena(*otroPuesto, datos->Pacientes->definition());
        ajena.Open();
        ASSERT_TRUE(ajena.FindKey({codigo}));
        ajena.Edit();
        ScriptedDialogs dialogs;
        // The order shows that the question comes first and the record is claimed only after the
        // person confirms, so a refusal is seen as message 53 following message 1.
        dialogs.onMessageNumber(1).onMessageNumber(53);
        tecla(&v, Qt::Key_F9);
        EXPECT_EQ(dialogs.messageNumbers(), (QList<int>{1, 53}));
        EXPECT_EQ(numeroPacientes(*datos), 5);
        for (const QString& t : dependientes)
            EXPECT_EQ(filasCon(t, codigo), antes.value(t)) << t.toStdString();
        // Lets go of the record; with it still held, the confirmed delete below would be refused
        // as well.
        ajena.Cancel();
    }

    // Confirmed: the patient's row goes, and nothing else.
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(1);
        tecla(&v, Qt::Key_F9);
    }
    EXPECT_EQ(numeroPacientes(*datos), 4);
    EXPECT_TRUE(campoPaciente(*datos, codigo, QStringLiteral("NOMBRE")).isNull());
    for (const QString& t : dependientes)
        EXPECT_EQ(filasCon(t, codigo), antes.value(t)) << t.toStdString();
    // The window moves to the patient after the deleted one, and the line counts again: 00003 was
    // third of five and is now second of four.
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00003"));
    EXPECT_EQ(v.Panel2->text(), QStringLiteral(" Paciente: 2/4  CELIA XIMENEZ 01/03/2024"));
}

TEST_F(ConPacienteTest, DeletingTheLastPatientDisablesTheRecordButtons)
{
    anadirPacientes(*datos, {{QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("ZAPATA")}});
    TPaciente& v = abrir();
    // Only one answer is queued and the object lives to the end of the test, so it covers the
    // later keys as well. F9 and F3 on the empty table must bring up nothing more to answer.
    ScriptedDialogs dialogs;
    dialogs.onMessageNumber(1);
    tecla(&v, Qt::Key_F9);
    EXPECT_EQ(numeroPacientes(*datos), 0);
    EXPECT_EQ(v.Panel2->text(), QStringLiteral("No hay pacientes"));
    for (QWidget* w : botonesDeFicha(v))
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The keys of disabled buttons do nothing.
    tecla(&v, Qt::Key_F9);
    tecla(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogs.allUsed());
}

// ---- NIF letter ---------------------------------------------------------------------------------

TEST_F(ConPacienteTest, DoubleClickOnTheNifAppendsItsLetterOrShowsMessage115)
{
    cincoPacientes();
    TPaciente& v = abrir();
    // A `mensaje` of 0 means that no message is expected. 12345678 divided by 23 leaves 14, and
    // the letter for 14 is Z. A number that already has its letter, an empty field and text that
    // is not a number give message 115. Ten digits are left as they are without a message: they
    // already take up the ten characters that the field's help text allows.
    const struct
    {
        const char* tecleado;
        const char* guardado;
        int mensaje;
    } casos[] = {
        {"12345678", "12345678Z", 0},    {"12345678Z", "12345678Z", 115}, {"", "", 115},
        {"2147483647", "2147483647", 0}, {"1'OR'1", "1'OR'1", 115},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        v.CampoNIF->setFocus();
        ASSERT_TRUE(conFoco(v.CampoNIF));
        // Each case starts from an empty field, since the result of the one before is still there.
        // Deleting as a separate step also produces the empty case, for which no key follows.
        v.CampoNIF->selectAll();
        tecla(v.CampoNIF, Qt::Key_Delete);
        QTest::keyClicks(v.CampoNIF, QString::fromLatin1(c.tecleado));
        ScriptedDialogs dialogs;
        if (c.mensaje)
            dialogs.onMessageNumber(c.mensaje);
        // The typing is still in the field: the double click stores it first.
        QTest::mouseDClick(v.CampoNIF, Qt::LeftButton);
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("NIF")).toString(),
                  QString::fromLatin1(c.guardado));
        // Being back in browse state shows that the double click posted the row itself, without
        // the person moving to another patient.
        EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    }
}

// ---- dates typed wrong --------------------------------------------------------------------------

TEST_F(ConPacienteTest, MalformedDateShowsMessage52QuotingItAndNothingIsStored)
{
    cincoPacientes();
    TPaciente& v = abrir();
    for (ui::DBDateEdit* fecha : {v.CampoEdad, v.DBDateEdit1}) {
        SCOPED_TRACE(fecha->objectName().toStdString());
        ScriptedDialogs dialogs;
        // 31 February has the shape of a date but does not exist, so it passes as typing and is
        // refused only when the field is left.
        dialogs.onMessageNumber(52);
        teclearFecha(fecha, QStringLiteral("31022024"));
        tecla(fecha, Qt::Key_Tab);
        EXPECT_EQ(dialogs.messageNumbers(), QList<int>{52});
        // The message number alone would not show that the right text was quoted, so the details
        // of the information window are read as well.
        EXPECT_TRUE(informacion->MemoDetalles->toPlainText().contains(QStringLiteral("(31/02/2024)")))
            << informacion->MemoDetalles->toPlainText().toStdString();
        EXPECT_TRUE(conFoco(fecha)) << "the person stays in the field";
        // Esc gives the typing up rather than leaving the window; the row was never written.
        tecla(fecha, Qt::Key_Escape);
        EXPECT_TRUE(v.isVisible());
        // An empty date edit still shows its slashes; trimming removes the blanks at both ends and
        // leaves "/  /".
        EXPECT_EQ(fecha->Text().trimmed(), QStringLiteral("/  /"));
        // Drops what is left of the edit on the row, so that the second field starts from the
        // stored row and not from the first field's attempt.
        datos->Pacientes->Cancel();
        EXPECT_TRUE(
            campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("FECHA_NACIMIENTO")).isNull());
        EXPECT_TRUE(
            campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("PROXIMA_VISITA")).isNull());
    }
    // A good date is stored when the row is left.
    teclearFecha(v.CampoEdad, QStringLiteral("07011990"));
    tecla(v.CampoEdad, Qt::Key_Tab);
    // Leaving the field only puts the date in the row; moving to the next patient posts it. The
    // digits are read day first, so 07011990 is 7 January 1990.
    tecla(&v, Qt::Key_F7);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("FECHA_NACIMIENTO")).toDate(),
              QDate(1990, 1, 7));
}

TEST_F(ConPacienteTest, RecordLockedElsewhereShowsMessage53AndTheTypingIsLost)
{
    cincoPacientes();
    TPaciente& v = abrir();
    // A separate database object on the same data folder plays the other workstation. Its Edit()
    // below holds the first record until Cancel().
    auto otroPuesto = std::make_unique<db::Database>(QStringLiteral("OtroPuesto"));
    otroPuesto->openFolder(folder.dataDir());
    db::Table ajena(*otroPuesto, datos->Pacientes->definition());
    ajena.Open();
    ajena.Edit(); // 00001
    ScriptedDialogs dialogs;
    dialogs.onMessageNumber(53);
    // The very first character asks for the record and meets the other workstation's claim, so
    // message 53 comes while typing, not on leaving the field.
    teclear(v.CampoNombre, QStringLiteral("X"));
    EXPECT_EQ(dialogs.messageNumbers(), QList<int>{53});
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ANA"));
    ajena.Cancel();
}

// Another workstation holds the history counter past the wait: the change is refused with message
// 53 and nothing of it is stored, what was typed stays in the window, and once the counter is free
// moving on stores the change with its history copy.
TEST_F(ConPacienteTest, AChangeWhoseHistoryCopyCannotBeNumberedIsRefusedAndStaysTyped)
{
    cincoPacientes();
    TPaciente& v = abrir();
    auto otroPuesto = std::make_unique<db::Database>(QStringLiteral("OtroPuesto"));
    otroPuesto->openFolder(folder.dataDir());
    // What is held here is the row that numbers the history copies, not the patient. Typing is
    // therefore accepted, and the refusal comes only when the change is to be stored.
    db::Table contadores(*otroPuesto, datos->ContadoresP->definition());
    contadores.Open();
    contadores.Edit();
    // Taken before the change because the patient may already have copies. Afterwards the number
    // must be the same when refused and exactly one higher when stored.
    const qint64 copias = filasCon(QStringLiteral("PacientesP"), QStringLiteral("00001"));
    QString tecleado;
    {
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(53);
        teclear(v.CampoNombre, QStringLiteral("X"));
        // The window's own text is kept for comparison, since where the X lands depends on the
        // cursor and selection at that moment.
        tecleado = v.CampoNombre->text();
        tecla(&v, Qt::Key_F7);
        EXPECT_EQ(dialogs.messageNumbers(), QList<int>{53});
    }
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ANA"));
    EXPECT_EQ(filasCon(QStringLiteral("PacientesP"), QStringLiteral("00001")), copias);
    // A move that cannot store the current row must not happen either; going on to 00002 would
    // lose the typed change.
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00001"))
        << "the window stays on him";
    EXPECT_EQ(v.CampoNombre->text(), tecleado);

    contadores.Cancel();
    // The same key again is the whole retry: it stores the change left in the field, adds the
    // history copy and only then moves on.
    tecla(&v, Qt::Key_F7);
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(), tecleado);
    EXPECT_EQ(filasCon(QStringLiteral("PacientesP"), QStringLiteral("00001")), copias + 1);
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
}

// ---- closing and the patient in hand ------------------------------------------------------------

TEST_F(ConPacienteTest, ClosingHandsThePatientOnScreenToTheLoggedInUser)
{
    cincoPacientes();
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("a"));
    anadirUsuario(QStringLiteral("LUIS"), QStringLiteral("l"));
    // ponerPacienteActual() writes for whoever is logged in, so each user has to be logged in
    // before his patient is set. ANA comes last and is the one who uses the window.
    entrarComo(*datos, QStringLiteral("LUIS"));
    ponerPacienteActual(*datos, QStringLiteral("00005"));
    entrarComo(*datos, QStringLiteral("ANA"));
    ponerPacienteActual(*datos, QStringLiteral("00001"));

    TPaciente& v = abrir();
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00001"))
        << "the window opens where the table stands, not on the patient in hand";
    tecla(&v, Qt::Key_F7);
    tecla(&v, Qt::Key_F7);
    // A change typed and not yet posted is stored on the way out.
    teclear(v.CampoApellidos, QStringLiteral(" BIS"));
    tecla(&v, Qt::Key_Escape);
    // Waits because Esc acts by way of "Salir" and the window may not be gone when the key call
    // returns.
    ASSERT_TRUE(waitFor([&] { return !v.isVisible(); }));
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00003"));
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00003"), QStringLiteral("APELLIDOS")).toString(),
              QStringLiteral("XIMENEZ BIS"));
    // Changing the current user is enough to read the other one's patient in hand. It must still
    // be 00005, as the closing may write only ANA's.
    UsuarioActual = QStringLiteral("LUIS");
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00005")) << "another user's patient in hand stays";
    EXPECT_FALSE(datos->Pacientes->Active()) << "the window's claims are released";
}

TEST_F(ConPacienteTest, ClosingDuringCreationDropsAPatientWithoutCodeAndEscGivesItOne)
{
    cincoPacientes();
    // The counter is at 5 and there is no default company. The null company must end up as 0 in
    // the new patient.
    ponerContadores(*datos, 5, QVariant());
    anadirUsuario(QStringLiteral("ANA"), QStringLiteral("a"));
    entrarComo(*datos, QStringLiteral("ANA"));

    // The close box while the code is still empty: the new row is dropped.
    TPaciente& v = abrir();
    tecla(&v, Qt::Key_F7);
    tecla(&v, Qt::Key_F4);
    // The close box does not move the focus, so the code field is never left and no code is given.
    // The row is dropped, the counter stays at 5 and the patient in hand is 00002, the one on
    // screen before the creation.
    ASSERT_TRUE(cerrar());
    EXPECT_EQ(numeroPacientes(*datos), 5);
    EXPECT_EQ(contador(*datos, QStringLiteral("CODIGO_PACIENTE")).toLongLong(), 5);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00002"));
    EXPECT_EQ(SinCopiaPaciente, 0);

    // Esc takes the focus to "Salir", which leaves the code field: the patient gets its code.
    TPaciente& otra = abrir();
    tecla(&otra, Qt::Key_F4);
    ASSERT_TRUE(conFoco(otra.CampoCodigo));
    tecla(otra.CampoCodigo, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !otra.isVisible(); }));
    EXPECT_EQ(numeroPacientes(*datos), 6);
    EXPECT_EQ(PacienteActual(*datos), QStringLiteral("00006"));
    // Compared as a variant, because toLongLong() gives 0 for a null as well and would not show
    // that a zero was stored.
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00006"), QStringLiteral("COMPANIA")), QVariant(0));
}

TEST_F(ConPacienteTest, UsageLogGetsTheWindowsOpeningAndClosing)
{
    // All three are set before abrir(), because the first line is written as the window opens.
    FicheroLog = QStringLiteral("SI");
    RutaLog = folder.programDir();
    UsuarioWindowsLog = QStringLiteral("recepcion");
    cincoPacientes();
    abrir();
    ASSERT_TRUE(cerrar());
    QFile f(folder.programDir() + QStringLiteral("/FicheroF.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lineas = f.readAll().split('\n');
    // Lines end in "\r\n". Splitting at the newline leaves the "\r" on each line, which the checks
    // below expect, and gives an empty third piece after the last newline.
    ASSERT_EQ(lineas.size(), 3); // two lines and the final empty piece
    EXPECT_TRUE(lineas[0].startsWith("recepcion|"));
    EXPECT_TRUE(lineas[0].endsWith("|Pacientes|Abrir\r"));
    EXPECT_TRUE(lineas[1].endsWith("|Pacientes|Cerrar\r"));
    // The setting is program-wide; turned off again so that later tests do not write to the log.
    FicheroLog = QStringLiteral("NO");
}

// ---- printing -----------------------------------------------------------------------------------

TEST_F(ConPacienteTest, PatientCardPrintsTheRowAndTheNamesOfItsLookUps)
{
    installReportTemplates(folder);
    // Company 3 is ANA's, so her card can show its name, while BLAS's company 4 is left without a
    // row on purpose. Province 2 needs none here: its name, ALBACETE, is already in the data.
    addRow(*datos->Companias, {{"COMPANIA", 3}, {"NOMBRE", QStringLiteral("ASEGURADORA ÑANDÚ")}});
    addRow(*datos->Profesiones, {{"PROFESION", 2}, {"NOMBRE", QStringLiteral("EBANISTA")}});
    cincoPacientes();
    db::Table& p = *datos->Pacientes;
    p.Open();
    ASSERT_TRUE(p.FindKey({QStringLiteral("00001")}));
    p.Edit();
    datos->PacientesSEXO->setAsString(QStringLiteral("H"));
    datos->PacientesPROVINCIA->setAsInteger(2);
    datos->PacientesPROFESION->setAsInteger(2);
    datos->PacientesFECHA_NACIMIENTO->setAsDate(QDate(1980, 12, 24));
    datos->PacientesNIF->setAsString(QStringLiteral("12345678Z"));
    datos->PacientesAGENDA->setAsString(QStringLiteral("Llamar por la tarde."));
    p.Post();
    p.Close();

    TPaciente& v = abrir();
    const QString pdf = folder.path(QStringLiteral("ficha.pdf"));
    // Sends the report to a file that can be read back, in place of the preview. The setting lasts
    // as long as the window, so the second card goes to the same file and the first must be read
    // before it is printed.
    v.ppReport1->setDeviceType(QStringLiteral("PDFFile"));
    v.ppReport1->setOutputFileName(pdf);
    tecla(&v, Qt::Key_F3);
    const QString texto = textoPdf(pdf);
    for (const char* esperado : {"FICHA DEL PACIENTE", "00001", "ANA", "ZAPATA", "12345678Z", "24/12/1980",
                                 "ALBACETE", "ASEGURADORA ÑANDÚ", "EBANISTA", "Llamar por la tarde.",
                                 "Nº Historia Clin.:", "Compañía:", "Próxima Visita:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // That label belongs to the card of certificate mode, so its absence shows that the normal
    // template was used.
    EXPECT_FALSE(texto.contains(QStringLiteral("Tipo de Tarifa")));

    // A patient without province, profession or sex: no stale name of the previous card.
    tecla(&v, Qt::Key_F7);
    tecla(&v, Qt::Key_F3);
    const QString segunda = textoPdf(pdf);
    EXPECT_TRUE(segunda.contains(QStringLiteral("BLAS")));
    for (const char* ausente : {"ALBACETE", "EBANISTA", "ASEGURADORA", "ANA"})
        EXPECT_FALSE(segunda.contains(QString::fromUtf8(ausente))) << ausente;
    // Company 4 is not in the table: nothing is printed for it.
    EXPECT_EQ(segunda.count(QStringLiteral("Compañía:")), 1);
}

TEST_F(ConPacienteTest, PrintKeyShowsTheCardInThePreview)
{
    installReportTemplates(folder);
    cincoPacientes();
    TPaciente& v = abrir();
    ScriptedDialogs dialogs;
    // The key call does not return while the preview is open, so the title is checked inside this
    // function and its return value closes the preview.
    dialogs.onDialog(QStringLiteral("ReportPreview"), [](QDialog& vista) {
        EXPECT_TRUE(vista.windowTitle().contains(QStringLiteral("Ficha del paciente")))
            << vista.windowTitle().toStdString();
        return int(QDialog::Accepted);
    });
    tecla(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(v.ppReport1->deviceType(), QStringLiteral("Screen"));
}

TEST_F(ConPacienteTest, CertificateModeCardRenamesItsLabelsAndShowsTheAge)
{
    // Set before the window is built, because labels and the extra check box are already expected
    // in their new form when it appears.
    ModoCertificados = QStringLiteral("SI");
    installReportTemplates(folder);
    anadirPacientes(*datos, {{QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("ZAPATA")}});
    db::Table& p = *datos->Pacientes;
    p.Open();
    // No search is needed: the table has a single row and stands on it once open.
    p.Edit();
    datos->PacientesEDAD->setAsString(QStringLiteral("47"));
    datos->PacientesPROXIMA_VISITA->setAsDate(QDate(2025, 6, 30));
    p.Post();
    p.Close();

    TPaciente& v = abrir();
    EXPECT_EQ(v.EtiquetaHistoria->text(), QStringLiteral("Edad"));
    EXPECT_EQ(v.DBEdit1->text(), QStringLiteral("47"));
    EXPECT_EQ(v.EtiquetaCompania->text(), QStringLiteral("Tarifa"));
    EXPECT_EQ(v.EtiquetaNumero->text(), QStringLiteral("Carnet"));
    EXPECT_EQ(v.EtiquetaProximaVisita->text(), QStringLiteral("Renovar"));
    EXPECT_TRUE(v.DBCheckBox55->isVisible());

    const QString pdf = folder.path(QStringLiteral("ficha-cc.pdf"));
    v.ppReport1->setDeviceType(QStringLiteral("PDFFile"));
    v.ppReport1->setOutputFileName(pdf);
    v.BotonImprimir->click();
    const QString texto = textoPdf(pdf);
    for (const char* esperado :
         {"Nº Orden", "Edad:", "47", "Tipo de Tarifa:", "Próx. Renovación:", "30/06/2025"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Próxima Visita:")));
    // The texts alone could come from a changed normal card; the file name proves that the mode
    // picks another template.
    EXPECT_TRUE(
        v.ppReport1->reportTemplate()->fileName().endsWith(QStringLiteral("Plantilla Paciente CC.rtm")))
        << v.ppReport1->reportTemplate()->fileName().toStdString();
}

TEST_F(ConPacienteTest, AgendaNotesModePrintsTheNotesWithTheCompanyOnlyWhenItExists)
{
    ModoNotasAgenda = QStringLiteral("SI");
    installReportTemplates(folder);
    addRow(*datos->Companias, {{"COMPANIA", 3}, {"NOMBRE", QStringLiteral("MUTUA NORTE")}});
    cincoPacientes(); // 00001 has company 3, 00002 company 4 which does not exist
    TPaciente& v = abrir();
    const QString pdf = folder.path(QStringLiteral("notas.pdf"));
    // In this mode F3 prints through ppReport2, so the device and file are set there and not on
    // ppReport1.
    v.ppReport2->setDeviceType(QStringLiteral("PDFFile"));
    v.ppReport2->setOutputFileName(pdf);
    tecla(&v, Qt::Key_F3);
    QString texto = textoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("ANA ZAPATA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("MUTUA NORTE")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Agenda del paciente")));
    tecla(&v, Qt::Key_F7);
    tecla(&v, Qt::Key_F3);
    texto = textoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("BLAS YUSTE")));
    // The name was on the card just printed, so its absence shows that the company is looked up
    // again for each patient and nothing is carried over.
    EXPECT_FALSE(texto.contains(QStringLiteral("MUTUA NORTE")));
}

// ---- keys, look-ups and information mode -------------------------------------------------------

TEST_F(ConPacienteTest, CtrlArrowsMoveBetweenFieldsByTheirPlaces)
{
    cincoPacientes();
    TPaciente& v = abrir();
    // Built after abrir() because it holds pointers to the controls of that window. In the last
    // two cases there is nowhere to go in that direction, and the focus must stay where it is.
    const struct
    {
        QWidget* desde;
        Qt::Key tecla;
        QWidget* hasta;
    } casos[] = {
        {v.CampoNombre, Qt::Key_Right, v.CampoApellidos},
        {v.CampoNombre, Qt::Key_Left, v.CampoCodigo},
        {v.CampoNombre, Qt::Key_Down, v.CampoNIF},
        {v.CampoApellidos, Qt::Key_Up, v.CampoCodigo},
        {v.CampoNIF, Qt::Key_Right, v.CampoSexo},
        {v.CampoSexo, Qt::Key_Right, v.CampoEdad},
        {v.CampoEdad, Qt::Key_Down, v.CampoTelefono},
        {v.DBDateEdit1, Qt::Key_Left, v.CampoSexo},
        {v.CampoDireccion, Qt::Key_Down, v.CampoPoblacion},
        {v.CampoCPostal, Qt::Key_Down, v.CampoCompania},
        {v.CampoCompania, Qt::Key_Right, v.CampoProfesion},
        {v.CampoProfesion, Qt::Key_Right, v.BotonAntecedentes},
        {v.CampoSexo, Qt::Key_Up, v.CampoSexo},
        {v.CampoTelefono, Qt::Key_Right, v.CampoTelefono},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.desde->objectName().toStdString() + " -> " + c.hasta->objectName().toStdString());
        // The focus is placed anew for each case, so the cases do not depend on one another or on
        // their order.
        c.desde->setFocus();
        ASSERT_TRUE(conFoco(c.desde));
        tecla(c.desde, c.tecla, Qt::ControlModifier);
        EXPECT_TRUE(conFoco(c.hasta));
    }
}

TEST_F(ConPacienteTest, DeleteKeyInALookUpComboAndDoubleClickOnItsLabelClearTheField)
{
    cincoPacientes();
    db::Table& p = *datos->Pacientes;
    p.Open();
    p.Edit();
    datos->PacientesSEXO->setAsString(QStringLiteral("V"));
    datos->PacientesPROVINCIA->setAsInteger(2);
    p.Post();
    p.Close();
    TPaciente& v = abrir();
    // The field stores the number 2, and the combo shows the name that belongs to it.
    EXPECT_EQ(v.CampoProvincia->displayText(), QStringLiteral("ALBACETE"));
    v.CampoSexo->setFocus();
    ASSERT_TRUE(conFoco(v.CampoSexo));
    tecla(v.CampoSexo, Qt::Key_Delete);
    // The null is already in the table without leaving the field or the row, so the key stores the
    // change itself.
    EXPECT_TRUE(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("SEXO")).isNull());
    QTest::mouseDClick(v.findChild<QLabel*>(QStringLiteral("EtiquetaProvincia")), Qt::LeftButton);
    EXPECT_TRUE(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("PROVINCIA")).isNull());
    // Clearing a field posts the whole row, so another field is checked to make sure that it kept
    // its value.
    EXPECT_EQ(campoPaciente(*datos, QStringLiteral("00001"), QStringLiteral("NOMBRE")).toString(),
              QStringLiteral("ANA"));
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
}

TEST_F(ConPacienteTest, InformationModeDescribesInsteadOfActing)
{
    cincoPacientes();
    TPaciente& v = abrir();
    // The help button works as a switch: this click turns information mode on and the one near the
    // end turns it off, so it has to keep acting while the other buttons only describe themselves.
    v.BotonAyuda->click();
    ASSERT_TRUE(ui::InformationMode::isOn());
    const struct
    {
        QWidget* control;
        const char* texto;
    } casos[] = {
        {v.BotonNuevo, "Botón utilizado para crear un nuevo paciente. La tecla de función asignada es F4"},
        {v.BotonBorrar,
         "Botón utilizado para borrar de la base de datos el paciente que hay en pantalla. La tecla de "
         "función asignada es F9"},
        {v.BotonSiguiente,
         "Botón utilizado para situarse en el siguiente registro de la base de datos. La tecla de "
         "función asignada es F7"},
        {v.CampoProfesion,
         "Profesión que desempeña el paciente. Seleccione una de las disponibles. Para crear una "
         "nueva, vaya a la opción:  Configurar Profesiones"},
    };
    for (const auto& c : casos) {
        // The click on BotonBorrar has no scripted answer waiting, because in this mode it must
        // not even ask. The patient count further down confirms that neither creating nor deleting
        // took place.
        QTest::mouseClick(c.control, Qt::LeftButton);
        EXPECT_EQ(v.balloon()->text(), QString::fromUtf8(c.texto));
    }
    tecla(&v, Qt::Key_F7); // a key is a command too
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00001"));
    EXPECT_EQ(numeroPacientes(*datos), 5);
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    // Focus alone, without a click, is enough to describe a field. The text is waited for because
    // the focus change may arrive later.
    v.CampoNIF->setFocus();
    EXPECT_TRUE(waitFor(
        [&] { return v.balloon()->text() == QStringLiteral("N.I.F. del paciente. Máximo 10 caracteres."); }));
    v.BotonAyuda->click();
    EXPECT_FALSE(ui::InformationMode::isOn());
    tecla(&v, Qt::Key_F7);
    EXPECT_FALSE(v.balloon()->isShowing()) << "the next command closes the balloon";
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
}

TEST_F(ConPacienteTest, DoubleClickOnTheCodeOpensThePatientCounterBesideTheWindow)
{
    cincoPacientes();
    // The counter window is opened through this registration, so it has to come before the double
    // click.
    registrarVentanasPacientesAgenda();
    TPaciente& v = abrir();
    QTest::mouseDClick(v.CampoCodigo, Qt::LeftButton);
    // A QPointer turns null when its widget is destroyed, so the same variable tells first that
    // the window appeared and later that it was freed. Inside this test the name hides the
    // function contador() used elsewhere.
    QPointer<QWidget> contador;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("TContadores") && w->isVisible())
                contador = w;
        return !contador.isNull();
    }));
    // Not modal, so the double click returns at once and no scripted dialog is needed; the patient
    // window stays open beside it.
    EXPECT_FALSE(contador->isModal());
    EXPECT_TRUE(v.isVisible());
    contador->close();
    EXPECT_TRUE(waitFor([&] { return contador.isNull(); })) << "the counter is freed when it closes";
}

// ---- from the main window -----------------------------------------------------------------------

TEST_F(ConPacienteTest, MainWindowOpensItAsItsSingleChildWindow)
{
    cincoPacientes();
    registrarVentanasPacientesAgenda();
    // Here the main window creates and owns the patient window, so `ventana` stays empty and
    // abrir() and cerrar() play no part.
    TMain& m = crearMain();
    ASSERT_TRUE(showActive(m));
    m.ejecutar(5);
    QMdiArea& area = *m.areaHijas();
    ASSERT_EQ(area.subWindowList().size(), 1);
    // The area holds sub-windows that wrap the real one, so the patient window is taken from
    // inside. The cast gives null if action 5 opened something else.
    auto* hija = qobject_cast<TPaciente*>(area.subWindowList().first()->widget());
    ASSERT_NE(hija, nullptr);
    // The flag is raised here and not when a test builds the window directly. While it is up the
    // three actions are disabled, which keeps a second patient window from being opened through
    // action 5.
    EXPECT_EQ(PacienteAbierto, 1);
    EXPECT_FALSE(m.Action(5)->isEnabled());
    EXPECT_FALSE(m.Action(27)->isEnabled());
    EXPECT_FALSE(m.Action(22)->isEnabled());
    EXPECT_TRUE(waitFor([&] { return area.subWindowList().first()->isMaximized(); }));
    EXPECT_EQ(hija->Panel2->text(), QStringLiteral(" Paciente: 1/5  ANA ZAPATA 01/03/2024"));

    hija->BotonSalir->click();
    // Closing ends in more than one step, so both the empty area and the lowered flag are waited
    // for before the actions are checked. `hija` must not be used from here on.
    ASSERT_TRUE(waitFor([&] { return area.subWindowList().isEmpty() && PacienteAbierto == 0; }));
    EXPECT_TRUE(m.Action(5)->isEnabled());
    EXPECT_TRUE(m.Action(27)->isEnabled());
    EXPECT_TRUE(m.Action(22)->isEnabled());
}

} // namespace
