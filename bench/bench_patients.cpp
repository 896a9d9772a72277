// The patient file opened on a store of 100,000 patients and moved 100 rows forward, its status
// line showing position and count on every move, then closed. PatientFileBrowse/Ours runs on
// 100,000 patients, PatientFileBrowse/Baseline does the same on 1,000: bench/run prints
// ours / baseline, which stays near 1 when opening and browsing do not grow with the table.
#include "bench/BenchStores.h"
#include "bench/ProgramaBench.h"
#include "core/BulkInsert.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "patients_agenda/ConPaciente.h"
#include "platform/db/Table.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velmora;

constexpr int kMoves = 100;

// A data folder and a local "Datos" folder with `pacientes` patients, built once per run (see
// bench::buildOnce).
QString carpetaDatos(int pacientes)
{
    return bench::FilledFolder::withLocalInside(
        QStringLiteral("ficha-pacientes-%1").arg(pacientes),
        [pacientes](db::Database& compartida, const QString&) {
            const db::TableDef& def = findTableDefinition(QStringLiteral("Pacientes"))->table;
            BulkInsert filas(compartida, def,
                             {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                              QStringLiteral("APELLIDOS"), QStringLiteral("NUM_HIST_CLINICA"),
                              QStringLiteral("FECHA_ALTA"), QStringLiteral("PROVINCIA"),
                              QStringLiteral("SEXO"), QStringLiteral("TODOS"),
                              QStringLiteral("FILTRO_TODOS")});
            const QDate inicio(2000, 1, 1);
            for (int i = 1; i <= pacientes; ++i) {
                const QString codigo = QString::number(i).rightJustified(5, QLatin1Char('0'));
                filas.add({codigo, QStringLiteral("NOMBRE %1").arg(i % 977),
                           QStringLiteral("APELLIDO %1").arg(i % 7919), codigo, inicio.addDays(i % 9000),
                           1 + i % 52, i % 2 ? QStringLiteral("V") : QStringLiteral("H"), true,
                           QStringLiteral("SI")});
            }
            filas.finish();
        });
}

// One step: the window opens on the first patient, moves 100 patients forward with "Siguiente"
// and closes.
void abrirYMover(benchmark::State& state, int pacientes)
{
    const QString carpeta = carpetaDatos(pacientes);
    const bench::ProgramRun run(carpeta, QDir(carpeta).filePath(QStringLiteral("Datos")));
    ponerEdicionDeSerie();
    instalarReglasDatos(*run.datos);
    run.datos->LiberarRegistro();

    QString ultimo;
    for (auto _ : state) {
        TPaciente ventana;
        ventana.show();
        for (int i = 0; i < kMoves; ++i)
            ventana.BotonSiguiente->click();
        ventana.repaint();
        ultimo = ventana.Panel2->text();
        ventana.close();
    }
    if (!ultimo.startsWith(QStringLiteral(" Paciente: %1/%2 ").arg(kMoves + 1).arg(pacientes)))
        state.SkipWithError(qPrintable(QStringLiteral("unexpected status line: ") + ultimo));
    state.counters["patients"] = pacientes;
}

void registrarCasos()
{
    // Repeated: bench/run compares medians, so one slow moment does not decide the ratio.
    auto medido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    medido(benchmark::RegisterBenchmark("PatientFileBrowse/Ours", abrirYMover, 100000));
    medido(benchmark::RegisterBenchmark("PatientFileBrowse/Baseline", abrirYMover, 1000));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, registrarCasos);
}
