// The complementary explorations against their baselines, measured in the same run. Each case is
// a pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// CheckListOpen: the explorations window opened on a consultation with 5 explorations (its check
// list of a 500-type catalogue built, shown and drawn) and closed (the consultation's rows written
// back). Ours with 1,000,000 rows in PruebasPacientes, Baseline with 1,000: the ratio stays near 1
// when the consultation's rows are reached by their key and never by a scan.
//
// MonthCount: the listing by dates counting one month's explorations of every type into the
// workstation's AuxPruebas. Ours is the listing's count; Baseline the same grouped count as one
// raw SQL statement, both over 1,000,000 rows: the ratio shows what the count adds to the
// engine's own pass over the period.
//
// The stores are made once per run (bench::buildOnce); with VELMORA_BENCH_PGSQL set they are on
// PostgreSQL.
#include "bench/BenchStores.h"
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "core/BulkInsert.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "exams_imaging/ConPruebasConsulta.h"
#include "exams_imaging/ListadoExploraciones.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/CheckListBox.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velmora;

constexpr int kPacientes = 1000;
constexpr int kTipos = 500;
constexpr int kPruebasDeLaConsulta = 5;
const QDate kFecha(2024, 5, 6);
const QDate kMesDesde(2024, 3, 1);
const QDate kMesHasta(2024, 3, 31);

QString codigoPaciente(int n)
{
    return QString::number(n).rightJustified(5, QLatin1Char('0'));
}

// The patient in hand: in the middle of the codes, so that a scan would pass other patients' rows
// on both sides.
const QString kPaciente = codigoPaciente(kPacientes / 2);

void llenar(db::Database& base, int filas)
{
    BulkInsert pacientes(
        base, bench::tableOf("Pacientes"),
        {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"), QStringLiteral("APELLIDOS")});
    for (int p = 1; p <= kPacientes; ++p)
        pacientes.add(
            {codigoPaciente(p), QStringLiteral("Nombre %1").arg(p), QStringLiteral("Apellido %1").arg(p)});
    pacientes.finish();

    BulkInsert tipos(base, bench::tableOf("ExploracionesC"),
                     {QStringLiteral("CODIGO_EXPLORACIONC"), QStringLiteral("NOMBRE_EXPLORACIONC")});
    for (int t = 1; t <= kTipos; ++t)
        tipos.add({t, QStringLiteral("Exploración %1").arg(t)});
    tipos.finish();

    BulkInsert consulta(base, bench::tableOf("Consulta"),
                        {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA")});
    consulta.add({kPaciente, kFecha});
    consulta.finish();

    // The consultation's explorations, then the others' spread over patients, three years of
    // days and the whole catalogue; each (patient, day, type) once.
    BulkInsert pruebas(
        base, bench::tableOf("PruebasPacientes"),
        {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"), QStringLiteral("CODIGO_PRUEBA")});
    for (int i = 0; i < kPruebasDeLaConsulta; ++i)
        pruebas.add({kPaciente, kFecha, 10 * (i + 1)});
    for (int i = 0; i < filas; ++i) {
        const int paciente = i % kPacientes + 1;
        const int vuelta = i / kPacientes;
        const QDate dia = QDate(2022, 1, 1).addDays(vuelta % 1095);
        const int tipo = i / 7 % kTipos + 1;
        pruebas.add({codigoPaciente(paciente == kPacientes / 2 ? kPacientes + 1 : paciente), dia, tipo});
    }
    pruebas.finish();
}

bench::FilledFolder carpeta(int filas)
{
    return bench::FilledFolder(QStringLiteral("pruebas-%1").arg(filas),
                               [filas](db::Database& base) { llenar(base, filas); });
}

// The program as the daily consultation leaves it before opening the explorations.
struct Run : bench::ProgramRun
{
    explicit Run(const bench::FilledFolder& carpeta) : ProgramRun(carpeta)
    {
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        registrarVentanasExploraciones();
        UsuarioActual = QStringLiteral("BENCH");
        bench::releaseEarlierClaims(*datos);
        datos->AuxAgendaConsulta->Open();
        ponerPacienteActual(*datos, kPaciente);
        FechaConsultaActiva = kFecha.toString(QStringLiteral("dd/MM/yyyy"));
        datos->AbrirTabla(datos->Consulta, QStringLiteral("ConsultaDiaria"));
        datos->Consulta->setIndexName({});
        datos->Consulta->SetRange({kPaciente, kFecha}, {kPaciente, kFecha});
        datos->Consulta->First();
    }
};

void listaDeComprobacion(benchmark::State& state, int filas)
{
    Run run(carpeta(filas));
    int marcadas = 0;
    int lineas = 0;
    for (auto _ : state) {
        auto ventana = std::make_unique<TPruebasConsulta>();
        ventana->show();
        ventana->grab();
        lineas = ventana->Lista->lineCount();
        marcadas = 0;
        for (int i = 0; i < lineas; ++i)
            marcadas += ventana->Lista->isChecked(i) ? 1 : 0;
        ventana->close();
        ventana.reset();
    }
    if (lineas != kTipos || marcadas != kPruebasDeLaConsulta)
        state.SkipWithError("unexpected list");
    state.counters["rows_in_table"] = filas;
}

void recuentoMes(benchmark::State& state, bool nuestro)
{
    constexpr int kFilas = 1000000;
    Run run(carpeta(kFilas));
    db::Database& base = *run.datos->Database1;
    run.datos->AuxPruebas->Open();
    qint64 total = 0;
    for (auto _ : state) {
        total = 0;
        if (nuestro) {
            total =
                listado_exploraciones::contar(
                    *run.datos, {.desde = kMesDesde, .hasta = kMesHasta, .dePrueba = 1, .aPrueba = kTipos})
                    .tipos;
        } else {
            QSqlQuery q =
                base.exec(QStringLiteral("SELECT CODIGO_PRUEBA, COUNT(*) FROM PruebasPacientes "
                                         "WHERE FECHA >= ? AND FECHA <= ? AND CODIGO_PRUEBA >= ? AND "
                                         "CODIGO_PRUEBA <= ? GROUP BY CODIGO_PRUEBA"),
                          {base.toSql(db::FieldType::Date, kMesDesde),
                           base.toSql(db::FieldType::Date, kMesHasta), 1, kTipos});
            while (q.next())
                ++total;
            q.finish();
        }
    }
    if (total == 0)
        state.SkipWithError("nothing counted");
    state.counters["types"] = double(total);
}

void registrarCasos()
{
    for (auto* caso : {benchmark::RegisterBenchmark("CheckListOpen/Ours", listaDeComprobacion, 1000000),
                       benchmark::RegisterBenchmark("CheckListOpen/Baseline", listaDeComprobacion, 1000),
                       benchmark::RegisterBenchmark("MonthCount/Ours", recuentoMes, true),
                       benchmark::RegisterBenchmark("MonthCount/Baseline", recuentoMes, false)})
        caso->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registrarCasos);
}
