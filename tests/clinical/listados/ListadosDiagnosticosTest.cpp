// The listing of diagnoses per patient and the diagnosis statistics without their windows, on each
// engine: which consultation diagnoses a period holds, the rows and counts written, the ages stored,
// and the statement's plan.
#include "clinical/ListadosDiagnosticos.h"
#include "ListadosFixture.h"
#include "platform/db/Errors.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using diagnosticos::Eleccion;
using diagnosticos::Periodo;

// Exercises the queries behind the diagnosis listing and the two statistics on a small catalogue,
// with consultations dated relative to today. Each engine test adds its consultations through the
// fixture, calls global, porEdades or llenarListado, and reads the local scratch tables back as
// rows joined by "|". SetUp leaves three diagnoses, one company and two patients as common ground,
// so row counts in the tests start from there. Return values are checked apart from the rows,
// because they count result rows and not consultations. The age rounding is tested without a
// database.
class ListadosDiagnosticosTest : public ListadosTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first because the helpers below write through datos; when it
        // leaves datos null there is nothing to fill.
        ListadosTest::SetUp();
        if (!datos)
            return;
        // Number order and text order differ here: by text ÁCARO (D2) comes first, then OTITIS
        // MEDIA (D1) and RINITIS (D3). A plain comparison of character codes would put Á after R,
        // so D2 in first place shows that the language's own order is used.
        diagnostico(QStringLiteral("D1"), QStringLiteral("OTITIS MEDIA"));
        diagnostico(QStringLiteral("D2"), QStringLiteral("ÁCARO"));
        diagnostico(QStringLiteral("D3"), QStringLiteral("RINITIS"));
        compania(7, QStringLiteral("SANITAS"));
        // Only this patient is given company 7; patient 00002 gets none, so the listing tests have
        // both cases at hand.
        paciente(QStringLiteral("00001"), QStringLiteral("ANA"), QStringLiteral("RUIZ"), {{"COMPANIA", 7}});
        paciente(QStringLiteral("00002"), QStringLiteral("EVA"), QStringLiteral("GIL"));
    }

    // Reads the catalogue afresh on each call, so diagnoses a test adds later are included.
    // Loading also fills AuxEstadistica, which the first test reads.
    std::vector<diagnosticos::LineaDiagnostico> lineas() { return diagnosticos::cargarDiagnosticos(*datos); }
    // Returns the number of diagnoses found, which is the number of rows in AuxEstadistica2, and
    // not the sum of their totals. Without a choice every diagnosis counts; an empty list is a
    // choice of none.
    int global(const Periodo& periodo, const Eleccion& eleccion = std::nullopt)
    {
        return diagnosticos::estadisticaGlobal(*datos, periodo, eleccion, lineas());
    }
    // Takes the diagnosis text from the catalogue so that number and text agree, and passes hoy as
    // the day the ages are worked out for. The result is the number of different ages, a missing
    // age being one of them.
    int porEdades(const Periodo& periodo, const QString& numero)
    {
        return diagnosticos::estadisticaEdades(*datos, periodo, {numero, textoDiagnostico(numero)}, hoy);
    }
};

TEST_P(ListadosDiagnosticosTest, TheCatalogueLinesComeInSpanishOrderAndFillAuxEstadistica)
{
    // Loading must come before the query on AuxEstadistica further down, since that call is what
    // fills the table.
    const auto cargadas = lineas();
    ASSERT_EQ(cargadas.size(), 3u);
    EXPECT_EQ(cargadas[0].texto, QStringLiteral("ÁCARO"));
    EXPECT_EQ(cargadas[1].numero, QStringLiteral("D1"));
    EXPECT_EQ(cargadas[2].numero, QStringLiteral("D3"));
    // Reading by rowid gives the order in which the rows were written, so this checks the sequence
    // as well as the contents.
    EXPECT_EQ(local(QStringLiteral("SELECT CODIGO FROM AuxEstadistica ORDER BY rowid")),
              (QStringList{QStringLiteral("D2"), QStringLiteral("D1"), QStringLiteral("D3")}));
    EXPECT_EQ(diagnosticos::primerDiagnostico(*datos), QStringLiteral("D2"));
}

