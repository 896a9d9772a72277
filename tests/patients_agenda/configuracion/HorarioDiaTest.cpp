// One day's hours of the schedule configuration: cancelling slots, putting a cancelled hour back
// and extending the day's shifts, through the routines and through the day-hours dialogs driven
// as a person does, on both engines.
#include "ConfiguracionFixture.h"
#include "core/ConMensajeInformacion2.h"
#include "patients_agenda/ConConfiguracionAgenda.h"
#include "patients_agenda/ConVerAmpliarHorario.h"
#include "patients_agenda/ConVerHorarioConfiguracionAgenda.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/TColorCalendar.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace velmora {
// Declared by hand so that SetUp can call it; the signature and namespace must match the
// definition, or the program does not link.
void registrarVentanasConfiguracionAgenda();
}

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kAna = QStringLiteral("ANA");

// Works on one doctor and one day. A test puts rows in the store with fila, anadirFila or
// generarHorario, opens the configuration window where it needs one, drives the dialogs by keys
// and buttons, and reads the rows back with huecos and anuladas. Modal dialogs are answered
// through ScriptedDialogs, with the answers queued before the key that opens them, because that
// key press does not return until they close.
class HorarioDiaTest : public ConfiguracionTest
{
protected:
    void SetUp() override
    {
        ConfiguracionTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before going on without a data module.
        if (IsSkipped() || HasFatalFailure())
            return;
        registrarVentanasConfiguracionAgenda();
    }
    void TearDown() override
    {
        // The window goes before the base tears down the data module that it works on. It is null
        // in the tests that call the routines directly.
        if (configuracion) {
            configuracion->close();
            configuracion.reset();
        }
        ConfiguracionTest::TearDown();
    }

    // A slot or a cancelled hour with its code.
    void fila(const QString& tabla, const QString& hora, int codigo)
    {
        // Unlike anadirFila, this fills HORA_MODIFICADA, so a test can tell an hour with code 0
        // from one stored without a code.
        compartida().exec(QStringLiteral("INSERT INTO %1 (MES, ANIO, DIA, HORA, DOCTOR, HORA_MODIFICADA) "
                                         "VALUES (?,?,?,?,?,?)")
                              .arg(tabla),
                          {dia.month(), dia.year(), dia.day(), hora, kAna, codigo});
        compartida().noteLocalChange();
    }
    // The namespace is needed: the fixture has a huecosDia of its own that counts rows, and a
    // class member hides the free function of the same name. The result pairs each hour with its
    // code.
    QList<HoraDia> huecos() { return velmora::huecosDia(*datos, kAna, dia.day(), dia.month(), dia.year()); }
    QList<HoraDia> anuladas() { return horasAnuladasDia(*datos, kAna, dia.day(), dia.month(), dia.year()); }

    // The configuration window on the day, and its day-hours dialog over it.
    TConfiguracionAgenda& abrirConfiguracion()
    {
        configuracion = std::make_unique<TConfiguracionAgenda>();
        EXPECT_TRUE(showActive(*configuracion));
        configuracion->Calendario->setCalendarDate(dia);
        // The window shows the store as it is at this call, so rows have to be written before it.
        // A test that changes the month's settings later calls CargarMes again.
        configuracion->CargarMes(dia.month(), dia.year());
        return *configuracion;
    }
    // Keeps the order of the list, so comparing with an expected list also checks the sorting and
    // any repeated hour.
    QStringList textos(const QListWidget* lista)
    {
        QStringList t;
        for (int i = 0; i < lista->count(); ++i)
            t << lista->item(i)->text();
        return t;
    }
    QStringList textos(const QComboBox* lista)
    {
        QStringList t;
        for (int i = 0; i < lista->count(); ++i)
            t << lista->itemText(i);
        return t;
    }
    // Read after the message has been answered; the memo still holds the text of the last one.
    QString detalles() const { return informacion->MemoDetalles->toPlainText(); }

    const QDate dia{2024, 3, 4}; // a Monday
    // Dialogs built on the stack over this window end with the test body, before TearDown closes
    // it.
    std::unique_ptr<TConfiguracionAgenda> configuracion;
};

