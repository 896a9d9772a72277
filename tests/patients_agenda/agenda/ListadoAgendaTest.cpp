// The agenda's prints: the day list of the doctor shown or of every doctor, and the cards of the
// booked patients, rendered to PDF and read back, on both engines.
#include "patients_agenda/ListadoAgenda.h"
#include "AgendaFixture.h"
#include "core/ConMensajeInformacion.h"
#include "core/ReclamoTabla.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "platform/report/Report.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/Rows.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Tests the agenda's printed day lists and patient cards, both through ImpresosAgenda alone and
// through the actions of the agenda window. Each test stores slots and appointments for a day,
// runs a print, and then reads the PDF text or collects the titles of the preview dialogs. The
// report's device type decides which of the two happens. Days without appointments are checked
// through the message dialog, and the last test reads the table that llenarListadoDia fills.
const QString kAna = QStringLiteral("ANA");

// The two patients differ on purpose: patient 1 has a phone and company 3, patient 2 only a mobile
// and no company. A test can so tell an empty phone column from one filled with the mobile.
class ListadoAgendaTest : public AgendaTest
{
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        // Nothing below may run when the base was skipped or failed, because it writes to the data
        // module.
        if (IsSkipped() || HasFatalFailure())
            return;
        installReportTemplates(folder);
        anadirCompania(3, QStringLiteral("Sanitas"));
        anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"),
                       QStringLiteral("911222333"), {}, 3);
        anadirPaciente(QStringLiteral("2"), QStringLiteral("Eva"), QStringLiteral("Gil"), {},
                       QStringLiteral("600111222"));
        empresa(true);
    }
    void TearDown() override
    {
        // The window goes first, while the data it works on still exists.
        ventana.reset();
        AgendaTest::TearDown();
    }
    void empresa(bool sinCabecera)
    {
        // With CHECK_EMPRESA set, the day list leaves out the practice name and prints through
        // ppReport1; without it, ppReport2 prints the name. The card shows the name even when it
        // is set.
        setFirstRow(*datos->Empresas,
                    {{"NOMBRE", QStringLiteral("Clínica Núñez")}, {"CHECK_EMPRESA", sinCabecera}});
    }
    TCitasAgenda& abrir()
    {
        // The fixture owns the window, so the reference returned is good until the next call or
        // TearDown. The date is set before the window shows.
        ventana = std::make_unique<TCitasAgenda>();
        ventana->irAFecha(dia);
        ventana->show();
        return *ventana;
    }
    // Sends the next prints of `informe` to a PDF file; the text of its pages.
    QString aPdf(report::Report* informe, const QString& nombre)
    {
        // Returns the path, not the text: the file can be read with texto once a print has run.
        // The report keeps this device and file name, so later prints replace the file until they
        // are changed.
        const QString pdf = folder.path(nombre);
        informe->setDeviceType(QStringLiteral("PDFFile"));
        informe->setOutputFileName(pdf);
        return pdf;
    }
    // A form feed between pages keeps a search from matching words that only meet at a page break.
    static QString texto(const QString& pdf) { return pdfPages(pdf).join(QLatin1Char('\f')); }
    QString detalles() const { return informacion->MemoDetalles->toPlainText(); }

    const QDate dia{2026, 3, 5};
    std::unique_ptr<TCitasAgenda> ventana;
};

