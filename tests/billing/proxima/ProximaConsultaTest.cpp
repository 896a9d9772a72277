// The next visit's date arithmetic, and the day search over the configured consultation hours on
// each engine.
#include "billing/ProximaConsulta.h"
#include "ProximaFixture.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// ---- date arithmetic ---------------------------------------------------------------------------

TEST(EntradasProximaConsulta, TheListOffersEachIntervalAtItsIndex)
{
    const QStringList entradas = entradasProximaConsulta();
    ASSERT_EQ(entradas.size(), 22);
    EXPECT_EQ(entradas.at(0), QStringLiteral("Fecha concreta"));
    EXPECT_EQ(entradas.at(1), QStringLiteral("1 día"));
    EXPECT_EQ(entradas.at(6), QStringLiteral("6 días"));
    EXPECT_EQ(entradas.at(7), QStringLiteral("1 semana"));
    EXPECT_EQ(entradas.at(9), QStringLiteral("3 semanas"));
    EXPECT_EQ(entradas.at(10), QStringLiteral("1 mes"));
    EXPECT_EQ(entradas.at(11), QStringLiteral("2 meses"));
    EXPECT_EQ(entradas.at(20), QStringLiteral("11 meses"));
    EXPECT_EQ(entradas.at(21), QStringLiteral("1 año"));
}

TEST(DiasMesProximaConsulta, FebruaryFollowsTheDivisibleByFourRuleOnly)
{
    struct Caso
    {
        int mes, anio, dias;
    };
    const Caso casos[] = {{2, 2024, 29},  {2, 2023, 28}, {2, 2000, 29},  {2, 1900, 29},
                          {2, 2100, 29},  {4, 2024, 30}, {6, 2024, 30},  {9, 2024, 30},
                          {11, 2024, 30}, {1, 2024, 31}, {12, 2024, 31}, {7, 2023, 31}};
    for (const Caso& c : casos)
        EXPECT_EQ(diasMesProximaConsulta(c.mes, c.anio), c.dias) << c.mes << "/" << c.anio;
}

struct CasoFecha
{
    const char* nombre;
    QDate hoy;
    int entrada;
    QDate esperada;
};

void PrintTo(const CasoFecha& caso, std::ostream* out)
{
    *out << caso.nombre;
}

class FechaProximaConsultaTest : public ::testing::TestWithParam<CasoFecha>
{
};

TEST_P(FechaProximaConsultaTest, ProposesTheDateOfTheEntry)
{
    const CasoFecha& c = GetParam();
    EXPECT_EQ(fechaProximaConsulta(c.entrada, c.hoy), c.esperada) << c.nombre;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FechaProximaConsultaTest,
    ::testing::Values(CasoFecha{"FechaConcreta", QDate(2024, 5, 10), 0, QDate(2024, 5, 10)},
                      CasoFecha{"SinEntrada", QDate(2024, 5, 10), -1, QDate(2024, 5, 10)},
                      CasoFecha{"UnDia", QDate(2024, 5, 10), 1, QDate(2024, 5, 11)},
                      CasoFecha{"SeisDiasCruzanElMes", QDate(2024, 5, 28), 6, QDate(2024, 6, 3)},
                      CasoFecha{"UnaSemanaCruzaElAnio", QDate(2024, 12, 28), 7, QDate(2025, 1, 4)},
                      CasoFecha{"DosSemanas", QDate(2024, 2, 20), 8, QDate(2024, 3, 5)},
                      CasoFecha{"TresSemanas", QDate(2023, 2, 20), 9, QDate(2023, 3, 13)},
                      CasoFecha{"UnMesAFebreroBisiesto", QDate(2024, 1, 31), 10, QDate(2024, 2, 29)},
                      CasoFecha{"UnMesAFebreroComun", QDate(2023, 1, 31), 10, QDate(2023, 2, 28)},
                      CasoFecha{"UnMesAAbril", QDate(2024, 3, 31), 10, QDate(2024, 4, 30)},
                      CasoFecha{"UnMesDeDiciembreAEnero", QDate(2024, 12, 31), 10, QDate(2025, 1, 31)},
                      CasoFecha{"TresMesesCruzanElAnio", QDate(2024, 11, 15), 12, QDate(2025, 2, 15)},
                      CasoFecha{"SeisMesesAFebreroBisiesto", QDate(2023, 8, 31), 15, QDate(2024, 2, 29)},
                      CasoFecha{"OnceMeses", QDate(2024, 10, 31), 20, QDate(2025, 9, 30)},
                      CasoFecha{"UnAnio", QDate(2024, 11, 15), 21, QDate(2025, 11, 15)},
                      CasoFecha{"UnAnioDesdeElDiaBisiesto", QDate(2024, 2, 29), 21, QDate(2025, 2, 28)},
                      // 2100 counts as leap by the rule; the calendar has no 29 February that year, so the
                      // visit stays on the last day February really has.
                      CasoFecha{"UnMesAFebrero2100", QDate(2100, 1, 31), 10, QDate(2100, 2, 28)},
                      CasoFecha{"EntradaFueraDeLaLista", QDate(2024, 5, 10), 22, QDate(2024, 5, 10)}),
    [](const ::testing::TestParamInfo<CasoFecha>& info) { return std::string(info.param.nombre); });

