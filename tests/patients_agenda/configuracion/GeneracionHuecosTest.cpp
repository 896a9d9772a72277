// Slot generation, reconfiguration and deletion, checked on the stored rows of both engines.
#include "patients_agenda/GeneracionHuecos.h"
#include "ConfiguracionFixture.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// The doctors the rows are written for. The fixture adds both as users and logs ANA in; LUIS shows
// that work on one doctor's month leaves the other's rows alone.
const QString kAna = QStringLiteral("ANA");
const QString kLuis = QStringLiteral("LUIS");

// The first shift runs from hi1 to hf1 and the second from hi2 to hf2. The texts are copied
// unchecked, so a test can pass a bad hour such as 27:00. In anular, true leaves a weekday out;
// index 0 is Monday and 6 is Sunday, so the default skips the weekend as the design settings do.
ParametrosMes parametros(int intervalo, const QString& hi1, const QString& hf1, const QString& hi2,
                         const QString& hf2,
                         std::array<bool, 7> anular = {false, false, false, false, false, true, true})
{
    ParametrosMes p;
    p.intervalo = intervalo;
    p.hInicio1 = hi1;
    p.hFinal1 = hf1;
    p.hInicio2 = hi2;
    p.hFinal2 = hf2;
    p.anular = anular;
    return p;
}

// ---- pure rules ------------------------------------------------------------------------------

TEST(ReglasCalendario, LeapYearsAndMonthLengths)
{
    struct Caso
    {
        int mes, anio, dias;
    };
    // 1900 and 2000 tell the century rule apart: both divide by 100, but only 2000 divides by 400
    // and keeps its 29 February.
    for (const Caso& c : {Caso{2, 2024, 29}, Caso{2, 2023, 28}, Caso{2, 1900, 28}, Caso{2, 2000, 29},
                          Caso{4, 2023, 30}, Caso{6, 2023, 30}, Caso{9, 2023, 30}, Caso{11, 2023, 30},
                          Caso{1, 2023, 31}, Caso{12, 2023, 31}, Caso{7, 2023, 31}})
        EXPECT_EQ(DiasDelMes(c.mes, c.anio), c.dias) << c.mes << "/" << c.anio;
    EXPECT_TRUE(EsBisiesto(2024));
    // 2100 divides by 4 and by 100 but not by 400, so it is a common year; 2400 divides by 400 and
    // is a leap year.
    EXPECT_FALSE(EsBisiesto(2100));
    EXPECT_TRUE(EsBisiesto(2400));
}

TEST(ReglasCalendario, ColourTableAndOutOfRangeIndexes)
{
    EXPECT_EQ(ObtenerColor(1), QColor(128, 0, 0));
    EXPECT_EQ(ObtenerColor(6), QColor(192, 192, 192));
    EXPECT_EQ(ObtenerColor(7), QColor(255, 0, 0));
    EXPECT_EQ(ObtenerColor(8), QColor(0, 255, 0));
    EXPECT_EQ(ObtenerColor(12), QColor(0, 255, 255));
    // The table counts from 1 to 12. An index just outside either end gives black instead of an
    // error, so callers get a valid colour.
    EXPECT_EQ(ObtenerColor(0), QColor(0, 0, 0));
    EXPECT_EQ(ObtenerColor(13), QColor(0, 0, 0));
}

TEST(ReglasCalendario, OccupancyIsRoundedToTheNearestWholeNumber)
{
    // The first number over the second as a percentage: 22/30 is 73.3 and goes down to 73, while
    // 20/29 is 68.97 and goes up to 69, where cutting off the decimals would give 68.
    EXPECT_EQ(ocupacionMes(22, 30), 73);
    EXPECT_EQ(ocupacionMes(0, 31), 0);
    EXPECT_EQ(ocupacionMes(31, 31), 100);
    EXPECT_EQ(ocupacionMes(20, 29), 69);
}