// The prints need no agenda window: the card of a patient the list's filter hides prints, and
// the list keeps its filter, order and row; an unknown or empty code prints nothing.
TEST_P(ListadoAgendaTest, TheCardPrintsWithoutTheWindowAndLeavesThePatientListAsItWas)
{
    // No window is open to hold these tables, so the test claims them itself until it ends.
    ReclamoTabla pacientes(*datos->Pacientes, QStringLiteral("Prueba"));
    ReclamoTabla empresas(*datos->Empresas, QStringLiteral("Prueba"));
    ReclamoTabla companias(*datos->Companias, QStringLiteral("Prueba"));
    pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    // Only patient 2 passes this filter, so the card of patient 1 can print only if the lookup
    // gets past it. First then puts the cursor on patient 2, the row that must still be current
    // after the print.
    pacientes->setFilter(QStringLiteral("CODIGO_PACIENTE='2'"));
    pacientes->setFiltered(true);
    pacientes->First();
    QObject propietario;
    // The owner is declared before the prints, so it is destroyed after them.
    ImpresosAgenda impresos(*datos, &propietario);
    const QString pdf = aPdf(impresos.ficha, QStringLiteral("ficha-sola.pdf"));
    ASSERT_TRUE(impresos.imprimirFicha(QStringLiteral("1"), nullptr));
    const QString t = texto(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Ana Ruiz"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Sanitas")));
    EXPECT_TRUE(pacientes->Filtered());
    EXPECT_EQ(pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS"));
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("2"));
    for (const QString& codigo : {QStringLiteral("99"), QString()}) {
        // Nothing is scripted here: an empty list of seen dialogs shows that neither a preview nor
        // a message came up.
        ScriptedDialogs guion;
        EXPECT_FALSE(impresos.imprimirFicha(codigo, nullptr)) << codigo.toStdString();
        EXPECT_TRUE(guion.seen().isEmpty());
    }
}

