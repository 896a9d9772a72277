// The billing listings that gather the charge lines against their baselines, measured in the same
// run. Each case is a pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
// The store holds 1,000,000 charged lines over 1,000 days (about 30,000 a month), each a
// consultation of its own earning commissions for one or two commissionists (1,500,000 rows).
//
// CommissionListingMonth: the commission listing of one month as "Imprimir" makes it for every
// company and commissionist (the scratch tables filled, the template loaded, the pages laid out).
// Baseline: one raw SQL statement of the same sums per commissionist (each commission row counted
// once), read to the end.
//
// CompanyListingMonth: the listing of consultations by company of one month for every company and
// doctor, by the same measure. Baseline: one raw SQL statement of the same sums per company.
//
// The store is made once per run in VELMORA_BENCH_DATA when set, else in a temporary folder; on
// PostgreSQL with VELMORA_BENCH_PGSQL.
#include "bench/BenchStores.h"
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "billing/ListadosFacturacion.h"
#include "core/BulkInsert.h"
#include "core/ColumnaIndexada.h"
#include "platform/db/Database.h"
#include "platform/report/RenderedDocument.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace velmora;
using bench::tableOf;
using db::FieldType;

constexpr int kLines = 1000000;
constexpr int kPerDay = 1000;
constexpr int kPatients = 20000;
constexpr int kDoctors = 10;
constexpr int kCompanies = 5;
const QDate kStart(2023, 1, 1);
// A month in the middle of the lines.
const QDate kMonthFrom(2024, 3, 1);
const QDate kMonthTo(2024, 3, 31);

QString patientCode(int n)
{
    return QString::number(n).rightJustified(10, QLatin1Char('0'));
}

QString doctor(int d)
{
    return QStringLiteral("DOCTOR %1").arg(d % kDoctors);
}

