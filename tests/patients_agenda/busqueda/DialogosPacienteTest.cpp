// The small dialogs of the patient file: antecedents and notes (Esc stores, "Salir" leaves the
// changes pending, read-only use), the assigned doctor (the three fields kept together, every
// user offered, the users' filter put back), the patient counter (whole numbers from 0 up,
// bad input refused) and the previous consultations and appointments (their line formats,
// order, dates and filter).
#include "BusquedaFixture.h"
#include "patients_agenda/ConAgendaPaciente.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "patients_agenda/ConContadores.h"
#include "patients_agenda/ConDoctorAsignado.h"
#include "patients_agenda/ConVerConsultasAnteriores.h"
#include "patients_agenda/VisitasAnteriores.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace velmora;
using velmora::test::BusquedaTest;
using velmora::test::ScriptedDialogs;

namespace {

// Each test starts with two stored patients and the shared datos->Pacientes cursor standing on
// 00001. The dialogs are built without naming a patient, so they show and edit the row that cursor
// is on. Tests then compare two views: the cursor's fields and State(), which show what is
// pending, and the stored values read back with campoPaciente or a SELECT. Visits and appointments
// are inserted by direct SQL, so the shared cursors on those tables are not moved by the setup.
class DialogosPacienteTest : public BusquedaTest
{
protected:
    void SetUp() override
    {
        BusquedaTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before datos is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        abrirPacientesComo(QStringLiteral("Paciente"));
        // The four texts given here are the values later tests compare with. No doctor is given,
        // which is why the assigned doctor dialog first shows this patient as belonging to
        // everyone.
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("GARCÍA LÓPEZ"),
                       {{QStringLiteral("ANTECEDENTES"), QStringLiteral("Hipertensión")},
                        {QStringLiteral("ALERGIAS"), QStringLiteral("Penicilina")},
                        {QStringLiteral("GRUPO"), QStringLiteral("0+")},
                        {QStringLiteral("AGENDA"), QStringLiteral("Llamar por la tarde")}});
        // LUIS gets no optional fields and no visits, so he serves as the empty case, and as the
        // other patient whose rows must stay out of ANA's lists.
        anadirPaciente(QStringLiteral("00002"), QStringLiteral("LUIS"), QStringLiteral("PÉREZ"));
        // Adding patients says nothing about where the cursor ends, so it is placed on ANA
        // explicitly; every dialog opened afterwards depends on it.
        ASSERT_TRUE(datos->Pacientes->FindKey({QStringLiteral("00001")}));
    }