TEST(ReglasCalendario, HourTexts)
{
    // An hour is read as minutes since midnight: 9 * 60 = 540, and 23 * 60 + 59 = 1439 is the last
    // minute of the day. A blank may stand in for the leading zero.
    EXPECT_EQ(leerHora(QStringLiteral("09:00")), 540);
    EXPECT_EQ(leerHora(QStringLiteral(" 9:30")), 570);
    EXPECT_EQ(leerHora(QStringLiteral("23:59")), 1439);
    // A bad text gives an empty optional and not 0, which would be read as midnight.
    for (const char* malo : {"27:10", "12:60", "  :30", "", "ab:cd", "1_:25", "12:5:0"})
        EXPECT_FALSE(leerHora(QString::fromLatin1(malo))) << malo;
    EXPECT_EQ(textoHora(545), QStringLiteral("09:05"));
    // For callers that cannot go on without an hour: it throws where leerHora returns an empty
    // optional.
    EXPECT_THROW(horaObligatoria(QStringLiteral("27:10")), db::EConvertError);
}

TEST(ReglasCalendario, StoredIntervalOneMeansOneHour)
{
    EXPECT_EQ(intervaloGuardado(60), 1);
    EXPECT_EQ(intervaloGuardado(30), 30);
    EXPECT_EQ(intervaloDeGuardado(1), 60);
    EXPECT_EQ(intervaloDeGuardado(45), 45);
    // 60 is not a stored form, because one hour is stored as 1, so it reads as 0 just like the
    // unknown 7. An interval of 0 means that there is none, and a generation refuses it.
    EXPECT_EQ(intervaloDeGuardado(60), 0);
    EXPECT_EQ(intervaloDeGuardado(7), 0);
    EXPECT_EQ(intervaloDeGuardado(0), 0);
}

// The hours of a day, by interval and shift, for a generation and for a single day.
TEST(ReglasCalendario, DayHoursByIntervalAndShift)
{
    struct Caso
    {
        const char* nombre;
        int intervalo;
        const char *hi1, *hf1, *hi2, *hf2;
        // Tells the two uses apart: in a generation a shift whose start equals its end is empty,
        // while on a single day it gives one slot at that hour.
        bool generacion;
        int cuantas;
        const char* primera;
        const char* ultima;
    };
    // A shift gives its start and then one slot per interval while the hour does not pass the end,
    // which is a slot itself if the steps land on it. At 30 minutes 09:00-14:00 gives 300 / 30 + 1
    // = 11 slots, and the afternoon as many. At 35 the ninth slot is 540 + 8 * 35 = 820, or 13:40;
    // the next, 14:15, is past the end.
    const Caso casos[] = {
        {"design 30", 30, "09:00", "14:00", "16:00", "21:00", true, 22, "09:00", "21:00"},
        {"35 leaves the end off the step", 35, "09:00", "14:00", "16:00", "16:00", true, 9, "09:00", "13:40"},
        {"25 ends on the shift end", 25, "09:00", "14:00", "16:00", "16:00", true, 13, "09:00", "14:00"},
        {"45 afternoon", 45, "13:00", "13:00", "16:00", "21:00", true, 7, "16:00", "20:30"},
        {"1 hora", 60, "09:00", "14:00", "16:00", "21:00", true, 12, "09:00", "21:00"},
        {"empty morning in a generation", 30, "09:00", "09:00", "16:00", "17:00", true, 3, "16:00", "17:00"},
        {"empty morning on a single day", 30, "09:00", "09:00", "16:00", "17:00", false, 4, "09:00", "17:00"},
        {"reversed shift on a single day", 30, "14:00", "09:00", "16:00", "17:00", false, 3, "16:00",
         "17:00"},
        {"both shifts empty", 30, "09:00", "09:00", "16:00", "16:00", true, 0, "", ""},
    };
    for (const Caso& c : casos) {
        // The hours in the table must be readable, because dereferencing an empty optional is
        // undefined.
        const QList<int> h =
            horasDelDia(*leerHora(QString::fromLatin1(c.hi1)), *leerHora(QString::fromLatin1(c.hf1)),
                        *leerHora(QString::fromLatin1(c.hi2)), *leerHora(QString::fromLatin1(c.hf2)),
                        c.intervalo, c.generacion);
        // ASSERT and not EXPECT, because first() and last() below must not be called on an empty
        // list.
        ASSERT_EQ(h.size(), c.cuantas) << c.nombre;
        if (c.cuantas > 0) {
            EXPECT_EQ(textoHora(h.first()), QString::fromLatin1(c.primera)) << c.nombre;
            EXPECT_EQ(textoHora(h.last()), QString::fromLatin1(c.ultima)) << c.nombre;
        }
    }
    EXPECT_TRUE(horasDelDia(540, 600, 700, 800, 0, true).isEmpty())
        << "no interval gives no slot, never a loop";
}

