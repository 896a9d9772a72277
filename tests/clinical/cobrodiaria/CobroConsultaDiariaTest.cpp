// "Cobro" of the daily consultation with a stand-in charge window: what the window finds, which
// appointment the charge finishes, the queue, the company messages, and a second workstation.

#include "clinical/CobroConsultaDiaria.h"
#include "clinical/cobrodiaria/CobroFixture.h"
#include "core/ConMain.h"
#include "platform/ui/FormBase.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// What the stand-in charge window found when it opened.
struct VistoEnCobro
{
    // Runs of the window's handler. While it is 0 the other fields hold nothing but their
    // defaults, so a test looks at it, or at allUsed(), before trusting them.
    int veces = 0;
    QString consultaPaciente;
    QDate consultaFecha;
    QString paciente;
    int compania = 0;
    // The two global lock flags as they stood inside the window. They are copied because the
    // charge has them back at 0 when it returns, too late for a test to read them.
    quint8 soloLectura = 0;
    quint8 cerradaPropia = 0;
};

// Puts a bare form in the place of the charge window. What happens "in" the window is then written
// by each test as a handler, most of them built with `cobro`.
class CobroConsultaDiariaTest : public CobroTest
{
protected:
    void SetUp() override
    {
        CobroTest::SetUp();
        // `datos` can still be null after the base set-up. Nothing is registered then, as there is
        // no data module for a charge to work on.
        if (!datos)
            return;
        registrarVentana(QStringLiteral("TFinConsulta"), [](QWidget* parent) {
            auto* d = new ui::FormBase(QStringLiteral("FinConsulta"), parent);
            // The object name repeats the registered class name, the same string that the tests
            // hand to onDialog().
            d->setObjectName(QStringLiteral("TFinConsulta"));
            return d;
        });
    }
    // Builds the handler that plays the charge window: it copies what is in force into `visto`,
    // runs `ademas` as the work done in the window and answers with `resultado`. The handler keeps
    // a reference to `visto`, which must therefore outlive the dialog; `ademas` and `resultado`
    // are copied into it.
    std::function<int(QDialog&)> cobro(VistoEnCobro& visto, std::function<void()> ademas = {},
                                       int resultado = QDialog::Accepted)
    {
        return [this, &visto, ademas, resultado](QDialog&) {
            ++visto.veces;
            // The handler is given the dialog alone, so patient, date and company are read from
            // the rows on which the shared tables stand at that moment. A charge that positioned
            // the wrong row shows up here.
            visto.consultaPaciente = datos->ConsultaCODIGO_PACIENTE->AsString();
            visto.consultaFecha = datos->ConsultaFECHA->AsDate();
            visto.paciente = datos->PacientesCODIGO_PACIENTE->AsString();
            visto.compania = int(datos->CompaniasCOMPANIA->AsInteger());
            visto.soloLectura = ConsultaSoloLectura;
            visto.cerradaPropia = ConsultaCerradaPropia;
            // Calling an empty std::function would throw, hence the test. The copies above are
            // already made, so changes done by `ademas` do not show in `visto`.
            if (ademas)
                ademas();
            return resultado;
        };
    }
};

