// The agenda's day list: line formats, the merge of appointments with the slots, the gauge.

#include "patients_agenda/DiaAgenda.h"
#include "AgendaFixture.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Both phone numbers are filled in, so the expected line shows which one was picked. The note
// holds a line break, which the notes cases expect to come out as a single space, keeping the
// entry on one line.
CitaDia citaDe(bool existe)
{
    CitaDia c;
    c.hora = QStringLiteral("09:30");
    c.codigoPaciente = QStringLiteral("0000000042");
    c.observaciones = QStringLiteral("Revisión\nanual");
    // Name, phones and company stay set even when this is false, so the PatientMissing case shows
    // that the flag alone, not blank fields, cuts the line down to its hour.
    c.pacienteExiste = existe;
    c.nombre = QStringLiteral("Núria");
    c.apellidos = QStringLiteral("Peña Sanz");
    c.telefono = QStringLiteral("912345678");
    c.movil = QStringLiteral("600111222");
    c.compania = QStringLiteral("SANITAS");
    return c;
}

struct CasoLinea
{
    const char* nombre;
    bool existe;
    // The cases rely on positional order: notes, then certificates, then supervisor. Swapping
    // members of the struct would silently change what each case tests.
    OpcionesLineas opciones;
    // Empties the landline after the appointment is built, leaving the mobile as the only number
    // to show.
    bool sinTelefono;
    const char* linea;
};

class LineaCitaTest : public ::testing::TestWithParam<CasoLinea>
{
};

TEST_P(LineaCitaTest, WritesTheLineOfItsMode)
{
    const CasoLinea& caso = GetParam();
    CitaDia cita = citaDe(caso.existe);
    if (caso.sinTelefono)
        cita.telefono.clear();
    EXPECT_EQ(lineaCita(cita, caso.opciones), QString::fromUtf8(caso.linea));
}

// The fourth field is the phone unless notes are on and the user is no supervisor. The patient
// code closes the line except in certificates mode, yet it returns when notes are shown too, as
// NotesAndCertificatesUser pins down. The lambda names each test, so every name must be unique and
// made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Formatos, LineaCitaTest,
    ::testing::Values(
        CasoLinea{"Plain",
                  true,
                  {false, false, false},
                  false,
                  "09:30;Núria Peña Sanz;SANITAS;912345678;0000000042"},
        CasoLinea{"PlainSupervisor",
                  true,
                  {false, false, true},
                  false,
                  "09:30;Núria Peña Sanz;SANITAS;912345678;0000000042"},
        CasoLinea{"MobileWhenNoPhone",
                  true,
                  {false, false, false},
                  true,
                  "09:30;Núria Peña Sanz;SANITAS;600111222;0000000042"},
        CasoLinea{
            "Certificates", true, {false, true, false}, false, "09:30;Núria Peña Sanz;SANITAS;912345678"},
        CasoLinea{"NotesSupervisor",
                  true,
                  {true, false, true},
                  false,
                  "09:30;Núria Peña Sanz;SANITAS;912345678;0000000042"},
        CasoLinea{"NotesUser",
                  true,
                  {true, false, false},
                  false,
                  "09:30;Núria Peña Sanz;SANITAS;Revisión anual;0000000042"},
        CasoLinea{"NotesAndCertificatesUser",
                  true,
                  {true, true, false},
                  false,
                  "09:30;Núria Peña Sanz;SANITAS;Revisión anual;0000000042"},
        CasoLinea{"PatientMissing", false, {false, false, false}, false, "09:30"}),
    [](const ::testing::TestParamInfo<CasoLinea>& info) { return std::string(info.param.nombre); });