    // Types key by key into the focused control, so the control's own key handling and input
    // checks run as they would for a person. Text is added at the cursor or replaces the
    // selection; callers that want to replace a value select it first.
    static void teclear(QWidget* control, const QString& texto)
    {
        control->setFocus();
        for (const QChar c : texto) {
            // keyClick takes a single char, which suits ASCII only. A letter such as ñ (U+00F1,
            // above 0x80) is sent as a key event that carries its text, so "mañana" arrives whole.
            if (c.unicode() < 0x80)
                QTest::keyClick(control, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // A click on the box's indicator.
    static void clicar(QCheckBox* caja)
    {
        // Without a position QTest clicks the centre of the widget, which in a wide check box can
        // fall beyond the label, where a click does not toggle it. Eight pixels from the left edge
        // at half height lands on the box.
        QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(8, caja->height() / 2));
    }

    // Waits for the dialog to disappear instead of reading isVisible() once, so a close that
    // finishes through the event loop still counts. Callers assert the result before they look at
    // stored data.
    static bool cerrado(QDialog& dialogo)
    {
        return test::waitFor([&] { return !dialogo.isVisible(); });
    }

    void ponerDoctor(const QVariant& doctor, bool todos, const QString& filtro)
    {
        db::Table& p = *datos->Pacientes;
        p.Edit();
        datos->PacientesDOCTOR->setValue(doctor);
        datos->PacientesTODOS->setAsBoolean(todos);
        datos->PacientesFILTRO_TODOS->setAsString(filtro);
        p.Post();
    }

    struct Asignacion
    {
        // Kept as a QVariant so that a null doctor, the stored form of "every doctor", can be told
        // apart from a name.
        QVariant doctor;
        bool todos;
        QString filtro;
    };
    // Reads the assignment back from storage and not from the cursor, so a change that is only
    // pending in the row does not show up here. For a patient given to LUIS alone it returns LUIS,
    // false and "NO".
    Asignacion asignacionGuardada(const QString& codigo)
    {
        return {campoPaciente(codigo, QStringLiteral("DOCTOR")),
                guardado(QStringLiteral("SELECT TODOS FROM Pacientes WHERE CODIGO_PACIENTE = ?"), {codigo})
                    .toBool(),
                campoPaciente(codigo, QStringLiteral("FILTRO_TODOS")).toString()};
    }

    // The reason goes into the DIAGNOSTICO column, which the previous visits dialog shows under
    // "Motivo de la Consulta". The date passes through toSql so that it is written in the form the
    // engine under test uses.
    void anadirConsulta(const QString& codigo, const QDate& fecha, const QString& usuario,
                        const QString& motivo)
    {
        datos->Database1
            ->execWrite(QStringLiteral("INSERT INTO Consulta (CODIGO_PACIENTE, FECHA, USUARIO, DIAGNOSTICO) "
                                       "VALUES (?, ?, ?, ?)"),
                        {codigo, datos->Database1->toSql(db::FieldType::Date, fecha), usuario, motivo},
                        QStringLiteral("Consulta"))
            .finish();
        datos->Database1->noteLocalChange();
    }

    // An appointment keeps its day, month and year as three separate numbers and its hour as text,
    // unlike a consultation, which has one date column. The dialog therefore has to put the date
    // together before it can show, sort or filter by it.
    void anadirCita(const QString& codigo, int dia, int mes, int anio, const QString& hora,
                    const QString& doctor)
    {
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO AgendaConsulta (CODIGO_PACIENTE, DIA, MES, ANIO, HORA, DOCTOR) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {codigo, dia, mes, anio, hora, doctor}, QStringLiteral("AgendaConsulta"))
            .finish();
        datos->Database1->noteLocalChange();
    }
};

// ---- antecedents and notes ------------------------------------------------------------------

TEST_P(DialogosPacienteTest, AntecedentsShowThePatientAndItsFields)
{
    TAntecedentesPaciente dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Antecedentes del Paciente"));
    EXPECT_EQ(dialogo.Panel->text(), QStringLiteral("ANA GARCÍA LÓPEZ"));
    // In this dialog CampoAgenda holds the ANTECEDENTES column; the notes dialog has a control of
    // the same name that holds AGENDA.
    EXPECT_EQ(dialogo.CampoAgenda->toPlainText(), QStringLiteral("Hipertensión"));
    EXPECT_EQ(dialogo.CampoAlergias->text(), QStringLiteral("Penicilina"));
    EXPECT_EQ(dialogo.CampoGrupo->currentText(), QStringLiteral("0+"));
    QStringList grupos;
    for (int i = 0; i < dialogo.CampoGrupo->count(); ++i)
        grupos << dialogo.CampoGrupo->itemText(i);
    EXPECT_EQ(grupos, (QStringList{QStringLiteral("0+"), QStringLiteral("0-"), QStringLiteral("A+"),
                                   QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"),
                                   QStringLiteral("AB+"), QStringLiteral("AB-")}));
    // Each text field takes what its column holds.
    EXPECT_EQ(dialogo.CampoFamiliares->maxLength(), 100);
    EXPECT_EQ(dialogo.CampoHabitos->maxLength(), 100);
    // Picking a group writes it into the row.
    dialogo.CampoGrupo->setFocus();
    // Index 6 counts from zero in the list checked above: 0+, 0-, A+, A-, B+, B-, AB+. Setting the
    // index in code does not make Qt emit activated, which is reserved for a person's choice, so
    // the signal is emitted by hand on the next line.
    dialogo.CampoGrupo->setCurrentIndex(6);
    Q_EMIT dialogo.CampoGrupo->activated(6);
    EXPECT_EQ(datos->PacientesGRUPO->AsString(), QStringLiteral("AB+"));
    // The choice has reached the row but has not been posted; the Edit state is what marks it as
    // pending.
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Edit);
}