// ---- day search --------------------------------------------------------------------------------

class BusquedaDiaTest : public ProximaTest
{
protected:
    void SetUp() override
    {
        ProximaTest::SetUp();
        if (!datos)
            return;
        // ANA sees patients on Tuesdays and Thursdays in January and February 2025, and on the
        // 2nd of December 2025 and Tuesdays and Thursdays of January 2026.
        horasSemanales(QStringLiteral("ANA"), 1, 2025, {Qt::Tuesday, Qt::Thursday});
        horasSemanales(QStringLiteral("ANA"), 2, 2025, {Qt::Tuesday, Qt::Thursday});
        hora(QStringLiteral("ANA"), QDate(2025, 12, 2));
        horasSemanales(QStringLiteral("ANA"), 1, 2026, {Qt::Tuesday, Qt::Thursday});
        // Another doctor's hours never count for ANA.
        hora(QStringLiteral("LUIS"), QDate(2025, 1, 8));
        hora(QStringLiteral("LUIS"), QDate(2025, 3, 10));
        datos->ConfiguracionAgenda->Open();
    }

    QDate buscar(const QString& doctor, const QDate& propuesta, const QDate& referencia)
    {
        return buscarDiaConsulta(*datos->ConfiguracionAgenda, doctor, propuesta, referencia);
    }
};

