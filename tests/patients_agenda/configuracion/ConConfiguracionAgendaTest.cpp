// The schedule configuration window driven with keys and clicks, checked on the stored grid, the
// calendar's colours and the numbered messages.
#include "patients_agenda/ConConfiguracionAgenda.h"
#include "ConfiguracionFixture.h"
#include "patients_agenda/ConSeleccionarDoctor.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/TColorCalendar.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

namespace velmora {
void registrarVentanasConfiguracionAgenda();
}

using namespace velmora;
using namespace velmora::test;

namespace {

// Holds the window under test. abrir() builds it and loads a month, tecla() sends keys to whatever
// has the focus, and the tests then compare the widgets with rows read through the base fixture's
// helpers.
class VentanaConfiguracionTest : public ConfiguracionTest
{
protected:
    void SetUp() override
    {
        ConfiguracionTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it has
        // to be tested here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        registrarVentanasConfiguracionAgenda();
    }

    void TearDown() override
    {
        // The window goes before the base class cleans up the data it works on. The pointer is
        // null when a test opened no window or already reset it.
        if (ventana) {
            ventana->close();
            ventana.reset();
        }
        ConfiguracionTest::TearDown();
    }

    // Opens the window on `fecha` as a person sees it.
    void abrir(const QDate& fecha)
    {
        // The new window is built before the assignment destroys an old one, so a test that opens
        // several in turn resets the pointer first.
        ventana = std::make_unique<TConfiguracionAgenda>();
        ASSERT_TRUE(showActive(*ventana));
        ventana->Calendario->setCalendarDate(fecha);
        ventana->CargarMes(fecha.month(), fecha.year());
        // Focus on the calendar decides where tecla() sends the next key, so a test that needs
        // another receiver moves the focus itself.
        ventana->Calendario->setFocus();
    }

    void tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key goes to the focused widget, as a real keystroke would, and to the window itself
        // only when nothing has the focus.
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : ventana.get();
        QTest::keyClick(foco, Qt::Key(key), mods);
    }

    // The detail lines of the last information message.
    QString detalles() const { return informacion->MemoDetalles->toPlainText(); }

    std::unique_ptr<TConfiguracionAgenda> ventana;
};

TEST_P(VentanaConfiguracionTest, F4GeneratesTheShownMonthColoursItAndLocksTheParameters)
{
    abrir(QDate(2024, 3, 4));
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral(" Configuración de la agenda "));
    EXPECT_FALSE(ventana->BotonDoctor->isEnabled());
    EXPECT_TRUE(ventana->BotonConfigurarMes->isEnabled());
    EXPECT_FALSE(ventana->BotonReconfigurarMes->isEnabled());
    EXPECT_EQ(ventana->ProgresoMes->value(), 0);

    tecla(Qt::Key_F4);
    // March 2024 has 31 days, 10 of them on weekends, which leaves 21 working days of 22 slots:
    // 462 rows.
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 3, 2024), 21 * 22);
    EXPECT_EQ(filasSistema(QStringLiteral("ANA"), 3, 2024), 1);
    EXPECT_FALSE(ventana->BotonConfigurarMes->isEnabled());
    EXPECT_TRUE(ventana->BotonReconfigurarMes->isEnabled());
    EXPECT_TRUE(ventana->CampoHinicio1->isReadOnly());
    // 21 / 31 is 67.7 %, so the expected 68 needs rounding; cutting off the decimals would give
    // 67.
    EXPECT_EQ(ventana->ProgresoMes->value(), 68); // 21 of 31 days
    // Monday 4 March (row 2, column 0) in COLOR_CITA 8, Saturday 2 March in COLOR_DESCANSO 7.
    EXPECT_EQ(ventana->Calendario->cellColour(0, 2), QColor(0, 255, 0));
    EXPECT_EQ(ventana->Calendario->cellColour(5, 1), QColor(255, 0, 0));
    // A second F4 does nothing while the month is configured.
    tecla(Qt::Key_F4);
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 3, 2024), 21 * 22);
}