// The shift order check and the text its refusal quotes: the last failing test wins.
TEST(ReglasCalendario, ShiftOrderCheck)
{
    struct Caso
    {
        const char *hi1, *hf1, *hi2, *hf2;
        // Empty when the order is accepted, otherwise the text that the refusal quotes.
        std::optional<QString> texto;
    };
    // An equal start and end is accepted as an empty shift, but a morning end equal to the
    // afternoon start is refused with a text naming both. With 14:00-13:00 and 16:00-12:00 both
    // shifts are reversed; the afternoon is tested later, so the text is 12:00 and not 13:00.
    const Caso casos[] = {
        {"09:00", "14:00", "16:00", "21:00", std::nullopt},
        {"09:00", "09:00", "16:00", "16:00", std::nullopt},
        {"09:00", "14:00", "14:00", "21:00", QStringLiteral(" Final mañana 14:00= Inicio tarde 14:00")},
        {"14:00", "13:00", "16:00", "12:00", QStringLiteral("12:00")},
        {"10:00", "09:00", "16:00", "21:00", QStringLiteral("09:00")},
        {"09:00", "14:00", "13:00", "21:00", QStringLiteral("13:00")},
        {"09:00", "14:00", "16:00", "15:00", QStringLiteral("15:00")},
    };
    for (const Caso& c : casos) {
        const ParametrosMes p = parametros(30, QString::fromLatin1(c.hi1), QString::fromLatin1(c.hf1),
                                           QString::fromLatin1(c.hi2), QString::fromLatin1(c.hf2));
        EXPECT_EQ(comprobarOrden(p), c.texto) << c.hi1 << " " << c.hf1 << " " << c.hi2 << " " << c.hf2;
    }
}

// ---- stored rows, on each engine -------------------------------------------------------------

using GeneracionTest = ConfiguracionTest;

TEST_P(GeneracionTest, DesignSettingsFillEveryWeekdayWith22SlotsAndWriteOneSettingsRow)
{
    // The two month numbers are the first and last month to generate. March 2024 starts on a
    // Friday and has 21 weekdays, so 21 * 22 = 462 slots are expected.
    const ResultadoGeneracion r = generarHorario(*datos, kAna, 3, 3, 2024, ParametrosMes{});
    ASSERT_EQ(r.estado, ResultadoGeneracion::Estado::Hecha);
    EXPECT_EQ(r.huecos, 21 * 22);
    EXPECT_EQ(huecos(kAna, 3, 2024), 21 * 22);
    EXPECT_EQ(diasConHuecos(*datos, kAna, 3, 2024).size(), 21);
    // Monday 4 March has its 22 slots; Saturday 2 and Sunday 3 have none.
    const QStringList lunes = horasDia(kAna, 4, 3, 2024);
    // horasDia sorts by the text of the hour, which is time order because hours are written with
    // two digits. Index 10 is the last of the 11 morning slots and index 11 the first of the
    // afternoon.
    ASSERT_EQ(lunes.size(), 22);
    EXPECT_EQ(lunes.first(), QStringLiteral("09:00"));
    EXPECT_EQ(lunes.at(10), QStringLiteral("14:00"));
    EXPECT_EQ(lunes.at(11), QStringLiteral("16:00"));
    EXPECT_EQ(lunes.last(), QStringLiteral("21:00"));
    EXPECT_EQ(huecosDia(kAna, 2, 3, 2024), 0);
    EXPECT_EQ(huecosDia(kAna, 3, 3, 2024), 0);
    // Generated slots leave HORA_MODIFICADA empty.
    EXPECT_EQ(
        contar(QStringLiteral("SELECT COUNT(*) FROM ConfiguracionAgenda WHERE HORA_MODIFICADA IS NOT NULL")),
        0);

    // The INTERVALO query below has no filter, so it depends on this being the one row in the
    // table.
    ASSERT_EQ(filasSistema(kAna, 3, 2024), 1);
    const auto guardados = parametrosGuardados(*datos, kAna, 3, 2024);
    ASSERT_TRUE(guardados);
    EXPECT_EQ(*guardados, ParametrosMes{});
    EXPECT_EQ(contar(QStringLiteral("SELECT INTERVALO FROM SistemaAgenda")), 30);
    // Nothing of another doctor.
    EXPECT_EQ(huecos(kLuis, 3, 2024), 0);
}

