// The store's summaries and listings against their baselines, measured in the same run. Each case
// is a pair, <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// OrderSummaryOfAMonth: the material order summary as "Imprimir" of its window makes it (the
// orders of one month, every supplier and article, the template loaded, every order's lines
// shown, the pages laid out). Ours: the month's 100 orders among 100,000 orders with 1,000,000
// lines. Baseline: the same 100 orders among 1,000 with 10,000 lines.
//
// ConsumablesListingPerPage: the consumables listing by code (the window's default order) written
// to a PDF file, the time divided by its pages. Ours: 100,000 articles; Baseline: 1,000. The ratio
// shows how much a larger catalogue costs each printed page. ConsumablesByDescriptionPerPage: the
// same ordered by description, which has no index: the sort grows as n log n.
//
// The stores are made once per run in VELMORA_BENCH_DATA when set, else in a temporary folder.
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "core/BulkInsert.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "platform/report/Output.h"
#include "platform/report/RenderedDocument.h"
#include "platform/report/Report.h"
#include "store/ListadosAlmacen.h"
#include "store/ResumenesAlmacen.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace velmora;
using bench::tableOf;

constexpr int kLinesPerOrder = 10;
constexpr int kOrdersOfTheMonth = 100;
constexpr int kArticles = 500;
const QDate kMonth(2024, 3, 1);

