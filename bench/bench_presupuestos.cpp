// The budgets against their baselines, measured in the same run. Each case is a pair,
// <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// SummaryOfAMonth: the budget summary as "Imprimir" of its window makes it (the budgets of one
// month and every patient selected, the template loaded, every budget's lines shown, the pages
// laid out). Ours: the month's 100 budgets among 100,000 budgets with 1,000,000 lines.
// Baseline: the same 100 budgets among 1,000 with 10,000 lines. The ratio shows how much the size
// of the tables costs the summary.
//
// OpenBudgetWindow: the standard budgets window opened on the last budget (created, shown, its
// grid's first page drawn) and closed. Ours: among 100,000 budgets; Baseline: among 1,000.
//
// The stores are made once per run in VELMORA_BENCH_DATA when set, else in a temporary folder.
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "billing/ConPresupuestoEstandar.h"
#include "billing/Presupuestos.h"
#include "billing/ResumenPresupuestos.h"
#include "core/BulkInsert.h"
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/report/RenderedDocument.h"
#include "platform/report/Report.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FormBase.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velmora;
using bench::tableOf;

constexpr int kLinesPerBudget = 10;
constexpr int kPatients = 1000;
constexpr int kBudgetsOfTheMonth = 100;
const QDate kMonth(2024, 3, 1);

QString patientCode(int n)
{
    return QString::number(n).rightJustified(5, QLatin1Char('0'));
}

// A data folder with `budgets` budgets of ten lines each, the first 100 of them in March 2024 and
// the rest spread over the years before, and a thousand patients.
bench::FilledFolder budgetFolder(int budgets)
{
    return bench::FilledFolder(QStringLiteral("presupuestos-%1").arg(budgets), [&](db::Database& shared) {
        BulkInsert patients(shared, tableOf("Pacientes"),
                            {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                             QStringLiteral("APELLIDOS"), QStringLiteral("COMPANIA")});
        for (int p = 1; p <= kPatients; ++p)
            patients.add({patientCode(p), QStringLiteral("Nombre %1").arg(p),
                          QStringLiteral("Apellido %1").arg(kPatients - p), 1});
        patients.finish();
        BulkInsert headers(shared, tableOf("PresupuestosCabecera"),
                           {QStringLiteral("NUMERO_PRESUPUESTO"), QStringLiteral("FECHA_PRESUPUESTO"),
                            QStringLiteral("FECHA_VALIDEZ"), QStringLiteral("CODIGO_PACIENTE"),
                            QStringLiteral("TOTAL"), QStringLiteral("CONTADOR_PRESUPUESTO"),
                            QStringLiteral("DOCTOR")});
        BulkInsert lines(shared, tableOf("Presupuestos"),
                         {QStringLiteral("NUMERO_PRESUPUESTO"), QStringLiteral("CODIGO_PACIENTE"),
                          QStringLiteral("FECHA"), QStringLiteral("CODIGO_PRUEBA"),
                          QStringLiteral("NOMBRE_PRUEBA"), QStringLiteral("PRECIO"),
                          QStringLiteral("CANTIDAD"), QStringLiteral("TOTAL"), QStringLiteral("DESCUENTO")});
        for (int i = 1; i <= budgets; ++i) {
            const QString number = presupuestos::textoNumero(i);
            const QDate date =
                i <= kBudgetsOfTheMonth ? kMonth.addDays(i % 28) : QDate(2000, 1, 1).addDays(i % 8000);
            const QString patient = patientCode(i % kPatients + 1);
            headers.add(
                {number, date, date.addDays(90), patient, 10.0 * kLinesPerBudget, i, QStringLiteral("ANA")});
            for (int l = 0; l < kLinesPerBudget; ++l)
                lines.add({number, patient, date, l + 1, QStringLiteral("CONCEPTO %1").arg(l + 1), 10.0, 1,
                           10.0, 0.0});
        }
        headers.finish();
        lines.finish();
    });
}

// The templates of the summary in the "Datos" folder beside the program.
void installTemplates()
{
    bench::installTemplates(
        QStringLiteral(VELMORA_REPORTS_DIR),
        {"Impreso Listado Resumen Presupuestos.rtm", "Impreso Listado Resumen Presupuestos2.rtm"});
}

using Run = bench::ProgramRun;

void summaryOfAMonth(benchmark::State& state, int budgets)
{
    const bench::FilledFolder folder = budgetFolder(budgets);
    installTemplates();
    Run run(folder);
    db::Table& empresas = *run.datos->Empresas;
    empresas.Open();
    const auto [first, last] = presupuestos::pacientesExtremos(*run.datos);
    const presupuestos::RangoResumen range{
        .dePaciente = first, .aPaciente = last, .desde = kMonth, .hasta = kMonth.addMonths(1).addDays(-1)};
    for (auto _ : state) {
        presupuestos::ResumenPresupuestos summary(*run.datos);
        if (!summary.seleccionar(range))
            qFatal("no budgets in the month");
        report::Report report;
        summary.preparar(report, empresas, false, true, false);
        auto pages = report.render();
        benchmark::DoNotOptimize(pages.get());
    }
}

void openBudgetWindow(benchmark::State& state, int budgets)
{
    const bench::FilledFolder folder = budgetFolder(budgets);
    Run run(folder);
    for (auto _ : state) {
        auto window = std::make_unique<TPresupuestoEstandar>();
        window->resize(800, 558);
        window->show();
        window->grab(); // lays out and paints the window, its grid's first page included
        benchmark::DoNotOptimize(window->CampoPedido->text());
        window->close();
        window.reset();
    }
}

void registerCases()
{
    for (auto* benchmark :
         {benchmark::RegisterBenchmark("SummaryOfAMonth/Ours", summaryOfAMonth, 100000),
          benchmark::RegisterBenchmark("SummaryOfAMonth/Baseline", summaryOfAMonth, 1000),
          benchmark::RegisterBenchmark("OpenBudgetWindow/Ours", openBudgetWindow, 100000),
          benchmark::RegisterBenchmark("OpenBudgetWindow/Baseline", openBudgetWindow, 1000)})
        benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