TEST_P(GeneracionTest, OneHourIsStoredAsIntervalOneAndReadBackAsOneHour)
{
    // By the hour, 09:00-14:00 and 16:00-21:00 give 6 + 6 = 12 slots on Monday 6 May. The column
    // holds 1, and the reading has to turn it back into 60; taken as minutes, it would give a slot
    // every minute.
    generarHorario(*datos, kAna, 5, 5, 2024, parametros(60, "09:00", "14:00", "16:00", "21:00"));
    EXPECT_EQ(contar(QStringLiteral("SELECT INTERVALO FROM SistemaAgenda")), 1);
    EXPECT_EQ(parametrosGuardados(*datos, kAna, 5, 2024)->intervalo, 60);
    EXPECT_EQ(horasDia(kAna, 6, 5, 2024).size(), 12);
}

TEST_P(GeneracionTest, ExcludedWeekdaysAndAMonthWithEveryDayLeftOutStillGetsItsSettingsRow)
{
    // Only Wednesdays kept: February 2023 has four.
    auto p = parametros(30, "09:00", "14:00", "16:00", "21:00", {true, true, false, true, true, true, true});
    generarHorario(*datos, kAna, 2, 2, 2023, p);
    // 1 February 2023 is a Wednesday, which is index 2 of anular, the one flag left false.
    EXPECT_EQ(diasConHuecos(*datos, kAna, 2, 2023), (QList<int>{1, 8, 15, 22}));

    auto todos =
        parametros(30, "09:00", "14:00", "16:00", "21:00", {true, true, true, true, true, true, true});
    const ResultadoGeneracion r = generarHorario(*datos, kAna, 3, 3, 2023, todos);
    // The settings row goes with the generated month and not with its slots, so a month without
    // slots still gets one.
    EXPECT_EQ(r.huecos, 0);
    EXPECT_EQ(huecos(kAna, 3, 2023), 0);
    EXPECT_EQ(filasSistema(kAna, 3, 2023), 1);
}

TEST_P(GeneracionTest, MonthEdgesAndLeapFebruary)
{
    const auto todosLosDias =
        parametros(60, "09:00", "09:00", "16:00", "16:00", {false, false, false, false, false, false, false});
    // Both shifts empty in a generation: nothing; one afternoon slot per day is enough here.
    auto p =
        parametros(60, "09:00", "09:00", "16:00", "17:00", {false, false, false, false, false, false, false});
    // With no weekday left out, the number of days with slots equals the length of the month. From
    // 16:00 to 17:00 by the hour each day gets two slots, 16:00 and 17:00, and the empty morning
    // adds none.
    generarHorario(*datos, kAna, 2, 2, 2024, p);
    generarHorario(*datos, kAna, 2, 2, 2023, p);
    generarHorario(*datos, kAna, 4, 4, 2023, p);
    EXPECT_EQ(diasConHuecos(*datos, kAna, 2, 2024).size(), 29);
    EXPECT_EQ(diasConHuecos(*datos, kAna, 2, 2023).size(), 28);
    EXPECT_EQ(diasConHuecos(*datos, kAna, 4, 2023).size(), 30);
    EXPECT_EQ(huecosDia(kAna, 29, 2, 2024), 2);
    EXPECT_EQ(huecosDia(kAna, 29, 2, 2023), 0);
    EXPECT_EQ(huecosDia(kAna, 31, 4, 2023), 0);
    const ResultadoGeneracion vacio = generarHorario(*datos, kAna, 6, 6, 2023, todosLosDias);
    EXPECT_EQ(vacio.huecos, 0);
}

