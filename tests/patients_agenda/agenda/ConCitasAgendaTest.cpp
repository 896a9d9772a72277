// The appointment book window driven with keys, and the typed-hour dialog.

#include "patients_agenda/ConCitasAgenda.h"
#include "AgendaFixture.h"
#include "patients_agenda/Citas.h"
#include "patients_agenda/ConInsertarHoraManualmente.h"
#include "patients_agenda/ConObservacionesAgenda.h"
#include "patients_agenda/ConSeleccionarDoctor.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupList.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/TColorCalendar.h"
#include "platform/ui/UiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace velmora {
// Declared here by hand for the test of the first show, which calls it before the window opens.
void registrarVentanasConfiguracionAgenda();
}

namespace velmora::test {
namespace {

// Drives the agenda window through its keys, buttons and menus and checks three things: the lines
// shown, the stored rows and the globals that windows share. Dialogs block, so a test queues its
// answers in ScriptedDialogs before the key that opens them and checks with allUsed that they were
// asked for. Most tests open the window with abrir on a fixed day that has three slots. Those
// about the date chosen at opening create it themselves and leave out irAFecha.
class ConCitasAgendaTest : public AgendaTest
{
protected:
    // A return inside the base SetUp does not stop this one, so a skipped or failed start has to
    // be tested before any row is written. The patients' names, phones and codes come back in the
    // booked lines, for example "10:00;Ana Ruiz;;911;1".
    void SetUp() override
    {
        AgendaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"),
                       QStringLiteral("911"));
        anadirPaciente(QStringLiteral("2"), QStringLiteral("Eva"), QStringLiteral("Gil"),
                       QStringLiteral("922"));
        anadirHuecos(QStringLiteral("ANA"), dia, {"09:00", "09:30", "10:00"});
    }
    // The window works on the fixture's data, so it is destroyed before the base class takes that
    // down.
    void TearDown() override
    {
        ventana.reset();
        AgendaTest::TearDown();
    }
    // The day is set before show so that the window opens on it and not on a day that depends on
    // the clock. The reference is good until ventana is reset.
    TCitasAgenda& abrir()
    {
        ventana = std::make_unique<TCitasAgenda>();
        ventana->irAFecha(dia);
        ventana->show();
        return *ventana;
    }
    // For the keys tested on the list itself, such as Insert or Ctrl+X; the function keys are sent
    // to the window instead.
    void teclaLista(int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ventana->ListaCitas->setFocus();
        QTest::keyClick(ventana->ListaCitas, Qt::Key(tecla), mods);
    }
    // Entering a control as the focus does.
    static void entrar(QWidget* control)
    {
        // Sent straight to the control, so the handler runs even if the test window is not the
        // active one.
        QFocusEvent foco(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(control, &foco);
    }
    // The logged-in user may see other doctors' agendas.
    void conCitasConsulta()
    {
        // Changes the row Doctores stands on, so call it while that is still the logged-in user's.
        datos->Doctores->Edit();
        datos->DoctoresCITAS_CONSULTA->setAsBoolean(true);
        datos->Doctores->Post();
    }
    // Asks the database and not the window, and gives null when the patient has no next visit.
    QVariant proximaVisita(const QString& paciente)
    {
        return guardado(QStringLiteral("SELECT PROXIMA_VISITA FROM Pacientes WHERE CODIGO_PACIENTE = ?"),
                        {paciente});
    }
    const QDate dia{2026, 3, 10};
    std::unique_ptr<TCitasAgenda> ventana;
};

TEST_P(ConCitasAgendaTest, ShowsTheDayAndBooksTheSelectedHourWithF5)
{
    // An hour that is not one of the slots, to show that booked hours are merged into the list in
    // time order.
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:15"), QStringLiteral("2"));
    TCitasAgenda& v = abrir();
    EXPECT_EQ(v.lineas(), (QStringList{"09:00", "09:15;Eva Gil;;922;2", "09:30", "10:00"}));
    // One booked line of four, the 09:15 counting as a line: 25. After the booking at 10:00 it is
    // two of four, 50.
    EXPECT_EQ(v.ocupacion(), 25);
    EXPECT_EQ(v.EtiquetaMes->text(), "MARZO 2026");

    ScriptedDialogs guion;
    v.ListaCitas->clearSelection();
    // Message 7 is what a booking gives when no hour is selected, and nothing is written.
    guion.onMessageNumber(7);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(cuentaCitas(), 1);

    v.seleccionarLinea(3);
    guion.onMessageNumber(8); // no patient in hand
    QTest::keyClick(&v, Qt::Key_F5);

    ponerPacienteActual(*datos, QStringLiteral("1"));
    v.seleccionarLinea(3);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(campoCita("ANA", dia, "10:00", "CODIGO_PACIENTE").toString(), "1");
    EXPECT_EQ(v.lineas().value(3), "10:00;Ana Ruiz;;911;1");
    EXPECT_EQ(v.ocupacion(), 50);
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConCitasAgendaTest, OverwriteAsksFirstAndCancelAsksToo)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:30"), QStringLiteral("2"));
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    v.seleccionarLinea(1);
    // Message 5 is the question before an overwrite; refused, patient 2 keeps the hour.
    guion.onMessageNumber(5, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(campoCita("ANA", dia, "09:30", "CODIGO_PACIENTE").toString(), "2");

    // Message 4 is the question before a cancellation.
    guion.onMessageNumber(4, QDialog::Rejected);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(cuentaCitas(), 1);
    v.seleccionarLinea(1);
    // This time the yes comes from the dialog's own button handler, so the test also proves that
    // the button sets an accepting result.
    guion.onDialog(QStringLiteral("TMensajePregunta"), [](QDialog& d) {
        static_cast<TMensajePregunta&>(d).LMDShapeLabelButton1Click();
        return d.result();
    });
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(cuentaCitas(), 0);
    // The hour stays in the list because 09:30 is a slot; only its booking has gone.
    EXPECT_EQ(v.lineas(), (QStringList{"09:00", "09:30", "10:00"}));
    EXPECT_TRUE(guion.allUsed());
}

TEST_P(ConCitasAgendaTest, CutAndPasteMoveAnAppointment)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:00"), QStringLiteral("2"),
               QStringLiteral("nota"));
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("10:00"), QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    v.seleccionarLinea(0);
    teclaLista(Qt::Key_X, Qt::ControlModifier);
    // The cut deletes the appointment at once, not when it is pasted, so until then the patient is
    // held only by the clipboard.
    EXPECT_EQ(cuentaCitas(), 1);
    // The code is kept in the global PortapapelesCita, while v.portapapeles() stays empty.
    EXPECT_EQ(v.portapapeles(), QString());
    EXPECT_EQ(PortapapelesCita, "2");
    // The cut patient also becomes the patient in hand, which the Ctrl+C at the end relies on.
    EXPECT_EQ(PacienteActual(*datos), "2");

