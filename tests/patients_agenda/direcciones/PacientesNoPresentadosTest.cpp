// The listing of patients who missed their appointments on each engine: which appointments it
// finds, the window's messages, its outputs read back, and the shared cursors it leaves as they were.
#include "patients_agenda/PacientesNoPresentados.h"
#include "DireccionesFixture.h"
#include "core/ConMensajeInformacion.h"
#include "patients_agenda/ConListadoPacientesNoPresentados.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"
#include "platform/ui/UiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Checks the listing of appointments that have no consultation on their day. Some tests fill the
// table AuxFaltasPacientes directly with llenar and read it back with filas; others open the
// window, set its period, print to a PDF or spreadsheet file and search the text of that file. The
// last one reads the query plan of the statement without filling anything. In each case the
// appointments, and the consultations that cancel them out, are added first, on top of the two
// patients the fixture creates.
const QString kAna = QStringLiteral("ANA");
const QString kLuis = QStringLiteral("LUIS");

// Patients 00001 and 00002 are the two ends of the range that llenar asks for. The company gets a
// name and CHECK_EMPRESA, which lets a test look for that name where no letterhead is expected.
class PacientesNoPresentadosTest : public DireccionesTest
{
protected:
    void SetUp() override
    {
        DireccionesTest::SetUp();
        if (!datos)
            return;
        anadirPaciente(QStringLiteral("00001"), QStringLiteral("Ana"), QStringLiteral("Ruiz"));
        anadirPaciente(QStringLiteral("00002"), QStringLiteral("Eva"), QStringLiteral("Gil"));
        setFirstRow(*datos->Empresas, {{"NOMBRE", QStringLiteral("Clínica Núñez")}, {"CHECK_EMPRESA", true}});
    }
    void TearDown() override
    {
        cerrar(ventana);
        DireccionesTest::TearDown();
    }

    // The row names no doctor, so a consultation counts for the patient and the day whoever the
    // appointment was with: that is how 00002 is taken as having come on LUIS's list too.
    void consulta(const QString& paciente, const QDate& fecha)
    {
        datos->Database1
            ->execWrite(QStringLiteral("INSERT INTO Consulta (CODIGO_PACIENTE, FECHA) VALUES (?, ?)"),
                        {paciente, fecha}, QStringLiteral("Consulta"))
            .finish();
    }

    // An empty doctor asks for all of them. Each call replaces the rows of the one before, so
    // filas shows the last call alone.
    faltas::ResultadoFaltas llenar(const QDate& desde, const QDate& hasta, const QString& doctor = {})
    {
        return faltas::llenarFaltas(*datos, {.desde = desde,
                                             .hasta = hasta,
                                             .dePaciente = QStringLiteral("00001"),
                                             .aPaciente = QStringLiteral("00002"),
                                             .doctor = doctor});
    }

    // The rows written, "DOCTOR dd/mm HORA CODIGO NOMBRE" in key order.
    QStringList filas()
    {
        QStringList resultado;
        QSqlQuery q = datos->AuxFaltasPacientes->database().exec(QStringLiteral(
            "SELECT DOCTOR, FECHA, HORA, CODIGO_PACIENTE, NOMBRE_PACIENTE FROM AuxFaltasPacientes "
            "ORDER BY DOCTOR, FECHA, CODIGO_PACIENTE"));
        while (q.next())
            resultado << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(q.value(0).toString(),
                                  q.value(1).toDate().toString(QStringLiteral("dd/MM")),
                                  q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
        // Releases the SELECT, so that it is not still active when a later llenar rewrites the
        // table.
        q.finish();
        return resultado;
    }

    // Has to come before imprimir, which sends F3 to this window. The dates are set once it is
    // shown, replacing those it opened with.
    TListadoPacientesNoPresentados& abrir(const QDate& desde, const QDate& hasta)
    {
        ventana = std::make_unique<TListadoPacientesNoPresentados>();
        EXPECT_TRUE(showActive(*ventana));
        ventana->Calendario1->setDate(desde);
        ventana->Calendario2->setDate(hasta);
        return *ventana;
    }

    // "Imprimir" (F3) to a file of `salida`; the file's name.
    QString imprimir(QCheckBox* salida, const QString& nombre)
    {
        const QString fichero = folder.path(nombre);
        // Without the removal, a file left by an earlier print could be read back as if this one
        // had written it.
        QFile::remove(fichero);
        salida->click();
        ScriptedDialogs dialogos;
        dialogos.onFile(fichero);
        QTest::keyClick(ventana.get(), Qt::Key_F3);
        EXPECT_TRUE(dialogos.allUsed());
        return fichero;
    }

    // An .xlsx file is a zip archive; these two parts hold the shared texts and the cells of the
    // first sheet. They are returned as raw XML, which is enough for contains(). It needs the
    // unzip program on the machine; where that cannot start, the text comes back empty.
    static QString excel(const QString& fichero)
    {
        QString texto;
        for (const char* parte : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
            QProcess p;
            p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), fichero, QString::fromLatin1(parte)});
            p.waitForFinished();
            texto += QString::fromUtf8(p.readAllStandardOutput());
        }
        return texto;
    }

    std::unique_ptr<TListadoPacientesNoPresentados> ventana;
};