// From today minus 30 days to today, both days counted; a day either side is not.
TEST_P(ListadosDiagnosticosTest, TheDefaultPeriodCountsBothLimitsAndNothingOutside)
{
    const Periodo periodo = diagnosticos::periodoInicial(hoy);
    EXPECT_EQ(periodo.desde, hoy.addDays(-30));
    EXPECT_EQ(periodo.hasta, hoy);
    consultaCon(QStringLiteral("00001"), hoy.addDays(-31), QStringLiteral("T1"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00001"), hoy.addDays(-30), QStringLiteral("T2"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00002"), hoy, QStringLiteral("T3"),
                {QStringLiteral("D1"), QStringLiteral("D3")});
    consultaCon(QStringLiteral("00002"), hoy.addDays(1), QStringLiteral("T4"), {QStringLiteral("D1")});

    // The 2 is the two diagnoses D1 and D3. D1 also totals 2, from the consultations at minus 30
    // days and today; those at minus 31 and plus 1 would have made it 4.
    EXPECT_EQ(global(periodo), 2);
    EXPECT_EQ(filasEstadistica(),
              (QStringList{QStringLiteral("D1|OTITIS MEDIA|2|"), QStringLiteral("D3|RINITIS|1|")}));
    ASSERT_TRUE(diagnosticos::llenarListado(*datos, periodo, std::nullopt));
    // Three rows: D1 for 00001 at minus 30 days, and D1 and D3 for 00002 today.
    EXPECT_EQ(filasListado().size(), 3);
}

// Only the chosen diagnoses count; none chosen finds nothing (the windows then say 94 and 54).
TEST_P(ListadosDiagnosticosTest, OnlyTheChosenDiagnosesCount)
{
    consultaCon(QStringLiteral("00001"), hoy, QStringLiteral("T1"),
                {QStringLiteral("D1"), QStringLiteral("D3")});
    const Periodo periodo = diagnosticos::periodoInicial(hoy);
    // The one consultation holds both D1 and D3, so the choice has to filter diagnoses and not
    // whole consultations.
    EXPECT_EQ(global(periodo, QStringList{QStringLiteral("D3")}), 1);
    EXPECT_EQ(filasEstadistica(), QStringList{QStringLiteral("D3|RINITIS|1|")});
    // An empty choice must also clear what the run before it wrote: the D3 row just checked is
    // gone afterwards.
    EXPECT_EQ(global(periodo, QStringList{}), 0);
    EXPECT_TRUE(filasEstadistica().isEmpty());
    // False means that no row was found, and both listing tables are then left empty.
    EXPECT_FALSE(diagnosticos::llenarListado(*datos, periodo, QStringList{}));
    EXPECT_TRUE(filasListado().isEmpty());
    EXPECT_TRUE(local(QStringLiteral("SELECT DIAGNOSTICO FROM AuxDiagnosticos")).isEmpty());
}

// A choice too large to travel as bound values is kept by number as the rows come.
TEST_P(ListadosDiagnosticosTest, ALargeChoiceKeepsOnlyTheChosenNumbers)
{
    QStringList elegidos;
    for (int i = 0; i < 600; ++i) {
        // Pads to three digits, so 5 gives X005 and the numbers run from X000 to X599.
        const QString numero = QStringLiteral("X%1").arg(i, 3, 10, QLatin1Char('0'));
        datos->Database1
            ->execWrite(
                QStringLiteral("INSERT INTO Diagnosticos (NUMERO_DIAGNOSTICO, DIAGNOSTICO) VALUES (?, ?)"),
                {numero, QString(QStringLiteral("EXTRA ") + numero)})
            .finish();
        elegidos << numero;
    }
    // With D3 the choice has 601 numbers. D1 is left out, so the D1 of consultation T1 must be
    // dropped although D3 beside it is kept.
    elegidos << QStringLiteral("D3");
    consultaCon(QStringLiteral("00001"), hoy, QStringLiteral("T1"),
                {QStringLiteral("D1"), QStringLiteral("D3")});
    consultaCon(QStringLiteral("00002"), hoy, QStringLiteral("T2"), {QStringLiteral("X005")});
    const Periodo periodo = diagnosticos::periodoInicial(hoy);
    EXPECT_EQ(global(periodo, elegidos), 2);
    // The rows follow the text and not the number: EXTRA X005 comes before RINITIS, while D3 would
    // sort before X005.
    EXPECT_EQ(filasEstadistica(),
              (QStringList{QStringLiteral("X005|EXTRA X005|1|"), QStringLiteral("D3|RINITIS|1|")}));
    ASSERT_TRUE(diagnosticos::llenarListado(*datos, periodo, elegidos));
    // EVA GIL has no company and hers is the first row of its diagnosis, hence the spelling "Sin
    // Compania".
    EXPECT_EQ(filasListado(), (QStringList{QStringLiteral("EXTRA X005|%1|EVA GIL|Sin Compania|00002")
                                               .arg(hoy.toString(QStringLiteral("dd/MM/yyyy"))),
                                           QStringLiteral("RINITIS|%1|ANA RUIZ|SANITAS|00001")
                                               .arg(hoy.toString(QStringLiteral("dd/MM/yyyy")))}));
}