QString code(int n, int width)
{
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

// `orders` material orders of ten lines each from 20 suppliers, the first 100 in March 2024 and
// the rest spread over the years before, and 500 consumables.
bench::FilledFolder orderFolder(int orders)
{
    return bench::FilledFolder(QStringLiteral("pedidos-material-%1").arg(orders), [&](db::Database& shared) {
        BulkInsert articles(
            shared, tableOf("Materiales"),
            {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"), QStringLiteral("FUNGIBLE")});
        for (int a = 1; a <= kArticles; ++a)
            articles.add({code(a, 5), QStringLiteral("ARTICULO %1").arg(a), QStringLiteral("SI")});
        articles.finish();
        BulkInsert suppliers(shared, tableOf("Proveedores"),
                             {QStringLiteral("CODIGO_PROVEEDORES"), QStringLiteral("DESCRIPCION")});
        for (int s = 1; s <= 20; ++s)
            suppliers.add({code(s, 5), QStringLiteral("PROVEEDOR %1").arg(s)});
        suppliers.finish();
        BulkInsert headers(shared, tableOf("PedidoArticulo"),
                           {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("FECHA_PEDIDO"),
                            QStringLiteral("CODIGO_PROVEEDOR"), QStringLiteral("NOMBRE_PROVEEDOR"),
                            QStringLiteral("TOTAL"), QStringLiteral("ACEPTADO")});
        BulkInsert lines(shared, tableOf("PedidoArticulosLineas"),
                         {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("CODIGO_ARTICULO"),
                          QStringLiteral("DESCRIPCION"), QStringLiteral("CANTIDAD"), QStringLiteral("PRECIO"),
                          QStringLiteral("IVA"), QStringLiteral("DESCUENTO"), QStringLiteral("IMPORTE"),
                          QStringLiteral("CODIGO_PROVEEDOR")});
        for (int i = 1; i <= orders; ++i) {
            const QString number = code(i, 10);
            const QDate date =
                i <= kOrdersOfTheMonth ? kMonth.addDays(i % 28) : QDate(2000, 1, 1).addDays(i % 8000);
            const QString supplier = code(i % 20 + 1, 5);
            headers.add({number, date, supplier, QStringLiteral("PROVEEDOR"), 10.0 * kLinesPerOrder,
                         QStringLiteral("SI")});
            for (int l = 0; l < kLinesPerOrder; ++l) {
                const int article = (i * kLinesPerOrder + l) % kArticles + 1;
                lines.add({number, code(article, 5), QStringLiteral("ARTICULO %1").arg(article), 1, 10.0, 16,
                           0, 10.0, supplier});
            }
        }
        headers.finish();
        lines.finish();
    });
}

// `articles` consumables with descriptions in no particular order.
bench::FilledFolder catalogueFolder(int articles)
{
    return bench::FilledFolder(QStringLiteral("materiales-%1").arg(articles), [&](db::Database& shared) {
        BulkInsert rows(shared, tableOf("Materiales"),
                        {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"),
                         QStringLiteral("EXISTENCIAS"), QStringLiteral("PRECIO"),
                         QStringLiteral("FUNGIBLE")});
        for (int a = 1; a <= articles; ++a)
            rows.add({code(a, 8),
                      QStringLiteral("MATERIAL %1").arg((a * 7919) % articles, 6, 10, QLatin1Char('0')),
                      a % 50, 1.25 * (a % 400), QStringLiteral("SI")});
        rows.finish();
    });
}

// The templates in the "Datos" folder beside the program.
void installTemplates()
{
    bench::installTemplates(
        QStringLiteral(VELMORA_REPORTS_DIR),
        {"Impreso Listado Resumen Pedidos Materiales.rtm", "Impreso Listado MaterialesF.rtm"});
}

using Run = bench::ProgramRun;

void orderSummaryOfAMonth(benchmark::State& state, int orders)
{
    const bench::FilledFolder folder = orderFolder(orders);
    installTemplates();
    Run run(folder);
    db::Table& empresas = *run.datos->Empresas;
    empresas.Open();
    const almacen::ClaseResumen& clase = almacen::kResumenPedidosMateriales;
    int pages = 0;
    for (auto _ : state) {
        // The window's defaults: the first to the last code of each list.
        almacen::RangosResumen choices(*run.datos, clase);
        const auto [firstArticle, lastArticle] = choices.extremosArticulos();
        const auto [firstSupplier, lastSupplier] = choices.extremosProveedores();
        almacen::ResumenAlmacen summary(*run.datos, clase);
        if (!summary.seleccionar({kMonth, kMonth.addMonths(1).addDays(-1), firstArticle, lastArticle,
                                  firstSupplier, lastSupplier}))
            qFatal("no orders in the month");
        report::Report report;
        summary.preparar(report, empresas, false, true, false);
        auto doc = report.render();
        pages = doc->pageCount();
        benchmark::DoNotOptimize(doc.get());
    }
    state.counters["pages"] = pages;
}

void consumablesListingPerPage(benchmark::State& state, int articles, bool byDescription)
{
    const bench::FilledFolder folder = catalogueFolder(articles);
    installTemplates();
    Run run(folder);
    db::Table& empresas = *run.datos->Empresas;
    empresas.Open();
    const QString pdf = QDir(bench::sharedFolder()).filePath(QStringLiteral("listado-%1.pdf").arg(articles));
    const almacen::ListadoCatalogo listing{almacen::Catalogo::Materiales, false, byDescription};
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        db::Query& query = *run.consultas->CMateriales;
        if (!almacen::abrirListado(query, listing))
            qFatal("no consumables");
        report::Report report;
        almacen::prepararListado(report, query, empresas, listing, false, false);
        report.setDeviceType(QStringLiteral("PDFFile"));
        report.setOutputFileName(pdf);
        auto doc = report.render();
        pages = doc->pageCount();
        report::writePdf(*doc, pdf);
        query.Close();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9 / std::max(1, pages));
    }
    state.counters["pages"] = pages;
}

void registerCases()
{
    for (auto* benchmark :
         {benchmark::RegisterBenchmark("OrderSummaryOfAMonth/Ours", orderSummaryOfAMonth, 100000),
          benchmark::RegisterBenchmark("OrderSummaryOfAMonth/Baseline", orderSummaryOfAMonth, 1000)})
        benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
    for (auto* benchmark : {benchmark::RegisterBenchmark("ConsumablesListingPerPage/Ours",
                                                         consumablesListingPerPage, 100000, false),
                            benchmark::RegisterBenchmark("ConsumablesListingPerPage/Baseline",
                                                         consumablesListingPerPage, 1000, false),
                            benchmark::RegisterBenchmark("ConsumablesByDescriptionPerPage/Ours",
                                                         consumablesListingPerPage, 100000, true),
                            benchmark::RegisterBenchmark("ConsumablesByDescriptionPerPage/Baseline",
                                                         consumablesListingPerPage, 1000, true)})
        benchmark->Unit(benchmark::kMillisecond)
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