TEST_P(PacientesNoPresentadosTest, ThePeriodIsTestedAsWholeDatesAcrossTheMonthEnd)
{
    // Nine days, 27 January to 4 February, with one appointment each. The period keeps 28 to 31
    // January and 1 to 3 February, 4 + 3 = 7, both ends included. Comparing the day numbers on
    // their own would fail here, since the first, 28, is greater than the last, 3.
    for (QDate d(2026, 1, 27); d <= QDate(2026, 2, 4); d = d.addDays(1))
        anadirCita(kAna, d, QStringLiteral("10:00"), QStringLiteral("00001"));
    const faltas::ResultadoFaltas r = llenar(QDate(2026, 1, 28), QDate(2026, 2, 3));
    EXPECT_TRUE(r.hayCitas);
    EXPECT_EQ(r.faltas, 7);
    const QStringList f = filas();
    ASSERT_EQ(f.size(), 7);
    EXPECT_EQ(f.first(), QStringLiteral("ANA 28/01 10:00 00001 Ruiz, Ana"));
    EXPECT_EQ(f.last(), QStringLiteral("ANA 03/02 10:00 00001 Ruiz, Ana"));
}

TEST_P(PacientesNoPresentadosTest, OneRowPerDoctorDayAndPatientWithTheEarliestHourAndOnlyWithoutConsultation)
{
    const QDate dia(2026, 3, 5);
    // Relative to today, so that it stays in the future. A day still to come has no consultation
    // and is listed like the past ones.
    const QDate futuro = QDate::currentDate().addDays(20);
    anadirCita(kAna, dia, QStringLiteral("10:00"), QStringLiteral("00001"));
    // Same doctor, day and patient as the line above: the two become one row with 09:30, although
    // 10:00 was added first.
    anadirCita(kAna, dia, QStringLiteral("09:30"), QStringLiteral("00001"));
    anadirCita(kAna, dia, QStringLiteral("11:00"), QStringLiteral("00002")); // came
    consulta(QStringLiteral("00002"), dia);
    anadirCita(kLuis, dia, QStringLiteral("12:00"), QStringLiteral("00002")); // came, to another doctor
    anadirCita(kLuis, dia, QStringLiteral("12:30"), QStringLiteral("00009")); // out of the patient range
    anadirCita(kLuis, futuro, QStringLiteral("08:00"), QStringLiteral("00001"));
    // The consultation of 5 March does not cover the 6th, so this appointment is listed. The
    // agenda keeps its date as three separate numbers, month, day and year.
    addRow(*datos->AgendaConsulta, {{"MES", 3},
                                    {"DIA", 6},
                                    {"ANIO", 2026},
                                    {"HORA", QStringLiteral("09:00")},
                                    {"DOCTOR", kAna},
                                    {"CODIGO_PACIENTE", QStringLiteral("00002")}});
    // With the patient's record gone the appointment is still listed, with an empty name: the
    // expected row ends in the space that precedes the name.
    datos->Database1->execWrite(QStringLiteral("DELETE FROM Pacientes WHERE CODIGO_PACIENTE = '00002'"))
        .finish();

    llenar(dia, futuro);
    EXPECT_EQ(
        filas(),
        (QStringList{
            QStringLiteral("ANA 05/03 09:30 00001 Ruiz, Ana"), QStringLiteral("ANA 06/03 09:00 00002 "),
            QStringLiteral("LUIS %1 08:00 00001 Ruiz, Ana").arg(futuro.toString(QStringLiteral("dd/MM")))}));
    llenar(dia, futuro, kLuis);
    EXPECT_EQ(filas().size(), 1) << "one doctor only; the table is emptied first";
    EXPECT_FALSE(llenar(QDate(2025, 1, 1), QDate(2025, 12, 31)).hayCitas);
    EXPECT_TRUE(filas().isEmpty());
}