TEST_P(VentanaConfiguracionTest, YearItemFillsTheRestOfTheYearAndTheMonthShowsItsStoredParameters)
{
    // November is generated beforehand with the default parameters, so the year command meets a
    // month that already has its grid.
    generarHorario(*datos, QStringLiteral("ANA"), 11, 11, 2024, ParametrosMes{});
    abrir(QDate(2024, 10, 1));
    ventana->BotonesIntervalo[11]->click(); // 1 hora
    EXPECT_FALSE(ventana->BotonesIntervalo[5]->isChecked()) << "one interval at a time";
    ventana->ConfAnio->trigger();
    // October has 23 working days. The 12 hourly slots here and the 22 half-hourly ones elsewhere
    // fit two shifts of ten hours in total with both end times stored: 10 + 2 and 20 + 2.
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 10, 2024), 23 * 12);
    // November keeps its 21 * 22 = 462 half-hour slots; regenerating it by the hour would have
    // left 21 * 12 = 252.
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 11, 2024), 21 * 22);
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 12, 2024), 22 * 12);
    EXPECT_TRUE(ventana->MesConHorario[11]);
    EXPECT_EQ(filasSistema(QStringLiteral("ANA"), 11, 2024), 1);

    ventana->BotonSiguienteMes->click();
    EXPECT_EQ(ventana->EtiquetaMes->text(), QStringLiteral("NOVIEMBRE 2024"));
    EXPECT_TRUE(ventana->BotonesIntervalo[5]->isChecked()) << "November's own interval is shown";
    EXPECT_FALSE(ventana->BotonesIntervalo[11]->isChecked());
}

TEST_P(VentanaConfiguracionTest, NoIntervalOrShiftsOutOfOrderAreRefusedAndNothingIsWritten)
{
    abrir(QDate(2024, 3, 4));
    ScriptedDialogs dialogos;
    ventana->BotonesIntervalo[5]->click(); // unticks 30 minutos: none left
    // A missing interval is reported in a plain message box, whereas the shift order below uses a
    // numbered message, so the two are scripted differently.
    dialogos.onMessageBox(QMessageBox::Ok);
    tecla(Qt::Key_F4);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 3, 2024), 0);

    ventana->BotonesIntervalo[2]->click(); // 15 minutos
    // Equal times already count as out of order: the morning ends at 14:00, so an afternoon
    // starting at 14:00 is refused too.
    ventana->CampoHInicio2->setText(QStringLiteral("14:00"));
    dialogos.onMessageNumber(3);
    tecla(Qt::Key_F4);
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(detalles().contains(QStringLiteral("( Final mañana 14:00= Inicio tarde 14:00)")))
        << detalles().toStdString();
    // Both counts take in the whole table, so they cover the two refused attempts and any month or
    // doctor.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ConfiguracionAgenda")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM SistemaAgenda")), 0);
    EXPECT_TRUE(ventana->BotonConfigurarMes->isEnabled());
}

TEST_P(VentanaConfiguracionTest, AStoredIntervalOutsideTheListTicksNoneAndTheNextGenerationIsRefused)
{
    struct Caso
    {
        const char* nombre;
        QVariant intervalo; // as stored in SistemaAgenda
        int marcada;        // index of the box ticked after loading; -1: none
    };
    // The stored unit depends on the value: 1 stands for one hour and ticks box 11, while 45 is
    // minutes and ticks box 8. That is why 60 matches no box.
    const Caso casos[] = {
        {"seven minutes", 7, -1},      {"sixty, not stored that way", 60, -1},
        {"empty", QVariant(), -1},     {"zero", 0, -1},
        {"negative", -30, -1},         {"one hour", 1, 11},
        {"forty-five minutes", 45, 8},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts from empty tables, so the UPDATE without WHERE below changes only the
        // row of the March generated for it.
        compartida().exec(QStringLiteral("DELETE FROM ConfiguracionAgenda"));
        compartida().exec(QStringLiteral("DELETE FROM SistemaAgenda"));
        compartida().noteLocalChange();
        generarHorario(*datos, QStringLiteral("ANA"), 3, 3, 2024, ParametrosMes{});
        compartida().exec(QStringLiteral("UPDATE SistemaAgenda SET INTERVALO = ?"), {caso.intervalo});
        compartida().noteLocalChange();

        // February shows 15 minutes ticked by hand; March shows its own interval.
        abrir(QDate(2024, 2, 5));
        // The hand-made tick is there to be cleared. If loading March left the boxes alone for an
        // unknown interval, box 2 would stay ticked and the loop below would fail.
        ventana->BotonesIntervalo[2]->click();
        ASSERT_TRUE(ventana->BotonesIntervalo[2]->isChecked());
        ventana->BotonSiguienteMes->click();
        // All twelve boxes are compared, so a leftover tick fails as well as a missing one; with
        // -1 no index matches and every box must be clear.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(ventana->BotonesIntervalo[size_t(i)]->isChecked(), i == caso.marcada) << i;

        if (caso.marcada < 0) {
            // April has no slots and keeps March's parameters: without an interval F4 is refused.
            ventana->BotonSiguienteMes->click();
            // With the button enabled, F4 is not ignored as it is for a configured month, so the
            // refusal comes from the missing interval.
            ASSERT_TRUE(ventana->BotonConfigurarMes->isEnabled());
            ScriptedDialogs dialogos;
            dialogos.onMessageBox(QMessageBox::Ok);
            tecla(Qt::Key_F4);
            EXPECT_TRUE(dialogos.allUsed());
            EXPECT_EQ(huecos(QStringLiteral("ANA"), 4, 2024), 0);
            EXPECT_EQ(filasSistema(QStringLiteral("ANA"), 4, 2024), 0);
        }
        ventana->close();
        ventana.reset();
    }
}

