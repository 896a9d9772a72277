// The next-visit dialog driven with keys and clicks on each engine, checked on the calendar, the
// stored next visit and the process-wide flag.
#include "billing/ConProximaConsulta.h"
#include "ProximaFixture.h"
#include "core/ConMain.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/Spanish.h"
#include "platform/ui/TColorCalendar.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace velmora {
// Declared by hand in `velmora`, outside the unnamed namespace below: declared inside that one it
// would name a different function, local to this file, and would not link.
void registrarVentanasProximaConsulta();
}

using namespace velmora;
using namespace velmora::test;

namespace {

// Wednesday.
const QDate kHoy(2025, 1, 15);

// Each test opens the dialog with abrir(), drives it through the helpers and then reads the
// results from three places: the dialog's widgets, the stored next visit and
// `ProximaVisitaAsignada`. "Today" is passed in, so the expected dates do not depend on the day of
// the run.
class VentanaProximaTest : public ProximaTest
{
protected:
    // Only January and February 2025 get hours here. Tests that land in March or April count on
    // those months having none, so adding hours there changes their expected dates.
    void SetUp() override
    {
        // The base goes first because the hours are written through what it prepares. When it
        // leaves `datos` null there is nothing to seed.
        ProximaTest::SetUp();
        if (!datos)
            return;
        // ANA sees patients on Tuesdays and Thursdays in January and February 2025.
        horasSemanales(QStringLiteral("ANA"), 1, 2025, {Qt::Tuesday, Qt::Thursday});
        horasSemanales(QStringLiteral("ANA"), 2, 2025, {Qt::Tuesday, Qt::Thursday});
    }

    void TearDown() override
    {
        // The dialog works on the tables in `datos`, so it is closed and destroyed before the base
        // fixture is torn down.
        if (ventana) {
            ventana->close();
            ventana.reset();
        }
        ProximaTest::TearDown();
    }

    // Opens the dialog as a person sees it, on `hoy`.
    void abrir(const QDate& hoy = kHoy)
    {
        // The old dialog is destroyed before the new one is built. The assignment below would
        // otherwise construct the second while the first still existed, and both use the same
        // tables and the same flag.
        if (ventana) {
            ventana->close();
            ventana.reset();
        }
        // `hoy` is captured by value because the dialog keeps asking for the date after this
        // function has returned.
        ventana = std::make_unique<TProximaConsulta>(nullptr, [hoy] { return hoy; });
        ASSERT_TRUE(showActive(*ventana));
        // Enter, Escape and the apply-on-leaving behaviour all depend on the list holding the
        // focus, so no test goes on before it does.
        ASSERT_TRUE(waitFor([&] { return ventana->ListaDias->hasFocus(); }));
    }