// The three appointments are laid out so that a wrong choice shows. Finishing the row under the
// cursor would change Leo's "100" at 09:00, and leaving the date out of the search could change
// Eva's "000" of the week before. Her 10:00 on the day is the one that may become "001".
TEST_P(CobroConsultaDiariaTest, ChargeFinishesThePatientsAppointmentOfThatDateNotTheCurrentRow)
{
    anadirConsulta(eva, dia, QStringLiteral("Dolor"));
    // A second consultation of the same patient, so that the code alone does not identify the one
    // to charge.
    anadirConsulta(eva, dia.addDays(-7), QStringLiteral("Antes"));
    anadirCita(QStringLiteral("ANA"), QStringLiteral("10:00"), eva, "consultation");
    anadirCita(QStringLiteral("ANA"), QStringLiteral("09:00"), leo, "waiting");
    anadirCita(QStringLiteral("ANA"), QStringLiteral("10:00"), eva, "booked", dia.addDays(-7));
    encolar(eva);
    encolar(leo);
    // The agenda cursor stands on another patient's appointment, ranged on the day.
    db::Table& agenda = *datos->AgendaConsulta;
    agenda.Open();
    agenda.setIndexName(QStringLiteral("INDICE_DIA"));
    // The values follow the columns of INDICE_DIA, which are month, year, day and not the month,
    // day, year of the table's key. For 10 March 2026 both bounds are {3, 2026, 10}, which leaves
    // the day's two appointments in the range.
    agenda.SetRange({dia.month(), dia.year(), dia.day()}, {dia.month(), dia.year(), dia.day()});
    ASSERT_TRUE(agenda.Locate(QStringLiteral("CODIGO_PACIENTE"), {leo}));
    datos->Pacientes->Open();
    // An order chosen before the charge. The charge has to find the patient by his code and still
    // give this order back, which the check on IndexName() reads.
    datos->Pacientes->setIndexName(QStringLiteral("INDICE_APELLIDOS"));

    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta"), cobro(visto));
    cobrarConsultaDiaria(nullptr, eva, dia);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_TRUE(guion.messageNumbers().isEmpty());
    ASSERT_EQ(visto.veces, 1);
    EXPECT_EQ(visto.consultaPaciente, eva);
    EXPECT_EQ(visto.consultaFecha, dia);
    EXPECT_EQ(visto.paciente, eva);
    EXPECT_EQ(visto.compania, 7);
    EXPECT_EQ(visto.soloLectura, 0);

    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("10:00")), "001");
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("09:00")), "100");
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("10:00"), dia.addDays(-7)), "000");
    EXPECT_FALSE(enCola(eva));
    EXPECT_TRUE(enCola(leo));
    // The two tables are held to different rules: the range put on the agenda is expected to be
    // gone, the index chosen on the patients to be still there.
    EXPECT_FALSE(agenda.rangeActive());
    EXPECT_EQ(datos->Pacientes->IndexName(), "INDICE_APELLIDOS");
    EXPECT_EQ(ConsultaSoloLectura, 0);
}

