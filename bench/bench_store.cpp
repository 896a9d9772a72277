// The store against its baselines, measured in the same run. Each case is a pair, <Case>/Ours and
// <Case>/Baseline; bench/run prints ours / baseline.
//
// OpenOrderWindow: the material orders window opened (created, shown, its grid's first page
// drawn) and closed, as the menu does it. Ours: on the last of 100,000 orders with 1,000,000
// lines. Baseline: the same on the last of 1,000 orders with 10,000 lines. The ratio shows how
// much the size of the store costs the window.
//
// SearchArticles: the catalogue search by a fragment of the description over 100,000 articles.
// Ours: "Buscar" of the search dialog as it runs it (the query CMateriales rewritten and opened)
// and the first seven rows its list shows. Baseline: the statement the search stands for,
// "SELECT * FROM Materiales WHERE UPPER(DESCRIPCION) LIKE '%TOR%' ORDER BY CODIGO", with the
// pattern bound, stepped to its last row on a plain sqlite3 connection with the same text
// functions.
//
// AddEntryLine: one typed line added to a goods entry (the line, the material's stock and prices,
// the entry's total, in one transaction). Ours: with 1,000,000 entry lines already stored.
// Baseline: with 1,000.
//
// OpenValidation: the order validation dialog opened (its list of pending lines read) and closed
// on an entry of the supplier every order was sent to. Ours: over 100,000 order lines of accepted
// orders, 50 of them pending. Baseline: over 1,000 lines, 50 pending.
//
// The stores are made once per run in VELMORA_BENCH_DATA when set, else in a temporary folder.
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "core/BulkInsert.h"
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FormBase.h"
#include "store/Almacen.h"
#include "store/BusquedasAlmacen.h"
#include "store/ConPedidoMaterial.h"
#include "store/ConValidarPedidoProveedor.h"
#include "store/LineasAlmacen.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

using namespace velmora;
using bench::tableOf;

constexpr int kArticles = 100000;
constexpr int kLinesPerOrder = 10;
constexpr int kRowsShown = 7;

const char* const kWords[] = {"GUANTE", "TORUNDA", "GASA", "AGUJA",  "JERINGA",  "ANESTESIA", "COMPOSITE",
                              "FRESA",  "LIMA",    "CONO", "RESINA", "ALGINATO", "TORNILLO",  "MASCARILLA"};

// A data folder with `orders` material orders of ten lines each and `articles` articles.
bench::FilledFolder storeFolder(int orders, int articles)
{
    return bench::FilledFolder(
        QStringLiteral("almacen-%1-%2").arg(orders).arg(articles), [&](db::Database& shared) {
            BulkInsert headers(shared, tableOf("PedidoArticulo"),
                               {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("FECHA_PEDIDO"),
                                QStringLiteral("CODIGO_PROVEEDOR"), QStringLiteral("NOMBRE_PROVEEDOR"),
                                QStringLiteral("TOTAL")});
            BulkInsert lines(shared, tableOf("PedidoArticulosLineas"),
                             {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("CODIGO_ARTICULO"),
                              QStringLiteral("DESCRIPCION"), QStringLiteral("CANTIDAD"),
                              QStringLiteral("PRECIO"), QStringLiteral("IVA"), QStringLiteral("IMPORTE")});
            const QDate start(2020, 1, 1);
            for (int i = 1; i <= orders; ++i) {
                const QString number = almacen::numeroDocumento(i);
                headers.add({number, start.addDays(i % 1500), QStringLiteral("00001"),
                             QStringLiteral("DEPÓSITO DENTAL"), 121.0});
                for (int l = 0; l < kLinesPerOrder; ++l)
                    lines.add({number, almacen::codigoCatalogo((i * kLinesPerOrder + l) % articles + 1),
                               QString::fromLatin1(kWords[l]), 1, 10.0, 21, 12.1});
            }
            headers.finish();
            lines.finish();
            BulkInsert catalogue(shared, tableOf("Materiales"),
                                 {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"),
                                  QStringLiteral("FUNGIBLE"), QStringLiteral("PRECIO"),
                                  QStringLiteral("IVA")});
            for (int a = 1; a <= articles; ++a) {
                const QString description =
                    QStringLiteral("%1 %2 Nº%3")
                        .arg(QString::fromLatin1(kWords[a % 14]), QString::fromLatin1(kWords[(a / 14) % 14]))
                        .arg(a);
                catalogue.add({almacen::codigoCatalogo(a), description.left(30),
                               a % 3 ? QVariant(QStringLiteral("SI")) : QVariant(), 1.5, 21});
            }
            catalogue.finish();
        });
}

