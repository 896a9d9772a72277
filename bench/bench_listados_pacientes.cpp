// The patient listings against their baselines, measured in the same run. Each case is a pair,
// <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// MissedAppointmentsPerAppointment: the missed-appointment listing as "Imprimir" makes it for
// every doctor (the scratch table filled, the template loaded, the pages laid out), timed per
// appointment of the period. Ours: a period of 100,000 appointments; Baseline: a period of 1,000;
// both on one agenda of 1,000,000 appointments, a quarter of them attended.
//
// PatientListingPerPage: the patient listing "Listado Pacientes1.rtm" of every patient printed to
// a PDF file, timed per page. Ours: 100,000 patients; Baseline: 1,000.
//
// The stores are made once per run in VELMORA_BENCH_DATA when set, else in a temporary folder; on
// PostgreSQL with VELMORA_BENCH_PGSQL.
#include "bench/BenchStores.h"
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "core/BulkInsert.h"
#include "core/TableDefinitions.h"
#include "patients_agenda/ListadoPacientes.h"
#include "patients_agenda/PacientesNoPresentados.h"
#include "platform/db/Database.h"
#include "platform/report/RenderedDocument.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTime>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace velmora;
using bench::tableOf;

constexpr int kAppointments = 1000000;
constexpr int kPerDay = 500; // ten doctors, fifty appointments each
constexpr int kDenseDays = 200;
constexpr int kPatientsOfTheAgenda = 10000;
const QDate kDenseStart(2025, 1, 1);
const QDate kEarlierStart(2010, 1, 1);

QString patientCode(int n)
{
    return QString::number(n).rightJustified(5, QLatin1Char('0'));
}

void addPatients(db::Database& shared, int count)
{
    BulkInsert patients(shared, tableOf("Pacientes"),
                        {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                         QStringLiteral("APELLIDOS"), QStringLiteral("DIRECCION"),
                         QStringLiteral("POBLACION"), QStringLiteral("TELEFONO"),
                         QStringLiteral("COMPANIA")});
    for (int p = 1; p <= count; ++p)
        patients.add({patientCode(p), QStringLiteral("Nombre %1").arg(p),
                      QStringLiteral("Apellido %1").arg(count - p),
                      QStringLiteral("Calle Mayor %1").arg(p % 200), QStringLiteral("Pueblo %1").arg(p % 50),
                      QStringLiteral("91%1").arg(p, 7, 10, QLatin1Char('0')), p % 3 + 1});
    patients.finish();
    BulkInsert companies(shared, tableOf("Companias"),
                         {QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE")});
    for (int c = 1; c <= 3; ++c)
        companies.add({c, QStringLiteral("Compañía %1").arg(c)});
    companies.finish();
}

// The agenda: the first 100,000 appointments fill the 200 days from 1 January 2025, the others the
// days from 2010 on; every fourth patient came.
const bench::FilledFolder& agendaFolder()
{
    static const bench::FilledFolder folder(QStringLiteral("faltas-agenda"), [](db::Database& shared) {
        addPatients(shared, kPatientsOfTheAgenda);
        BulkInsert doctors(shared, tableOf("Doctores"), {QStringLiteral("DOCTOR"), QStringLiteral("CLAVE")});
        for (int d = 0; d < 10; ++d)
            doctors.add({QStringLiteral("DOCTOR %1").arg(d), QStringLiteral("c%1").arg(d)});
        doctors.finish();
        BulkInsert agenda(shared, tableOf("AgendaConsulta"),
                          {QStringLiteral("MES"), QStringLiteral("DIA"), QStringLiteral("ANIO"),
                           QStringLiteral("HORA"), QStringLiteral("DOCTOR"),
                           QStringLiteral("CODIGO_PACIENTE")});
        BulkInsert visits(shared, tableOf("Consulta"),
                          {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA")});
        const int dense = kPerDay * kDenseDays;
        for (int i = 0; i < kAppointments; ++i) {
            const QDate day =
                i < dense ? kDenseStart.addDays(i / kPerDay) : kEarlierStart.addDays((i - dense) / kPerDay);
            const int j = i % kPerDay;
            const QString hour = QTime(8, 0).addSecs(600 * (j % 50)).toString(QStringLiteral("hh:mm"));
            const QString patient = patientCode(i % kPatientsOfTheAgenda + 1);
            agenda.add(
                {day.month(), day.day(), day.year(), hour, QStringLiteral("DOCTOR %1").arg(j / 50), patient});
            if (i % 4 == 0)
                visits.add({patient, day});
        }
        agenda.finish();
        visits.finish();
    });
    return folder;
}

void missedAppointments(benchmark::State& state, int days)
{
    const bench::FilledFolder& folder = agendaFolder();
    bench::ProgramRun run(folder.dataDir(), folder.localDir());
    const faltas::PeticionFaltas request{.desde = kDenseStart,
                                         .hasta = kDenseStart.addDays(days - 1),
                                         .dePaciente = patientCode(1),
                                         .aPaciente = patientCode(kPatientsOfTheAgenda)};
    const qint64 appointments = qint64(days) * kPerDay;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const faltas::ResultadoFaltas result = faltas::llenarFaltas(*run.datos, request);
        faltas::InformeFaltas listing(*run.datos);
        report::Report report;
        listing.preparar(report, true);
        auto pages = report.render();
        benchmark::DoNotOptimize(pages.get());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / double(appointments));
        state.counters["rows"] = double(result.faltas);
        state.counters["pages"] = pages ? pages->pageCount() : 0;
    }
}

const bench::FilledFolder& patientFolder(int patients)
{
    static std::map<int, std::unique_ptr<bench::FilledFolder>> folders;
    auto& folder = folders[patients];
    if (!folder)
        folder = std::make_unique<bench::FilledFolder>(
            QStringLiteral("listado-pacientes-%1").arg(patients),
            [patients](db::Database& shared) { addPatients(shared, patients); });
    return *folder;
}

void patientListing(benchmark::State& state, int patients)
{
    const bench::FilledFolder& folder = patientFolder(patients);
    bench::ProgramRun run(folder.dataDir(), folder.localDir());
    const QString pdf =
        QDir(bench::sharedFolder()).filePath(QStringLiteral("listado-pacientes-%1.pdf").arg(patients));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        db::Query& query = *run.consultas->CPacientes;
        if (!listado::abrirListadoPacientes(query, {}))
            qFatal("no patients");
        report::Report report;
        listado::prepararListadoPacientes(report, QStringLiteral("Listado Pacientes1.rtm"), *run.datos, query,
                                          false);
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setOutputFileName(pdf);
        auto pages = report.render();
        report.printRendered(*pages);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / double(pages->pageCount()));
        state.counters["pages"] = pages->pageCount();
        query.Close();
    }
}

// The templates of the listings in the "Datos" folder beside the program.
void installTemplates()
{
    bench::installTemplates(QStringLiteral(VELMORA_REPORTS_DIR),
                            {"Listado Faltas Citas.rtm", "Listado Pacientes1.rtm"});
}

void registerCases()
{
    installTemplates();
    for (auto* benchmark :
         {benchmark::RegisterBenchmark("MissedAppointmentsPerAppointment/Ours", missedAppointments,
                                       kDenseDays),
          benchmark::RegisterBenchmark("MissedAppointmentsPerAppointment/Baseline", missedAppointments, 2),
          benchmark::RegisterBenchmark("PatientListingPerPage/Ours", patientListing, 100000),
          benchmark::RegisterBenchmark("PatientListingPerPage/Baseline", patientListing, 1000)})
        benchmark->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