TEST_P(HorarioDiaTest, CancellingAskedOnceForTheBookedHourAndCancelMovesOnlyTheFreeOne)
{
    for (const char* hora : {"09:00", "10:00", "10:30", "11:00"})
        fila(QStringLiteral("ConfiguracionAgenda"), QLatin1String(hora), 0);
    anadirFila(QStringLiteral("AgendaConsulta"), kAna, dia.day(), dia.month(), dia.year(),
               QStringLiteral("10:30"));
    abrirConfiguracion();
    TVerHorarioConfiguracionAgenda horario(configuracion.get());
    EXPECT_EQ(horario.windowTitle(), QStringLiteral(" Horario de consulta del día 4/3/2024"));
    EXPECT_EQ(textos(horario.ListaHorario), (QStringList{"09:00", "10:00", "10:30", "11:00"}));
    // No cancelled hour: "Insertar Hora" off, the free list hidden, the slot list 200 high.
    EXPECT_FALSE(horario.BotonInsertarHora->isEnabled());
    EXPECT_TRUE(horario.ListaHorasLibres->isHidden());
    EXPECT_EQ(horario.ListaHorario->height(), 200);

    // The selection is cleared first so that exactly 10:00, which is free, and 10:30, which is
    // booked, are chosen.
    horario.ListaHorario->clearSelection();
    horario.ListaHorario->item(1)->setSelected(true);
    horario.ListaHorario->item(2)->setSelected(true);
    ScriptedDialogs dialogos;
    QString pregunta;
    dialogos.onDialog(QStringLiteral("TMensajeInformacion2"), [&](QDialog&) {
        // The text is taken while the question is open and compared after it has closed.
        pregunta = MensajeInformacion2->EtiquetaMensajeInformacion->text();
        return int(QDialog::Rejected); // "Cancelar"
    });
    QTest::keyClick(&horario, Qt::Key_Delete);
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_EQ(pregunta, QStringLiteral("Para las 10:30 Hrs. existe una cita establecida."));
    // Answering "Cancelar" holds back the booked hour alone: 10:30 stays a slot, and 10:00, chosen
    // with it, still moves to the free list.
    EXPECT_EQ(textos(horario.ListaHorario), (QStringList{"09:00", "10:30", "11:00"}));
    EXPECT_EQ(textos(horario.ListaHorasLibres), QStringList{"10:00"});
    EXPECT_TRUE(horario.BotonInsertarHora->isEnabled());
    // The slot list shrinks from 200 to 169 once there is a cancelled hour and the free list is
    // shown.
    EXPECT_EQ(horario.ListaHorario->height(), 169);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM AgendaConsulta")), 1);

    // Nothing selected: message 6 and nothing moves.
    horario.ListaHorario->clearSelection();
    dialogos.onMessageNumber(6);
    QTest::keyClick(&horario, Qt::Key_Delete);
    ASSERT_TRUE(dialogos.allUsed());
    // Three of the four slots remain, since 10:00 was cancelled above and the second Delete moved
    // nothing.
    EXPECT_EQ(huecos().size(), 3);
}