// The print menu's commands need no agenda window either: each prints what its day holds, or
// says the day has no appointment.
TEST_P(ListadoAgendaTest, ThePrintCommandsPrintTheDayOrTellItHasNoAppointments)
{
    const QString luis = QStringLiteral("LUIS");
    // This day gets a slot but no appointment, so the cases on it test a day that is free, not one
    // without a grid.
    const QDate libre = dia.addDays(1);
    anadirHuecos(kAna, dia, {"09:00", "09:30"});
    anadirHuecos(kAna, libre, {"09:00"});
    anadirCita(kAna, dia, QStringLiteral("09:00"), QStringLiteral("1"));
    anadirCita(kAna, dia, QStringLiteral("11:15"), QStringLiteral("2"));  // off the grid
    anadirCita(kAna, dia, QStringLiteral("12:00"), QStringLiteral("99")); // no such patient
    anadirCita(luis, dia, QStringLiteral("09:00"), QStringLiteral("1"));
    ReclamoTabla pacientes(*datos->Pacientes, QStringLiteral("Prueba"));
    ReclamoTabla empresas(*datos->Empresas, QStringLiteral("Prueba"));
    ReclamoTabla companias(*datos->Companias, QStringLiteral("Prueba"));
    QObject propietario;
    ImpresosAgenda impresos(*datos, &propietario);
    const QString formulario = QStringLiteral("Prueba");
    const QString listado = QStringLiteral("Citas del día ");
    const QString ficha = QStringLiteral("Ficha del paciente ");
    // Each case gives the previews expected in order and whether message 9 follows. ANA and LUIS
    // both have appointments, hence two lists for every doctor. On the free day that command stays
    // silent, while the commands for one doctor show the message. Of ANA's three appointments only
    // two give a card, because patient 99 does not exist.
    const struct
    {
        const char* nombre;
        std::function<void()> orden;
        QDate dia;
        QStringList titulos; // of the prints, in order
        bool aviso;          // message 9 with the day's date
    } casos[] = {
        {"the doctor's day",
         [&] { impresos.imprimirDia(kAna, dia, formulario, nullptr); },
         dia,
         {listado},
         false},
        {"the doctor's free day",
         [&] { impresos.imprimirDia(kAna, libre, formulario, nullptr); },
         libre,
         {},
         true},
        {"every doctor's day",
         [&] { impresos.imprimirDiaTodos(dia, formulario, nullptr); },
         dia,
         {listado, listado},
         false},
        {"every doctor's free day",
         [&] { impresos.imprimirDiaTodos(libre, formulario, nullptr); },
         libre,
         {},
         false},
        {"the card of a booked hour",
         [&] { impresos.imprimirFichaCita(kAna, dia, QStringLiteral("11:15"), nullptr); },
         dia,
         {ficha + "2"},
         false},
        {"the card of a free hour",
         [&] { impresos.imprimirFichaCita(kAna, dia, QStringLiteral("09:30"), nullptr); },
         dia,
         {},
         true},
        {"every booked patient's card",
         [&] { impresos.imprimirFichasDia(kAna, dia, nullptr); },
         dia,
         {ficha + "1", ficha + "2"},
         false},
        {"the cards of a free day",
         [&] { impresos.imprimirFichasDia(kAna, libre, nullptr); },
         libre,
         {},
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new script for each case, so that dialogs seen in one are not counted in the next.
        ScriptedDialogs guion;
        QStringList titulos;
        // One handler is queued for each expected preview. It notes the title and accepts, which
        // lets a command with several prints go on to the next.
        for (qsizetype i = 0; i < c.titulos.size(); ++i)
            guion.onDialog(QStringLiteral("ReportPreview"), [&titulos](QDialog& vista) {
                titulos << vista.windowTitle();
                return int(QDialog::Accepted);
            });
        if (c.aviso)
            guion.onMessageNumber(9);
        c.orden();
        ASSERT_TRUE(guion.allUsed());
        // Previews and messages are counted together: two cards give 2 + 0, a free day for one
        // doctor 0 + 1. An extra dialog of either kind fails here.
        EXPECT_EQ(guion.seen().size(), c.titulos.size() + (c.aviso ? 1 : 0));
        ASSERT_EQ(titulos.size(), c.titulos.size());
        for (qsizetype i = 0; i < titulos.size(); ++i)
            EXPECT_TRUE(titulos[i].contains(c.titulos[i])) << titulos[i].toStdString();
        // The print date is set even when nothing prints: a case on the free day must leave
        // 6/3/2026, not the date of the case before.
        EXPECT_EQ(FechaImpresionAgenda, textoFechaImpresion(c.dia));
        if (c.aviso) {
            EXPECT_TRUE(
                detalles().contains(QStringLiteral("La consulta del día ") + textoFechaImpresion(c.dia)))
                << detalles().toStdString();
        }
    }
}

TEST_P(ListadoAgendaTest, TheDayListPrintsEverySlotAndTheOffGridAppointmentInHourOrder)
{
    anadirHuecos(kAna, dia, {"09:00", "09:30", "10:00"});
    anadirCita(kAna, dia, QStringLiteral("09:30"), QStringLiteral("1"), QStringLiteral("Revisión"));
    anadirCita(kAna, dia, QStringLiteral("09:45"), QStringLiteral("2")); // off the grid
    TCitasAgenda& v = abrir();
    const QString pdf = aPdf(v.ppReport1, QStringLiteral("dia.pdf"));
    // F3 prints the day list without going through the menu action that the other tests trigger.
    QTest::keyClick(&v, Qt::Key_F3);
    const QString t = texto(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("CONSULTA DEL DIA 5/3/2026"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("DOCTOR:"))) << t.toStdString();
    const QStringList horas{"09:00", "09:30", "09:45", "10:00"};
    // indexOf gives -1 for an hour that is missing, and -1 is not greater than any earlier
    // position, so this one comparison checks both presence and order. 09:45 has no slot and must
    // still come between 09:30 and 10:00.
    int anterior = -1;
    for (const QString& hora : horas) {
        const int donde = t.indexOf(hora);
        EXPECT_GT(donde, anterior) << hora.toStdString();
        anterior = donde;
    }
    // The code, then the name (the reader of the PDF may join the two blanks).
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("09:30 +1 +Ana Ruiz")))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("911222333")));
    EXPECT_TRUE(t.contains(QStringLiteral("Sanitas")));
    EXPECT_TRUE(t.contains(QStringLiteral("Revisión")));
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("09:45 +2 +Eva Gil"))))
        << "a booked patient is never missing";
    EXPECT_FALSE(t.contains(QStringLiteral("600111222"))) << "the mobile is not printed";
    EXPECT_FALSE(t.contains(QStringLiteral("Clínica Núñez"))) << "no practice header with CHECK_EMPRESA";
}

