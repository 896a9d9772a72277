// The history of modifications against its baseline, measured in the same run. The case is a
// pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// PatientSnapshot: one change to a patient's name stored as the patient file stores it (edit,
// field change, post), which writes the patient's snapshot: its number taken from ContadoresP,
// checked unused for that patient, and the PacientesP row, in one transaction. Ours with
// 1,000,000 snapshots in PacientesP, Baseline with 1,000: the ratio stays near 1 when the number
// check and the append reach the history through its key and never by a scan.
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
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QDir>
#include <QTime>
#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

constexpr int kPacientes = 1000;

QString codigoPaciente(int n)
{
    return QString::number(n).rightJustified(5, QLatin1Char('0'));
}

// The patient changed: in the middle of the codes, so that a scan would pass other patients'
// snapshots on both sides.
const QString kPaciente = codigoPaciente(kPacientes / 2);

void llenar(db::Database& base, int filas)
{
    BulkInsert pacientes(base, bench::tableOf("Pacientes"),
                         {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                          QStringLiteral("APELLIDOS"), QStringLiteral("TELEFONO"),
                          QStringLiteral("FECHA_ALTA")});
    for (int p = 1; p <= kPacientes; ++p)
        pacientes.add({codigoPaciente(p), QStringLiteral("NOMBRE %1").arg(p),
                       QStringLiteral("APELLIDO %1").arg(kPacientes - p), QStringLiteral("600 000 %1").arg(p),
                       QDate(2020, 1, 1).addDays(p)});
    pacientes.finish();

    // The snapshots, numbered in turn, each of one patient in turn: every patient has as many.
    BulkInsert historia(base, bench::tableOf("PacientesP"),
                        {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                         QStringLiteral("APELLIDOS"), QStringLiteral("TELEFONO"), QStringLiteral("FECHA_MOD"),
                         QStringLiteral("HORA_MOD"), QStringLiteral("USUARIO_MOD"), QStringLiteral("AUTO")});
    for (int i = 1; i <= filas; ++i) {
        const int p = i % kPacientes + 1;
        historia.add({codigoPaciente(p), QStringLiteral("NOMBRE %1").arg(p),
                      QStringLiteral("APELLIDO %1").arg(kPacientes - p), QStringLiteral("600 000 %1").arg(p),
                      QDate(2024, 1, 1).addDays(i % 700), QTime(9, 0).addSecs(i % 30000),
                      QStringLiteral("ANA"), i});
    }
    historia.finish();
    base.execWrite(QStringLiteral("UPDATE ContadoresP SET PACIENTES_P = ?"), {filas},
                   QStringLiteral("ContadoresP"))
        .finish();
}

bench::FilledFolder carpeta(int filas)
{
    return bench::FilledFolder(QStringLiteral("historial-%1").arg(filas),
                               [filas](db::Database& base) { llenar(base, filas); });
}

// The program as the patient file leaves it: the data module with its rules, the history on, the
// user's row, Pacientes held by the patient file and standing on the patient.
struct Run : bench::ProgramRun
{
    explicit Run(const bench::FilledFolder& carpeta) : ProgramRun(carpeta)
    {
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        UsuarioActual = QStringLiteral("BENCH");
        SinCopiaPaciente = 0;
        bench::releaseEarlierClaims(*datos);
        datos->AuxAgendaConsulta->Open();
        ponerPacienteActual(*datos, kPaciente);
        datos->AbrirTabla(datos->Pacientes, QStringLiteral("Paciente"));
        datos->Pacientes->setIndexName(QString());
        if (!datos->Pacientes->FindKey({kPaciente}))
            qFatal("the patient is missing");
    }
};

qint64 snapshotsOf(db::Database& base, const QString& codigo)
{
    return base.scalar(QStringLiteral("SELECT COUNT(*) FROM PacientesP WHERE CODIGO_PACIENTE = ?"), {codigo})
        .toLongLong();
}

void cambioPaciente(benchmark::State& state, int filas)
{
    Run run(carpeta(filas));
    db::Table& pacientes = *run.datos->Pacientes;
    db::Database& base = *run.datos->Database1;
    const qint64 antes = snapshotsOf(base, kPaciente);
    qint64 cambios = 0;
    for (auto _ : state) {
        pacientes.Edit();
        run.datos->PacientesNOMBRE->setAsString(QStringLiteral("NOMBRE %1").arg(cambios % 2));
        pacientes.Post();
        ++cambios;
    }
    if (snapshotsOf(base, kPaciente) - antes != cambios)
        state.SkipWithError("one snapshot per change was not written");
    state.counters["snapshots_in_table"] = filas;
}

void registrarCasos()
{
    for (auto* caso : {benchmark::RegisterBenchmark("PatientSnapshot/Ours", cambioPaciente, 1000000),
                       benchmark::RegisterBenchmark("PatientSnapshot/Baseline", cambioPaciente, 1000)})
        caso->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registrarCasos);
}