TEST_P(HorarioDiaTest, AReinsertedHourGetsItsFormerCodeAndAnUncodedOneGetsZero)
{
    // Code 1 marks an hour added before the morning start. Cancelling must carry it along to the
    // cancelled row, or the hour would come back as a regular one.
    fila(QStringLiteral("ConfiguracionAgenda"), QStringLiteral("08:30"), 1);
    fila(QStringLiteral("ConfiguracionAgenda"), QStringLiteral("09:00"), 0);
    anularHoras(*datos, kAna, dia.day(), dia.month(), dia.year(), {QStringLiteral("08:30")});
    EXPECT_EQ(anuladas(), (QList<HoraDia>{{"08:30", 1}}));
    // A cancelled row written elsewhere without a code.
    anadirFila(QStringLiteral("ConfiguracionAgenda2"), kAna, dia.day(), dia.month(), dia.year(),
               QStringLiteral("12:00"));

    abrirConfiguracion();
    TVerHorarioConfiguracionAgenda horario(configuracion.get());
    EXPECT_EQ(textos(horario.ListaHorasLibres), (QStringList{"08:30", "12:00"}));
    // No hour is chosen until the person chooses one: Insert alone gives message 12.
    EXPECT_EQ(horario.ListaHorasLibres->currentText(), QString());
    {
        // The inner scope ends this script here, so that the insertions that follow run without
        // one.
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(12);
        QTest::keyClick(&horario, Qt::Key_Insert);
        EXPECT_TRUE(dialogos.allUsed());
        EXPECT_EQ(huecos(), (QList<HoraDia>{{"09:00", 0}}));
        EXPECT_EQ(anuladas().size(), 2);
    }
    for (const char* hora : {"08:30", "12:00"}) {
        // The hour is picked by its text, because its position changes as soon as another hour
        // leaves the list.
        horario.ListaHorasLibres->setCurrentText(QLatin1String(hora));
        QTest::keyClick(&horario, Qt::Key_Insert);
    }
    // 08:30 comes back with its code 1, while 12:00, whose cancelled row had none, becomes a slot
    // with code 0.
    EXPECT_EQ(huecos(), (QList<HoraDia>{{"08:30", 1}, {"09:00", 0}, {"12:00", 0}}));
    EXPECT_TRUE(anuladas().isEmpty());
    EXPECT_FALSE(horario.BotonInsertarHora->isEnabled());
    // With no cancelled hour left, Insert does nothing.
    ScriptedDialogs dialogos;
    // No answer is queued, and the empty seen() shows that not even message 12 appears, unlike the
    // earlier Insert with hours in the list.
    QTest::keyClick(&horario, Qt::Key_Insert);
    EXPECT_TRUE(dialogos.seen().isEmpty());

    // An hour already a slot only loses its cancelled row, never a second slot.
    anadirFila(QStringLiteral("ConfiguracionAgenda2"), kAna, dia.day(), dia.month(), dia.year(),
               QStringLiteral("09:00"));
    EXPECT_EQ(insertarHora(*datos, kAna, dia.day(), dia.month(), dia.year(), QStringLiteral("09:00")), 0);
    EXPECT_EQ(huecos().size(), 3);
    EXPECT_TRUE(anuladas().isEmpty());
}

TEST_P(HorarioDiaTest, CancellingEverySlotPaintsTheDayAsARestDay)
{
    generarHorario(*datos, kAna, 3, 3, 2024, ParametrosMes{});
    TConfiguracionAgenda& v = abrirConfiguracion();
    // Column 0 is Monday, and row 1 is the week of Friday 1 March, so the 4th is in row 2. The
    // colour is kept now to compare it after the repaint.
    const QColor cita = v.Calendario->cellColour(0, 2); // Monday 4 March
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TVerHorarioConfiguracionAgenda"), [](QDialog& d) {
        // The cast relies on the class name given to onDialog, which is what the script matches.
        auto& horario = static_cast<TVerHorarioConfiguracionAgenda&>(d);
        horario.ListaHorario->selectAll();
        // The day has no appointments, so the 22 slots go without a question.
        horario.BotonAnularHora->click();
        EXPECT_EQ(horario.ListaHorario->count(), 0);
        // Closing with Rejected undoes nothing: the hours were cancelled in the store on the
        // click, and the window still has to repaint the day.
        return int(QDialog::Rejected);
    });
    v.Calendario->setFocus();
    QTest::keyClick(&v, Qt::Key_F2);
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_EQ(huecosDia(kAna, 4, 3, 2024), 0);
    EXPECT_EQ(anuladas().size(), 22);
    EXPECT_NE(v.Calendario->cellColour(0, 2), cita);
    EXPECT_EQ(v.Calendario->cellColour(0, 2), v.Calendario->cellColour(5, 1)) << "as the Saturday";
    // The table is shared, so a range left on it would limit the next user to the rows of this
    // range.
    EXPECT_FALSE(Datos->ConfiguracionAgenda->rangeActive());
}