// The headers must match the fields of the lines: the supervisor switch brings back the phone
// column even with notes on. In certificates mode the last title is empty rather than dropped, so
// there are still five columns.
TEST(CabecerasAgenda, FollowTheSwitches)
{
    EXPECT_EQ(cabecerasAgenda({false, false, false}),
              (QStringList{"Hora", "Paciente", "Compañía", "Teléfono", "Historial"}));
    EXPECT_EQ(cabecerasAgenda({true, false, false}),
              (QStringList{"Hora", "Paciente", "Compañía", "Notas", "Historial"}));
    EXPECT_EQ(cabecerasAgenda({true, false, true}),
              (QStringList{"Hora", "Paciente", "Compañía", "Teléfono", "Historial"}));
    EXPECT_EQ(cabecerasAgenda({false, true, false}),
              (QStringList{"Hora", "Paciente", "Tarifa", "Teléfono", ""}));
}

TEST(FusionarHoras, PutsHoursOffTheGridBetweenTheSlotsAroundThem)
{
    const QStringList huecos{"09:00", "09:30", "10:00"};
    // 08:45 lands before the first slot, 09:15 between two and 11:00 after the last, while 09:30
    // equals a slot and must appear once only.
    EXPECT_EQ(fusionarHoras(huecos, {"08:45", "09:15", "09:30", "11:00"}),
              (QStringList{"08:45", "09:00", "09:15", "09:30", "10:00", "11:00"}));
    EXPECT_EQ(fusionarHoras(huecos, {}), huecos);
    EXPECT_EQ(fusionarHoras(huecos, {"10:00"}), huecos);
}

// The arguments are the booked count and the total. 1 of 8 is 12.5 and goes down to 12, 3 of 8 is
// 37.5 and goes up to 38; rounding halves upwards would give 13 for the first. A total of zero
// must yield 0 instead of dividing.
TEST(Ocupacion, RoundsHalvesToTheEvenNeighbour)
{
    EXPECT_EQ(ocupacion(1, 8), 12);
    EXPECT_EQ(ocupacion(3, 8), 38);
    EXPECT_EQ(ocupacion(4, 6), 67);
    EXPECT_EQ(ocupacion(0, 6), 0);
    EXPECT_EQ(ocupacion(6, 6), 100);
    EXPECT_EQ(ocupacion(0, 0), 0);
}

// ---- a day read from the store -------------------------------------------------------------

class CargarDiaTest : public AgendaTest
{
protected:
    const QDate dia{2026, 3, 10};
};

TEST_P(CargarDiaTest, MergesAppointmentsWithSlotsAndFillsTheirLines)
{
    anadirCompania(3, QStringLiteral("ADESLAS"));
    anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"), QStringLiteral("911"),
                   {}, 3);
    // Eva has no landline and a company number that is not registered here, so her line takes the
    // mobile and leaves the company field empty.
    anadirPaciente(QStringLiteral("2"), QStringLiteral("Eva"), QStringLiteral("Gil"), {},
                   QStringLiteral("622"), 99);
    anadirPaciente(QStringLiteral("3"), QStringLiteral("Iván"), QStringLiteral("Ñúñez"));
    // Inserted out of order; the expected lines are sorted by hour.
    anadirHuecos(QStringLiteral("ANA"), dia, {"10:00", "09:00", "09:30"});
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("08:45"), QStringLiteral("1"));
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:15"), QStringLiteral("2"));
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:30"), QStringLiteral("3"));
    // No patient has this code, so the appointment keeps its hour in the list but shows nothing
    // else.
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("11:00"), QStringLiteral("GONE"));
    // Another doctor's and another day's appointments stay out.
    anadirCita(QStringLiteral("LUIS"), dia, QStringLiteral("09:00"), QStringLiteral("1"));
    anadirCita(QStringLiteral("ANA"), dia.addDays(1), QStringLiteral("09:00"), QStringLiteral("1"));

    const DiaAgenda d = cargarDiaAgenda(*datos, QStringLiteral("ANA"), dia, {});
    EXPECT_TRUE(d.conConsulta);
    // 09:00 stays bare although LUIS and the following day both have an appointment at that hour.
    EXPECT_EQ(d.lineas, (QStringList{"08:45;Ana Ruiz;ADESLAS;911;1", "09:00", "09:15;Eva Gil;;622;2",
                                     "09:30;Iván Ñúñez;;;3", "10:00", "11:00"}));
    EXPECT_EQ(d.primeraCitada, 0);
    // The appointment without a patient record counts as well.
    EXPECT_EQ(d.citas, 4);
    // The total is the six merged lines, not the three slots: 4 of 6 is 66.7, rounded to 67.
    EXPECT_EQ(d.ocupacion, 67);
}