// The data module and query module of a run over a store folder.
using Run = bench::ProgramRun;

void openOrderWindow(benchmark::State& state, int orders)
{
    const bench::FilledFolder folder = storeFolder(orders, 1000);
    Run run(folder);
    for (auto _ : state) {
        auto window = std::make_unique<TPedidoMaterial>();
        window->resize(800, 558);
        window->show();
        window->grab(); // lays out and paints the window, its grid's first page included
        benchmark::DoNotOptimize(window->CampoNumero->text());
        window->close();
        window.reset();
    }
}

void searchOurs(benchmark::State& state)
{
    const bench::FilledFolder folder = storeFolder(10, kArticles);
    Run run(folder);
    db::Query& consulta = *run.consultas->CMateriales;
    db::Field* codigo = run.consultas->CMaterialesCODIGO;
    db::Field* descripcion = run.consultas->CMaterialesDESCRIPCION;
    for (auto _ : state) {
        almacen::buscarMateriales(consulta, almacen::ColumnaMaterial::Descripcion, QStringLiteral("tor"));
        consulta.First();
        for (int i = 0; i < kRowsShown && !consulta.Eof(); ++i, consulta.Next()) {
            benchmark::DoNotOptimize(codigo->AsString());
            benchmark::DoNotOptimize(descripcion->AsString());
        }
    }
    consulta.Close();
}

void searchBaseline(benchmark::State& state)
{
    const bench::FilledFolder folder = storeFolder(10, kArticles);
    const QByteArray file =
        QFile::encodeName(QDir(folder.dataDir()).filePath(QStringLiteral("velmora.sqlite3")));
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", file.constData());
    db::registerSpanishText(handle);
    sqlite3_exec(handle, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT * FROM Materiales WHERE UPPER(DESCRIPCION) LIKE ? ORDER BY CODIGO",
                           -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    const QByteArray pattern = QByteArrayLiteral("%TOR%");
    qint64 found = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            ++found;
        }
    }
    state.counters["rows_found"] = double(found);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
}