TEST_P(VentanaConfiguracionTest, DayCommandsWarnRefuseAndAskAsTheDayRequires)
{
    abrir(QDate(2024, 3, 4));
    ScriptedDialogs dialogos;
    // No slots yet: Del refuses with message 4 quoting the day, F2 with message 5.
    dialogos.onMessageNumber(4).onMessageNumber(5);
    tecla(Qt::Key_Delete);
    EXPECT_TRUE(detalles().contains(QStringLiteral("(4/3/2024)"))) << detalles().toStdString();
    tecla(Qt::Key_F2);
    ASSERT_TRUE(dialogos.allUsed());

    // Insert on the empty day, answered "Aceptar": the day gets its slots, the month a colour.
    dialogos.onMessageNumber(7, QDialog::Accepted);
    tecla(Qt::Key_Insert);
    EXPECT_EQ(huecosDia(QStringLiteral("ANA"), 4, 3, 2024), 22);
    // Filling a single day writes slots but no SistemaAgenda row, unlike generating the month. The
    // slots alone are enough to disable the month button.
    EXPECT_EQ(filasSistema(QStringLiteral("ANA"), 3, 2024), 0);
    EXPECT_FALSE(ventana->BotonConfigurarMes->isEnabled());
    // Insert again: message 10. F2 on a day with slots: the day-hours window.
    dialogos.onMessageNumber(10).onDialog(QStringLiteral("TVerHorarioConfiguracionAgenda"),
                                          [](QDialog&) { return int(QDialog::Rejected); });
    tecla(Qt::Key_Insert);
    tecla(Qt::Key_F2);
    ASSERT_TRUE(dialogos.allUsed());
    // The day-hours window must leave the shared table without a range or index, or later code
    // would see only part of the rows or another order.
    EXPECT_FALSE(Datos->ConfiguracionAgenda->rangeActive());
    EXPECT_TRUE(Datos->ConfiguracionAgenda->IndexName().isEmpty());

    // An appointment on the day: Del warns with 14, asks 2; "Cancelar" keeps the slots.
    anadirFila(QStringLiteral("AgendaConsulta"), QStringLiteral("ANA"), 4, 3, 2024, QStringLiteral("09:00"));
    dialogos.onMessageNumber(14).onMessageNumber(2, QDialog::Rejected);
    tecla(Qt::Key_Delete);
    EXPECT_EQ(huecosDia(QStringLiteral("ANA"), 4, 3, 2024), 22);
    // Typing in an hour field, Del still runs the command; "Aceptar" deletes the slots only.
    ventana->CampoHFinal1->setFocus();
    dialogos.onMessageNumber(14).onMessageNumber(2, QDialog::Accepted);
    tecla(Qt::Key_Delete);
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_EQ(huecosDia(QStringLiteral("ANA"), 4, 3, 2024), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM AgendaConsulta")), 1);
    // Those were the month's only slots, so the month counts as unconfigured again even though the
    // appointment is still there.
    EXPECT_TRUE(ventana->BotonConfigurarMes->isEnabled());
}

TEST_P(VentanaConfiguracionTest, ReconfiguringAMonthWithAppointmentsWarnsAsksAndKeepsThem)
{
    generarHorario(*datos, QStringLiteral("ANA"), 3, 3, 2024, ParametrosMes{});
    // 09:15 lies off the half-hour grid. The row goes into the second table to show that
    // reconfiguring empties both.
    anadirFila(QStringLiteral("ConfiguracionAgenda2"), QStringLiteral("ANA"), 5, 3, 2024,
               QStringLiteral("09:15"));
    anadirFila(QStringLiteral("AgendaConsulta"), QStringLiteral("ANA"), 5, 3, 2024, QStringLiteral("09:00"));
    abrir(QDate(2024, 3, 4));
    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(15).onMessageNumber(3, QDialog::Accepted);
    tecla(Qt::Key_F9);
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(detalles().contains(QStringLiteral("El mes de marzo contiene"))) << detalles().toStdString();
    // Reconfiguring only clears: slots and stored parameters go, and the hour fields become
    // editable. A new grid takes another generation.
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 3, 2024), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ConfiguracionAgenda2")), 0);
    EXPECT_EQ(filasSistema(QStringLiteral("ANA"), 3, 2024), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM AgendaConsulta")), 1);
    EXPECT_FALSE(ventana->BotonReconfigurarMes->isEnabled());
    EXPECT_FALSE(ventana->CampoHinicio1->isReadOnly());
}

TEST_P(VentanaConfiguracionTest, MonthNavigationKeepsTheDayInsideTheMonth)
{
    abrir(QDate(2024, 1, 31));
    ventana->BotonSiguienteMes->click();
    // February has no 31st, so the day drops to the 29th, the last one in leap year 2024. Going
    // back gives 29 January, because the day first chosen is not remembered.
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2024, 2, 29));
    ventana->BotonAnteriorMes->click();
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2024, 1, 29));
    ventana->BotonAnteriorMes->click();
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2023, 12, 29));
    EXPECT_EQ(ventana->EtiquetaMes->text(), QStringLiteral("DICIEMBRE 2023"));
    ventana->BotonSiguienteMes->click();
    EXPECT_EQ(ventana->Calendario->CalendarDate(), QDate(2024, 1, 29));
}