TEST_P(BusquedaDiaTest, MovesToTheFirstDayWithHoursAndStopsAtAMonthWithout)
{
    struct Caso
    {
        const char* nombre;
        QString doctor;
        QDate propuesta;
        QDate referencia;
        QDate esperada;
    };
    const QString ana = QStringLiteral("ANA");
    const QString pepe = QStringLiteral("PEPE");
    const Caso casos[] = {
        // Wednesday 8 January: the following Thursday.
        {"SemanaMartesJueves", ana, QDate(2025, 1, 8), QDate(2025, 1, 1), QDate(2025, 1, 9)},
        {"DiaConHoras", ana, QDate(2025, 1, 14), QDate(2025, 1, 1), QDate(2025, 1, 14)},
        // Friday 31 January: February has hours, its first Tuesday.
        {"CruzaAUnMesConHoras", ana, QDate(2025, 1, 31), QDate(2025, 1, 10), QDate(2025, 2, 4)},
        // A proposal in a later month with hours is searched there.
        {"OtroMesConHoras", ana, QDate(2025, 2, 15), QDate(2025, 1, 15), QDate(2025, 2, 18)},
        // Past the last Thursday of February: March has none, its first day stays.
        {"MesSiguienteSinHoras", ana, QDate(2025, 2, 28), QDate(2025, 2, 1), QDate(2025, 3, 1)},
        // A month interval landing in a month without hours keeps its date.
        {"MesSinHoras", ana, QDate(2025, 3, 15), QDate(2025, 1, 15), QDate(2025, 3, 15)},
        // The same month a year later is another month.
        {"MismoMesDelAnioSiguiente", ana, QDate(2026, 2, 15), QDate(2025, 2, 15), QDate(2026, 2, 15)},
        // December's hours are past: January of the next year has them, on Thursday the 1st.
        {"CruzaElAnio", ana, QDate(2025, 12, 29), QDate(2025, 12, 22), QDate(2026, 1, 1)},
        // Without configuration: the date stays, or the first of next month within this one.
        {"DoctorSinHorasMesActual", pepe, QDate(2025, 1, 8), QDate(2025, 1, 1), QDate(2025, 2, 1)},
        {"DoctorSinHorasOtroMes", pepe, QDate(2025, 3, 15), QDate(2025, 1, 15), QDate(2025, 3, 15)},
        {"DoctorSinHorasDiciembre", pepe, QDate(2025, 12, 29), QDate(2025, 12, 22), QDate(2026, 1, 1)},
        {"SinDoctor", QString(), QDate(2025, 1, 8), QDate(2025, 1, 1), QDate(2025, 2, 1)},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(buscar(c.doctor, c.propuesta, c.referencia), c.esperada) << c.nombre;
        EXPECT_TRUE(datos->ConfiguracionAgenda->IndexName().isEmpty()) << c.nombre;
        EXPECT_FALSE(datos->ConfiguracionAgenda->rangeActive()) << c.nombre;
    }
}

TEST_P(BusquedaDiaTest, LeavesTheTableOnItsPrimaryIndexWithoutRange)
{
    db::Table& tabla = *datos->ConfiguracionAgenda;
    tabla.setIndexName(QStringLiteral("INDICE_MES"));
    tabla.SetRange({1, 2025, QStringLiteral("ANA")}, {1, 2025, QStringLiteral("ANA")});
    ASSERT_TRUE(tabla.rangeActive());
    // A range on January would hide February from the search: the search does not depend on it.
    EXPECT_EQ(buscar(QStringLiteral("ANA"), QDate(2025, 1, 31), QDate(2025, 1, 1)), QDate(2025, 2, 4));
    EXPECT_TRUE(tabla.IndexName().isEmpty());
    EXPECT_FALSE(tabla.rangeActive());
    EXPECT_EQ(tabla.indexFields(),
              (QStringList{QStringLiteral("MES"), QStringLiteral("ANIO"), QStringLiteral("DIA"),
                           QStringLiteral("HORA"), QStringLiteral("DOCTOR")}));
}

TEST_P(BusquedaDiaTest, TheDoctorIsTheUserOrTheAgendaDoctorOfAUserWhoWorksOnOthers)
{
    EXPECT_EQ(doctorProximaConsulta(*datos), QStringLiteral("ANA"));

    iniciarSesion(*datos, QStringLiteral("LUIS"));
    ASSERT_FALSE(datos->AuxAgendaDoctor->IsEmpty());
    datos->AuxAgendaDoctor->Edit();
    datos->AuxAgendaDoctorDOCTOR->setAsString(QStringLiteral("ANA"));
    datos->AuxAgendaDoctor->Post();
    EXPECT_EQ(doctorProximaConsulta(*datos), QStringLiteral("ANA"));

    // No doctor chosen for the agenda: a blank doctor, who has no hours.
    datos->AuxAgendaDoctor->Edit();
    datos->AuxAgendaDoctorDOCTOR->Clear();
    datos->AuxAgendaDoctor->Post();
    EXPECT_EQ(doctorProximaConsulta(*datos), QString());
}

VELMORA_ENGINE_TESTS(BusquedaDiaTest);

} // namespace
