// The history of modifications against its baselines, measured in the same run. Each case is a
// pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// SnapshotBrowserOpen: " Consulta Diaria (Modificaciones)" created, shown with its patient list
// and the first patient's snapshots, and closed. Ours: 100,000 patients, 1,000 of them with
// snapshots; Baseline: 1,000 patients, 10 with snapshots. The ratio stays near 1 when the list
// pages by keyset and the snapshots are read by their key.
//
// PatientVersionsOpen: " Pacientes (Modificaciones)" created on the patients that have versions
// ("(USUARIO<>'')"), the first one's versions ranged, and closed. Same stores as above.
//
// CloseAllOpen: "Cierre" of the 100 open consultations among 1,000,000, each under its record
// lock. Baseline: one raw UPDATE of the same rows on the same store. Consulta has no index on
// USUARIO, so both find the open rows by one scan.
//
// The stores are made once per run in VELMORA_BENCH_DATA when set, else in a temporary folder; on
// PostgreSQL with VELMORA_BENCH_PGSQL.
#include "bench/BenchStores.h"
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "clinical/ConConsultaDiariaP.h"
#include "clinical/ConPacientesP.h"
#include "clinical/VisoresModificaciones.h"
#include "core/BulkInsert.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

using namespace velmora;
using bench::tableOf;

constexpr int kConsultas = 1000000;
constexpr int kPacientesCierre = 100000;
constexpr int kAbiertas = 100;
const QDate kPrimeraFecha(2025, 1, 1);
const QString kUsuario = QStringLiteral("BENCH");

QString codigo(int n)
{
    return QString::number(n).rightJustified(6, QLatin1Char('0'));
}

// `pacientes` patients, one in a hundred with three snapshots and three versions.
const bench::FilledFolder& carpetaPacientes(int pacientes)
{
    static std::map<int, std::unique_ptr<bench::FilledFolder>> carpetas;
    auto& carpeta = carpetas[pacientes];
    if (!carpeta)
        carpeta = std::make_unique<bench::FilledFolder>(
            QStringLiteral("modificaciones-%1").arg(pacientes), [pacientes](db::Database& compartida) {
                BulkInsert filas(compartida, tableOf("Pacientes"),
                                 {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                                  QStringLiteral("APELLIDOS"), QStringLiteral("USUARIO")});
                BulkInsert copias(compartida, tableOf("ConsultaP"),
                                  {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"),
                                   QStringLiteral("AUTO"), QStringLiteral("USUARIO"),
                                   QStringLiteral("CONSULTA")});
                BulkInsert versiones(compartida, tableOf("PacientesP"),
                                     {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("AUTO"),
                                      QStringLiteral("NOMBRE"), QStringLiteral("APELLIDOS"),
                                      QStringLiteral("USUARIO_MOD")});
                int numero = 0;
                for (int p = 1; p <= pacientes; ++p) {
                    const bool modificado = p % 100 == 1;
                    filas.add({codigo(p), QStringLiteral("Nombre %1").arg(p),
                               QStringLiteral("Apellido %1").arg(p, 6, 10, QLatin1Char('0')),
                               modificado ? QVariant(kUsuario) : QVariant()});
                    if (!modificado)
                        continue;
                    for (int k = 0; k < 3; ++k) {
                        ++numero;
                        copias.add({codigo(p), kPrimeraFecha.addDays(k), numero, kUsuario,
                                    QStringLiteral("<p>historia %1</p>").arg(numero)});
                        versiones.add({codigo(p), numero, QStringLiteral("Nombre %1").arg(p),
                                       QStringLiteral("Apellido %1").arg(p), kUsuario});
                    }
                }
                filas.finish();
                copias.finish();
                versiones.finish();
            });
    return *carpeta;
}

// 1,000,000 consultations of 100,000 patients over ten days, all closed but 100 spread among them.
const bench::FilledFolder& carpetaConsultas()
{
    static const bench::FilledFolder carpeta(
        QStringLiteral("modificaciones-cierre"), [](db::Database& compartida) {
            BulkInsert filas(compartida, tableOf("Consulta"),
                             {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"),
                              QStringLiteral("DIAGNOSTICO"), QStringLiteral("USUARIO")});
            for (int i = 0; i < kConsultas; ++i)
                filas.add(
                    {codigo(i % kPacientesCierre + 1), kPrimeraFecha.addDays(i / kPacientesCierre),
                     QStringLiteral("MOTIVO"),
                     i % (kConsultas / kAbiertas) == 0 ? QVariant() : QVariant(QStringLiteral("LUIS"))});
            filas.finish();
        });
    return carpeta;
}

struct Programa
{
    explicit Programa(const bench::FilledFolder& carpeta) : run(carpeta.dataDir(), carpeta.localDir())
    {
        instalarReglasDatos(*run.datos);
        UsuarioActual = kUsuario;
    }
    bench::ProgramRun run;
};

template <class Ventana> void abrirVentana(benchmark::State& state, int pacientes)
{
    const bench::FilledFolder& carpeta = carpetaPacientes(pacientes);
    Programa programa(carpeta);
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        {
            Ventana ventana;
            ventana.show();
            QCoreApplication::processEvents();
            ventana.close();
        }
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
    }
}

// Opens the 100 consultations closed by the previous round again, outside the time measured.
void reabrir(db::Database& base)
{
    base.execWrite(QStringLiteral("UPDATE %1 SET USUARIO = NULL WHERE USUARIO = ?")
                       .arg(base.identifier(QStringLiteral("Consulta"))),
                   {kUsuario}, QStringLiteral("Consulta"))
        .finish();
}

void cierre(benchmark::State& state, bool nuestro)
{
    Programa programa(carpetaConsultas());
    TDatos& datos = *programa.run.datos;
    db::Database& base = *datos.Database1;
    for (auto _ : state) {
        reabrir(base);
        if (datos.Consulta->Active())
            datos.Consulta->Refresh();
        QElapsedTimer reloj;
        reloj.start();
        int cerradas = 0;
        if (nuestro) {
            cerradas = cerrarConsultasAbiertas(datos, QStringLiteral("ConsultaDiariaP"));
        } else {
            QSqlQuery cambio =
                base.execWrite(QStringLiteral("UPDATE %1 SET USUARIO = ? WHERE USUARIO IS NULL")
                                   .arg(base.identifier(QStringLiteral("Consulta"))),
                               {kUsuario}, QStringLiteral("Consulta"));
            cerradas = cambio.numRowsAffected();
            cambio.finish();
        }
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
        if (cerradas != kAbiertas)
            state.SkipWithError("not every open consultation was closed");
        state.counters["closed"] = cerradas;
    }
}

void registerCases()
{
    for (auto* caso :
         {benchmark::RegisterBenchmark("SnapshotBrowserOpen/Ours", abrirVentana<TConsultaDiariaP>, 100000),
          benchmark::RegisterBenchmark("SnapshotBrowserOpen/Baseline", abrirVentana<TConsultaDiariaP>, 1000),
          benchmark::RegisterBenchmark("PatientVersionsOpen/Ours", abrirVentana<TPacientesP>, 100000),
          benchmark::RegisterBenchmark("PatientVersionsOpen/Baseline", abrirVentana<TPacientesP>, 1000)})
        caso->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    for (auto* caso : {benchmark::RegisterBenchmark("CloseAllOpen/Ours", cierre, true),
                       benchmark::RegisterBenchmark("CloseAllOpen/Baseline", cierre, false)})
        caso->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
