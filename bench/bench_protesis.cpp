// The prosthesis store windows against their baselines, measured in the same run. Each case is a
// pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// OpenIntroProtesis: the dialog that adds a line to a prosthesis order opened (created, shown,
// laid out and painted, its patient and doctor lists ready) and closed. Ours: on the demo folder's
// 100,000 patients. Baseline: the same on a demo folder of 1,000 patients. The ratio shows how much
// the number of patients costs the dialog.
//
// OpenValidationProtesis: the validation dialog of the prosthesis deliveries opened (its list of
// pending order lines read) and closed on a delivery of the laboratory every order was sent to.
// Ours: over 100,000 prosthesis order lines, 50 of them pending. Baseline: over 1,000 lines, 50
// pending.
//
// The folders are made once per run (bench/DemoFolder.h, bench::buildOnce); with
// VELMORA_BENCH_PGSQL set their stores are on PostgreSQL.
#include "bench/BenchStores.h"
#include "bench/DemoFolder.h"
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "core/BulkInsert.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/TableDefinitions.h"
#include "store/Almacen.h"
#include "store/ConIntroProtesis.h"
#include "store/ConValidarPedidoProveedor2.h"

#include <QDate>
#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velmora;
using bench::tableOf;

constexpr int kLinesPerOrder = 10;
constexpr int kPending = 50;
constexpr int kPatientsBaseline = 1000;

void openIntroProtesis(benchmark::State& state, int patients)
{
    bench::DemoFolder& folder = bench::DemoFolder::withPatients(patients);
    bench::ProgramRun run(folder.dataDir(), folder.localDir());
    for (auto _ : state) {
        auto dialog = std::make_unique<TIntroProtesis>();
        dialog->show();
        dialog->grab(); // lays out and paints the dialog
        benchmark::DoNotOptimize(dialog->isVisible());
        dialog->close();
        dialog.reset();
    }
}

// A data folder with one prosthesis delivery "0001" of laboratory "00001" and `orderLines`
// prosthesis order lines of ten per order, every order sent to that laboratory, `kPending` of
// the lines not delivered yet (REALIZADO empty), the others delivered.
QString validationFolder(int orderLines)
{
    return bench::FilledFolder(
               QStringLiteral("protesis-validar-%1").arg(orderLines),
               [orderLines](db::Database& shared) {
                   BulkInsert entries(shared, tableOf("EntradaProtesis"),
                                      {QStringLiteral("NUMERO_ENTRADA"), QStringLiteral("FECHA_ENTRADA"),
                                       QStringLiteral("CODIGO_PROVEEDOR"), QStringLiteral("TOTAL")});
                   entries.add({QStringLiteral("0001"), QDate(2024, 1, 1), QStringLiteral("00001"), 0.0});
                   entries.finish();
                   BulkInsert orders(shared, tableOf("PedidoProtesis"),
                                     {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("FECHA_PEDIDO"),
                                      QStringLiteral("CODIGO_PROVEEDOR")});
                   for (int o = 0; o < orderLines / kLinesPerOrder; ++o)
                       orders.add({almacen::numeroDocumento(o + 1), QDate(2020, 1, 1).addDays(o % 1500),
                                   QStringLiteral("00001")});
                   orders.finish();
                   BulkInsert lines(shared, tableOf("PedidoProtesisLineas"),
                                    {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("CODIGO_ARTICULO"),
                                     QStringLiteral("DESCRIPCION"), QStringLiteral("CANTIDAD"),
                                     QStringLiteral("REALIZADO"), QStringLiteral("PIEZA"),
                                     QStringLiteral("COLOR"), QStringLiteral("CODIGO_PACIENTE"),
                                     QStringLiteral("PACIENTE"), QStringLiteral("CODIGO_PROVEEDOR")});
                   for (int l = 0; l < orderLines; ++l)
                       lines.add(
                           {almacen::numeroDocumento(l / kLinesPerOrder + 1),
                            almacen::codigoCatalogo(l % 100 + 1), QStringLiteral("CORONA METAL-CERÁMICA"), 1,
                            l % (orderLines / kPending) == 0 ? QVariant() : QVariant(QStringLiteral("SI")),
                            QStringLiteral("16"), QStringLiteral("A2"), QString::number(l % 1000 + 1),
                            QStringLiteral("GARCÍA LÓPEZ, ANA"), QStringLiteral("00001")});
                   lines.finish();
                   BulkInsert catalogue(shared, tableOf("Materiales"),
                                        {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"),
                                         QStringLiteral("PRECIO"), QStringLiteral("IVA")});
                   for (int a = 1; a <= 100; ++a)
                       catalogue.add(
                           {almacen::codigoCatalogo(a), QStringLiteral("CORONA Nº%1").arg(a), 90.0, 0});
                   catalogue.finish();
               })
        .root();
}

void openValidation(benchmark::State& state, int orderLines)
{
    const QString root = validationFolder(orderLines);
    bench::ProgramRun run(QDir(root).filePath(QStringLiteral("datos")),
                          QDir(root).filePath(QStringLiteral("local")));
    TDatos& datos = *run.datos;
    for (db::Table* table : {datos.EntradaProtesis, datos.EntradaProtesisLineas, datos.Materiales})
        table->Open();
    datos.EntradaProtesis->FindKey({QStringLiteral("0001")});
    for (auto _ : state) {
        auto dialog = std::make_unique<TValidarPedidoProveedor2>();
        if (dialog->pendientes().size() != kPending)
            state.SkipWithError("50 pending lines expected");
        dialog->close();
        dialog.reset();
    }
}

void registerCases()
{
    for (auto* benchmark :
         {benchmark::RegisterBenchmark("OpenIntroProtesis/Ours", openIntroProtesis, bench::kPatients),
          benchmark::RegisterBenchmark("OpenIntroProtesis/Baseline", openIntroProtesis, kPatientsBaseline),
          benchmark::RegisterBenchmark("OpenValidationProtesis/Ours", openValidation, 100000),
          benchmark::RegisterBenchmark("OpenValidationProtesis/Baseline", openValidation, 1000)})
        benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
