// The catalogue of diagnoses and treatments on a store of 20,000 diagnoses (one treatment each)
// against the same on 200. Each case is a pair, <Case>/Ours and <Case>/Baseline; bench/run prints
// ours / baseline.
//
// CatalogueOpenLast: the catalogue window opens on the first diagnosis, "Final" (F8) moves to the
// last one (its counter, its treatments, its text shown), and the window closes. Ours on 20,000
// diagnoses, Baseline on 200: the ratio stays near 1 when opening and moving do not grow with the
// catalogue.
//
// CatalogueSearch: the search by diagnosis name as its "Buscar" runs it (CDiagnosticos rewritten
// and opened) and every row found read as the result list shows it, against the statement it
// stands for, "SELECT * FROM Diagnosticos WHERE UPPER(DIAGNOSTICO) LIKE '%OTITIS%'", with the
// pattern bound, stepped to its last row on a plain sqlite3 connection with the same text
// functions, both on 20,000 diagnoses.
#include "bench/ProgramaBench.h"
#include "clinical/CatalogoTratamientos.h"
#include "clinical/ConTratamiento.h"
#include "core/BulkInsert.h"
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

using namespace velmora;

constexpr int kDiagnosticos = 20000;
constexpr int kDiagnosticosBase = 200;
constexpr int kCadaOtitis = 50; // one diagnosis in 50 is an otitis: the search finds 400

// A data folder and a local "Datos" folder with `diagnosticos` diagnoses and a treatment each,
// built once per run: in VELMORA_BENCH_DATA when set (bench/run shares one folder between the
// benchmark processes), else in a temporary folder.
QString carpetaDatos(int diagnosticos)
{
    return bench::FilledFolder::withLocalInside(
        QStringLiteral("catalogo-%1").arg(diagnosticos),
        [diagnosticos](db::Database& compartida, const QString&) {
            {
                BulkInsert filas(compartida, findTableDefinition(QStringLiteral("Diagnosticos"))->table,
                                 {QStringLiteral("NUMERO_DIAGNOSTICO"), QStringLiteral("DIAGNOSTICO"),
                                  QStringLiteral("CIE")});
                for (int i = 1; i <= diagnosticos; ++i) {
                    const QString nombre = i % kCadaOtitis == 0
                                               ? QStringLiteral("Otitis media tipo %1").arg(i)
                                               : QStringLiteral("Diagnóstico variado %1").arg(i);
                    filas.add({QString::number(i), nombre,
                               QStringLiteral("H%1").arg(i % 100, 2, 10, QLatin1Char('0'))});
                }
                filas.finish();
            }
            {
                BulkInsert filas(compartida, findTableDefinition(QStringLiteral("Tratamientos"))->table,
                                 {QStringLiteral("NUMERO_DIAGNOSTICO"), QStringLiteral("TRATAMIENTO"),
                                  QStringLiteral("NOMBRE_TRATAMIENTO"), QStringLiteral("MEMO_TRATAMIENTO")});
                for (int i = 1; i <= diagnosticos; ++i)
                    filas.add({QString::number(i), QString::number(i),
                               QStringLiteral("Tratamiento %1").arg(i),
                               QStringLiteral("<p>Pauta <b>%1</b></p>").arg(i)});
                filas.finish();
            }
        });
}

// The data module and query module of a run over a catalogue folder.
struct Run : bench::ProgramRun
{
    explicit Run(int diagnosticos) : Run(carpetaDatos(diagnosticos)) {}
    explicit Run(const QString& carpeta)
        : ProgramRun(carpeta, QDir(carpeta).filePath(QStringLiteral("Datos")))
    {
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
    }
};

void abrirYFinal(benchmark::State& state, int diagnosticos)
{
    Run run(diagnosticos);
    QString ultimo;
    for (auto _ : state) {
        TTratamiento ventana;
        ventana.show();
        ventana.BotonFinal->click();
        ventana.repaint();
        ultimo = ventana.Panel3->text();
        ventana.close();
    }
    if (ultimo != QStringLiteral(" Diagnóstico: %1/%1 ").arg(diagnosticos))
        state.SkipWithError(qPrintable(QStringLiteral("unexpected counter: ") + ultimo));
    state.counters["diagnoses"] = diagnosticos;
}

void buscarOurs(benchmark::State& state)
{
    Run run(kDiagnosticos);
    db::Query& diagnosticos = *run.consultas->CDiagnosticos;
    db::Field* numero = run.consultas->CDiagnosticosNUMERO_DIAGNOSTICO;
    db::Field* nombre = run.consultas->CDiagnosticosDIAGNOSTICO;
    qint64 encontrados = 0;
    for (auto _ : state) {
        encontrados = buscarEnCatalogo(*run.consultas, OpcionCatalogo::Diagnostico, QStringLiteral("otitis"));
        for (diagnosticos.First(); !diagnosticos.Eof(); diagnosticos.Next()) {
            benchmark::DoNotOptimize(numero->AsString());
            benchmark::DoNotOptimize(nombre->AsString());
        }
    }
    state.counters["rows_found"] = double(encontrados);
}

void buscarBaseline(benchmark::State& state)
{
    const QByteArray fichero =
        QFile::encodeName(QDir(carpetaDatos(kDiagnosticos)).filePath(QStringLiteral("velmora.sqlite3")));
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(fichero.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", fichero.constData());
    db::registerSpanishText(handle);
    sqlite3_exec(handle, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* sentencia = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT * FROM Diagnosticos WHERE UPPER(DIAGNOSTICO) LIKE ? ESCAPE '\\'",
                           -1, &sentencia, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    const QByteArray patron = QByteArrayLiteral("%OTITIS%");
    qint64 encontrados = 0;
    for (auto _ : state) {
        sqlite3_reset(sentencia);
        sqlite3_bind_text(sentencia, 1, patron.constData(), int(patron.size()), SQLITE_STATIC);
        encontrados = 0;
        while (sqlite3_step(sentencia) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(sentencia, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(sentencia, 1));
            ++encontrados;
        }
    }
    state.counters["rows_found"] = double(encontrados);
    sqlite3_finalize(sentencia);
    sqlite3_close(handle);
}

void registrarCasos()
{
    // Repeated: bench/run compares medians, so one slow moment does not decide the ratio.
    auto medido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    medido(benchmark::RegisterBenchmark("CatalogueOpenLast/Ours", abrirYFinal, kDiagnosticos));
    medido(benchmark::RegisterBenchmark("CatalogueOpenLast/Baseline", abrirYFinal, kDiagnosticosBase));
    medido(benchmark::RegisterBenchmark("CatalogueSearch/Ours", buscarOurs));
    medido(benchmark::RegisterBenchmark("CatalogueSearch/Baseline", buscarBaseline));
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registrarCasos);
}