// Esc is tried on the antecedents and "Salir" on the notes. Each dialog lives in its own block, so
// it is destroyed before the row and the stored value are compared.
TEST_P(DialogosPacienteTest, EscStoresTheChangesAndSalirLeavesThemPending)
{
    {
        TAntecedentesPaciente dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        teclear(dialogo.CampoHabitos, QStringLiteral("Fumador"));
        QTest::keyClick(dialogo.CampoHabitos, Qt::Key_Escape);
        ASSERT_TRUE(cerrado(dialogo));
    }
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("HABITOS")).toString(),
              QStringLiteral("Fumador"));
    // Browse shows that Esc posted the row; the second dialog therefore starts with nothing
    // pending from the first.
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    {
        TAgendaPaciente dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Agenda del paciente"));
        EXPECT_EQ(dialogo.CampoAgenda->toPlainText(), QStringLiteral("Llamar por la tarde"));
        // The typed text has to follow the existing note, since the checks below expect "Llamar
        // por la tarde" and " o mañana" joined in that order.
        dialogo.CampoAgenda->moveCursor(QTextCursor::End);
        teclear(dialogo.CampoAgenda, QStringLiteral(" o mañana"));
        QTest::mouseClick(dialogo.BotonSalir, Qt::LeftButton);
        ASSERT_TRUE(cerrado(dialogo));
    }
    // "Salir" leaves the typing in the row for the patient file's next post.
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("AGENDA")).toString(),
              QStringLiteral("Llamar por la tarde"));
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Edit);
    EXPECT_EQ(datos->PacientesAGENDA->AsString(), QStringLiteral("Llamar por la tarde o mañana"));
    // Posting from outside the dialog proves that the pending text survived the dialog's
    // destruction and still reaches storage.
    datos->Pacientes->Post();
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("AGENDA")).toString(),
              QStringLiteral("Llamar por la tarde o mañana"));
}

TEST_P(DialogosPacienteTest, ReadOnlyUseChangesNothing)
{
    {
        TAntecedentesPaciente dialogo;
        // Read-only use is switched on before the dialog is shown, so no control is ever offered
        // for editing.
        dialogo.SoloLectura(true);
        ASSERT_TRUE(test::showActive(dialogo));
        teclear(dialogo.CampoAlergias, QStringLiteral("X"));
        teclear(dialogo.CampoAgenda, QStringLiteral("X"));
        dialogo.CampoGrupo->setFocus();
        // The group is attacked in two ways: the arrow key, and an activated signal for entry 3
        // ("A-"), which would write to the row in normal use. Neither may change the stored "0+".
        QTest::keyClick(dialogo.CampoGrupo, Qt::Key_Down);
        Q_EMIT dialogo.CampoGrupo->activated(3);
        QTest::keyClick(dialogo.CampoGrupo, Qt::Key_Escape);
        ASSERT_TRUE(cerrado(dialogo));
    }
    {
        TAgendaPaciente dialogo;
        dialogo.SoloLectura(true);
        ASSERT_TRUE(test::showActive(dialogo));
        teclear(dialogo.CampoAgenda, QStringLiteral("X"));
        QTest::keyClick(dialogo.CampoAgenda, Qt::Key_Escape);
        ASSERT_TRUE(cerrado(dialogo));
    }
    // Esc posts in normal use, so unchanged values alone would not be enough. Browse also shows
    // that no edit was left open on the shared row.
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("ALERGIAS")).toString(),
              QStringLiteral("Penicilina"));
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("ANTECEDENTES")).toString(),
              QStringLiteral("Hipertensión"));
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("GRUPO")).toString(),
              QStringLiteral("0+"));
    EXPECT_EQ(campoPaciente(QStringLiteral("00001"), QStringLiteral("AGENDA")).toString(),
              QStringLiteral("Llamar por la tarde"));
}