TEST_P(PacientesNoPresentadosTest, TheWindowListsEveryDoctorGroupedAndLeavesTheSharedCursorsAsTheyWere)
{
    const QDate dia(2026, 3, 5);
    anadirCita(kAna, dia, QStringLiteral("10:00"), QStringLiteral("00001"));
    anadirCita(kLuis, dia, QStringLiteral("11:00"), QStringLiteral("00002"));
    // The agenda is open on a filtered day, as the day view leaves it; Doctores shows ANA alone.
    db::Table& agenda = *datos->AgendaConsulta;
    // The filter hides ANA's appointment and the Doctores table hides LUIS, yet the listing has to
    // show both doctors and then leave the two cursors exactly so.
    agenda.Open();
    agenda.setFilter(QStringLiteral("(DOCTOR='LUIS')"));
    agenda.setFiltered(true);
    ASSERT_EQ(datos->Doctores->RecordCount(), 1);

    TListadoPacientesNoPresentados& v = abrir(dia, dia);
    EXPECT_EQ(v.DePaciente->currentText(), QStringLiteral("00001"));
    EXPECT_EQ(v.APaciente->currentText(), QStringLiteral("00002"));
    EXPECT_EQ(v.Doctor->displayText(), kAna) << "the first user";
    v.BTodos->click();
    const QString t =
        pdfPages(imprimir(v.Opciones->BPDF, QStringLiteral("faltas.pdf"))).join(QLatin1Char('\f'));
    for (const char* texto : {"LISTADO DE PACIENTES NO PRESENTADOS", "DOCTOR:", "Ruiz, Ana", "Gil, Eva",
                              "05/03/2026", "10:00", "11:00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(texto))) << texto << "\n" << t.toStdString();
    // The positions must rise in the order doctor, patient, next doctor, patient, which is the
    // grouping. indexOf is case-sensitive, so ANA finds the doctor and not the end of "Ruiz, Ana".
    EXPECT_LT(t.indexOf(QStringLiteral("ANA")), t.indexOf(QStringLiteral("Ruiz, Ana")));
    EXPECT_LT(t.indexOf(QStringLiteral("Ruiz, Ana")), t.indexOf(QStringLiteral("LUIS")));
    EXPECT_LT(t.indexOf(QStringLiteral("LUIS")), t.indexOf(QStringLiteral("Gil, Eva")));
    EXPECT_FALSE(t.contains(QStringLiteral("Clínica Núñez"))) << "no letterhead with CHECK_EMPRESA";

    const QString x = excel(imprimir(v.Opciones->BExcell, QStringLiteral("faltas.xlsx")));
    EXPECT_TRUE(x.contains(QStringLiteral("Ruiz, Ana"))) << x.toStdString();
    EXPECT_TRUE(x.contains(QStringLiteral("Gil, Eva"))) << x.toStdString();

    EXPECT_EQ(datos->Doctores->RecordCount(), 1) << "the users table keeps its per-user filter";
    EXPECT_TRUE(agenda.Filtered());
    EXPECT_EQ(agenda.Filter(), QStringLiteral("(DOCTOR='LUIS')"));
    EXPECT_EQ(agenda.RecordCount(), 1);
}

TEST_P(PacientesNoPresentadosTest, ChoosingADoctorUnticksTodosAndItsMessagesSay155And55)
{
    const QDate dia(2026, 3, 5);
    anadirCita(kLuis, dia, QStringLiteral("11:00"), QStringLiteral("00002"));
    TListadoPacientesNoPresentados& v = abrir(dia, dia);
    v.BTodos->click();
    // All doctors is kept as a NULL search value, and a single doctor as the name.
    EXPECT_TRUE(datos->BusquedasBUSCAR_DOCTOR->IsNull());
    v.BTodos->click();
    EXPECT_EQ(datos->BusquedasBUSCAR_DOCTOR->AsString(), kAna) << "unticked: the first user again";

    ScriptedDialogs dialogos;
    dialogos.onMessageNumber(155);
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_TRUE(dialogos.allUsed()) << "ANA has no appointment that day";

    v.BTodos->click();
    v.Doctor->showPopup();
    const int luis = v.Doctor->findText(kLuis);
    v.Doctor->setCurrentIndex(luis);
    Q_EMIT v.Doctor->activated(luis); // the person's pick in the list
    v.Doctor->hidePopup();
    EXPECT_FALSE(v.BTodos->isChecked());
    EXPECT_EQ(datos->BusquedasBUSCAR_DOCTOR->AsString(), kLuis);

    v.Calendario1->setFocus();
    v.Calendario1->setCursorPosition(0);
    QTest::keyClicks(v.Calendario1, QStringLiteral("31022026"));
    dialogos.onMessageNumber(55);
    v.Opciones->BotonImprimir->click();
    EXPECT_TRUE(dialogos.allUsed());
}

// The appointments are reached through an index by doctor and year, then month, and each one's
// consultation and patient through their keys: no table is read whole but the few users.
TEST_P(PacientesNoPresentadosTest, TheStatementRunsOnTheIndexesOfAppointmentsConsultationsAndPatients)
{
    // EXPLAIN QUERY PLAN and the wording matched below belong to SQLite.
    if (datos->Database1->engine() != db::Engine::SQLite)
        GTEST_SKIP() << "the plan is read from SQLite";
    // The period crosses a New Year, 20 December 2025 to 10 January 2026, so it touches two years.
    // Appointments, consultations and patients are each expected to be searched once for each
    // year, which is where the counts of 2 below come from.
    const faltas::SentenciaFaltas s =
        faltas::sentenciaFaltas(*datos->Database1, {.desde = QDate(2025, 12, 20),
                                                    .hasta = QDate(2026, 1, 10),
                                                    .dePaciente = QStringLiteral("00001"),
                                                    .aPaciente = QStringLiteral("00002")});
    EXPECT_FALSE(s.sql.contains(QStringLiteral("00001"))) << "the values are bound";
    QSqlQuery q = datos->Database1->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + s.sql, s.valores);
    QStringList plan;
    // Column 3 of a plan row is its detail text, where SQLite writes SEARCH or SCAN and the index
    // used.
    while (q.next())
        plan << q.value(3).toString();
    q.finish();
    const QString texto = plan.join(QLatin1Char('\n'));
    // Each year's appointments: a doctor and a year on the index, and a range of months.
    const QRegularExpression citas(QStringLiteral(
        R"(SEARCH a USING INDEX \S+ \(<expr>=\? AND <expr>=\? AND <expr>>\? AND <expr><\?\))"));
    EXPECT_EQ(texto.count(citas), 2) << texto.toStdString();
    // Consultations are reached by two key expressions and patients by one. A full SCAN, or an
    // index with another name, leaves the count short of 2.
    EXPECT_EQ(texto.count(QStringLiteral("SEARCH c USING INDEX consulta__pk (<expr>=? AND <expr>=?)")), 2)
        << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("SEARCH p USING INDEX pacientes__pk (<expr>=?)")), 2)
        << texto.toStdString();
}

VELMORA_ENGINE_TESTS(PacientesNoPresentadosTest);

} // namespace
} // namespace velmora::test