// Extensions of a day generated with the design settings (09:00-14:00 and 16:00-21:00, 30
// minutes): the slots added, in the order the walk adds them, with their codes.
struct Ampliacion
{
    const char* nombre;
    // In the order morning start, morning end, afternoon start, afternoon end.
    const char* campos[4];
    int intervalo;
    QList<HoraDia> anadidas;
};

TEST_P(HorarioDiaTest, ExtensionsAddTheWalkedHoursWithTheirCodes)
{
    // The walk goes outwards from the configured bounds: back from 09:00 to 08:30 and 08:00, then
    // on from 14:00 to 14:30 and 15:00. Code 1 is before the morning, 2 after it, 3 before the
    // afternoon and 4 after it. At 60 minutes the step back from 09:00 lands on 08:00, which is
    // earlier than 08:01, so nothing is added.
    const Ampliacion casos[] = {
        {"morning 08:00-15:00",
         {"08:00", "15:00", "16:00", "21:00"},
         30,
         {{"08:30", 1}, {"08:00", 1}, {"14:30", 2}, {"15:00", 2}}},
        {"afternoon 15:00-22:00",
         {"09:00", "14:00", "15:00", "22:00"},
         30,
         {{"15:30", 3}, {"15:00", 3}, {"21:30", 4}, {"22:00", 4}}},
        // Whole minutes: a start of 08:01 at 60 minutes leaves 08:00 out.
        {"start off the step", {"08:01", "14:00", "16:00", "21:00"}, 60, {}},
        // An unchanged start walks the whole morning up to the new end.
        {"later end only", {"09:00", "15:00", "16:00", "21:00"}, 30, {{"14:30", 2}, {"15:00", 2}}},
    };
    for (const Ampliacion& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Slots left from the previous case would make the generation skip March, and an old
        // settings row would still be the one read.
        compartida().exec(QStringLiteral("DELETE FROM ConfiguracionAgenda"));
        compartida().exec(QStringLiteral("DELETE FROM SistemaAgenda"));
        compartida().noteLocalChange();
        ParametrosMes p;
        p.intervalo = c.intervalo;
        generarHorario(*datos, kAna, 3, 3, 2024, p);
        ParametrosMes campos = p;
        campos.hInicio1 = QLatin1String(c.campos[0]);
        campos.hFinal1 = QLatin1String(c.campos[1]);
        campos.hInicio2 = QLatin1String(c.campos[2]);
        campos.hFinal2 = QLatin1String(c.campos[3]);
        const qint64 antes = huecos().size();
        // campos holds the bounds asked for and p the configured ones. An hour is judged by
        // comparing the two, so they must not be swapped.
        const ResultadoAmpliacion r =
            ampliarHorario(*datos, kAna, dia.day(), dia.month(), dia.year(), c.intervalo, campos, p);
        EXPECT_FALSE(r.ordenIncorrecto);
        EXPECT_EQ(r.anadidas, c.anadidas);
        // The day starts with 22 slots at 30 minutes and 12 at 60, so the first case ends with 22
        // + 4 = 26. The total would show a doubled slot that the returned list does not.
        EXPECT_EQ(huecos().size(), antes + c.anadidas.size());
    }
}