// The order of choice under test: an appointment of the charge's doctor comes before those of
// others, whatever its state; among his, the visit in progress; without one of his, the visit in
// progress with somebody else; failing that, the earliest hour. If his is finished already, no
// other doctor's takes its place.
TEST_P(CobroConsultaDiariaTest, SeveralAppointmentsThatDayPreferTheChargesDoctorThenTheVisitInProgress)
{
    struct Cita
    {
        const char* doctor;
        const char* hora;
        const char* estado;
    };
    struct Caso
    {
        const char* nombre;
        QString doctorElegido; // AuxAgendaDoctor.DOCTOR; empty: the user ANA charges
        std::vector<Cita> citas;
        QString finalizada; // "DOCTOR HORA" expected finished by the charge; empty: none
    };
    // In the third case the agenda's doctor is LUIS, so his 12:00 is finished although it is
    // merely booked and ANA's 09:00 is in progress. The doctor is compared before the state.
    const std::vector<Caso> casos{
        {"only another doctor's appointment", "", {{"LUIS", "09:00", "consultation"}}, "LUIS 09:00"},
        {"the charge's doctor first",
         "",
         {{"LUIS", "09:00", "consultation"}, {"ANA", "11:00", "booked"}},
         "ANA 11:00"},
        {"the doctor chosen in the agenda charges",
         "LUIS",
         {{"ANA", "09:00", "consultation"}, {"LUIS", "12:00", "booked"}},
         "LUIS 12:00"},
        {"the charge's doctor's visit in progress before his earlier finished one",
         "",
         {{"ANA", "09:00", "finished"}, {"ANA", "11:00", "consultation"}},
         "ANA 11:00"},
        {"other doctors: the one the patient is in",
         "",
         {{"LUIS", "09:00", "booked"}, {"PEPE", "11:00", "waiting"}, {"RITA", "12:00", "consultation"}},
         "RITA 12:00"},
        {"other doctors, all booked: the earliest",
         "",
         {{"PEPE", "12:00", "booked"}, {"LUIS", "09:00", "booked"}},
         "LUIS 09:00"},
        {"the charge's doctor's is finished already: nothing else is marked",
         "",
         {{"ANA", "09:00", "finished"}, {"LUIS", "11:00", "consultation"}},
         ""},
        {"no appointment that day", "", {}, ""},
    };
    // Added once for all the cases; what changes between them is the appointments, the queue and
    // the chosen doctor.
    anadirConsulta(eva, dia, QStringLiteral("Dolor"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A row left by the case before, such as a finished appointment of ANA, would change which
        // one is chosen, so both tables start empty.
        ejecutar(QStringLiteral("DELETE FROM AgendaConsulta"), {}, "AgendaConsulta");
        ejecutar(QStringLiteral("DELETE FROM AuxPacientes"), {}, "AuxPacientes");
        for (const Cita& c : caso.citas)
            anadirCita(QLatin1String(c.doctor), QLatin1String(c.hora), eva, c.estado);
        encolar(eva);
        // An empty name also undoes the choice of an earlier case, and the charge falls back to
        // the user ANA.
        elegirDoctor(caso.doctorElegido);
        VistoEnCobro visto;
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TFinConsulta"), cobro(visto));
        cobrarConsultaDiaria(nullptr, eva, dia);
        EXPECT_TRUE(guion.allUsed());
        for (const Cita& c : caso.citas) {
            const QString cual = QLatin1String(c.doctor) + QLatin1Char(' ') + QLatin1String(c.hora);
            const QByteArray antes(c.estado);
            // The chosen appointment must read "001" and the others must keep the flags they were
            // added with. In the second case "ANA 11:00" becomes "001" while "LUIS 09:00" stays
            // "010". An empty `finalizada` matches no row, because `cual` holds at least the space
            // between doctor and hour.
            const QString esperado = cual == caso.finalizada   ? QStringLiteral("001")
                                     : antes == "finished"     ? QStringLiteral("001")
                                     : antes == "waiting"      ? QStringLiteral("100")
                                     : antes == "consultation" ? QStringLiteral("010")
                                                               : QStringLiteral("000");
            EXPECT_EQ(estado(QLatin1String(c.doctor), QLatin1String(c.hora)), esperado) << cual.toStdString();
        }
        // The patient leaves the queue in all the cases, also when no appointment was there to be
        // finished.
        EXPECT_FALSE(enCola(eva));
    }
}

// Nothing can be charged without a company, yet the visit ends: the appointment is finished and
// the patient leaves the waiting room.
TEST_P(CobroConsultaDiariaTest, PatientWithoutCompanyGetsTheMessageAndHisVisitEndsUncharged)
{
    struct Caso
    {
        const char* nombre;
        QString certificados;
        // Bound straight into the UPDATE: an invalid QVariant stores NULL, while 99 has no row in
        // Companias, where the fixture adds just 7.
        QVariant compania;
        int mensaje;
    };
    const std::vector<Caso> casos{
        {"no company", "NO", QVariant(), 66},
        {"a company that does not exist", "NO", 99, 66},
        {"certificate centre: no tariff", "SI", QVariant(), 150},
    };
    anadirConsulta(eva, dia, QStringLiteral("Dolor"));
    anadirCita(QStringLiteral("ANA"), QStringLiteral("10:00"), eva, "consultation");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Puts the appointment back in progress, since the case before left it finished. No WHERE
        // is needed with a single appointment in the store.
        ejecutar(QStringLiteral("UPDATE AgendaConsulta SET EN_ESPERA = ?, EN_CONSULTA = ?, FIN_CONSULTA = ?"),
                 {false, true, false}, "AgendaConsulta");
        encolar(eva);
        // The last case has no company either, yet expects 150 and not 66: the edition is decided
        // before the company is looked at.
        ModoCertificados = caso.certificados;
        ejecutar(QStringLiteral("UPDATE Pacientes SET COMPANIA = ? WHERE CODIGO_PACIENTE = ?"),
                 {caso.compania, eva}, "Pacientes");
        ScriptedDialogs guion;
        // The charge window is not scripted here, so opening it would fail the test as an
        // unexpected dialog.
        guion.onMessageNumber(caso.mensaje);
        cobrarConsultaDiaria(nullptr, eva, dia);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(guion.messageNumbers(), QList<int>{caso.mensaje});
        EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("10:00")), "001");
        EXPECT_FALSE(enCola(eva));
        EXPECT_EQ(ConsultaSoloLectura, 0);
    }
}

