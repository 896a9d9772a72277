// Report engine: a listing rendered to PDF at 10 to 10,000 pages. Ours runs the template
// through the engine (keyset cursor, handlers, the on-disk page list, "Página N de M");
// the baseline reads the same rows with a raw SQLite statement and draws the same texts
// straight onto a QPdfWriter. Counters: milliseconds per page, and how far resident memory
// rose during the case.
#include "bench/EngineFont.h"
#include "bench/PeakMemory.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

using namespace velmora;

namespace {

// A4 is 297 mm high: less the two 12 mm margins, the 10 mm page header, the 7 mm column header and
// the 6 mm footer, 250 mm are left, and 250 / 5 mm per detail line gives 50. Changing a band
// height in the template changes this number too.
constexpr int kRowsPerPage = 50; // detail lines that fit one page of the listing template

// The baseline repeats this layout by hand with the 15 and 12 mm margins added, so the INGRESO
// column at x 120 here is at 135 there. A change to a position, text or font size has to be made
// in both for the two PDFs to stay comparable.
const char* const kTemplate = R"({
  "format": "velmora-report", "version": 1, "documentName": "Listado",
  "page": {"size": "A4", "margins": {"left": 15, "top": 12, "right": 15, "bottom": 12}},
  "font": {"family": "Arial", "size": 10},
  "pipeline": "Movimientos",
  "bands": {
    "pageHeader": {"name": "ppHeaderBand1", "height": 10, "components": [
      {"type": "label", "name": "ppLabel1", "text": "LISTADO DE MOVIMIENTOS", "x": 0, "y": 0, "width": 120, "height": 8,
       "font": {"size": 14, "bold": true}}]},
    "columnHeader": {"name": "ppColumnHeaderBand1", "height": 7, "components": [
      {"type": "label", "text": "FECHA", "x": 0, "y": 0, "width": 25, "height": 6},
      {"type": "label", "text": "CONCEPTO", "x": 27, "y": 0, "width": 90, "height": 6},
      {"type": "label", "text": "INGRESO", "x": 120, "y": 0, "width": 30, "height": 6, "align": "right"},
      {"type": "label", "text": "GASTO", "x": 150, "y": 0, "width": 30, "height": 6, "align": "right"}]},
    "detail": {"name": "ppDetailBand1", "height": 5, "components": [
      {"type": "dbText", "field": "FECHA", "x": 0, "y": 0, "width": 25, "height": 5},
      {"type": "dbText", "field": "CONCEPTO", "x": 27, "y": 0, "width": 90, "height": 5},
      {"type": "dbText", "field": "INGRESO", "displayFormat": "###,###,##0.00", "align": "right",
       "x": 120, "y": 0, "width": 30, "height": 5},
      {"type": "dbText", "field": "GASTO", "displayFormat": "###,###,##0.00", "align": "right",
       "x": 150, "y": 0, "width": 30, "height": 5}]},
    "pageFooter": {"name": "ppFooterBand1", "height": 6, "components": [
      {"type": "systemVariable", "variable": "pageNofM", "align": "right", "x": 120, "y": 1, "width": 60, "height": 5}]}
  }
})";

db::TableDef movementsDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Movimientos");
    def.fields = {
        {QStringLiteral("CODIGO"), db::FieldType::Integer},
        {QStringLiteral("FECHA"), db::FieldType::Date},
        {QStringLiteral("CONCEPTO"), db::FieldType::String, 100},
        {QStringLiteral("INGRESO"), db::FieldType::Currency},
        {QStringLiteral("GASTO"), db::FieldType::Currency},
    };
    // The baseline's ORDER BY CODIGO follows this key, so its rows come out in key order.
    def.primaryKey = {QStringLiteral("CODIGO")};
    return def;
}

// A program folder with the template and a data folder with `rows` movements, made once per
// size and kept for the run.
struct Store
{
    // Members are destroyed in reverse order: the table goes before its database, and the database
    // closes before the folder holding its file is removed.
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Table> table;
    QString file() const { return dir.filePath(QStringLiteral("velmora.sqlite3")); }
};

std::map<int, std::unique_ptr<Store>>& stores()
{
    // Lives until the program ends unless emptied, so main clears it while the QApplication is
    // still there.
    static std::map<int, std::unique_ptr<Store>> all;
    return all;
}