    void clicEnEntrada(int entrada)
    {
        // `entrada` is a row of the list, from 0 to 21; item() returns null outside that range.
        QListWidgetItem* item = ventana->ListaDias->item(entrada);
        const QRect rect = ventana->ListaDias->visualItemRect(item);
        // visualItemRect() answers in viewport coordinates, so the click goes to the viewport and
        // not to the list widget itself.
        QTest::mouseClick(ventana->ListaDias->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Selects `entrada` and presses Enter in the list.
    void aplicarConIntro(int entrada)
    {
        // The click only selects: the calendar does not move until Enter is pressed, the entry is
        // double-clicked or the list loses the focus.
        clicEnEntrada(entrada);
        ventana->ListaDias->setFocus();
        QTest::keyClick(ventana->ListaDias, Qt::Key_Return);
    }

    void clicEnDia(int dia)
    {
        // The cell is looked up by the day number it shows, in rows 1 to 6, so the helper works
        // for whatever month is on view. The first match is clicked and the search ends there.
        ui::TColorCalendar& calendario = *ventana->Calendario;
        for (int fila = 1; fila <= 6; ++fila)
            for (int columna = 0; columna < 7; ++columna)
                if (calendario.dayAt(columna, fila) == dia) {
                    QTest::mouseClick(&calendario, Qt::LeftButton, Qt::NoModifier,
                                      calendario.cellRect(columna, fila).center());
                    return;
                }
        ADD_FAILURE() << "day " << dia << " is not shown";
    }

    // A real mouse event, unlike click(), also moves the focus to the button. That is what makes
    // the list lose it and apply its selected entry.
    void clic(QAbstractButton* boton) { QTest::mouseClick(boton, Qt::LeftButton); }

    // Closing only hides the dialog. The object stays alive in `ventana`, so result() and the
    // widgets can still be read afterwards.
    bool cerrada() const { return !ventana->isVisible(); }

    std::unique_ptr<TProximaConsulta> ventana;
};

TEST_P(VentanaProximaTest, OpensOnTodayForThePatientClearingTheFlagAndClaimingTheHours)
{
    // Raised beforehand so that the 0 expected below proves that opening the dialog clears it.
    ProximaVisitaAsignada = 1;
    abrir();
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral(" Asignación de Próxima Consulta"));
    EXPECT_EQ(ventana->Caja2->text(), QStringLiteral("NÚÑEZ GARCÍA, MARÍA"));
    EXPECT_EQ(ventana->Calendario->CalendarDate(), kHoy);
    EXPECT_EQ(ventana->Calendario->StartOfWeek(), Qt::Monday);
    EXPECT_EQ(ventana->EtiquetaMes->text(), QStringLiteral("ENERO 2025"));
    EXPECT_EQ(ventana->ListaDias->count(), 22);
    EXPECT_TRUE(ventana->ListaDias->selectedItems().isEmpty());
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    // The hours table is open only while the dialog is: it is active here and must be inactive
    // after the cancel.
    EXPECT_TRUE(datos->ConfiguracionAgenda->Active());

    clic(ventana->BotonCancelar);
    EXPECT_TRUE(cerrada());
    EXPECT_FALSE(datos->ConfiguracionAgenda->Active());
    EXPECT_TRUE(proximaVisitaGuardada().isNull());
}

TEST_P(VentanaProximaTest, AcceptWithoutTouchingTheListStoresToday)
{
    // Today has no hours; the list has the focus and loses it to the click.
    abrir();
    clic(ventana->BotonAceptar);
    EXPECT_TRUE(cerrada());
    EXPECT_EQ(ventana->result(), QDialog::Accepted);
    // With no entry selected there is no search for a day with hours, so Wednesday the 15th is
    // stored although ANA does not work on Wednesdays.
    EXPECT_EQ(fechaGuardada(), kHoy);
    EXPECT_EQ(ProximaVisitaAsignada, 1);
    EXPECT_FALSE(datos->ConfiguracionAgenda->Active());
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
}

TEST_P(VentanaProximaTest, AnIntervalMovesToTheFirstDayWithHoursAndIsStored)
{
    struct Caso
    {
        const char* nombre;
        int entrada;
        QDate esperada;
        QString mes;
    };
    // The interval is added to Wednesday 15 January, then the date moves forward to a day with
    // hours. One week gives the 22nd, which becomes Thursday the 23rd; one day gives Thursday the
    // 16th, which already has hours and stays.
    const Caso casos[] = {
        // Wednesday 22 January: hours on Tuesdays and Thursdays only.
        {"UnaSemana", 7, QDate(2025, 1, 23), QStringLiteral("ENERO 2025")},
        {"UnDia", 1, QDate(2025, 1, 16), QStringLiteral("ENERO 2025")},
        // Saturday 15 February: the following Tuesday.
        {"UnMes", 10, QDate(2025, 2, 18), QStringLiteral("FEBRERO 2025")},
        // March has no hours: the computed date stays and the label shows March.
        {"DosMeses", 11, QDate(2025, 3, 15), QStringLiteral("MARZO 2025")},
        // Wednesday 5 February: February has hours, on Thursday the 6th.
        {"TresSemanas", 9, QDate(2025, 2, 6), QStringLiteral("FEBRERO 2025")},
    };
    for (const Caso& c : casos) {
        // A new dialog for each case, so that every one starts from today with nothing selected.
        abrir();
        aplicarConIntro(c.entrada);
        EXPECT_EQ(ventana->Calendario->CalendarDate(), c.esperada) << c.nombre;
        EXPECT_EQ(ventana->EtiquetaMes->text(), c.mes) << c.nombre;
        // The hours table must be left without an index selected once the search is over.
        EXPECT_TRUE(datos->ConfiguracionAgenda->IndexName().isEmpty()) << c.nombre;
        clic(ventana->BotonAceptar);
        EXPECT_TRUE(cerrada()) << c.nombre;
        EXPECT_EQ(fechaGuardada(), c.esperada) << c.nombre;
        EXPECT_EQ(ProximaVisitaAsignada, 1) << c.nombre;
    }
}

TEST_P(VentanaProximaTest, LeavingTheListOrADoubleClickAppliesTheEntry)
{
    abrir();
    // Selected with a click and left for "&Aceptar": applied, then stored.
    clicEnEntrada(8);
    // Selecting alone has not moved the calendar. The move comes when the click on the button
    // takes the focus: two weeks give Wednesday the 29th, and the search goes on to Thursday the
    // 30th.
    EXPECT_EQ(ventana->Calendario->CalendarDate(), kHoy);
    clic(ventana->BotonAceptar);
    EXPECT_EQ(fechaGuardada(), QDate(2025, 1, 30));

    abrir();
    const QPoint punto = ventana->ListaDias->visualItemRect(ventana->ListaDias->item(7)).center();
    // No Enter and no change of focus here: the double click by itself must apply the one-week
    // entry.
    QTest::mousePress(ventana->ListaDias->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
    QTest::mouseDClick(ventana->ListaDias->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2025, 1, 23));
}

TEST_P(VentanaProximaTest, AnIntervalForADoctorWithoutHoursWithinTheMonthGoesToTheNextMonthsFirstDay)
{
    iniciarSesion(*datos, QStringLiteral("LUIS"));
    // The doctor is changed before the dialog is opened. January does have hours, but they are
    // ANA's.
    datos->AuxAgendaDoctor->Edit();
    datos->AuxAgendaDoctorDOCTOR->setAsString(QStringLiteral("PEPE"));
    datos->AuxAgendaDoctor->Post();
    abrir();
    aplicarConIntro(7);
    // One week gives 22 January. The month has hours but none for this doctor, so the date becomes
    // 1 February and stops there, a Saturday, without searching that month.
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2025, 2, 1));
    EXPECT_EQ(ventana->EtiquetaMes->text(), QStringLiteral("FEBRERO 2025"));
    aplicarConIntro(12);
    // Three months are counted from today, 15 January, and not from the 1 February on view. April
    // has no hours at all, so the 15th stays as computed.
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2025, 4, 15));
}