// The one consultation is of the day before, so the search by patient and date finds nothing. The
// charge must stop at that point, with the appointment still "010" and Eva still in the queue.
TEST_P(CobroConsultaDiariaTest, WithoutTheConsultationNothingHappensQuietly)
{
    anadirConsulta(eva, dia.addDays(-1), QStringLiteral("Ayer"));
    anadirCita(QStringLiteral("ANA"), QStringLiteral("10:00"), eva, "consultation");
    encolar(eva);
    ScriptedDialogs guion; // any dialog or message fails the test
    cobrarConsultaDiaria(nullptr, eva, dia);
    EXPECT_TRUE(guion.seen().isEmpty());
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("10:00")), "010");
    EXPECT_TRUE(enCola(eva));
}

// The flags follow from who closed the consultation: nobody gives 0 and 0, the logged-in ANA gives
// 0 and 1, LUIS gives 1 and 0. They hold while the window is open, so they are compared in `visto`
// and then expected at 0 outside it.
TEST_P(CobroConsultaDiariaTest, ConsultationClosedByAnotherUserIsChargedReadOnlyForTheWindowOnly)
{
    struct Caso
    {
        const char* nombre;
        QString usuario;
        quint8 soloLectura;
        quint8 cerradaPropia;
    };
    const std::vector<Caso> casos{
        {"open", "", 0, 0},
        {"closed by the user", "ANA", 0, 1},
        {"closed by another user", "LUIS", 1, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The next case adds a consultation for the same patient and date, so the earlier one has
        // to go first.
        ejecutar(QStringLiteral("DELETE FROM Consulta"), {}, "Consulta");
        anadirConsulta(eva, dia, QStringLiteral("Dolor"), caso.usuario);
        VistoEnCobro visto;
        ScriptedDialogs guion;
        // However the window is left, the visit is over once it ran.
        guion.onDialog(QStringLiteral("TFinConsulta"), cobro(visto, {}, QDialog::Rejected));
        cobrarConsultaDiaria(nullptr, eva, dia);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(visto.soloLectura, caso.soloLectura);
        EXPECT_EQ(visto.cerradaPropia, caso.cerradaPropia);
        EXPECT_EQ(ConsultaSoloLectura, 0);
        EXPECT_EQ(ConsultaCerradaPropia, 0);
    }
}

// The hub opens the agenda when it finds ProximaVisitaAsignada at 1 after a charge. The charge
// must therefore return without clearing the flag, and finishing the visit must not undo the date
// written to the patient.
TEST_P(CobroConsultaDiariaTest, NextVisitFixedInTheChargeIsLeftForTheHub)
{
    anadirConsulta(eva, dia, QStringLiteral("Dolor"));
    anadirCita(QStringLiteral("ANA"), QStringLiteral("10:00"), eva, "consultation");
    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta"), cobro(visto, [this] {
                       // Edits the row on which the shared patient table stands, so the date
                       // reaches Eva only if the charge has positioned that table on her.
                       datos->Pacientes->Edit();
                       datos->PacientesPROXIMA_VISITA->setAsDate(QDate(2026, 4, 7));
                       datos->Pacientes->Post();
                       ProximaVisitaAsignada = 1;
                   }));
    cobrarConsultaDiaria(nullptr, eva, dia);
    EXPECT_EQ(ProximaVisitaAsignada, 1);
    EXPECT_EQ(filas(QStringLiteral("Pacientes"), QStringLiteral("CODIGO_PACIENTE = ? AND PROXIMA_VISITA = ?"),
                    {eva, QDate(2026, 4, 7)}),
              1);
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("10:00")), "001");
}