Store& storeFor(int pages)
{
    // Indexing adds an empty pointer for a new size, and the reference lets the code below fill
    // that same slot. Later cases of that size get the finished store back at once.
    auto& store = stores()[pages];
    if (store)
        return *store;
    store = std::make_unique<Store>();
    QDir(store->dir.path()).mkpath(QStringLiteral("Datos"));
    qputenv("VELMORA_HOME", store->dir.path().toUtf8());
    QFile templ(store->dir.filePath(QStringLiteral("Datos/Listado.rtm")));
    templ.open(QIODevice::WriteOnly);
    templ.write(kTemplate);
    templ.close();

    store->db = std::make_unique<db::Database>(QStringLiteral("Database1"));
    store->db->openSqlite(store->file());
    const db::TableDef def = movementsDef();
    db::createTable(*store->db, def);
    // One transaction around all the inserts: otherwise SQLite would commit each row by itself,
    // and the largest size has 10,000 * 50 = 500,000 rows.
    store->db->StartTransaction();
    QSqlQuery insert(store->db->connection());
    insert.prepare(QStringLiteral(
        "INSERT INTO Movimientos (CODIGO, FECHA, CONCEPTO, INGRESO, GASTO) VALUES (?,?,?,?,?)"));
    const int rows = pages * kRowsPerPage;
    for (int i = 1; i <= rows; ++i) {
        insert.bindValue(0, i);
        insert.bindValue(1, store->db->toSql(db::FieldType::Date, QDate(2024, 1, 1).addDays(i % 365)));
        insert.bindValue(2, QStringLiteral("Concepto del movimiento %1").arg(i));
        // Runs from 0.00 to 999.99: row 1 gives 0.37 and row 2703 gives 100011 % 100000 = 11, so
        // 0.11. The product stays within int, at most 500,000 * 37 = 18,500,000.
        insert.bindValue(3, double((i * 37) % 100000) / 100.0);
        // Only every fourth row has a GASTO, the others hold NULL; row 4 gets 0.04.
        insert.bindValue(4, i % 4 == 0 ? QVariant(double(i % 9000) / 100.0) : QVariant());
        insert.exec();
    }
    insert.finish();
    store->db->Commit();
    store->table = std::make_unique<db::Table>(*store->db, def);
    store->table->Open();
    return *store;
}

void report(benchmark::State& state, int pages, double elapsedMs, double rssBefore)
{
    const double runs = double(state.iterations());
    state.counters["pages"] = pages;
    // The time covers all iterations, so it is divided by them first: 3 runs of 100 pages in 600
    // ms make 2 ms per page.
    state.counters["ms_per_page"] = elapsedMs / runs / pages;
    state.counters["rss_growth_mb"] = bench::peakGrowthMb(rssBefore);
}

void ours(benchmark::State& state, int pages)
{
    Store& store = storeFor(pages);
    // storeFor sets this only when it builds a store, so a store already made needs it set again;
    // it may still name the folder of another size.
    qputenv("VELMORA_HOME", store.dir.path().toUtf8());
    const QString out = store.dir.filePath(QStringLiteral("ours.pdf"));
    // Taken after storeFor, so filling the store does not count as memory growth of the case.
    const double rssBefore = bench::startPeak();
    double elapsed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A new report for each iteration, so loading the template and binding the table are part
        // of the measured time.
        report::Report listing;
        listing.loadTemplate(QStringLiteral("Listado.rtm"));
        // The name has to match the "pipeline" entry of the template.
        listing.bindPipeline(QStringLiteral("Movimientos"), store.table.get());
        listing.setDeviceType(QStringLiteral("PDFFile"));
        listing.setOutputFileName(out);
        listing.print();
        elapsed += double(timer.nsecsElapsed()) / 1e6;
    }
    report(state, pages, elapsed, rssBefore);
}