    // A paste on a booked hour answered no keeps the clipboard.
    v.seleccionarLinea(2);
    guion.onMessageNumber(5, QDialog::Rejected);
    teclaLista(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(campoCita("ANA", dia, "10:00", "CODIGO_PACIENTE").toString(), "1");
    EXPECT_EQ(PortapapelesCita, "2");

    v.seleccionarLinea(1);
    teclaLista(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(campoCita("ANA", dia, "09:30", "CODIGO_PACIENTE").toString(), "2");
    // Only the patient's code travels: the text "nota" of the cut appointment is lost.
    EXPECT_TRUE(campoCita("ANA", dia, "09:30", "OBSERVACIONES").isNull());
    // A paste that booked empties the clipboard, so the same cut cannot be pasted twice.
    EXPECT_EQ(PortapapelesCita, QString());
    // An empty clipboard pastes nothing.
    v.seleccionarLinea(0);
    teclaLista(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cuentaCitas(), 2);
    // Ctrl+C on a free hour copies the patient in hand.
    teclaLista(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(PortapapelesCita, "2");
    EXPECT_TRUE(guion.allUsed());
}

// A booking empties the day list and builds it again without a selected line, so the next
// command waits for the person to choose an hour; loading the day again (after a cancel)
// selects its first booked line.
TEST_P(ConCitasAgendaTest, AfterABookingNoLineIsSelected)
{
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    // The four ways to book run in this order on one window, and each starts from what the one
    // before left: 09:00 is booked, then overwritten, then moved to 10:00, and last 12:00 is
    // added.
    const struct
    {
        const char* nombre;
        std::function<void()> reservar;
    } casos[] = {
        {"a new appointment",
         [&] {
             v.seleccionarLinea(0);
             QTest::keyClick(&v, Qt::Key_F5);
         }},
        {"an appointment overwritten",
         [&] {
             v.seleccionarLinea(0);
             // Accepted here, since the hour is the one booked by the case before.
             guion.onMessageNumber(5, QDialog::Accepted);
             QTest::keyClick(&v, Qt::Key_F5);
         }},
        {"a paste",
         [&] {
             v.seleccionarLinea(0);
             teclaLista(Qt::Key_X, Qt::ControlModifier);
             v.seleccionarLinea(2);
             teclaLista(Qt::Key_V, Qt::ControlModifier);
         }},
        {"an hour of the clock", [&] { v.InsertarHoraActual(QTime(12, 0)); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        caso.reservar();
        EXPECT_TRUE(guion.allUsed());
        // Checked in two ways: the window reports no hour, and the F5 that follows gets message 7
        // in place of a second booking.
        EXPECT_TRUE(v.horaSeleccionada().isEmpty());
        guion.onMessageNumber(7);
        QTest::keyClick(&v, Qt::Key_F5);
        EXPECT_TRUE(guion.allUsed());
    }
    // 12:00 is no slot and appears only because it is booked; 09:00 is free again after the cut.
    EXPECT_EQ(v.lineas(), (QStringList{"09:00", "09:30", "10:00;Ana Ruiz;;911;1", "12:00;Ana Ruiz;;911;1"}));

    v.seleccionarLinea(3);
    guion.onMessageNumber(4, QDialog::Accepted);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_TRUE(guion.allUsed());
    // The cancelled 12:00 leaves the list, and the selection falls on 10:00, the first line still
    // booked, not on 09:00.
    EXPECT_EQ(v.horaSeleccionada(), QStringLiteral("10:00"));
}

TEST_P(ConCitasAgendaTest, InsertBooksATypedHourBetweenTheSlots)
{
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TInsertarHoraManualmente"), [](QDialog& d) {
        auto& dialogo = static_cast<TInsertarHoraManualmente&>(d);
        // The blank before the 9 is what the mask leaves for a missing digit; the hour is stored
        // as "09:45".
        dialogo.CampoHora->setText(QStringLiteral(" 9:45"));
        dialogo.BotonContinuarClick();
        return d.result();
    });
    teclaLista(Qt::Key_Insert);
    EXPECT_EQ(v.lineas(), (QStringList{"09:00", "09:30", "09:45;Ana Ruiz;;911;1", "10:00"}));

    // Esc (a rejected dialog) books nothing.
    guion.onDialog(QStringLiteral("TInsertarHoraManualmente"),
                   [](QDialog&) { return int(QDialog::Rejected); });
    teclaLista(Qt::Key_Insert);
    EXPECT_EQ(cuentaCitas(), 1);

    // The current time, two digits before the colon, on the shown day.
    v.InsertarHoraActual(QTime(9, 5));
    EXPECT_EQ(campoCita("ANA", dia, "09:05", "CODIGO_PACIENTE").toString(), "1");
    EXPECT_EQ(v.lineas().value(1), "09:05;Ana Ruiz;;911;1");
    EXPECT_TRUE(guion.allUsed());
}

// The list on screen still shows 09:30 as free when F5 is pressed, and the other workstation's row
// arrives just before this one is written. The window has to tell the user and read the day again,
// because its own list is out of date.
TEST_P(ConCitasAgendaTest, AnHourBookedMeanwhileOnAnotherWorkstationIsReportedAndReloaded)
{
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    datos->AgendaConsulta->BeforeInsert = [&](db::Table&) {
        datos->AgendaConsulta->BeforeInsert = nullptr;
        puesto2
            ->execWrite(
                QStringLiteral("INSERT INTO AgendaConsulta (MES, DIA, ANIO, HORA, DOCTOR, CODIGO_PACIENTE, "
                               "USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {dia.month(), dia.day(), dia.year(), "09:30", "ANA", "2", "LUIS"},
                QStringLiteral("AgendaConsulta"))
            .finish();
    };
    ScriptedDialogs guion;
    guion.onMessageBox(QMessageBox::Ok);
    v.seleccionarLinea(1);
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_EQ(guion.seen().size(), 1);
    // The message names the hour, so the user knows which booking failed.
    EXPECT_TRUE(guion.seen().first().text.contains("09:30"));
    EXPECT_EQ(cuentaCitas(), 1);
    EXPECT_EQ(campoCita("ANA", dia, "09:30", "CODIGO_PACIENTE").toString(), "2");
    // The line now shows the patient of the other workstation, which proves that the day was
    // reloaded.
    EXPECT_EQ(v.lineas().value(1), "09:30;Eva Gil;;922;2");
}

TEST_P(ConCitasAgendaTest, DayWithoutSlotsAndMonthMoves)
{
    TCitasAgenda& v = abrir();
    v.irAFecha(QDate(2026, 12, 31));
    // The notice is put in the third line of the list, so a day without slots still has lines.
    // That is why the list and the cancel button are disabled below.
    EXPECT_EQ(v.lineas().value(2), "                         D I A    S I N    C O N S U L T A");
    EXPECT_FALSE(v.ListaCitas->isEnabled());
    EXPECT_FALSE(v.BotonAnularCita->isEnabled());
    v.BotonSiguienteMesClick();
    // A month move lands on the first day, not on the same day of the next month: 31 December
    // gives 1 January, and the way back gives 1 December.
    EXPECT_EQ(v.fecha(), QDate(2027, 1, 1));
    EXPECT_EQ(v.EtiquetaMes->text(), "ENERO 2027");
    v.BotonAnteriorMesClick();
    EXPECT_EQ(v.fecha(), QDate(2026, 12, 1));
}

TEST_P(ConCitasAgendaTest, InformationModeDescribesEachControlInsteadOfActing)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:00"), QStringLiteral("2"));
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    // A free line is selected and a patient is in hand, so the button for a new appointment would
    // really book if the mode did not stop it.
    v.seleccionarLinea(1);
    const struct
    {
        QPushButton* boton;
        const char* texto;
    } casos[] = {
        {v.BotonSiguienteMes, "Botón utilizado para mover el calendario al mes siguiente."},
        {v.BotonAnteriorMes, "Botón utilizado para mover el calendario al mes anterior."},
        {v.BotonNuevaCita,
         "Botón utilizado para insertar una nueva cita. La tecla de función asignada es INSERT"},
        {v.BotonAnularCita,
         "Botón utilizado para anular la cita seleccionada. La tecla de función asignada es SUPR"},
        {v.BotonObservaciones, "Botón utilizado para ver notas hechas sobre la cita seleccionada. La tecla "
                               "de función asignada es F5"},
        {v.BotonPacienteNuevo,
         "Botón utilizado para crear un nuevo paciente. La tecla de función asignada es F4"},
        {v.BotonImprimirCitas,
         "Botón utilizado para imprimir todas las citas previstas para el día seleccionado en el calendario "
         "o las fichas de todos los pacientes citados para dicho día. La tecla de función asignada es F3"},
        {v.BotonSalir,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
        {v.BotonDoctor, "Botón utilizado para seleccionar el doctor. La tecla de función asignada es F7"},
        {v.BotonBuscar, "Botón utilizado para buscar pacientes. La tecla de función asignada es F2"},
        {v.BotonEstado, "Botón utilizado para indicar la situación del paciente: si está en espera, en "
                        "consulta o fin de consulta. La tecla de función asignada es F8"},
        {v.BCDiaria, "Botón utilizado para acceder a Consulta Diaria."},
    };
    // Any dialog a click might open would fail the test unanswered.
    ScriptedDialogs guion;
    // The mode belongs to the whole process, not to this window, so it has to be switched off
    // again below.
    ui::InformationMode::setOn(true);
    for (const auto& caso : casos) {
        // A disabled button ignores click(), and some are disabled here, such as BotonDoctor for a
        // user without other agendas.
        caso.boton->setEnabled(true);
        caso.boton->click();
        EXPECT_TRUE(v.balloon()->isShowing()) << caso.texto;
        EXPECT_EQ(v.balloon()->text(), QString::fromUtf8(caso.texto));
    }
    // These controls are not clicked to act, so their text appears when the focus enters them.
    for (const auto& [control, texto] :
         {std::pair<QWidget*, const char*>{v.Calendario, "Día actualmente seleccionado de la agenda."},
          {v.ListaPacientes, "Pacientes posibles a seleccionar para realizar la consulta."},
          {v.ListaCitas, "Horario de consulta del día seleccionado."}}) {
        entrar(control);
        EXPECT_EQ(v.balloon()->text(), QString::fromUtf8(texto));
    }
    ui::InformationMode::setOn(false);
    // Nothing acted: no booking, the day and the window as they were.
    EXPECT_EQ(cuentaCitas(), 1);
    // An invalid value means that no row exists at 09:30, the hour that was selected during the
    // clicks.
    EXPECT_EQ(campoCita("ANA", dia, "09:30", "CODIGO_PACIENTE"), QVariant());
    EXPECT_EQ(v.fecha(), dia);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(guion.seen().isEmpty());
    // With the mode off the balloon goes first and the command acts.
    v.BotonSiguienteMes->click();
    EXPECT_FALSE(v.balloon()->isShowing());
    EXPECT_EQ(v.fecha(), QDate(2026, 4, 1));
}

TEST_P(ConCitasAgendaTest, DentalModeShowsTheNoticesButtonWithItsOwnText)
{
    ModoDental = QStringLiteral("SI");
    // The mode is read while the window opens, so it can be put back at once. Doing so before the
    // checks keeps a failure from leaving it on for later tests.
    TCitasAgenda& v = abrir();
    ModoDental = QStringLiteral("NO");
    EXPECT_TRUE(v.BCDiaria->isVisible());
    EXPECT_EQ(v.BCDiaria->text(), "A&visos");
    // The text is taken from the button itself, without switching the information mode on.
    EXPECT_EQ(ui::InformationMode::description(v.BCDiaria),
              "Botón utilizado para consultar los avisos que tiene el doctor pendientes de realizar.");
}

TEST_P(ConCitasAgendaTest, FirstShowChoosesTheDoctorAndLogsOpeningAndClosing)
{
    registrarVentanasConfiguracionAgenda();
    // Without this right the window takes the user's own agenda and asks nothing, as the next test
    // shows.
    conCitasConsulta();
    anadirHuecos(QStringLiteral("LUIS"), dia, {"16:00"});
    anadirCita(QStringLiteral("LUIS"), dia, QStringLiteral("16:00"), QStringLiteral("2"));
    FicheroLog = QStringLiteral("SI");
    RutaLog = folder.programDir();
    UsuarioWindowsLog = QStringLiteral("recepcion");
    ScriptedDialogs guion;
    // The selector opens during show(), so its answer must be queued before that.
    elegirEnSelector(guion, QStringLiteral("LUIS"));
    ventana = std::make_unique<TCitasAgenda>();
    ventana->irAFecha(dia);
    ventana->show();
    TCitasAgenda& v = *ventana;
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(v.windowTitle(), " Citas Consulta :LUIS");
    EXPECT_EQ(v.DoctorAgenda(), "LUIS");
    EXPECT_TRUE(v.BotonDoctor->isEnabled());
    EXPECT_EQ(v.lineas(), (QStringList{"16:00;Eva Gil;;922;2"}));
    // Choosing LUIS looks through the doctors, yet the shared table must end on the logged-in
    // user. The calendar filter goes the other way and follows the chosen doctor.
    EXPECT_EQ(datos->Doctores->RecordCount(), 1) << "Doctores back on the user's row";
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), "ANA");
    EXPECT_EQ(datos->SistemaCalendario->Filter(), filtroUsuario(QStringLiteral("LUIS")));
    // Showing again does not ask again.
    v.hide();
    v.show();
    EXPECT_TRUE(guion.allUsed());

    v.close();
    // Switched off before the file is read, so nothing more is added to it.
    FicheroLog = QStringLiteral("NO");
    QFile f(folder.programDir() + QStringLiteral("/FicheroF.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lineas = f.readAll().split('\n');
    // Two lines ending in CR LF, split at the LF, give three pieces: the two lines with their CR
    // and an empty one. Hiding and showing again has therefore logged nothing.
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_TRUE(lineas[0].endsWith("|CitasAgenda|Abrir\r"));
    EXPECT_TRUE(lineas[1].endsWith("|CitasAgenda|Cerrar\r"));
}

TEST_P(ConCitasAgendaTest, AUserWithoutOtherAgendasIsNotAskedForADoctor)
{
    ScriptedDialogs guion;
    TCitasAgenda& v = abrir();
    EXPECT_FALSE(v.BotonDoctor->isEnabled());
    EXPECT_EQ(v.DoctorAgenda(), "ANA");
    // The title carries a doctor's name only after one was chosen; here it ends without one.
    EXPECT_EQ(v.windowTitle(), " Citas Consulta");
    EXPECT_TRUE(guion.seen().isEmpty());
}

// With ProximaVisitaAsignada at 1 the window was opened to settle a patient's next visit. It opens
// on the stored date, and the first attempt to book writes the date shown then and ends the
// hand-off, even if no appointment comes of it.
TEST_P(ConCitasAgendaTest, NextVisitOpensOnItsDateAndAnyBookingAttemptWritesTheShownDate)
{
    const QDate proxima(2026, 5, 12);
    anadirHuecos(QStringLiteral("ANA"), proxima, {"09:00", "09:30"});
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Pacientes SET PROXIMA_VISITA = ? WHERE CODIGO_PACIENTE = ?"),
                    {proxima, QStringLiteral("1")}, QStringLiteral("Pacientes"))
        .finish();
    // Today's list looks up another patient before the date is read.
    anadirHuecos(QStringLiteral("ANA"), QDate::currentDate(), {"12:00"});
    anadirCita(QStringLiteral("ANA"), QDate::currentDate(), QStringLiteral("12:00"), QStringLiteral("2"));
    // The automatic agenda is on: the hand-off still books by hand.
    datos->SistemaCalendario->Edit();
    datos->SistemaCalendarioAGENDA_AUTOMATICA->setAsBoolean(true);
    datos->SistemaCalendario->Post();
    ponerPacienteActual(*datos, QStringLiteral("1"));
    ProximaVisitaAsignada = 1;
    // No irAFecha here: the window must find 12 May by itself.
    ventana = std::make_unique<TCitasAgenda>();
    ventana->show();
    TCitasAgenda& v = *ventana;
    EXPECT_EQ(v.fecha(), proxima);
    EXPECT_EQ(v.EtiquetaMes->text(), "MAYO 2026");
    EXPECT_EQ(v.lineas(), (QStringList{"09:00", "09:30"}));
    // Manual booking is forced through this global, although the stored switch was just turned on.
    EXPECT_EQ(AgendaManualForzada, 1);

    // The user moves a day on and presses "Nueva" without a line: information 7, and the
    // shown date is the next visit all the same.
    v.irAFecha(proxima.addDays(1));
    v.ListaCitas->clearSelection();
    ScriptedDialogs guion;
    guion.onMessageNumber(7);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());
    // Cleared by the attempt itself, although message 7 meant that nothing was booked.
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    EXPECT_EQ(proximaVisita(QStringLiteral("1")).toDate(), proxima.addDays(1));
    // Patient 2 was looked up for today's list; the date must not land on that row.
    EXPECT_TRUE(proximaVisita(QStringLiteral("2")).isNull());

    // The hand-off has ended: a later booking leaves the date alone.
    v.irAFecha(proxima);
    v.seleccionarLinea(0);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(campoCita("ANA", proxima, "09:00", "CODIGO_PACIENTE").toString(), "1");
    // The appointment is on 12 May, and the next visit remains 13 May.
    EXPECT_EQ(proximaVisita(QStringLiteral("1")).toDate(), proxima.addDays(1));
}

// In this variant F5 does not book at first. It leaves patient and day in the CitaOtroDoctor
// globals, starts a timer of the main window and closes the agenda, so that someone else can log
// in. The next agenda reads the globals, and its F5 makes the booking and clears them.
TEST_P(ConCitasAgendaTest, NotesVariantHandsTheBookingOverToAnotherLogin)
{
    ModoNotasAgenda = QStringLiteral("SI");
    TMain& principal = *new TMain;
    // Holds the main window so that it is destroyed by a reset at a chosen point, after the
    // agenda.
    std::unique_ptr<TMain> propietario(&principal);
    ponerPacienteActual(*datos, QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    v.seleccionarLinea(2);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_EQ(CitaOtroDoctor, 1);
    EXPECT_EQ(CitaOtroDoctorPaciente, "1");
    EXPECT_EQ(QDate(CitaOtroDoctorAnio, CitaOtroDoctorMes, CitaOtroDoctorDia), dia);
    EXPECT_TRUE(principal.Timer2->isActive());
    // Stopped here so that its handler does not run during the rest of the test.
    principal.Timer2->stop();
    EXPECT_FALSE(v.isVisible());
    // The hand-off writes no row: the hour stays free until the second agenda books it.
    EXPECT_EQ(cuentaCitas(), 0);
    ventana.reset();

    // The new agenda after the login: the patient and the day come back; "Nueva" books there.
    ponerPacienteActual(*datos, QString());
    ventana = std::make_unique<TCitasAgenda>();
    ventana->show();
    TCitasAgenda& otra = *ventana;
    EXPECT_EQ(PacienteActual(*datos), "1");
    EXPECT_EQ(otra.fecha(), dia);
    // Opening the second agenda does not book by itself; 10:00 is still free.
    EXPECT_EQ(otra.lineas(), (QStringList{"09:00", "09:30", "10:00"}));
    otra.seleccionarLinea(2);
    ScriptedDialogs guion;
    // A booking in the notes variant opens the notes dialog, which is closed here without typing.
    guion.onDialog(QStringLiteral("TObservacionesAgenda"), [](QDialog& d) { return d.result(); });
    QTest::keyClick(&otra, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(CitaOtroDoctor, 0);
    EXPECT_EQ(CitaOtroDoctorPaciente, QString());
    EXPECT_EQ(CitaOtroDoctorDia + CitaOtroDoctorMes + CitaOtroDoctorAnio, 0);
    EXPECT_EQ(campoCita("ANA", dia, "10:00", "CODIGO_PACIENTE").toString(), "1");
    EXPECT_EQ(campoCita("ANA", dia, "10:00", "USUARIO").toString(), "ANA");
    ventana.reset();
    ModoNotasAgenda = QStringLiteral("NO");
    propietario.reset();
    // Cleared after the main window has gone, so the global cannot be left pointing at a destroyed
    // object.
    Main = nullptr;
}

// As a child of the main window, the agenda coming back to the front puts its patient order back
// on the shared patients table that another window changed meanwhile.
TEST_P(ConCitasAgendaTest, BackInFrontInsideTheMainWindowItsPatientListIsInNameOrderAgain)
{
    QMdiArea area;
    area.resize(1000, 700);
    ASSERT_TRUE(showActive(area));
    // Handed to the area, which deletes it, so it is not kept in ventana.
    auto* agenda = new TCitasAgenda;
    agenda->irAFecha(dia);
    area.addSubWindow(agenda);
    agenda->show();
    // An empty widget is enough: it only has to take the front away from the agenda.
    QMdiSubWindow* marcoOtra = area.addSubWindow(new QWidget);
    marcoOtra->show();
    // Two rounds, because an order set only on the first return would pass a single one.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        ASSERT_TRUE(activateFrameOf(*marcoOtra->widget()));
        datos->Pacientes->setIndexName(QString()); // the other window reads the patients by code
        ASSERT_TRUE(activateFrameOf(*agenda));
        EXPECT_EQ(datos->Pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS")) << "round " << vuelta;
    }
    area.closeAllSubWindows();
}

TEST_P(ConCitasAgendaTest, WhoBookedIsShownInTheNotesVariantOnly)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:30"), QStringLiteral("2"));
    TCitasAgenda& v = abrir();
    // The handler is called directly, as no menu is really opened; it decides whether the item is
    // shown.
    v.PopupMenu4Popup();
    EXPECT_FALSE(v.MostrarUsuariodelaCita1->isVisible());
    ModoNotasAgenda = QStringLiteral("SI");
    v.PopupMenu4Popup();
    ModoNotasAgenda = QStringLiteral("NO");
    EXPECT_TRUE(v.MostrarUsuariodelaCita1->isVisible());
    v.PopupMenu4Popup();
    // The handler shows the item but does not hide it again, even with the variant switched off.
    EXPECT_TRUE(v.MostrarUsuariodelaCita1->isVisible()) << "stays visible";

    // A free hour shows nothing; a booked one shows who booked it until it is clicked.
    v.seleccionarLinea(0);
    v.MostrarUsuariodelaCita1->trigger();
    EXPECT_FALSE(v.CampoUsuario->isVisible());
    v.seleccionarLinea(1);
    v.MostrarUsuariodelaCita1->trigger();
    EXPECT_TRUE(v.CampoUsuario->isVisible());
    // No booker was given to anadirCita above; LUIS is the one it stores by default.
    EXPECT_EQ(v.CampoUsuario->text(), "LUIS");
    QTest::mouseClick(v.CampoUsuario, Qt::LeftButton);
    EXPECT_FALSE(v.CampoUsuario->isVisible());
}

TEST_P(ConCitasAgendaTest, CalendarMenuSwitchesTheAutomaticAgenda)
{
    TCitasAgenda& v = abrir();
    // Reads the stored row, so the menu marks and the database are checked apart from each other.
    const auto automatica = [&] {
        return guardado(QStringLiteral("SELECT AGENDA_AUTOMATICA FROM SistemaCalendario WHERE USUARIO = ?"),
                        {QStringLiteral("ANA")})
            .toBool();
    };
    v.PopupMenu2Popup();
    EXPECT_TRUE(v.AgendaManual1->isChecked());
    EXPECT_FALSE(v.AgendaAutomtica1->isChecked());
    // Set to 1 first, since only then can the switch to automatic be seen clearing it.
    AgendaManualForzada = 1;
    v.AgendaAutomtica1->trigger();
    EXPECT_TRUE(automatica());
    EXPECT_EQ(AgendaManualForzada, 0);
    EXPECT_TRUE(v.AgendaAutomtica1->isChecked());
    EXPECT_FALSE(v.AgendaManual1->isChecked());
    // Set again because the way back differs: choosing manual leaves this global as it is.
    AgendaManualForzada = 1;
    v.AgendaManual1->trigger();
    EXPECT_FALSE(automatica());
    EXPECT_EQ(AgendaManualForzada, 1);
    EXPECT_TRUE(v.AgendaManual1->isChecked());
    EXPECT_FALSE(v.AgendaAutomtica1->isChecked());
    // Entering the calendar takes the marks from the stored switch.
    v.AgendaAutomtica1->setChecked(true);
    entrar(v.Calendario);
    EXPECT_FALSE(v.AgendaAutomtica1->isChecked());
}

TEST_P(ConCitasAgendaTest, CommandsOfLaterWindowsTellTheyAreNotAvailable)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:30"), QStringLiteral("2"));
    TCitasAgenda& v = abrir();
    // Compares both sides, so the check holds whether the reduced edition is on or not.
    EXPECT_TRUE(v.FindeConsultadelpaciente1->isVisible() == (EdicionReducida != 1));
    const struct
    {
        QAction* item;
        const char* nombre;
    } casos[] = {
        {v.Saladeespera1, "Paciente en Sala de espera"},
    };
    for (const auto& caso : casos) {
        // A new script for each case, so seen() holds just the box opened by this command.
        ScriptedDialogs guion;
        guion.onMessageBox(QMessageBox::Ok);
        caso.item->trigger();
        ASSERT_EQ(guion.seen().size(), 1) << caso.nombre;
        // The box must name the command, so the user can tell what is not available.
        EXPECT_TRUE(guion.seen().first().text.contains(QString::fromUtf8(caso.nombre))) << caso.nombre;
    }
}

TEST_P(ConCitasAgendaTest, ClosingTheNotesDialogStoresTheNotes)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:30"), QStringLiteral("1"),
               QStringLiteral("antes"));
    abrir();
    // The first round closes with the button and the second with Esc. The second starts from what
    // the first stored, so the notes grow from "antes" to "antes y" and then to "antes y z".
    for (const bool conEsc : {false, true}) {
        Citas citas(*datos, QStringLiteral("ANA"));
        // The dialog is not told which appointment to show: it uses the row the shared table
        // stands on, so the search must come first and must succeed.
        ASSERT_TRUE(citas.buscar(dia, QStringLiteral("09:30"), QStringLiteral("ANA")));
        TObservacionesAgenda dialogo;
        EXPECT_EQ(dialogo.windowTitle(), " Observaciones acerca de Ana Ruiz");
        dialogo.show();
        EXPECT_EQ(dialogo.MemoObservaciones->toPlainText(), conEsc ? "antes y" : "antes");
        // Typing goes in at the cursor, so it is moved to the end to add to the notes.
        dialogo.MemoObservaciones->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialogo.MemoObservaciones, conEsc ? QStringLiteral(" z") : QStringLiteral(" y"));
        ASSERT_EQ(dialogo.MemoObservaciones->toPlainText(), conEsc ? "antes y z" : "antes y");
        // Esc does not discard: in this dialog it stores the notes just like the button.
        if (conEsc)
            QTest::keyClick(dialogo.MemoObservaciones, Qt::Key_Escape);
        else
            dialogo.BotonSalir->click();
        EXPECT_FALSE(dialogo.isVisible());
        EXPECT_EQ(campoCita("ANA", dia, "09:30", "OBSERVACIONES").toString(),
                  conEsc ? "antes y z" : "antes y");
    }
}