TEST_P(VentanaProximaTest, AChosenDayIsPickedOnTheCalendarAndStored)
{
    abrir();
    // Moves the calendar away from today first, so that the return to it below can be seen.
    aplicarConIntro(7);
    ASSERT_EQ(ventana->Calendario->CalendarDate(), QDate(2025, 1, 23));
    // "Fecha concreta" goes back to today and keeps the focus in the list.
    aplicarConIntro(0);
    EXPECT_EQ(ventana->Calendario->CalendarDate(), kHoy);
    EXPECT_TRUE(ventana->ListaDias->hasFocus());
    // The month buttons and a click on a day: no day search, and leaving the list keeps them.
    clic(ventana->BotonSiguienteMes);
    // 1 February is a Saturday without hours and stays: the month buttons do not search. The list
    // has also lost the focus with entry 0 still selected, and that must not bring today back.
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2025, 2, 1));
    EXPECT_EQ(ventana->EtiquetaMes->text(), QStringLiteral("FEBRERO 2025"));
    EXPECT_TRUE(ventana->Calendario->hasFocus());
    clicEnDia(12);
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2025, 2, 12));
    clic(ventana->BotonAceptar);
    EXPECT_TRUE(cerrada());
    // 12 February is a Wednesday, a day without hours. Storing it unchanged shows that a day
    // picked by hand is neither searched from nor replaced by the selected entry.
    EXPECT_EQ(fechaGuardada(), QDate(2025, 2, 12));
    EXPECT_EQ(ProximaVisitaAsignada, 1);
}

