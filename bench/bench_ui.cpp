// The data grid scrolled page by page over a table of 1,000,000 rows. GridScroll/Baseline pages
// through the first rows, GridScroll/Ours through the last ones; bench/run prints ours / baseline,
// which stays near 1 when the cost of a page does not grow with its distance from the start.
#include "bench/BenchStores.h"
#include "bench/WindowBenchMain.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/ui/DBGrid.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velmora;

constexpr int kRows = 1000000;
constexpr int kPagesPerRound = 400; // pages scrolled before starting over: far past the cached pages

db::TableDef patientsDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Pacientes");
    def.fields = {{QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String, 10},
                  {QStringLiteral("NOMBRE"), db::FieldType::String, 30},
                  {QStringLiteral("APELLIDOS"), db::FieldType::String, 40},
                  {QStringLiteral("FECHA_ALTA"), db::FieldType::Date},
                  {QStringLiteral("SALDO"), db::FieldType::Currency, 0, false, QStringLiteral("###,##0.00")}};
    def.primaryKey = {QStringLiteral("CODIGO_PACIENTE")};
    return def;
}

// The store file, built once per run (see bench::buildOnce).
QString storePath()
{
    return bench::buildOnce(QStringLiteral("pacientes-grid-%1.sqlite3").arg(kRows), [](const QString& file) {
        db::Database store(QStringLiteral("Build"));
        store.openSqlite(file);
        db::createTable(store, patientsDef());
        store
            .exec(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                      "INSERT INTO Pacientes (CODIGO_PACIENTE, NOMBRE, APELLIDOS, FECHA_ALTA, SALDO) "
                      "SELECT printf('%07d', i), 'Nombre ' || (i % 977), 'Apellido ' || (i % 7919), "
                      "date('2000-01-01', '+' || (i % 9000) || ' days'), i * 1.25 FROM n"),
                  {kRows})
            .finish();
    });
}

void sendKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// One step: the grid moves its current line a page down and draws the new page.
void gridScroll(benchmark::State& state, bool lastPages)
{
    db::Database store(QStringLiteral("Database1"));
    store.openSqlite(storePath());
    db::Table patients(store, patientsDef());
    patients.Open();
    db::DataSource source(&patients);
    ui::DBGrid grid;
    grid.setDataSource(&source);
    grid.resize(760, 420);
    grid.show();
    QApplication::processEvents(); // the grid takes the exact count once the event loop runs
    grid.tableModel()->completeCount();
    const int rowsPerPage = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize();
    const int startRow = lastPages ? kRows - 1 - (kPagesPerRound + 1) * rowsPerPage : 0;

    int pages = 0;
    auto restart = [&] {
        grid.setCurrentIndex(grid.model()->index(startRow, 0));
        grid.repaint();
        pages = 0;
    };
    restart();
    const qint64 fetchedBefore = store.fetchedRows();
    for (auto _ : state) {
        if (pages == kPagesPerRound) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        sendKey(&grid, Qt::Key_PageDown);
        grid.repaint();
        ++pages;
    }
    state.counters["rows_fetched_per_page"] =
        benchmark::Counter(double(store.fetchedRows() - fetchedBefore), benchmark::Counter::kAvgIterations);
    state.counters["current_row"] = double(grid.currentIndex().row());
}

void registerCases()
{
    // Repeated: bench/run compares medians, so one slow moment does not decide the ratio.
    auto timed = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
    };
    timed(benchmark::RegisterBenchmark("GridScroll/Ours", gridScroll, true));
    timed(benchmark::RegisterBenchmark("GridScroll/Baseline", gridScroll, false));
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
