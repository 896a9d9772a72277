// Whose agenda is shown: the doctor a user who may see other agendas picks, his calendar options
// and the own-patients filter of the patient list, without the agenda window, on both engines.
#include "patients_agenda/EleccionDoctor.h"
#include "AgendaFixture.h"
#include "patients_agenda/Pacientes.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velmora::test {
namespace {

// Tests which doctor's agenda a user sees, calling the selection functions directly on the data
// module with ANA passed as the user. A function stands in for the chooser window: it moves
// Doctores to a doctor and records the pick in AuxAgendaDoctor. The tests then check the returned
// doctor, the calendar filter, and that Doctores is back on the user's row. The own-patients part
// runs through global variables, which outlive a test and are put back in TearDown.
class EleccionDoctorTest : public AgendaTest
{
protected:
    void SetUp() override
    {
        AgendaTest::SetUp();
        // A return or skip inside the base SetUp ends only that function, so this check keeps the
        // lines below from using data that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests overwrite this global switch, so its value is kept for TearDown.
        m_pacientesPropios = PacientesPropios;
        // EVA sees only her own patients.
        anadirDoctor(*datos, kEva, [this] { datos->DoctoresPACIENTES_PROPIOS->setAsBoolean(true); });
    }
    void TearDown() override
    {
        // The filter globals are reset before the base takes the data down, so the next test does
        // not start with this one's doctor.
        PacientesPropios = m_pacientesPropios;
        DoctorFiltroPacientes.clear();
        FiltroPacientesPropios = 0;
        AgendaTest::TearDown();
    }
    void citasConsulta(bool puede)
    {
        // Edits whichever row Doctores stands on. The tests call it while the table is filtered to
        // the user, so the right changes on ANA's row.
        datos->Doctores->Edit();
        datos->DoctoresCITAS_CONSULTA->setAsBoolean(puede);
        datos->Doctores->Post();
    }
    void elegido(const QString& doctor)
    {
        // An empty text records that nobody is picked.
        datos->AuxAgendaDoctor->Edit();
        datos->AuxAgendaDoctorDOCTOR->setAsString(doctor);
        datos->AuxAgendaDoctor->Post();
    }
    // The chooser as a person uses it: the picked doctor becomes the current row of Doctores and
    // the user's pick.
    std::function<void()> selector(const QString& doctor, qint64* vistos = nullptr)
    {
        return [this, doctor, vistos] {
            // The rows are counted when the chooser runs, before Locate, so the count shows what a
            // person would have in the list. A caller can also tell from an untouched value that
            // the chooser was not called.
            if (vistos)
                *vistos = datos->Doctores->RecordCount();
            // ASSERT_TRUE returns from this lambda only: a doctor not found fails the test and
            // leaves no pick recorded.
            ASSERT_TRUE(datos->Doctores->Locate(QStringLiteral("DOCTOR"), {doctor}));
            elegido(doctor);
        };
    }
    void esperarDoctoresDelUsuario()
    {
        // The filter and the current row are both checked, since one visible row could still be
        // another doctor's.
        EXPECT_TRUE(datos->Doctores->Filtered());
        EXPECT_EQ(datos->Doctores->RecordCount(), 1);
        EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), kAna);
    }

    const QString kAna = QStringLiteral("ANA");
    const QString kLuis = QStringLiteral("LUIS");
    const QString kEva = QStringLiteral("EVA");
    QString m_pacientesPropios;
};

TEST_P(EleccionDoctorTest, TheAgendaShownIsThePickedDoctorsOnlyForAUserWhoMayChoose)
{
    struct Caso
    {
        bool puede;
        QString elegido;
        QString mostrado;
    };
    // The second case is the telling one: LUIS is recorded as picked, but without the right the
    // answer is still ANA. With the right and no pick it is ANA too.
    const Caso casos[] = {
        {false, {}, kAna},
        {false, kLuis, kAna},
        {true, {}, kAna},
        {true, kLuis, kLuis},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.puede << " " << c.elegido.toStdString());
        citasConsulta(c.puede);
        elegido(c.elegido);
        EXPECT_EQ(doctorAgenda(*datos, kAna), c.mostrado);
    }
}

TEST_P(EleccionDoctorTest, APickShowsThatDoctorsCalendarAndDoctoresGoesBackToTheUser)
{
    // Read before the call, to show that a refused choice leaves the calendar as it was.
    const QString filtroCalendario = datos->SistemaCalendario->Filter();
    bool llamado = false;
    EXPECT_EQ(elegirDoctorAgenda(*datos, kAna, [&] { llamado = true; }), std::nullopt);
    EXPECT_FALSE(llamado) << "a user who may not choose is not asked";
    EXPECT_EQ(datos->SistemaCalendario->Filter(), filtroCalendario);

    citasConsulta(true);
    // The three rows are ANA, LUIS and EVA, so the user filter on Doctores must be lifted while
    // the chooser runs and be back afterwards.
    qint64 vistos = 0;
    EXPECT_EQ(elegirDoctorAgenda(*datos, kAna, selector(kLuis, &vistos)), kLuis);
    EXPECT_EQ(vistos, 3) << "the chooser lists every doctor";
    esperarDoctoresDelUsuario();
    EXPECT_EQ(datos->SistemaCalendario->Filter(), filtroUsuario(kLuis));
    EXPECT_TRUE(datos->SistemaCalendario->Filtered());
    EXPECT_EQ(doctorAgenda(*datos, kAna), kLuis);

    // A chooser that fails leaves Doctores on the user's row too.
    EXPECT_THROW(elegirDoctorAgenda(*datos, kAna, [] { throw std::runtime_error("sin selector"); }),
                 std::runtime_error);
    esperarDoctoresDelUsuario();

    // The next visit is booked in the user's own calendar.
    EXPECT_EQ(agendaPropia(*datos, kAna), kAna);
    // The calendar was still on LUIS from the pick above, so this shows that agendaPropia moves it
    // and does not just return the name.
    EXPECT_EQ(datos->SistemaCalendario->Filter(), filtroUsuario(kAna));
}