TEST_P(DialogosPacienteTest, AntecedentsCanShowAnotherSourceOfPatientRows)
{
    // A second table object with the same definition has its own cursor. It moves to LUIS while
    // the shared one stays on ANA, so any control still tied to the shared cursor would show her
    // data.
    db::Table copia(*datos->Database1, datos->Pacientes->definition());
    copia.Open();
    ASSERT_TRUE(copia.FindKey({QStringLiteral("00002")}));
    // The table and the data source are declared before the dialog and so are destroyed after it;
    // the dialog never outlives the rows it is bound to.
    db::DataSource fuente(&copia);
    TAntecedentesPaciente dialogo;
    dialogo.Enlazar(&fuente);
    dialogo.SoloLectura(true);
    ASSERT_TRUE(test::showActive(dialogo));
    EXPECT_EQ(dialogo.Panel->text(), QStringLiteral("LUIS PÉREZ"));
    // LUIS was stored without allergies. "Penicilina" here would mean that the field was still
    // reading ANA's row.
    EXPECT_EQ(dialogo.CampoAlergias->text(), QString());
}

// ---- assigned doctor ---------------------------------------------------------------------------

TEST_P(DialogosPacienteTest, TheDoctorTheBoxAndTheFilterFieldStayTogether)
{
    // After login the users table shows ANA only; the dialog offers every user.
    db::Table& doctores = *datos->Doctores;
    ASSERT_TRUE(doctores.Filtered());
    // Kept to compare after the dialog has gone: the filter must come back with the same text, not
    // merely be switched on again.
    const QString filtro = doctores.Filter();
    {
        TDoctorAsignado dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Seleccionar Doctor"));
        EXPECT_EQ(dialogo.CbSupervisor->text(), QStringLiteral(" Varios Doctores"));
        EXPECT_FALSE(doctores.Filtered());
        // The list is filled when it first drops down, so it has to be opened once before its
        // entries can be counted or searched.
        dialogo.ComboDoctores->showPopup();
        QStringList lista;
        for (int i = 0; i < dialogo.ComboDoctores->count(); ++i)
            lista << dialogo.ComboDoctores->itemText(i);
        dialogo.ComboDoctores->hidePopup();
        EXPECT_EQ(lista, (QStringList{QStringLiteral("ANA"), QStringLiteral("LUIS")}));
        EXPECT_TRUE(dialogo.CbSupervisor->isChecked()); // a new patient belongs to every doctor

        // Choosing LUIS assigns the patient to him alone, at once.
        const int luis = dialogo.ComboDoctores->findText(QStringLiteral("LUIS"));
        dialogo.ComboDoctores->setCurrentIndex(luis);
        Q_EMIT dialogo.ComboDoctores->activated(luis);
        // Read while the dialog is still open and before "Aceptar" is clicked, which shows that
        // the choice is stored at once and not on closing.
        const Asignacion elegido = asignacionGuardada(QStringLiteral("00001"));
        EXPECT_EQ(elegido.doctor.toString(), QStringLiteral("LUIS"));
        EXPECT_FALSE(elegido.todos);
        EXPECT_EQ(elegido.filtro, QStringLiteral("NO"));
        EXPECT_FALSE(dialogo.CbSupervisor->isChecked());

        // Ticking " Varios Doctores" gives the patient back to every doctor.
        clicar(dialogo.CbSupervisor);
        EXPECT_TRUE(dialogo.CbSupervisor->isChecked());
        // Ticking the box also empties the doctor, so the next click finds nobody to assign the
        // patient to. Left unticked, the patient would belong to no doctor at all, which is why
        // the box goes back on.
        EXPECT_EQ(dialogo.ComboDoctores->currentText(), QString());
        // Unticking without a doctor ticks it again.
        clicar(dialogo.CbSupervisor);
        EXPECT_TRUE(dialogo.CbSupervisor->isChecked());
        QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
        ASSERT_TRUE(cerrado(dialogo));
    }
    const Asignacion todos = asignacionGuardada(QStringLiteral("00001"));
    EXPECT_TRUE(todos.doctor.isNull());
    EXPECT_TRUE(todos.todos);
    EXPECT_EQ(todos.filtro, QStringLiteral("SI"));
    // The users table is back on the logged-in user.
    EXPECT_TRUE(doctores.Filtered());
    EXPECT_EQ(doctores.Filter(), filtro);
    // One record again, positioned on ANA: the filter is applied to the table, not just remembered
    // as text.
    EXPECT_EQ(doctores.RecordCount(), 1);
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("ANA"));
}