TEST_P(HorarioDiaTest, TheExtensionDialogPrefillsAddsAndGivesBackACancelledHour)
{
    generarHorario(*datos, kAna, 3, 3, 2024, ParametrosMes{});
    // Leaves 21 slots and one cancelled hour inside the morning, which the two extensions below
    // treat differently.
    anularHoras(*datos, kAna, dia.day(), dia.month(), dia.year(), {QStringLiteral("13:30")});
    TConfiguracionAgenda& v = abrirConfiguracion();
    TVerHorarioConfiguracionAgenda horario(&v);
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TVerAmpliarHorario"), [](QDialog& d) {
        auto& ampliar = static_cast<TVerAmpliarHorario&>(d);
        EXPECT_EQ(ampliar.CampoHinicio1->Text(), QStringLiteral("09:00"));
        EXPECT_EQ(ampliar.CampoHFinal2->Text(), QStringLiteral("21:00"));
        ampliar.CampoHinicio1->setText(QStringLiteral("08:00"));
        ampliar.CampoHFinal1->setText(QStringLiteral("15:00"));
        ampliar.BotonAceptar->click();
        return ampliar.result();
    });
    QTest::keyClick(&horario, Qt::Key_F5);
    ASSERT_TRUE(dialogos.allUsed());
    // 13:30 is missing from the 22, and 08:00, 08:30, 14:30 and 15:00 are new, which makes 25.
    EXPECT_EQ(huecos().size(), 22 - 1 + 4);
    EXPECT_EQ(textos(horario.ListaHorario).first(), QStringLiteral("08:00"));
    // With a new start the walk covers only the hours added around the shift: the cancelled
    // 13:30 stays cancelled.
    EXPECT_EQ(anuladas(), (QList<HoraDia>{{"13:30", 0}}));

    // Reopened, the fields show the day's extended bounds.
    dialogos.onDialog(QStringLiteral("TVerAmpliarHorario"), [](QDialog& d) {
        auto& ampliar = static_cast<TVerAmpliarHorario&>(d);
        EXPECT_EQ(ampliar.CampoHinicio1->Text(), QStringLiteral("08:00"));
        EXPECT_EQ(ampliar.CampoHFinal1->Text(), QStringLiteral("15:00"));
        EXPECT_EQ(ampliar.CampoHInicio2->Text(), QStringLiteral("16:00"));
        // An unchanged start and a later end walk the whole morning: the cancelled 13:30 is
        // given back as a slot and its cancelled row goes.
        ampliar.CampoHinicio1->setText(QStringLiteral("09:00"));
        // The 09:00 typed above counts as unchanged because it is compared with the month's
        // settings, not with the 08:00 the field showed. The walk therefore runs from 09:00 to
        // 15:30 and fills the two gaps, 13:30 and 15:30.
        ampliar.CampoHFinal1->setText(QStringLiteral("15:30"));
        ampliar.BotonAceptar->click();
        return ampliar.result();
    });
    QTest::keyClick(&horario, Qt::Key_F5);
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(anuladas().isEmpty());
    EXPECT_TRUE(textos(horario.ListaHorario).contains(QStringLiteral("13:30")));
    EXPECT_TRUE(textos(horario.ListaHorario).contains(QStringLiteral("15:30")));
    EXPECT_TRUE(horario.ListaHorasLibres->isHidden());
}

TEST_P(HorarioDiaTest, ExtensionRefusalsWriteNothing)
{
    // Without the month's settings (a day given slots alone): message 5 with the day.
    fila(QStringLiteral("ConfiguracionAgenda"), QStringLiteral("09:00"), 0);
    TConfiguracionAgenda& v = abrirConfiguracion();
    {
        // The block ends this dialog before the rows under it are deleted and the month is
        // generated.
        TVerHorarioConfiguracionAgenda horario(&v);
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(5);
        QTest::keyClick(&horario, Qt::Key_F5);
        ASSERT_TRUE(dialogos.allUsed());
        EXPECT_TRUE(detalles().contains(QStringLiteral("4/3/2024"))) << detalles().toStdString();
    }
    // The lone 09:00 slot has to go first: it makes March count as configured, and the generation
    // would skip the month and write no settings row.
    compartida().exec(QStringLiteral("DELETE FROM ConfiguracionAgenda"));
    compartida().noteLocalChange();
    generarHorario(*datos, kAna, 3, 3, 2024, ParametrosMes{});
    v.CargarMes(3, 2024);
    TVerHorarioConfiguracionAgenda horario(&v);

    // No interval ticked: refused as the generation is.
    v.BotonesIntervalo[5]->setChecked(false);
    ScriptedDialogs dialogos;
    dialogos.onMessageBox(QMessageBox::Ok);
    QTest::keyClick(&horario, Qt::Key_F5);
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(dialogos.seen().front().text.contains(QStringLiteral("intervalo")))
        << dialogos.seen().front().text.toStdString();

    // Morning end equal to the afternoon start: message 3, nothing added.
    v.BotonesIntervalo[5]->setChecked(true);
    dialogos.onDialog(QStringLiteral("TVerAmpliarHorario"), [](QDialog& d) {
        auto& ampliar = static_cast<TVerAmpliarHorario&>(d);
        ampliar.CampoHinicio1->setText(QStringLiteral("08:00"));
        // The afternoon start is left at its prefilled 16:00, so the two shifts now touch.
        ampliar.CampoHFinal1->setText(QStringLiteral("16:00"));
        ampliar.BotonAceptar->click();
        return ampliar.result();
    });
    // Queued before F5 together with the dialog's answer, because the click on accept inside that
    // answer leads to this message.
    dialogos.onMessageNumber(3);
    QTest::keyClick(&horario, Qt::Key_F5);
    ASSERT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(detalles().contains(QStringLiteral("Final mañana 16:00= Inicio tarde 16:00")))
        << detalles().toStdString();
    // The earlier start of 08:00 would be valid by itself, but it is not added either: the order
    // is checked before anything is written.
    EXPECT_EQ(huecos().size(), 22);
}