// Another workstation empties the year of the appointment whose notes are being typed: closing
// the notes says so in Spanish instead of telling them stored, and the agenda shows what is left.
TEST_P(ConCitasAgendaTest, NotesOfAnAppointmentDeletedElsewhereAreRefusedNotToldAsStored)
{
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:30"), QStringLiteral("1"),
               QStringLiteral("antes"));
    abrir();
    Citas citas(*datos, QStringLiteral("ANA"));
    ASSERT_TRUE(citas.buscar(dia, QStringLiteral("09:30"), QStringLiteral("ANA")));
    TObservacionesAgenda dialogo;
    dialogo.show();
    dialogo.MemoObservaciones->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialogo.MemoObservaciones, QStringLiteral(" y"));

    std::unique_ptr<TDatos> otro = segundoPuesto();
    // First and last year are the same, so the whole of 2026 is emptied while the notes are still
    // unsaved in the dialog.
    borrarCitasAntiguas(*otro, dia.year(), dia.year());

    ScriptedDialogs guion;
    guion.onMessageBox(QMessageBox::Ok);
    dialogo.BotonSalir->click();
    ASSERT_EQ(guion.seen().size(), 1);
    // The full text is compared, since the point is that the user reads this message and not one
    // from the database engine.
    EXPECT_EQ(guion.seen().first().text,
              QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
    // The unsaved change has been dropped; a table still in edit state would try to write the lost
    // row again.
    EXPECT_EQ(datos->AgendaConsulta->State(), db::DataSetState::Browse);
    EXPECT_EQ(datos->Database1->scalar(QStringLiteral("SELECT COUNT(*) FROM AgendaConsulta")).toLongLong(), 0)
        << "nothing written back";
}