// The counterpart of unticking with an empty list: here a doctor is already in the row, so the box
// may stay off and the other two fields follow it to false and "NO".
TEST_P(DialogosPacienteTest, UntickingWithADoctorAssignsThePatientToHim)
{
    // A row that holds a doctor while marked for every doctor.
    ponerDoctor(QStringLiteral("LUIS"), true, QStringLiteral("SI"));
    TDoctorAsignado dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    EXPECT_EQ(dialogo.ComboDoctores->currentText(), QStringLiteral("LUIS"));
    clicar(dialogo.CbSupervisor);
    EXPECT_FALSE(dialogo.CbSupervisor->isChecked());
    QTest::keyClick(&dialogo, Qt::Key_Escape);
    ASSERT_TRUE(cerrado(dialogo));
    const Asignacion uno = asignacionGuardada(QStringLiteral("00001"));
    EXPECT_EQ(uno.doctor.toString(), QStringLiteral("LUIS"));
    EXPECT_FALSE(uno.todos);
    EXPECT_EQ(uno.filtro, QStringLiteral("NO"));
}

// ---- patient counter -------------------------------------------------------------------------

TEST_P(DialogosPacienteTest, TheCounterTakesAnyWholeNumberFromZeroUp)
{
    // Fractions are rounded to the nearest whole number, so 12.6 is stored as 13. The last case,
    // 2147483647, is the largest value a signed 32-bit integer can hold and must still be
    // accepted.
    const struct
    {
        const char* tecleado;
        int guardado;
    } casos[] = {{"100", 100}, {"12.6", 13}, {"0", 0}, {"1", 1}, {"2147483647", 2147483647}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tecleado);
        // Each pass starts again from 41, so a stored result cannot be left over from the case
        // before it.
        ponerContadores(41, QVariant());
        datos->Database1->noteLocalChange();
        TContadores dialogo;
        ASSERT_TRUE(test::showActive(dialogo));
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Contador de Pacientes"));
        EXPECT_FALSE(dialogo.isModal());
        EXPECT_EQ(dialogo.Contador->text(), QStringLiteral("41"));
        EXPECT_EQ(dialogo.Contador->toolTip(), QStringLiteral(" Introduzca el nuevo valor "));
        dialogo.Contador->setFocus();
        // With the old value selected, typing replaces it; otherwise "100" would be mixed with the
        // "41" already shown.
        dialogo.Contador->selectAll();
        teclear(dialogo.Contador, QString::fromLatin1(caso.tecleado));
        QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
        ASSERT_TRUE(cerrado(dialogo));
        EXPECT_EQ(contadorPacientes().toLongLong(), caso.guardado);
    }
    // The released counter table is closed again.
    EXPECT_FALSE(datos->Contadores->Active());
}