// One row per diagnosis, date and patient: a patient on two dates gives two rows, and two
// namesakes seen on one date stay two rows. A patient without company reads "Sin Compania" on the
// diagnosis's first row and "SIN COMPAÑIA" on the rows after it.
TEST_P(ListadosDiagnosticosTest, ListingRowsKeepEachPatientDateAndNamesake)
{
    // Same name as 00002, so only the patient code keeps the two apart. The next patient points to
    // company 99, which is not in Companias, and is expected to read like one without company.
    paciente(QStringLiteral("00003"), QStringLiteral("EVA"), QStringLiteral("GIL"));
    paciente(QStringLiteral("00004"), QStringLiteral("LUIS"), QStringLiteral("SOL"), {{"COMPANIA", 99}});
    const QDate d1 = hoy.addDays(-10);
    const QDate d2 = hoy.addDays(-5);
    consultaCon(QStringLiteral("00002"), d1, QStringLiteral("T1"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00003"), d1, QStringLiteral("T2"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00001"), d1, QStringLiteral("T3"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00001"), d2, QStringLiteral("T4"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00004"), d2, QStringLiteral("T5"), {QStringLiteral("D1")});
    ASSERT_TRUE(diagnosticos::llenarListado(*datos, diagnosticos::periodoInicial(hoy), std::nullopt));
    const QString f1 = d1.toString(QStringLiteral("dd/MM/yyyy"));
    const QString f2 = d2.toString(QStringLiteral("dd/MM/yyyy"));
    // The read-back sorts by diagnosis, date, name and code, so ANA stands above EVA on the first
    // date although "Sin Compania" is on the row of 00002. Five consultations with one diagnosis
    // each give five rows.
    EXPECT_EQ(filasListado(), (QStringList{
                                  QStringLiteral("OTITIS MEDIA|%1|ANA RUIZ|SANITAS|00001").arg(f1),
                                  QStringLiteral("OTITIS MEDIA|%1|EVA GIL|Sin Compania|00002").arg(f1),
                                  QStringLiteral("OTITIS MEDIA|%1|EVA GIL|SIN COMPAÑIA|00003").arg(f1),
                                  QStringLiteral("OTITIS MEDIA|%1|ANA RUIZ|SANITAS|00001").arg(f2),
                                  QStringLiteral("OTITIS MEDIA|%1|LUIS SOL|SIN COMPAÑIA|00004").arg(f2),
                              }));
    // However many rows the listing has, AuxDiagnosticos holds the diagnosis once.
    EXPECT_EQ(local(QStringLiteral("SELECT DIAGNOSTICO FROM AuxDiagnosticos")),
              QStringList{QStringLiteral("OTITIS MEDIA")});
}