TEST_P(EleccionDoctorTest, OnOpeningANextVisitKeepsTheUsersOwnAgendaAndOtherwiseHePicks)
{
    // Resets the global on every way out of the test, a failed assertion included.
    const auto volver = qScopeGuard([] { ProximaVisitaAsignada = 0; });
    struct Caso
    {
        const char* nombre;
        bool puede;
        bool proximaVisita;
        std::optional<QString> mostrado;
        bool preguntado;
    };
    const Caso casos[] = {
        {"a user who may not choose", false, false, std::nullopt, false},
        {"not even during a next visit", false, true, std::nullopt, false},
        {"a next visit goes into his own agenda", true, true, kAna, false},
        {"otherwise he picks", true, false, kLuis, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        citasConsulta(c.puede);
        elegido(QString());
        // EVA is neither the user nor the doctor picked, so her filter works as a marker: where no
        // doctor is returned, it must still be there.
        datos->SistemaCalendario->setFilter(filtroUsuario(kEva));
        ProximaVisitaAsignada = c.proximaVisita ? 1 : 0;
        // A record count is never negative, so -1 afterwards means the chooser was not called.
        qint64 vistos = -1;
        EXPECT_EQ(doctorAlAbrir(*datos, kAna, selector(kLuis, &vistos)), c.mostrado);
        EXPECT_EQ(vistos >= 0, c.preguntado);
        EXPECT_EQ(datos->SistemaCalendario->Filter(), filtroUsuario(c.mostrado.value_or(kEva)));
        esperarDoctoresDelUsuario();
    }
}

TEST_P(EleccionDoctorTest, TheOwnPatientsFilterFollowsThePickedDoctorsRight)
{
    struct Caso
    {
        const char* interruptor;
        QString doctor;
        quint8 filtro; // FiltroPacientesPropios afterwards
        bool filtrada; // Pacientes filtered to the doctor's patients
    };
    // The filter needs both the switch and the doctor's right: EVA with SI is filtered, LUIS lacks
    // the right, and NO turns it off even for EVA.
    const Caso casos[] = {
        {"SI", kEva, 1, true},
        {"SI", kLuis, 0, false},
        {"NO", kEva, 0, false},
    };
    citasConsulta(true);
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.interruptor << " " << c.doctor.toStdString());
        PacientesPropios = QString::fromLatin1(c.interruptor);
        // Each case leaves its filter behind, so globals and table are cleared before the next
        // one.
        DoctorFiltroPacientes.clear();
        FiltroPacientesPropios = 0;
        datos->Pacientes->setFilter(QString());
        datos->Pacientes->setFiltered(false);
        EXPECT_EQ(elegirDoctorAgenda(*datos, kAna, selector(c.doctor)), c.doctor);
        EXPECT_EQ(FiltroPacientesPropios, c.filtro);
        // The doctor is recorded whenever the switch is on, whatever his right: SI with LUIS
        // stores LUIS while FiltroPacientesPropios stays 0.
        EXPECT_EQ(DoctorFiltroPacientes, activo(PacientesPropios) ? c.doctor : QString());
        EXPECT_EQ(datos->Pacientes->Filtered(), c.filtrada);
        EXPECT_EQ(datos->Pacientes->Filter(), c.filtrada ? filtroPacientesPropios(c.doctor) : QString());
    }

    // Another window lifted the filter: coming back puts it on again; closing takes it off.
    PacientesPropios = QStringLiteral("SI");
    elegirDoctorAgenda(*datos, kAna, selector(kEva));
    datos->Pacientes->setFilter(QString());
    datos->Pacientes->setFiltered(false);
    // Takes no doctor: the filter for EVA comes back from what the pick above recorded.
    aplicarFiltroPacientesPropios(*datos);
    EXPECT_TRUE(datos->Pacientes->Filtered());
    EXPECT_EQ(datos->Pacientes->Filter(), filtroPacientesPropios(kEva));
    quitarFiltroPacientesPropios(*datos);
    EXPECT_FALSE(datos->Pacientes->Filtered());
    EXPECT_TRUE(datos->Pacientes->Filter().isEmpty());
}

VELMORA_ENGINE_TESTS(EleccionDoctorTest);

} // namespace
} // namespace velmora::test