VELMORA_ENGINE_TESTS(ConCitasAgendaTest);

// A fixture of its own, because the dialog is tested alone: it needs neither the agenda window nor
// the patients and slots of the other one.
class InsertarHoraTest : public AgendaTest
{
};

TEST_P(InsertarHoraTest, RefusesHoursThatAreNotOfTheDay)
{
    // One case for each way to fail: an hour past 23, minutes past 59, and no hour at all.
    for (const char* texto : {"27:10", "12:75", "  :30"}) {
        TInsertarHoraManualmente dialogo;
        ScriptedDialogs guion;
        guion.onMessageNumber(2);
        dialogo.CampoHora->setText(QString::fromLatin1(texto));
        dialogo.BotonContinuarClick();
        // Continuing with a wrong hour does not accept the dialog, and hora() stays empty, so a
        // caller gets no half-valid value.
        EXPECT_NE(dialogo.result(), QDialog::Accepted) << texto;
        EXPECT_EQ(dialogo.hora(), QString()) << texto;
        EXPECT_TRUE(guion.allUsed()) << texto;
    }
    TInsertarHoraManualmente dialogo;
    // A new dialog already holds a valid hour, so continuing without typing is accepted.
    EXPECT_EQ(dialogo.CampoHora->Text(), "09:00");
    dialogo.BotonContinuarClick();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    // The accepted hour is also left in this global.
    EXPECT_EQ(HoraCitaManual, "09:00");
}

VELMORA_ENGINE_TESTS(InsertarHoraTest);

} // namespace
} // namespace velmora::test