TEST_P(HorarioDiaTest, CodesOfAddedHours)
{
    ParametrosMes configurados; // 09:00-14:00, 16:00-21:00
    ParametrosMes campos = configurados;
    campos.hInicio1 = QStringLiteral("08:00");
    campos.hFinal1 = QStringLiteral("15:00");
    campos.hInicio2 = QStringLiteral("15:30");
    campos.hFinal2 = QStringLiteral("22:00");
    // Each hour goes to both functions, even outside their shift, and 08:00 gets 3 from the
    // afternoon one merely for being before 16:00; the caller has to choose the function by shift.
    // 16:00 gets 0 from the morning one, being past the extended end of 15:00. The ends differ:
    // with both extended, 14:00 keeps 0 but 21:00 gets 4.
    const struct
    {
        const char* hora;
        int maniana;
        int tarde;
    } filas[] = {{"08:00", 1, 3}, {"09:00", 0, 3}, {"14:00", 0, 3}, {"15:00", 2, 3},
                 {"16:00", 0, 0}, {"20:30", 0, 0}, {"21:00", 0, 4}, {"22:00", 0, 4}};
    for (const auto& f : filas) {
        SCOPED_TRACE(f.hora);
        const int minutos = *leerHora(QLatin1String(f.hora));
        EXPECT_EQ(codigoHoraManiana(minutos, campos, configurados), f.maniana);
        EXPECT_EQ(codigoHoraTarde(minutos, campos, configurados), f.tarde);
    }
    // An unchanged start and end are regular hours.
    EXPECT_EQ(codigoHoraManiana(*leerHora(QStringLiteral("09:00")), configurados, configurados), 0);
    // With the end not extended, 21:00 gets 0 here, against the 4 it has in the table above.
    EXPECT_EQ(codigoHoraTarde(*leerHora(QStringLiteral("21:00")), configurados, configurados), 0);
}

TEST_P(HorarioDiaTest, Screenshot)
{
    generarHorario(*datos, kAna, 3, 3, 2024, ParametrosMes{});
    // One cancelled hour brings up the free list, so the picture shows both lists.
    anularHoras(*datos, kAna, dia.day(), dia.month(), dia.year(), {QStringLiteral("13:30")});
    TConfiguracionAgenda& v = abrirConfiguracion();
    TVerHorarioConfiguracionAgenda horario(&v);
    horario.show();
    horario.grab().save(QStringLiteral("/tmp/h29/horario_dia.png"));
    // Built directly with the interval and settings the month was generated with. show() does not
    // block as the F5 route does, so no scripted answer is needed.
    TVerAmpliarHorario ampliar(&horario, 30, ParametrosMes{});
    ampliar.show();
    ampliar.grab().save(QStringLiteral("/tmp/h29/ampliar_horario.png"));
}

// Runs the whole suite once per engine, including CodesOfAddedHours, which reads no rows but
// shares the fixture.
INSTANTIATE_TEST_SUITE_P(Motores, HorarioDiaTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