TEST_P(DialogosPacienteTest, TheCounterRefusesWhatIsNotAWholeNumberFromZeroUp)
{
    ponerContadores(41, QVariant());
    // "-5" is below the range and "-0.6" rounds to -1, so it is too. "2147483648" is one above the
    // upper limit. The last three use only characters found in numbers but do not form one.
    const char* const malos[] = {"-5", "-0.6", "2147483648", "1-2", "..", "-"};
    // One dialog serves all the cases, so each refusal must also leave it open and usable for the
    // next.
    TContadores dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    for (const char* tecleado : malos) {
        SCOPED_TRACE(tecleado);
        // Created anew for every case, so that exactly one message is expected and counted for
        // each value.
        ScriptedDialogs dialogs;
        dialogs.onMessageBox(QMessageBox::Ok);
        dialogo.Contador->setFocus();
        dialogo.Contador->selectAll();
        teclear(dialogo.Contador, QString::fromLatin1(tecleado));
        dialogo.BotonAceptarClick();
        EXPECT_TRUE(dialogs.allUsed());
        ASSERT_EQ(dialogs.seen().size(), 1);
        EXPECT_EQ(dialogs.seen().first().text,
                  QStringLiteral("Introduzca un número entre 0 y 2,147,483,647."));
        EXPECT_TRUE(dialogo.isVisible());
        // The refusal is checked in storage too: the message must come instead of the write, not
        // after it.
        EXPECT_EQ(contadorPacientes().toInt(), 41);
    }
    // "&Cancelar" (Esc) stores nothing.
    teclear(dialogo.Contador, QStringLiteral("7"));
    QTest::keyClick(dialogo.Contador, Qt::Key_Escape);
    ASSERT_TRUE(cerrado(dialogo));
    EXPECT_EQ(contadorPacientes().toInt(), 41);
}

TEST_P(DialogosPacienteTest, AnEmptyCounterShowsZero)
{
    // No counter value is set first and the dialog is never shown, so the zero must already be
    // there after construction.
    TContadores dialogo;
    EXPECT_EQ(dialogo.Contador->value(), 0.0);
    EXPECT_EQ(dialogo.Contador->text(), QStringLiteral("0"));
}

// ---- previous consultations and appointments ------------------------------------------------