// The daily consultation holds Consulta ranged to its patient: the listing and the statistics
// still see every patient's consultations, and the range is left as it was.
TEST_P(ListadosDiagnosticosTest, TheHubsRangeOnConsultaHidesNoPatient)
{
    consultaCon(QStringLiteral("00001"), hoy, QStringLiteral("T1"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00002"), hoy, QStringLiteral("T2"), {QStringLiteral("D1")});
    db::Table& consultas = *datos->Consulta;
    consultas.Open();
    consultas.SetRange({QStringLiteral("00001")}, {QStringLiteral("00001")});
    // Makes sure the range really hides the second patient; otherwise the checks below would prove
    // nothing.
    ASSERT_EQ(consultas.RecordCount(), 1);
    // One diagnosis is returned, and its total of 2 in the next check shows that both patients
    // were read.
    EXPECT_EQ(global(diagnosticos::periodoInicial(hoy)), 1);
    EXPECT_EQ(filasEstadistica(), QStringList{QStringLiteral("D1|OTITIS MEDIA|2|")});
    ASSERT_TRUE(diagnosticos::llenarListado(*datos, diagnosticos::periodoInicial(hoy), std::nullopt));
    EXPECT_EQ(filasListado().size(), 2);
    // Still one record, so neither run lifted or replaced the range.
    EXPECT_EQ(consultas.RecordCount(), 1);
}

TEST(EdadDiagnosticos, DaysOverThreeHundredSixtyFiveRoundedToTheNearestYear)
{
    const QDate hoy(2026, 12, 13);
    // 12600 / 365 is 34.52 and gives 35; 182 / 365 is 0.499 and gives 0, while 183 / 365 is 0.501
    // and gives 1. Leap days are ignored, so 14600 days make exactly 40.
    const struct
    {
        int dias;
        const char* edad;
    } casos[] = {{12600, "35"}, {365 * 40, "40"}, {0, "0"}, {182, "0"}, {183, "1"}, {364, "1"}};
    for (const auto& c : casos)
        EXPECT_EQ(diagnosticos::edad(hoy.addDays(-c.dias), hoy), QString::fromLatin1(c.edad)) << c.dias;
}

// Ages as of today from the birth date; stored only when they change. Without birth date the
// stored age counts; a patient missing from the file counts under an empty age. Every diagnosis
// row counts once, so a patient seen twice counts twice.
TEST_P(ListadosDiagnosticosTest, AgesAreCountedAndStoredOnlyWhenTheyChange)
{
    // The birth date gives 35 and the stored age is 20, so this patient is the one whose row must
    // be written.
    datos->Database1
        ->execWrite(
            QStringLiteral("UPDATE Pacientes SET FECHA_NACIMIENTO = ?, EDAD = ? WHERE CODIGO_PACIENTE = ?"),
            {hoy.addDays(-12600), QStringLiteral("20"), QStringLiteral("00001")})
        .finish();
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Pacientes SET EDAD = ? WHERE CODIGO_PACIENTE = ?"),
                    {QStringLiteral("40"), QStringLiteral("00002")})
        .finish();
    // Born 14600 days ago, which gives 40, the same as the stored age: no write is expected.
    paciente(QStringLiteral("00003"), QStringLiteral("LUIS"), QStringLiteral("SOL"),
             {{"FECHA_NACIMIENTO", hoy.addDays(-365 * 40)}, {"EDAD", QStringLiteral("40")}});
    consultaCon(QStringLiteral("00001"), hoy.addDays(-3), QStringLiteral("T1"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00002"), hoy.addDays(-3), QStringLiteral("T2"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00001"), hoy.addDays(-2), QStringLiteral("T3"), {QStringLiteral("D1")});
    // No patient 00009 exists, so this consultation goes under the empty age.
    consultaCon(QStringLiteral("00009"), hoy.addDays(-2), QStringLiteral("T4"), {QStringLiteral("D1")});
    consultaCon(QStringLiteral("00003"), hoy.addDays(-1), QStringLiteral("T5"), {QStringLiteral("D1")});
    // Sixty-one days back is before the period's start at minus 30, so 00003 counts once and not
    // twice.
    consultaCon(QStringLiteral("00003"), hoy.addDays(-1 - 60), QStringLiteral("T6"), {QStringLiteral("D1")});

    int escrituras = 0;
    const auto regla = datos->Pacientes->AfterPost;
    // Counts the posts on Pacientes and still calls the handler that was there. The counter is a
    // local captured by reference, so the old handler is put back right after the run.
    datos->Pacientes->AfterPost = [&escrituras, regla](db::Table& t) {
        ++escrituras;
        if (regla)
            regla(t);
    };
    EXPECT_EQ(porEdades(diagnosticos::periodoInicial(hoy), QStringLiteral("D1")), 3);
    datos->Pacientes->AfterPost = regla;
    // Age 35 is 00001 seen twice, 40 is 00002 and 00003 once each, and the empty age is 00009.
    EXPECT_EQ(filasEstadistica(),
              (QStringList{QStringLiteral("D1|OTITIS MEDIA|2|35"), QStringLiteral("D1|OTITIS MEDIA|2|40"),
                           QStringLiteral("D1|OTITIS MEDIA|1|")}));
    EXPECT_EQ(edadGuardada(QStringLiteral("00001")), QStringLiteral("35"));
    EXPECT_EQ(edadGuardada(QStringLiteral("00002")), QStringLiteral("40"));
    EXPECT_EQ(escrituras, 1) << "only the age that changed is stored";
}

// A patient another workstation is editing stops the run with the engine's error; the last
// statistics stay as they were.
TEST_P(ListadosDiagnosticosTest, APatientLockedElsewhereStopsTheRun)
{
    consultaCon(QStringLiteral("00001"), hoy, QStringLiteral("T1"), {QStringLiteral("D1")});
    // Leaves a D1 row without age in the statistics, which the failed run further down must not
    // touch.
    ASSERT_EQ(global(diagnosticos::periodoInicial(hoy)), 1);
    // The stored age is empty and the birth date gives 35, so the run has to write this patient
    // and meets the lock. With no change of age it would not write the row at all.
    datos->Database1
        ->execWrite(QStringLiteral("UPDATE Pacientes SET FECHA_NACIMIENTO = ? WHERE CODIGO_PACIENTE = ?"),
                    {hoy.addDays(-12600), QStringLiteral("00001")})
        .finish();
    auto puesto2 = segundoPuesto();
    db::Table& otra = *puesto2->Pacientes;
    otra.Open();
    ASSERT_TRUE(otra.FindKey({QStringLiteral("00001")}));
    // The edit on the second workstation holds the row until Cancel.
    otra.Edit();
    try {
        porEdades(diagnosticos::periodoInicial(hoy), QStringLiteral("D1"));
        // Records the failure without leaving the test, so the lock is still released below.
        ADD_FAILURE() << "the lock was not reported";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordLocked);
    }
    otra.Cancel();
    // The empty last column shows that this is the earlier global result; a run by ages would have
    // written 35 there.
    EXPECT_EQ(filasEstadistica(), QStringList{QStringLiteral("D1|OTITIS MEDIA|1|")});
    EXPECT_TRUE(edadGuardada(QStringLiteral("00001")).isEmpty());
    // After the error the table must not be left in edit on the patient it could not store.
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
}