TEST_P(VentanaProximaTest, MonthButtonsGoToDayOneAcrossTheYear)
{
    // Starts on the 31st to show that the day is not carried over: back gives 1 December, and
    // forward again gives 1 January, not the 31st.
    abrir(QDate(2025, 1, 31));
    clic(ventana->BotonAnteriorMes);
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2024, 12, 1));
    EXPECT_EQ(ventana->EtiquetaMes->text(), QStringLiteral("DICIEMBRE 2024"));
    clic(ventana->BotonSiguienteMes);
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2025, 1, 1));
    EXPECT_EQ(ventana->EtiquetaMes->text(), QStringLiteral("ENERO 2025"));

    abrir(QDate(2025, 12, 20));
    clic(ventana->BotonSiguienteMes);
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2026, 1, 1));
    EXPECT_EQ(ventana->EtiquetaMes->text(), QStringLiteral("ENERO 2026"));
}

TEST_P(VentanaProximaTest, CancelAfterAnAcceptClearsTheFlagAndKeepsTheStoredDate)
{
    enum class Como { Boton, Escape };
    for (Como como : {Como::Boton, Como::Escape}) {
        abrir();
        aplicarConIntro(7);
        clic(ventana->BotonAceptar);
        ASSERT_EQ(fechaGuardada(), QDate(2025, 1, 23));
        ASSERT_EQ(ProximaVisitaAsignada, 1);

        // The second dialog finds a visit already stored by the first, which is what the cancel
        // has to leave alone.
        abrir();
        EXPECT_EQ(ProximaVisitaAsignada, 0);
        aplicarConIntro(11);
        // Opening has already cleared the flag, so it is raised again by hand; the 0 below can
        // then only come from the cancel.
        ProximaVisitaAsignada = 1;
        if (como == Como::Boton)
            clic(ventana->BotonCancelar);
        else
            QTest::keyClick(ventana->ListaDias, Qt::Key_Escape);
        EXPECT_TRUE(cerrada());
        EXPECT_EQ(ventana->result(), QDialog::Rejected);
        EXPECT_EQ(ProximaVisitaAsignada, 0);
        // Entry 11 had moved the calendar to March. The stored date is still the one accepted in
        // the first dialog.
        EXPECT_EQ(fechaGuardada(), QDate(2025, 1, 23));
    }
}

TEST_P(VentanaProximaTest, InformationModeDescribesInsteadOfActing)
{
    abrir();
    // Switched on after opening, so that the dialog starts in the normal way. The mode is static
    // and outlives the dialog, so it has to be switched off at the end or later tests would get
    // descriptions instead of actions.
    ui::InformationMode::setOn(true);
    struct Caso
    {
        QAbstractButton* boton;
        QString inicio;
    };
    // Built after abrir() because it holds pointers to the buttons of the dialog now open.
    const Caso casos[] = {
        {ventana->BotonAceptar, QStringLiteral("Pulsando este botón el programa abre la pantalla de \"citas "
                                               "consulta\" cuando se termina de cobrar al cliente.")},
        {ventana->BotonCancelar, QStringLiteral("Pulsando este botón el programa no tiene en cuenta la fecha "
                                                "seleccionada para una próxima cita.")},
        {ventana->BotonAnteriorMes,
         QStringLiteral("Botón utilizado para mover el calendario al mes anterior.")},
        {ventana->BotonSiguienteMes,
         QStringLiteral("Botón utilizado para mover el calendario al mes siguiente.")},
    };
    ProximaVisitaAsignada = 0;
    for (const Caso& c : casos) {
        c.boton->click();
        EXPECT_TRUE(ventana->balloon()->isShowing()) << c.inicio.toStdString();
        EXPECT_EQ(ventana->balloon()->text(), c.inicio);
    }
    // The list explains itself too: the click must show its text and leave the calendar on today.
    clicEnEntrada(3);
    EXPECT_TRUE(ventana->balloon()->text().startsWith(
        QStringLiteral("Muestra varias opciones para crear la próxima cita: la primera indica")));
    EXPECT_FALSE(cerrada());
    EXPECT_EQ(ventana->Calendario->CalendarDate(), kHoy);
    EXPECT_TRUE(proximaVisitaGuardada().isNull());
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    ui::InformationMode::setOn(false);
}