// Leo's 11:00 is booked when the charge begins and becomes "100" while the window is open. A
// charge that wrote back what it had read earlier would lose that change, and one that emptied the
// queue by more than the patient's code would take Leo with Eva.
TEST_P(CobroConsultaDiariaTest, ReceptionQueuesWhileTheDoctorChargesAndTheHubsFilterHidesNobody)
{
    anadirConsulta(eva, dia, QStringLiteral("Dolor"));
    anadirCita(QStringLiteral("ANA"), QStringLiteral("10:00"), eva, "consultation");
    anadirCita(QStringLiteral("ANA"), QStringLiteral("11:00"), leo, "booked");
    encolar(eva, QStringLiteral("ANA"));
    // The hub's queue shows only another doctor's patients.
    db::Table& cola = *datos->AuxPacientes;
    cola.Open();
    // Eva was queued for ANA, so this filter hides her row. The charge has to remove her all the
    // same and leave both the filter's text and its state as they were.
    cola.setFilter(filtroDoctor(QStringLiteral("LUIS")));
    cola.setFiltered(true);
    // Reception works on another workstation of the same store.
    auto puesto2 = openStore(QStringLiteral("Puesto2"));
    // Tables of the second session, built from the definitions of the first so that both work on
    // the same tables of the store.
    db::Table cola2(*puesto2, datos->AuxPacientes->definition());
    db::Table agenda2(*puesto2, datos->AgendaConsulta->definition());
    cola2.Open();
    agenda2.Open();

    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta"), cobro(visto, [&] {
                       // The values follow the key: month, day, year, hour, doctor. ASSERT_TRUE
                       // leaves just this lambda, which is possible because it returns nothing;
                       // after a miss the charge goes on and the checks below fail.
                       ASSERT_TRUE(agenda2.FindKey({dia.month(), dia.day(), dia.year(),
                                                    QStringLiteral("11:00"), QStringLiteral("ANA")}));
                       agenda2.Edit();
                       agenda2.FieldByName(QStringLiteral("EN_ESPERA"))->setAsBoolean(true);
                       agenda2.Post();
                       cola2.Append();
                       cola2.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(leo);
                       cola2.FieldByName(QStringLiteral("DOCTOR"))->setAsString(QStringLiteral("LUIS"));
                       cola2.Post();
                   }));
    cobrarConsultaDiaria(nullptr, eva, dia);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("10:00")), "001");
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("11:00")), "100");
    EXPECT_FALSE(enCola(eva));
    EXPECT_TRUE(enCola(leo));
    EXPECT_TRUE(cola.Filtered());
    EXPECT_EQ(cola.Filter(), filtroDoctor(QStringLiteral("LUIS")));
    // Brings in what the other session deleted. The one row left is Leo's, added while the window
    // was open.
    cola2.Refresh();
    EXPECT_EQ(cola2.RecordCount(), 1);
}

// The quote in the code would end a literal if the code were pasted into the text of a statement,
// so this patient can be charged only when his code travels as a value. Eva's visit in progress
// and her place in the queue are there to show that no other patient is touched.
TEST_P(CobroConsultaDiariaTest, PatientCodesAreBoundValues)
{
    const QString raro = QStringLiteral("O'1 OR 1");
    anadirPaciente(raro, QStringLiteral("Eva"), QStringLiteral("D'Ors"), 7, QStringLiteral("ANA"));
    anadirConsulta(raro, dia, QStringLiteral("Dolor"));
    anadirCita(QStringLiteral("ANA"), QStringLiteral("10:00"), raro, "consultation");
    anadirCita(QStringLiteral("ANA"), QStringLiteral("11:00"), eva, "consultation");
    encolar(raro);
    encolar(eva);
    VistoEnCobro visto;
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta"), cobro(visto));
    cobrarConsultaDiaria(nullptr, raro, dia);
    EXPECT_EQ(visto.paciente, raro);
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("10:00")), "001");
    EXPECT_EQ(estado(QStringLiteral("ANA"), QStringLiteral("11:00")), "010");
    EXPECT_FALSE(enCola(raro));
    EXPECT_TRUE(enCola(eva));
}

// Tests written with TEST_P run once their suite has been instantiated with parameters, which is
// the part of this line.
VELMORA_ENGINE_TESTS(CobroConsultaDiariaTest);

} // namespace
} // namespace velmora::test