TEST_P(GeneracionTest, YearFromOctoberLeavesAnAlreadyConfiguredNovemberUntouched)
{
    // A single slot is enough for November to count as configured, even with no settings row.
    anadirFila(QStringLiteral("ConfiguracionAgenda"), kAna, 5, 11, 2024, QStringLiteral("10:00"));
    const ResultadoGeneracion r = generarHorario(*datos, kAna, 10, 12, 2024, ParametrosMes{});
    ASSERT_EQ(r.estado, ResultadoGeneracion::Estado::Hecha);
    // The index is the month number, so 11 is November. True marks a month that already had slots
    // and was skipped.
    EXPECT_TRUE(r.mesConHorario[11]);
    EXPECT_FALSE(r.mesConHorario[10]);
    EXPECT_FALSE(r.mesConHorario[12]);
    // October 2024 has 23 weekdays and December 22. November keeps the slot put there by hand and
    // gets no settings row, since nothing is written for a skipped month.
    EXPECT_EQ(huecos(kAna, 10, 2024), 23 * 22);
    EXPECT_EQ(huecos(kAna, 11, 2024), 1);
    EXPECT_EQ(huecos(kAna, 12, 2024), 22 * 22);
    EXPECT_EQ(filasSistema(kAna, 10, 2024), 1);
    EXPECT_EQ(filasSistema(kAna, 11, 2024), 0);
    EXPECT_EQ(filasSistema(kAna, 12, 2024), 1);
}

TEST_P(GeneracionTest, AWholeYearAndARerunNeverDuplicate)
{
    // 2025 is 52 weeks and one Wednesday, so it has 52 * 5 + 1 = 261 weekdays and 5742 slots.
    const ResultadoGeneracion r = generarHorario(*datos, kAna, 1, 12, 2025, ParametrosMes{});
    EXPECT_EQ(r.huecos, 261 * 22);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM SistemaAgenda")), 12);

    // The rerun finds slots in each of the twelve months and skips them, so neither slots nor
    // settings rows are doubled.
    const ResultadoGeneracion otra = generarHorario(*datos, kAna, 1, 12, 2025, ParametrosMes{});
    EXPECT_EQ(otra.huecos, 0);
    for (int mes = 1; mes <= 12; ++mes)
        EXPECT_TRUE(otra.mesConHorario[size_t(mes)]) << mes;
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ConfiguracionAgenda")), 261 * 22);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM SistemaAgenda")), 12);
}

TEST_P(GeneracionTest, RefusalsWriteNothing)
{
    ParametrosMes sinIntervalo;
    sinIntervalo.intervalo = 0;
    EXPECT_EQ(generarHorario(*datos, kAna, 1, 12, 2024, sinIntervalo).estado,
              ResultadoGeneracion::Estado::SinIntervalo);
    // The single day refuses with -1, because 0 is its answer when there was nothing new to add.
    EXPECT_EQ(reconfigurarDia(*datos, kAna, 4, 3, 2024, sinIntervalo), -1);

    // One wrong order refuses the whole range of months, and the text to show comes back in
    // textoOrden.
    const ResultadoGeneracion orden =
        generarHorario(*datos, kAna, 3, 12, 2024, parametros(30, "09:00", "14:00", "14:00", "21:00"));
    EXPECT_EQ(orden.estado, ResultadoGeneracion::Estado::OrdenIncorrecto);
    EXPECT_EQ(orden.textoOrden, QStringLiteral(" Final mañana 14:00= Inicio tarde 14:00"));

    // An unreadable hour is an exception and not one of the result states. The counts below have
    // no filter, so they cover the earlier refusals too and show that nothing was stored before
    // the throw.
    EXPECT_THROW(generarHorario(*datos, kAna, 3, 3, 2024, parametros(30, "09:00", "14:00", "27:00", "21:00")),
                 db::EConvertError);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ConfiguracionAgenda")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM SistemaAgenda")), 0);
}

TEST_P(GeneracionTest, SingleDayGivesOneSlotForAnEmptyShiftAndKeepsExistingRows)
{
    const auto p = parametros(30, "09:00", "09:00", "16:00", "17:00");
    EXPECT_EQ(reconfigurarDia(*datos, kAna, 9, 3, 2024, p), 4); // a Saturday: no weekday check
    EXPECT_EQ(horasDia(kAna, 9, 3, 2024), (QStringList{QStringLiteral("09:00"), QStringLiteral("16:00"),
                                                       QStringLiteral("16:30"), QStringLiteral("17:00")}));
    // The return value counts rows added, not rows present: the second run finds the four hours
    // and adds none.
    EXPECT_EQ(reconfigurarDia(*datos, kAna, 9, 3, 2024, p), 0);
    EXPECT_EQ(huecosDia(kAna, 9, 3, 2024), 4);
    EXPECT_EQ(filasSistema(kAna, 3, 2024), 0) << "a single day writes no settings row";
}