TEST_P(VentanaConfiguracionTest, AWrongHourIsQuotedByMessage2AndTheFocusStays)
{
    abrir(QDate(2024, 3, 4));
    ScriptedDialogs dialogos;
    ventana->CampoHinicio1->setFocus();
    ventana->CampoHinicio1->selectAll();
    // Only digits are typed; the mask supplies the colon, which is why the message quotes 27:10.
    QTest::keyClicks(ventana->CampoHinicio1, QStringLiteral("2710"));
    // Queued before the focus moves, since leaving the field is what triggers the check.
    dialogos.onMessageNumber(2);
    ventana->CampoHFinal1->setFocus();
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(detalles().contains(QStringLiteral("(27:10)"))) << detalles().toStdString();
    // Polled because the focus may return only after pending events have been handled.
    EXPECT_TRUE(waitFor([&] { return ventana->CampoHinicio1->hasFocus(); }));
    // A valid hour goes back in, so that leaving the field while the window closes does not raise
    // the message again with no answer queued.
    ventana->CampoHinicio1->setText(QStringLiteral("09:00"));
}

TEST_P(VentanaConfiguracionTest, DoctorChoiceWorksOnTheChosenAgendaAndItsColours)
{
    // ANA may configure other agendas; LUIS's calendar colours differ from hers.
    compartida().exec(QStringLiteral("UPDATE Doctores SET CONFIGURAR_AGENDA = ? WHERE DOCTOR = ?"),
                      {compartida().toSql(db::FieldType::Boolean, true), QStringLiteral("ANA")});
    compartida().exec(QStringLiteral("UPDATE SistemaCalendario SET COLOR_CITA = 11 WHERE USUARIO = 'LUIS'"));
    compartida().noteLocalChange();
    // The rows were changed by direct SQL, so the open tables have to read them again before the
    // window uses them.
    Datos->Doctores->Refresh();
    Datos->SistemaCalendario->Refresh();

    ScriptedDialogs dialogos;
    QStringList listados;
    // The choice dialog appears during abrir(), so its handler is set up first. It fills
    // `listados` by reference, and the names are checked once the window is open.
    dialogos.onDialog(QStringLiteral("TSeleccionarDoctor"), [&](QDialog& d) {
        auto& selector = static_cast<TSeleccionarDoctor&>(d);
        for (int i = 0; i < selector.ListaSeleccion->count(); ++i)
            listados << selector.ListaSeleccion->item(i)->text();
        EXPECT_EQ(selector.ListaSeleccion->currentItem()->text(), QStringLiteral("ANA"))
            << "starts on the user";
        // The row is looked up by name among the listed texts, so the choice does not depend on
        // the list's order.
        selector.ListaSeleccion->setCurrentRow(int(listados.indexOf(QStringLiteral("LUIS"))));
        return int(QDialog::Accepted);
    });
    abrir(QDate(2024, 3, 4));
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_EQ(listados, (QStringList{QStringLiteral("ANA"), QStringLiteral("LUIS")}));
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral(" Configuración de la agenda  :LUIS"));
    EXPECT_TRUE(ventana->BotonDoctor->isEnabled());
    EXPECT_EQ(ventana->DoctorAgenda(), QStringLiteral("LUIS"));
    EXPECT_EQ(Datos->Doctores->RecordCount(), 1) << "Doctores back on the user's row";
    EXPECT_EQ(Datos->DoctoresDOCTOR->AsString(), QStringLiteral("ANA"));
    // The two tables end up on different people: Doctores on the user ANA, the calendar settings
    // on LUIS, whose colours the window must paint.
    EXPECT_EQ(Datos->SistemaCalendario->Filter(), QStringLiteral("(USUARIO='LUIS')"));

    tecla(Qt::Key_F4);
    EXPECT_EQ(huecos(QStringLiteral("LUIS"), 3, 2024), 21 * 22);
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 3, 2024), 0);
    // LUIS's COLOR_CITA 11 paints blue; ANA's 8 would have given the green seen in the F4 test.
    EXPECT_EQ(ventana->Calendario->cellColour(0, 2), QColor(0, 0, 255));
}