// A data folder with one goods entry of `lines` lines and 10,000 orders' lines, all accepted
// orders of supplier "00001", `pending` of them not validated yet.
bench::FilledFolder entryFolder(int lines, int orderLines, int pending)
{
    return bench::FilledFolder(
        QStringLiteral("entradas-%1-%2-%3").arg(lines).arg(orderLines).arg(pending),
        [&](db::Database& shared) {
            BulkInsert entries(shared, tableOf("EntradaArticulo"),
                               {QStringLiteral("NUMERO_ENTRADA"), QStringLiteral("FECHA_ENTRADA"),
                                QStringLiteral("CODIGO_PROVEEDOR"), QStringLiteral("TOTAL")});
            entries.add({QStringLiteral("0001"), QDate(2024, 1, 1), QStringLiteral("00001"), 0.0});
            entries.finish();
            BulkInsert entryLines(shared, tableOf("EntradaArticulosLineas"),
                                  {QStringLiteral("NUMERO_ENTRADA"), QStringLiteral("CODIGO_ARTICULO"),
                                   QStringLiteral("CANTIDAD"), QStringLiteral("PRECIO"),
                                   QStringLiteral("IMPORTE")});
            // Most lines belong to other entries: the one shown has ten.
            for (int i = 0; i < lines; ++i)
                entryLines.add({i < 10 ? QStringLiteral("0001") : almacen::numeroDocumento(2 + i / 10),
                                almacen::codigoCatalogo(i % 1000 + 1), 1, 1.0, 1.0});
            entryLines.finish();
            BulkInsert orders(shared, tableOf("PedidoArticulo"),
                              {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("CODIGO_PROVEEDOR"),
                               QStringLiteral("ACEPTADO")});
            BulkInsert orderLinesInsert(shared, tableOf("PedidoArticulosLineas"),
                                        {QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("CODIGO_ARTICULO"),
                                         QStringLiteral("DESCRIPCION"), QStringLiteral("CANTIDAD"),
                                         QStringLiteral("REALIZADO"), QStringLiteral("CODIGO_PROVEEDOR")});
            for (int o = 0; o < orderLines / kLinesPerOrder; ++o)
                orders.add({almacen::numeroDocumento(o + 1), QStringLiteral("00001"), QStringLiteral("SI")});
            for (int l = 0; l < orderLines; ++l)
                orderLinesInsert.add(
                    {almacen::numeroDocumento(l / kLinesPerOrder + 1), almacen::codigoCatalogo(l % 1000 + 1),
                     QString::fromLatin1(kWords[l % 14]), 1,
                     l % (orderLines / pending) == 0 ? QVariant() : QVariant(QStringLiteral("SI")),
                     QStringLiteral("00001")});
            orders.finish();
            orderLinesInsert.finish();
            BulkInsert catalogue(shared, tableOf("Materiales"),
                                 {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"),
                                  QStringLiteral("FUNGIBLE"), QStringLiteral("PRECIO"), QStringLiteral("IVA"),
                                  QStringLiteral("EXISTENCIAS")});
            for (int a = 1; a <= 1000; ++a)
                catalogue.add({almacen::codigoCatalogo(a), QString::fromLatin1(kWords[a % 14]),
                               QStringLiteral("SI"), 1.5, 21, 0.0});
            catalogue.finish();
        });
}

void addEntryLine(benchmark::State& state, int lines)
{
    const bench::FilledFolder folder = entryFolder(lines, 1000, 50);
    Run run(folder.dataDir(), folder.localDir());
    TDatos& datos = *run.datos;
    NumeroDecimales = 2;
    for (db::Table* table : {datos.EntradaArticulo, datos.EntradaArticulosLineas, datos.Materiales})
        table->Open();
    datos.EntradaArticulo->FindKey({QStringLiteral("0001")});
    int i = 0;
    for (auto _ : state) {
        if (almacen::anadirLineaEntrada(datos, almacen::codigoCatalogo(++i % 1000 + 1), {1, 2.0, 0, 21}) !=
            almacen::Efecto::Hecho)
            state.SkipWithError("the line was not added");
    }
}

void openValidation(benchmark::State& state, int orderLines)
{
    const bench::FilledFolder folder = entryFolder(1000, orderLines, 50);
    Run run(folder.dataDir(), folder.localDir());
    TDatos& datos = *run.datos;
    for (db::Table* table : {datos.EntradaArticulo, datos.EntradaArticulosLineas, datos.Materiales})
        table->Open();
    datos.EntradaArticulo->FindKey({QStringLiteral("0001")});
    for (auto _ : state) {
        auto dialog = std::make_unique<TValidarPedidoProveedor>();
        if (dialog->pendientes().size() != 50)
            state.SkipWithError("50 pending lines expected");
        dialog->close();
        dialog.reset();
    }
}

void registerCases()
{
    for (auto* benchmark : {benchmark::RegisterBenchmark("OpenOrderWindow/Ours", openOrderWindow, 100000),
                            benchmark::RegisterBenchmark("OpenOrderWindow/Baseline", openOrderWindow, 1000),
                            benchmark::RegisterBenchmark("SearchArticles/Ours", searchOurs),
                            benchmark::RegisterBenchmark("SearchArticles/Baseline", searchBaseline),
                            benchmark::RegisterBenchmark("AddEntryLine/Ours", addEntryLine, 1000000),
                            benchmark::RegisterBenchmark("AddEntryLine/Baseline", addEntryLine, 1000),
                            benchmark::RegisterBenchmark("OpenValidation/Ours", openValidation, 100000),
                            benchmark::RegisterBenchmark("OpenValidation/Baseline", openValidation, 1000)})
        benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