TEST_P(ListadoAgendaTest, WithoutCheckEmpresaTheSecondLayoutHeadsWithThePractice)
{
    // Changed before the window opens, so the print finds the practice header switched on.
    empresa(false);
    anadirHuecos(kAna, dia, {"09:00"});
    anadirCita(kAna, dia, QStringLiteral("09:00"), QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    // The PDF is set on ppReport2 only, so the text read below proves that this layout was the one
    // chosen.
    const QString pdf = aPdf(v.ppReport2, QStringLiteral("dia2.pdf"));
    v.ImprimirDia->trigger();
    const QString t = texto(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Clínica Núñez"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("CONSULTA DEL DIA 5/3/2026")));
}

TEST_P(ListadoAgendaTest, TheNotesModeHidesThePhoneFromAUserWhoIsNotSupervisor)
{
    ModoNotasAgenda = QStringLiteral("SI");
    anadirHuecos(kAna, dia, {"09:00"});
    anadirCita(kAna, dia, QStringLiteral("09:00"), QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    const QString pdf = aPdf(v.ppReport1, QStringLiteral("notas.pdf"));
    v.ImprimirDia->trigger();
    EXPECT_FALSE(texto(pdf).contains(QStringLiteral("911222333")));
    // The window and the report stay the same, so the right must be looked up at each print. The
    // second print replaces the first file, which is why the same path now holds the phone.
    UsuarioSupervisor = 1;
    v.ImprimirDia->trigger();
    EXPECT_TRUE(texto(pdf).contains(QStringLiteral("911222333")));
}

TEST_P(ListadoAgendaTest, ADayWithoutAppointmentsPrintsNothingAndTellsTheDate)
{
    anadirHuecos(kAna, dia, {"09:00", "09:30"});
    TCitasAgenda& v = abrir();
    const struct
    {
        QAction* item;
        const char* nombre;
    } casos[] = {
        {v.ImprimirDia, "day list"}, {v.FichasdeTodas1, "all cards"}, {v.FichasdePacientesCitados1, "card"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        v.seleccionarLinea(1);
        ScriptedDialogs guion;
        guion.onMessageNumber(9);
        c.item->trigger();
        ASSERT_TRUE(guion.allUsed());
        EXPECT_TRUE(detalles().contains(
            QStringLiteral("  La consulta del día 5/3/2026 no contiene ninguna cita previa")))
            << detalles().toStdString();
    }
    // No line selected: the card prints nothing and says nothing.
    v.ListaCitas->clearSelection();
    ScriptedDialogs guion;
    v.FichasdePacientesCitados1->trigger();
    EXPECT_TRUE(guion.seen().isEmpty());
}

TEST_P(ListadoAgendaTest, EveryDoctorPrintsOnlyTheDoctorsWithAppointmentsWithTheUserFilterKept)
{
    anadirUsuario(QStringLiteral("PEPE"));
    // All three doctors have a slot but only LUIS has an appointment, so a single preview shows
    // that doctors are chosen by their bookings and not by their grid.
    for (const char* doctor : {"ANA", "LUIS", "PEPE"})
        anadirHuecos(QLatin1String(doctor), dia, {"09:00"});
    anadirCita(QStringLiteral("LUIS"), dia, QStringLiteral("09:00"), QStringLiteral("1"));
    TCitasAgenda& v = abrir();
    ScriptedDialogs guion;
    QStringList titulos;
    guion.onDialog(QStringLiteral("ReportPreview"), [&titulos](QDialog& vista) {
        titulos << vista.windowTitle();
        return int(QDialog::Accepted);
    });
    v.ImprimirDadeTodoslosDoctores1->trigger();
    ASSERT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.seen().size(), 1) << "one report, no message";
    // Printing for every doctor has to go past the user filter on Doctores, so the filter and
    // ANA's row are checked afterwards.
    EXPECT_TRUE(datos->Doctores->Filtered());
    EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), kAna);
}

TEST_P(ListadoAgendaTest, CardsOfTheSelectedAndOfEveryBookedPatient)
{
    anadirHuecos(kAna, dia, {"09:00", "09:30"});
    anadirCita(kAna, dia, QStringLiteral("09:00"), QStringLiteral("1"));
    anadirCita(kAna, dia, QStringLiteral("11:15"), QStringLiteral("2"));  // off the grid
    anadirCita(kAna, dia, QStringLiteral("12:00"), QStringLiteral("99")); // no such patient
    TCitasAgenda& v = abrir();
    const QString pdf = aPdf(v.ppReport3, QStringLiteral("ficha.pdf"));
    // Lines count from 0, so this is the 09:00 slot with patient 1.
    v.seleccionarLinea(0);
    v.FichasdePacientesCitados1->trigger();
    QString t = texto(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Ana Ruiz"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Sanitas")));
    EXPECT_TRUE(t.contains(QStringLiteral("911222333")));
    EXPECT_TRUE(t.contains(QStringLiteral("Clínica Núñez")));
    // Finding the patient by code must not leave the table in another order than by surname.
    EXPECT_EQ(datos->Pacientes->IndexName(), QStringLiteral("INDICE_APELLIDOS"));

    // Every booked patient: one print run per existing patient, the off-grid one included.
    v.ppReport3->setDeviceType(QStringLiteral("Screen"));
    ScriptedDialogs guion;
    QStringList titulos;
    for (int i = 0; i < 2; ++i)
        guion.onDialog(QStringLiteral("ReportPreview"), [&titulos](QDialog& vista) {
            titulos << vista.windowTitle();
            return int(QDialog::Accepted);
        });
    v.FichasdeTodas1->trigger();
    ASSERT_TRUE(guion.allUsed());
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_TRUE(titulos[0].contains(QStringLiteral("Ficha del paciente 1")));
    EXPECT_TRUE(titulos[1].contains(QStringLiteral("Ficha del paciente 2")));
}