TEST_P(DialogosPacienteTest, PreviousVisitsAreListedInDateOrderWithTheirLineFormats)
{
    // The later consultation is inserted first, and the 17:00 appointment before the 10:15 one of
    // the same day, so insertion order would fail the checks. Each table also gets one row of
    // patient 00002, which must not be listed.
    anadirConsulta(QStringLiteral("00001"), QDate(2024, 3, 15), QStringLiteral("ANA"),
                   QStringLiteral("Revisión"));
    anadirConsulta(QStringLiteral("00001"), QDate(2023, 11, 2), QStringLiteral("LUIS"),
                   QStringLiteral("Dolor; fiebre"));
    anadirConsulta(QStringLiteral("00002"), QDate(2024, 1, 1), QStringLiteral("ANA"),
                   QStringLiteral("Otro paciente"));
    anadirCita(QStringLiteral("00001"), 5, 3, 2006, QStringLiteral("09:30"), QStringLiteral("LUIS"));
    anadirCita(QStringLiteral("00001"), 15, 3, 2024, QStringLiteral("17:00"), QStringLiteral("ANA"));
    anadirCita(QStringLiteral("00001"), 15, 3, 2024, QStringLiteral("10:15"), QStringLiteral("ANA"));
    anadirCita(QStringLiteral("00002"), 1, 1, 2024, QStringLiteral("12:00"), QStringLiteral("ANA"));

    TVerConsultasAnteriores dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral(" Citas / Consultas Anteriores"));
    // Consultations read date;user;reason, while appointments start with the hour:
    // hour;date;doctor. Appointments are still ordered by date first, so 09:30 in 2006 comes
    // before 10:15 in 2024, and the hour only decides within a day.
    EXPECT_EQ(dialogo.lineasConsultas(), (QStringList{QStringLiteral("02/11/2023;LUIS;Dolor; fiebre"),
                                                      QStringLiteral("15/03/2024;ANA;Revisión")}));
    EXPECT_EQ(dialogo.lineasCitas(),
              (QStringList{QStringLiteral("09:30;05/03/2006;LUIS"), QStringLiteral("10:15;15/03/2024;ANA"),
                           QStringLiteral("17:00;15/03/2024;ANA")}));
    // The columns of a line; a ";" in the reason stays in the reason.
    const QTreeWidgetItem* consulta = dialogo.ListaConsultas->topLevelItem(0);
    // Only the first two separators split the line, which gives three columns for
    // "02/11/2023;LUIS;Dolor; fiebre" even though it holds three semicolons.
    EXPECT_EQ(consulta->text(0), QStringLiteral("02/11/2023"));
    EXPECT_EQ(consulta->text(1), QStringLiteral("LUIS"));
    EXPECT_EQ(consulta->text(2), QStringLiteral("Dolor; fiebre"));
    EXPECT_EQ(dialogo.ListaCitas->headerItem()->text(2), QStringLiteral("Doctor"));
    EXPECT_EQ(dialogo.ListaConsultas->headerItem()->text(2), QStringLiteral("Motivo de la Consulta"));
    // The date edits span the rows found.
    EXPECT_EQ(dialogo.Calendario1->date(), QDate(2023, 11, 2));
    EXPECT_EQ(dialogo.Calendario2->date(), QDate(2024, 3, 15));
    EXPECT_EQ(dialogo.Calendario3->date(), QDate(2006, 3, 5));
    EXPECT_EQ(dialogo.Calendario4->date(), QDate(2024, 3, 15));

    // "Filtrar": both ends included, whole days.
    dialogo.Calendario1->setDate(QDate(2024, 3, 15));
    dialogo.Calendario3->setDate(QDate(2006, 3, 6));
    dialogo.Calendario4->setDate(QDate(2024, 3, 15));
    QTest::mouseClick(dialogo.BotonFiltrar, Qt::LeftButton);
    EXPECT_EQ(dialogo.lineasConsultas(), (QStringList{QStringLiteral("15/03/2024;ANA;Revisión")}));
    EXPECT_EQ(dialogo.lineasCitas(),
              (QStringList{QStringLiteral("10:15;15/03/2024;ANA"), QStringLiteral("17:00;15/03/2024;ANA")}));
    // A start after the end lists nothing.
    dialogo.Calendario1->setDate(QDate(2025, 1, 1));
    dialogo.Calendario3->setDate(QDate(2025, 1, 1));
    QTest::mouseClick(dialogo.BotonFiltrar, Qt::LeftButton);
    EXPECT_TRUE(dialogo.lineasConsultas().isEmpty());
    EXPECT_TRUE(dialogo.lineasCitas().isEmpty());
}

TEST_P(DialogosPacienteTest, APatientWithoutVisitsKeepsTodayInTheDates)
{
    ASSERT_TRUE(datos->Pacientes->FindKey({QStringLiteral("00002")}));
    // The dialog is not shown here: the lists and dates are already settled once it is
    // constructed.
    TVerConsultasAnteriores dialogo;
    EXPECT_TRUE(dialogo.lineasConsultas().isEmpty());
    EXPECT_TRUE(dialogo.lineasCitas().isEmpty());
    for (ui::DateEdit* fecha :
         {dialogo.Calendario1, dialogo.Calendario2, dialogo.Calendario3, dialogo.Calendario4})
        EXPECT_EQ(fecha->date(), QDate::currentDate());
}