TEST_P(GeneracionTest, DeletingAMonthOrADayKeepsAppointmentsAndOtherDoctors)
{
    generarHorario(*datos, kAna, 3, 3, 2024, ParametrosMes{});
    generarHorario(*datos, kLuis, 3, 3, 2024, ParametrosMes{});
    // A cancelled hour and an appointment, both on the day that is deleted next, so the deletion
    // has to treat them differently.
    anadirFila(QStringLiteral("ConfiguracionAgenda2"), kAna, 4, 3, 2024, QStringLiteral("09:15"));
    anadirFila(QStringLiteral("AgendaConsulta"), kAna, 4, 3, 2024, QStringLiteral("09:00"));
    EXPECT_TRUE(hayCitasMes(*datos, kAna, 3, 2024));
    EXPECT_TRUE(hayCitasDia(*datos, kAna, 4, 3, 2024));
    EXPECT_FALSE(hayCitasDia(*datos, kAna, 5, 3, 2024));

    // An appointment does not stop the deletion; it is simply left in place. A caller that wants
    // to ask first has hayCitasDia and hayCitasMes for that.
    borrarDia(*datos, kAna, 4, 3, 2024);
    EXPECT_FALSE(diaConHuecos(*datos, kAna, 4, 3, 2024));
    EXPECT_TRUE(diaConHuecos(*datos, kAna, 5, 3, 2024));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ConfiguracionAgenda2")), 0);
    EXPECT_EQ(filasSistema(kAna, 3, 2024), 1) << "the day's deletion keeps the month's settings";

    // Unlike the deletion of a day, this one takes the settings row too, so the month can be
    // generated afresh with a single row.
    borrarMes(*datos, kAna, 3, 2024);
    EXPECT_EQ(huecos(kAna, 3, 2024), 0);
    EXPECT_EQ(filasSistema(kAna, 3, 2024), 0);
    EXPECT_EQ(huecos(kLuis, 3, 2024), 21 * 22);
    EXPECT_EQ(filasSistema(kLuis, 3, 2024), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM AgendaConsulta")), 1);
}

TEST_P(GeneracionTest, ADoctorNameWithAQuoteIsOnlyAValue)
{
    // The name holds quotes and an OR condition that is true for any row. Pasted into the text of
    // a DELETE it could reach ANA's rows; as a bound value it matches just the doctor with this
    // exact name.
    const QString nombre = QStringLiteral("O'NEIL') OR ('1'='1");
    generarHorario(*datos, nombre, 3, 3, 2024, ParametrosMes{});
    generarHorario(*datos, kAna, 3, 3, 2024, ParametrosMes{});
    EXPECT_EQ(huecos(nombre, 3, 2024), 21 * 22);
    borrarMes(*datos, nombre, 3, 2024);
    EXPECT_EQ(huecos(nombre, 3, 2024), 0);
    EXPECT_EQ(huecos(kAna, 3, 2024), 21 * 22);
    EXPECT_EQ(filasSistema(kAna, 3, 2024), 1);
}

TEST_P(GeneracionTest, TheFirstSettingsRowOfAMonthIsTheOneRead)
{
    // These settings differ from the design ones, so the reading at the end shows which of the two
    // rows it took.
    generarHorario(*datos, kAna, 3, 3, 2024, parametros(15, "08:00", "13:00", "15:00", "19:00"));
    borrarDia(*datos, kAna, 1, 3, 2024);
    // The list of days is fetched once, before the loop starts, so deleting in the body does not
    // disturb the walk.
    for (int dia : diasConHuecos(*datos, kAna, 3, 2024))
        borrarDia(*datos, kAna, dia, 3, 2024);
    // The month is not configured any more but keeps its row: a new generation appends a second.
    generarHorario(*datos, kAna, 3, 3, 2024, ParametrosMes{});
    EXPECT_EQ(filasSistema(kAna, 3, 2024), 2);
    // The older row wins: the settings read are 15 minutes from 08:00, although the slots now
    // stored come from the design settings.
    EXPECT_EQ(parametrosGuardados(*datos, kAna, 3, 2024)->intervalo, 15);
    EXPECT_EQ(parametrosGuardados(*datos, kAna, 3, 2024)->hInicio1, QStringLiteral("08:00"));
    EXPECT_FALSE(parametrosGuardados(*datos, kAna, 4, 2024));
}

// The TEST_P cases run once per engine, while the plain TEST cases above need no store and run
// once.
INSTANTIATE_TEST_SUITE_P(Motores, GeneracionTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