TEST_P(VentanaConfiguracionTest, InformationModeDescribesInsteadOfActing)
{
    abrir(QDate(2024, 3, 4));
    // The mode is static and outlives the window. The checks that follow are EXPECTs, so a failed
    // one still reaches the line that switches it off for the next test.
    ui::InformationMode::setOn(true);
    tecla(Qt::Key_F4);
    ventana->BotonConfigurarMes->click();
    EXPECT_EQ(huecos(QStringLiteral("ANA"), 3, 2024), 0);
    EXPECT_TRUE(ventana->balloon()->isShowing());
    EXPECT_TRUE(ventana->balloon()->text().startsWith(
        QStringLiteral("Botón utilizado para configurar la agenda de todo el mes o año")));
    ui::InformationMode::setOn(false);
}

TEST_P(VentanaConfiguracionTest, ClosingGivesTheMenuItsActionsBackAndReleasesTheTables)
{
    TMain& principal = *new TMain;
    // Takes ownership at once, so a failing ASSERT further down still destroys the main window.
    std::unique_ptr<TMain> propietario(&principal);
    principal.AplicarDerechos(DerechosUsuario{true, true, true, true, true, true}, FormularioClave::Principal,
                              QStringLiteral("ANA"));
    ASSERT_TRUE(principal.abrirVentana(2, QStringLiteral("TConfiguracionAgenda")));
    EXPECT_EQ(ConfiguracionAgendaEnUso, 1);
    // The same seven actions are checked again after closing, so that none stays disabled.
    for (int n : {1, 2, 3, 6, 12, 21, 27})
        EXPECT_FALSE(principal.Action(n)->isEnabled()) << n;
    EXPECT_TRUE(Datos->SistemaAgenda->Active());
    auto* hija = principal.findChild<TConfiguracionAgenda*>();
    ASSERT_NE(hija, nullptr);
    hija->close();
    // The child is destroyed some time after close(), so the counter and the tables are checked
    // only once it is gone. `hija` must not be used from here on.
    ASSERT_TRUE(waitFor([&] { return principal.findChild<TConfiguracionAgenda*>() == nullptr; }));
    EXPECT_EQ(ConfiguracionAgendaEnUso, 0);
    for (int n : {1, 2, 3, 6, 12, 21, 27})
        EXPECT_TRUE(principal.Action(n)->isEnabled()) << n;
    EXPECT_FALSE(Datos->SistemaAgenda->Active());
    // The main window is destroyed explicitly here, and the global pointer is then cleared so that
    // it does not refer to a deleted object in later tests.
    propietario.reset();
    Main = nullptr;
}

// Produces a picture to look at and compares nothing. Both engine runs write to the same path, so
// the later one replaces the earlier.
TEST_P(VentanaConfiguracionTest, Screenshot)
{
    generarHorario(*datos, QStringLiteral("ANA"), 3, 3, 2024, ParametrosMes{});
    abrir(QDate(2024, 3, 4));
    ventana->resize(800, 560);
    ventana->grab().save(QStringLiteral("/tmp/configuracion_agenda.png"));
}

// Every TEST_P above runs once per engine, so its SQL has to be valid in both.
INSTANTIATE_TEST_SUITE_P(Motores, VentanaConfiguracionTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