TEST_P(CargarDiaTest, OneAppointmentInEightSlotsGivesTwelve)
{
    anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"));
    anadirHuecos(QStringLiteral("ANA"), dia,
                 {"09:00", "09:30", "10:00", "10:30", "11:00", "11:30", "12:00", "12:30"});
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("10:30"), QStringLiteral("1"));
    const DiaAgenda d = cargarDiaAgenda(*datos, QStringLiteral("ANA"), dia, {});
    EXPECT_EQ(d.lineas.size(), 8);
    // A zero-based index into the lines: 10:30 is the fourth slot. It falls on the grid, so the
    // list keeps its eight entries.
    EXPECT_EQ(d.primeraCitada, 3);
    EXPECT_EQ(d.ocupacion, 12);
}

// The 09:00 appointment does not turn this into a consultation day: without slots the notice
// replaces the whole list, and -1 stands for no booked line.
TEST_P(CargarDiaTest, DayWithoutSlotsShowsOnlyItsNotice)
{
    anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"));
    anadirCita(QStringLiteral("ANA"), dia, QStringLiteral("09:00"), QStringLiteral("1"));
    const DiaAgenda d = cargarDiaAgenda(*datos, QStringLiteral("ANA"), dia, {});
    EXPECT_FALSE(d.conConsulta);
    EXPECT_EQ(d.lineas, (QStringList{"", "", "                         D I A    S I N    C O N S U L T A"}));
    EXPECT_EQ(d.ocupacion, 0);
    EXPECT_EQ(d.primeraCitada, -1);
}

TEST_P(CargarDiaTest, FreeDayAndMonthMarks)
{
    anadirHuecos(QStringLiteral("ANA"), dia, {"09:00", "09:30"});
    anadirHuecos(QStringLiteral("ANA"), QDate(2026, 3, 31), {"09:00"});
    anadirHuecos(QStringLiteral("LUIS"), QDate(2026, 3, 2), {"09:00"});
    const DiaAgenda d = cargarDiaAgenda(*datos, QStringLiteral("ANA"), dia, {});
    EXPECT_EQ(d.lineas, (QStringList{"09:00", "09:30"}));
    EXPECT_EQ(d.ocupacion, 0);
    // Days come back in ascending order and for this doctor only, so LUIS's day 2 is absent. Day
    // 31 checks that the end of the month is included, and the empty April that it does not spill
    // over.
    EXPECT_EQ(diasConHorario(*datos, QStringLiteral("ANA"), 3, 2026), (std::vector<int>{10, 31}));
    EXPECT_TRUE(diasConHorario(*datos, QStringLiteral("ANA"), 4, 2026).empty());
}

// The quotes and the OR must be matched literally as a name. Were the name spliced into the SQL
// text, the query could fail or also bring in ANA's 10:00 slot.
TEST_P(CargarDiaTest, DoctorNameIsOnlyAValue)
{
    const QString raro = QStringLiteral("O'BRIEN') OR ('1'='1");
    anadirHuecos(raro, dia, {"09:00"});
    anadirHuecos(QStringLiteral("ANA"), dia, {"10:00"});
    EXPECT_EQ(cargarDiaAgenda(*datos, raro, dia, {}).lineas, QStringList{"09:00"});
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so new tests on this fixture
// depend on this line too.
VELMORA_ENGINE_TESTS(CargarDiaTest);

} // namespace
} // namespace velmora::test