TEST_P(DialogosPacienteTest, AFilterDateThatIsNotADateIsQuotedBack)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2024, 3, 15), QStringLiteral("ANA"),
                   QStringLiteral("Revisión"));
    TVerConsultasAnteriores dialogo;
    ASSERT_TRUE(test::showActive(dialogo));
    // Set as text because a QDate could not carry it: February 2024 has 29 days.
    dialogo.Calendario2->setText(QStringLiteral("31/02/2024"));
    ScriptedDialogs dialogs;
    dialogs.onMessageNumber(52);
    QTest::mouseClick(dialogo.BotonFiltrar, Qt::LeftButton);
    EXPECT_TRUE(dialogs.allUsed());
    // The refused filter leaves the list as it was, and the focus returns to the date that has to
    // be corrected.
    EXPECT_EQ(dialogo.lineasConsultas(), QStringList{QStringLiteral("15/03/2024;ANA;Revisión")});
    EXPECT_TRUE(test::waitFor([&] { return dialogo.Calendario2->hasFocus(); }));
}

TEST_P(DialogosPacienteTest, TheSharedCursorsKeepTheirIndexRangeAndRow)
{
    anadirCita(QStringLiteral("00001"), 15, 3, 2024, QStringLiteral("10:15"), QStringLiteral("ANA"));
    anadirCita(QStringLiteral("00002"), 16, 3, 2024, QStringLiteral("11:00"), QStringLiteral("ANA"));
    anadirConsulta(QStringLiteral("00002"), QDate(2024, 1, 1), QStringLiteral("ANA"), QStringLiteral("Otro"));
    // The agenda shows one day; the consultation stands on another patient's visit.
    db::Table& agenda = *datos->AgendaConsulta;
    db::Table& consulta = *datos->Consulta;
    // Both shared tables are opened, indexed and given a range as another window would do, so that
    // there is a state the dialog could disturb.
    datos->AbrirTabla(&agenda, QStringLiteral("CitasAgenda"));
    datos->AbrirTabla(&consulta, QStringLiteral("ConsultaDiaria"));
    agenda.setIndexName(QStringLiteral("INDICE_DIA"));
    // The key values follow the order month, year, day, so this range is 16/03/2024 and holds just
    // the appointment of patient 00002.
    agenda.SetRange({3, 2024, 16}, {3, 2024, 16});
    consulta.SetRange({QStringLiteral("00002")}, {QStringLiteral("00002")});
    {
        TVerConsultasAnteriores dialogo;
        // ANA's appointment is on the 15th, outside the agenda's range. Listing it shows that the
        // dialog is not limited by what the shared cursor currently displays.
        EXPECT_EQ(dialogo.lineasCitas(), QStringList{QStringLiteral("10:15;15/03/2024;ANA")});
        dialogo.close();
    }
    EXPECT_TRUE(agenda.Active());
    EXPECT_EQ(agenda.IndexName(), QStringLiteral("INDICE_DIA"));
    EXPECT_TRUE(agenda.rangeActive());
    // The count and the patient code together show that the range still covers the same day and
    // that the cursor is on the same row, which an active range alone would not prove.
    EXPECT_EQ(agenda.RecordCount(), 1);
    EXPECT_EQ(datos->AgendaConsultaCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
    EXPECT_TRUE(consulta.rangeActive());
    EXPECT_EQ(datos->ConsultaCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));
}

// A plain TEST, since fechaCita works on three numbers and needs neither the database nor the
// fixture.
TEST(VisitasAnteriores, AppointmentDatesArePaddedDayMonthAndFourDigitYear)
{
    EXPECT_EQ(fechaCita(5, 3, 2006), QStringLiteral("05/03/2006"));
    // The year is padded to four digits like the day and month to two, so 999 becomes "0999" and
    // every date has the same length.
    EXPECT_EQ(fechaCita(31, 12, 999), QStringLiteral("31/12/0999"));
    EXPECT_EQ(fechaCita(1, 1, 2024), QStringLiteral("01/01/2024"));
}

// TEST_P cases run only for a suite that is instantiated, so the fixture is named here; the plain
// TEST above needs no such line.
VELMORA_ENGINE_TESTS(DialogosPacienteTest);

} // namespace