// An amount as the template's "###,###,##0.00" prints it: two decimals, thousands grouped.
QString amount(double value)
{
    QString text = QString::number(value, 'f', 2);
    // Starts three digits left of the decimal point and steps left by three: 1234567.89 becomes
    // 1234,567.89 and then 1,234,567.89. With 999.99 the first position is 0, so no comma is put
    // in front.
    for (qsizetype at = text.size() - 6; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

// The same pages drawn without the engine: a raw statement, the same texts in the same fonts drawn
// straight onto a QPdfWriter with the engine's text flags, the same resolution and compression.
void baseline(benchmark::State& state, int pages)
{
    Store& store = storeFor(pages);
    const QString out = store.dir.filePath(QStringLiteral("baseline.pdf"));
    const double rssBefore = bench::startPeak();
    double elapsed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        sqlite3* db = nullptr;
        // Opened anew in each iteration on the file the store filled, so connecting and preparing
        // the statements count in the baseline's time.
        sqlite3_open_v2(QFile::encodeName(store.file()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Movimientos", -1, &count, nullptr);
        sqlite3_step(count);
        const int total = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        // Rounds up, so a partly filled last page counts: 500 rows give 10 pages, 501 would give
        // 11. It is needed before drawing starts because the first footer already shows the total.
        const int pageTotal = (total + kRowsPerPage - 1) / kRowsPerPage;
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT FECHA, CONCEPTO, INGRESO, GASTO FROM Movimientos ORDER BY CODIGO", -1,
                           &rows, nullptr);

        QPdfWriter writer(out);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // With no writer margins the coordinates count from the edge of the sheet, and the
        // template's margins are included in the numbers below.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Listado"));
        writer.setCreator(QStringLiteral("Velmora"));
        QPainter painter(&writer);
        // Must use the resolution set on the writer: 1200 dots per inch are about 47.24 per mm, so
        // x = 15 mm falls at about 709 dots.
        const double dotsPerMm = 1200 / 25.4;
        auto rect = [&](double x, double y, double w, double h) {
            return QRectF(x * dotsPerMm, y * dotsPerMm, w * dotsPerMm, h * dotsPerMm);
        };
        const QFont title = bench::engineFont(14, true);
        const QFont body = bench::engineFont(10, false);
        constexpr int kLeft = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        constexpr int kRight = Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        int page = 0;
        // Starts as a full page so that the first row opens page 1 and draws its headings.
        int line = kRowsPerPage;
        // Captures by reference, so it prints the page number current at the call. Its top is 297
        // - 12 - 6 + 1 = 280 mm, the footer band plus the label's own 1 mm.
        auto footer = [&] {
            painter.drawText(rect(135, 280, 60, 5), kRight,
                             QStringLiteral("Página %1 de %2").arg(page).arg(pageTotal));
        };
        while (sqlite3_step(rows) == SQLITE_ROW) {
            // The page changes when a further row arrives, not after the fiftieth line, so 500
            // rows end on page 10 without an empty page after it. The footer goes first because
            // newPage leaves the current page for good.
            if (line == kRowsPerPage) {
                if (page > 0) {
                    footer();
                    writer.newPage();
                }
                ++page;
                line = 0;
                painter.setFont(title);
                painter.drawText(rect(15, 12, 120, 8), kLeft, QStringLiteral("LISTADO DE MOVIMIENTOS"));
                painter.setFont(body);
                painter.drawText(rect(15, 22, 25, 6), kLeft, QStringLiteral("FECHA"));
                painter.drawText(rect(42, 22, 90, 6), kLeft, QStringLiteral("CONCEPTO"));
                painter.drawText(rect(135, 22, 30, 6), kRight, QStringLiteral("INGRESO"));
                painter.drawText(rect(165, 22, 30, 6), kRight, QStringLiteral("GASTO"));
            }
            const double y = 29 + line * 5;
            const QDate date = QDate::fromString(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))), Qt::ISODate);
            painter.drawText(rect(15, y, 25, 5), kLeft, date.toString(QStringLiteral("dd/MM/yyyy")));
            painter.drawText(rect(42, y, 90, 5), kLeft,
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1))));
            painter.drawText(rect(135, y, 30, 5), kRight, amount(sqlite3_column_double(rows, 2)));
            // SQLite reads a NULL as 0.0, which would print 0.00, so the column type is checked
            // first and an empty GASTO leaves its cell blank.
            if (sqlite3_column_type(rows, 3) != SQLITE_NULL)
                painter.drawText(rect(165, y, 30, 5), kRight, amount(sqlite3_column_double(rows, 3)));
            ++line;
        }
        // The loop draws a footer only when another page follows, so the last page gets its own
        // here.
        footer();
        // Ending the painter completes the PDF, which keeps that work inside the measured time.
        painter.end();
        // The statement goes before the connection, since sqlite3_close refuses to close while one
        // is still open.
        sqlite3_finalize(rows);
        sqlite3_close(db);
        elapsed += double(timer.nsecsElapsed()) / 1e6;
    }
    report(state, pages, elapsed, rssBefore);
}

void registerCases()
{
    struct Size
    {
        int pages;
        int iterations;
    };
    // Iteration counts are fixed and fall as the listing grows: ten runs of 10 pages, but a single
    // run of 1,000 or 10,000.
    for (const Size& size : {Size{10, 10}, Size{100, 3}, Size{1000, 1}, Size{10000, 1}}) {
        const std::string name = "ListingPdf" + std::to_string(size.pages) + "Pages";
        // The case runs only after this loop has ended, so the lambda keeps its own copy of size.
        // Both cases of a size share one store.
        benchmark::RegisterBenchmark((name + "/Ours").c_str(),
                                     [size](benchmark::State& s) { ours(s, size.pages); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(size.iterations);
        benchmark::RegisterBenchmark((name + "/Baseline").c_str(),
                                     [size](benchmark::State& s) { baseline(s, size.pages); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(size.iterations);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform when constructed; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stores().clear(); // connections close while the application still exists
    return 0;
}