TEST_P(VentanaProximaTest, APatientLockedElsewhereIsNotStoredAndTheFlagStaysDown)
{
    // A second store plays the other workstation. Its Edit() holds the patient's row until
    // Cancel() further down.
    auto otra = openStore(QStringLiteral("OtroPuesto"));
    db::Table pacientes(*otra, datos->Pacientes->definition());
    pacientes.Open();
    ASSERT_TRUE(pacientes.FindKey({kPaciente}));
    pacientes.Edit();

    abrir();
    aplicarConIntro(7);
    // Created before the click so that it collects the error the click raises.
    CapturedErrors errores;
    clic(ventana->BotonAceptar);
    EXPECT_EQ(errores.messages, QStringList{QStringLiteral("Record locked by another user.")});
    // The failed accept leaves the dialog open with its date, so the user can try again without
    // choosing the day once more.
    EXPECT_FALSE(cerrada());
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    EXPECT_TRUE(proximaVisitaGuardada().isNull());
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);

    // Once the other workstation lets the row go, the same "&Aceptar" stores the day.
    pacientes.Cancel();
    clic(ventana->BotonAceptar);
    EXPECT_TRUE(cerrada());
    EXPECT_EQ(fechaGuardada(), QDate(2025, 1, 23));
    EXPECT_EQ(ProximaVisitaAsignada, 1);
}

TEST_P(VentanaProximaTest, APatientDeletedElsewhereClosesTheDialogWithNothingWritten)
{
    // Another patient follows in the table.
    datos->Database1
        ->execWrite(
            QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS) VALUES (?, ?, ?)"),
            {QStringLiteral("0000000043"), QStringLiteral("PEDRO"), QStringLiteral("ZAPATA RUIZ")},
            QStringLiteral("Pacientes"))
        .finish();
    // The row was inserted past the dataset, so it is refreshed to see it and then placed again on
    // the patient under test.
    datos->Pacientes->Refresh();
    ASSERT_TRUE(datos->Pacientes->FindKey({kPaciente}));

    abrir();
    aplicarConIntro(7);
    // Deleted only once the dialog is open and the day chosen, so the accept is the first to meet
    // the missing row.
    auto otra = openStore(QStringLiteral("OtroPuesto"));
    db::Table pacientes(*otra, datos->Pacientes->definition());
    pacientes.Open();
    ASSERT_TRUE(pacientes.FindKey({kPaciente}));
    pacientes.Delete();

    CapturedErrors errores;
    clic(ventana->BotonAceptar);
    // A person seeing the dialog still open presses "&Aceptar" again.
    if (!cerrada())
        clic(ventana->BotonAceptar);
    // An ASSERT, because first() on an empty list is not valid.
    ASSERT_FALSE(errores.messages.isEmpty());
    EXPECT_EQ(ui::spanishErrorText(errores.messages.first()),
              QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
    EXPECT_TRUE(cerrada());
    EXPECT_EQ(ventana->result(), QDialog::Rejected);
    EXPECT_EQ(ProximaVisitaAsignada, 0);
    EXPECT_EQ(datos->Database1
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM Pacientes WHERE PROXIMA_VISITA IS NOT NULL"))
                  .toLongLong(),
              0)
        << "no other patient gets the date";
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
}

TEST_P(VentanaProximaTest, TheChargeOpensTheRegisteredDialog)
{
    registrarVentanasProximaConsulta();
    ScriptedDialogs guion;
    // ejecutarVentana() creates the dialog itself, so `ventana` is not used here. The script is
    // matched by name, and the cast relies on that name being registered for this very type.
    guion.onDialog(QStringLiteral("TProximaConsulta"), [](QDialog& dialogo) {
        auto& proxima = static_cast<TProximaConsulta&>(dialogo);
        proxima.BotonAceptar->click();
        return proxima.result();
    });
    EXPECT_EQ(ejecutarVentana(QStringLiteral("TProximaConsulta"), nullptr), QDialog::Accepted);
    // Proves that the dialog was really opened; a script never reached would otherwise go
    // unnoticed.
    EXPECT_TRUE(guion.allUsed());
    // No date function is passed on this path, so the dialog takes the real current date.
    EXPECT_EQ(fechaGuardada(), QDate::currentDate());
    EXPECT_EQ(ProximaVisitaAsignada, 1);
    EXPECT_FALSE(datos->ConfiguracionAgenda->Active());
}

// TEST_P only defines the tests; they run once they are instantiated with parameters, here the
// engines.
VELMORA_ENGINE_TESTS(VentanaProximaTest);

} // namespace