const bench::FilledFolder& chargesFolder()
{
    static const bench::FilledFolder folder(QStringLiteral("listados-facturacion"), [](db::Database& shared) {
        BulkInsert patients(
            shared, tableOf("Pacientes"),
            {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"), QStringLiteral("APELLIDOS")});
        for (int p = 0; p < kPatients; ++p)
            patients.add(
                {patientCode(p), QStringLiteral("Nombre %1").arg(p), QStringLiteral("Apellido %1").arg(p)});
        patients.finish();
        BulkInsert companies(shared, tableOf("Companias"),
                             {QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE")});
        for (int c = 1; c <= kCompanies; ++c)
            companies.add({c, QStringLiteral("Compañía %1").arg(c)});
        companies.finish();
        BulkInsert concepts(shared, tableOf("Pruebas"),
                            {QStringLiteral("CODIGO_PRUEBA"), QStringLiteral("NOMBRE_PRUEBA")});
        for (int c = 1; c <= 10; ++c)
            concepts.add({c, QStringLiteral("Concepto %1").arg(c)});
        concepts.finish();
        BulkInsert users(shared, tableOf("Doctores"), {QStringLiteral("DOCTOR"), QStringLiteral("CLAVE")});
        for (int d = 0; d < kDoctors; ++d)
            users.add({doctor(d), QStringLiteral("c%1").arg(d)});
        users.finish();

        BulkInsert lines(
            shared, tableOf("CosteConsulta"),
            {QStringLiteral("DOCTOR"), QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"),
             QStringLiteral("COMPANIA"), QStringLiteral("CODIGO_PRUEBA"), QStringLiteral("PRECIO"),
             QStringLiteral("DESCRIPCION"), QStringLiteral("NUMERO_FACTURA"), QStringLiteral("COMISION")});
        BulkInsert earnings(shared, tableOf("ComisionesConsulta"),
                            {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"),
                             QStringLiteral("COMISIONISTA"), QStringLiteral("CODIGO_PRUEBA"),
                             QStringLiteral("COMISION")});
        for (int i = 0; i < kLines; ++i) {
            const QDate day = kStart.addDays(i / kPerDay);
            const QString patient = patientCode(i % kPatients);
            const int conceptCode = i % 10 + 1;
            const double price = 10.0 + i % 90;
            const double first = price / 10.0;
            const double second = i % 2 == 0 ? price / 20.0 : 0.0;
            lines.add({doctor(i), patient, day, i % kCompanies + 1, conceptCode, price,
                       QStringLiteral("Concepto %1").arg(conceptCode), i + 1, first + second});
            earnings.add({patient, day, doctor(i), conceptCode, first});
            if (second != 0.0)
                earnings.add({patient, day, doctor(i + 1), conceptCode, second});
        }
        lines.finish();
        earnings.finish();
    });
    return folder;
}

void commissionListing(benchmark::State& state)
{
    const bench::FilledFolder& folder = chargesFolder();
    bench::ProgramRun run(folder.dataDir(), folder.localDir());
    const listadosfact::PeticionComisiones request{
        kMonthFrom, kMonthTo, {}, {}, listadosfact::Detalle::Ninguno};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (listadosfact::llenarComisiones(*run.datos, request) == 0 &&
            !listadosfact::hayLineasComisiones(*run.datos, request))
            qFatal("no lines");
        listadosfact::InformeAuxiliar listing(*run.datos, QStringLiteral("AuxComisiones"),
                                              QStringLiteral("AuxDetalleComisiones"),
                                              QStringLiteral("COMISIONISTA"), FieldType::String);
        report::Report report;
        listing.preparar(report, listadosfact::plantillaComisiones(true), {.sinMembrete = true});
        auto pages = report.render();
        benchmark::DoNotOptimize(pages.get());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["pages"] = pages ? pages->pageCount() : 0;
    }
}

// The same sums per commissionist in one statement of the store's own: each commission row once,
// with the price of the lines that earned it.
void commissionBaseline(benchmark::State& state)
{
    const bench::FilledFolder& folder = chargesFolder();
    bench::ProgramRun run(folder.dataDir(), folder.localDir());
    db::Database& d = *run.datos->Database1;
    const auto k = [&](const char* column, FieldType type, const char* alias) {
        return columnaIndexada(d, QString::fromLatin1(column), type, QString::fromLatin1(alias));
    };
    const QString sql =
        QStringLiteral(
            "SELECT f.COMISIONISTA, SUM(f.PRECIO), SUM(f.COMISION) FROM ("
            "SELECT k.COMISIONISTA AS COMISIONISTA, SUM(c.PRECIO) AS PRECIO, MIN(k.COMISION) AS COMISION "
            "FROM CosteConsulta c JOIN ComisionesConsulta k ON %1 = %2 AND %3 = %4 AND %5 = %6 "
            "WHERE c.FECHA >= ? AND c.FECHA <= ? AND c.NUMERO_FACTURA IS NOT NULL "
            "GROUP BY k.CODIGO_PACIENTE, k.FECHA, k.CODIGO_PRUEBA, k.COMISIONISTA) f GROUP BY f.COMISIONISTA")
            .arg(k("CODIGO_PACIENTE", FieldType::String, "k"), k("CODIGO_PACIENTE", FieldType::String, "c"),
                 k("FECHA", FieldType::Date, "k"), k("FECHA", FieldType::Date, "c"),
                 k("CODIGO_PRUEBA", FieldType::Integer, "k"), k("CODIGO_PRUEBA", FieldType::Integer, "c"));
    const QVariantList values{d.toSql(FieldType::Date, kMonthFrom), d.toSql(FieldType::Date, kMonthTo)};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q = d.exec(sql, values);
        double total = 0.0;
        while (q.next())
            total += q.value(2).toDouble();
        q.finish();
        benchmark::DoNotOptimize(total);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void companyListing(benchmark::State& state)
{
    const bench::FilledFolder& folder = chargesFolder();
    bench::ProgramRun run(folder.dataDir(), folder.localDir());
    const listadosfact::PeticionConsultas request{kMonthFrom, kMonthTo, 1,
                                                  kCompanies, {},       listadosfact::Detalle::Ninguno};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (listadosfact::llenarConsultas(*run.datos, request) == 0 &&
            !listadosfact::hayLineasConsultas(*run.datos, request))
            qFatal("no lines");
        listadosfact::InformeAuxiliar listing(*run.datos, QStringLiteral("AuxCompania"),
                                              QStringLiteral("AuxDetalleCompania"),
                                              QStringLiteral("COMPANIA"), FieldType::Integer);
        report::Report report;
        listing.preparar(report, listadosfact::plantillaConsultas(true, true), {.sinMembrete = true});
        auto pages = report.render();
        benchmark::DoNotOptimize(pages.get());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["pages"] = pages ? pages->pageCount() : 0;
    }
}

// The same sums per company in one statement of the store's own.
void companyBaseline(benchmark::State& state)
{
    const bench::FilledFolder& folder = chargesFolder();
    bench::ProgramRun run(folder.dataDir(), folder.localDir());
    db::Database& d = *run.datos->Database1;
    const QString sql =
        QStringLiteral("SELECT c.COMPANIA, MIN(e.NOMBRE), SUM(c.PRECIO), SUM(c.COMISION) "
                       "FROM CosteConsulta c JOIN Companias e ON %1 = %2 "
                       "WHERE c.FECHA >= ? AND c.FECHA <= ? AND c.COMPANIA >= ? AND c.COMPANIA <= ? "
                       "GROUP BY c.COMPANIA")
            .arg(columnaIndexada(d, QStringLiteral("COMPANIA"), FieldType::Integer, QStringLiteral("e")),
                 columnaIndexada(d, QStringLiteral("COMPANIA"), FieldType::Integer, QStringLiteral("c")));
    const QVariantList values{d.toSql(FieldType::Date, kMonthFrom), d.toSql(FieldType::Date, kMonthTo), 1,
                              kCompanies};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q = d.exec(sql, values);
        double total = 0.0;
        while (q.next())
            total += q.value(2).toDouble();
        q.finish();
        benchmark::DoNotOptimize(total);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// The templates of the listings in the "Datos" folder beside the program.
void installTemplates()
{
    bench::installTemplates(QStringLiteral(VELMORA_REPORTS_DIR),
                            {"Impreso Listado Comisiones.rtm", "Impreso Listado Consulta Comision.rtm"});
}

void registerCases()
{
    installTemplates();
    for (auto* benchmark :
         {benchmark::RegisterBenchmark("CommissionListingMonth/Ours", commissionListing),
          benchmark::RegisterBenchmark("CommissionListingMonth/Baseline", commissionBaseline),
          benchmark::RegisterBenchmark("CompanyListingMonth/Ours", companyListing),
          benchmark::RegisterBenchmark("CompanyListingMonth/Baseline", companyBaseline)})
        benchmark->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