TEST_P(ListadoAgendaTest, TheListTableHoldsOneRowPerHour)
{
    anadirHuecos(kAna, dia, {"09:00", "10:00"});
    anadirCita(kAna, dia, QStringLiteral("08:45"), QStringLiteral("2"));
    // The result counts appointments, not rows: one booking gives 1, although the table gets three
    // rows with the two free slots.
    EXPECT_EQ(llenarListadoDia(*datos, kAna, dia), 1);
    QStringList filas;
    QSqlQuery q =
        datos->Database2->exec(QStringLiteral("SELECT HORA, PACIENTE, TELEFONO FROM AuxAgendaListado"));
    while (q.next())
        filas << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                     q.value(2).toString();
    // Ends the read before the same table is filled again below.
    q.finish();
    // The patient column holds the code, two blanks and the name. The phone of patient 2 is empty
    // because he has only a mobile, and the free hours keep their row with both columns empty.
    EXPECT_EQ(filas, (QStringList{"08:45|2  Eva Gil|", "09:00||", "10:00||"}));
    // The next day has neither slots nor appointments. The count of 0 rows shows that each fill
    // first clears what the day before left.
    EXPECT_EQ(llenarListadoDia(*datos, kAna, dia.addDays(1)), 0);
    EXPECT_EQ(datos->Database2->scalar(QStringLiteral("SELECT COUNT(*) FROM AuxAgendaListado")).toInt(), 0);
    EXPECT_EQ(textoFechaImpresion(dia), QStringLiteral("5/3/2026"));
}

VELMORA_ENGINE_TESTS(ListadoAgendaTest);

} // namespace
} // namespace velmora::test