// The period's consultations are read in one pass; each reaches its diagnoses, its catalogue
// entry and its patient on their keys.
TEST_P(ListadosDiagnosticosTest, TheStatementReachesDiagnosesAndPatientsOnTheirKeys)
{
    if (datos->Database1->engine() != db::Engine::SQLite)
        GTEST_SKIP() << "the plan is read from SQLite";
    for (auto lectura :
         {diagnosticos::Lectura::Filas, diagnosticos::Lectura::Total, diagnosticos::Lectura::Edades}) {
        const auto s = diagnosticos::sentencia(*datos->Database1, lectura, diagnosticos::periodoInicial(hoy),
                                               QStringList{QStringLiteral("D1"), QStringLiteral("D2")});
        EXPECT_FALSE(s.sql.contains(QStringLiteral("D1"))) << "the values are bound";
        // The plan is asked for with the same bound values as the statement itself, so the
        // placeholders match.
        QSqlQuery q = datos->Database1->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + s.sql, s.valores);
        QStringList plan;
        // Column 3 of SQLite's EXPLAIN QUERY PLAN holds the readable detail of each step.
        while (q.next())
            plan << q.value(3).toString();
        q.finish();
        const QString texto = plan.join(QLatin1Char('\n'));
        EXPECT_TRUE(texto.contains(QStringLiteral("SCAN c"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(
            QRegularExpression(QStringLiteral("SEARCH d USING INDEX diagnosticospacientes__pk"))))
            << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("SCAN d"))) << texto.toStdString();
        // The patient's key is looked for only in the readings by rows and by ages; the totals are
        // exempt from this check.
        if (lectura != diagnosticos::Lectura::Total) {
            EXPECT_TRUE(texto.contains(QStringLiteral("SEARCH p USING INDEX pacientes__pk")))
                << texto.toStdString();
        }
    }
}

VELMORA_ENGINE_TESTS(ListadosDiagnosticosTest);

} // namespace
} // namespace velmora::test
