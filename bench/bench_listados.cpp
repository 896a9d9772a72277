// Every listing window over the demo practice (tools/velmora-demo: 100,000 patients and a year of
// its activity, bench/DemoFolder.h), against the same rows read by raw SQL. Each case is a pair,
// <Listing>/Ours and <Listing>/Baseline; bench/run prints ours / baseline.
//
// Ours: the window opened with its widest choices (every patient, the whole year, every doctor,
// company, article...), then its "Imprimir" as a click runs it, up to the moment its preview shows
// the first page: the statement, any scratch table filled, the template loaded, the first page
// laid out and drawn. Baseline: the statement of the same rows on a plain connection (sqlite3, or
// libpq on PostgreSQL), every row read, then those rows' first page drawn straight onto a
// QPdfWriter. Counters: the peak growth of resident memory during "Imprimir" (peak_growth_mb) and,
// for the baseline, the rows read.
//
// The demo folder is made once per run in VELMORA_BENCH_DATA when set, else in a temporary folder.
#include "bench/BenchStores.h"
#include "bench/DemoFolder.h"
#include "bench/EngineFont.h"
#include "bench/PeakMemory.h"
#include "bench/ProgramaBench.h"
#include "billing/ConListadoComision.h"
#include "billing/ConListadoCompanias.h"
#include "billing/ConListadoConsulta.h"
#include "billing/ConListadoDeCaja.h"
#include "billing/ConResumenPresupuestos.h"
#include "clinical/ConEstadisticaTratamientos.h"
#include "clinical/ConListadoDiagnosticos.h"
#include "clinical/ConListadoTratamientos.h"
#include "core/ColumnaIndexada.h"
#include "core/ConMensajeInformacion.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "exams_imaging/ConListadoExploracionesC.h"
#include "exams_imaging/ConListadoExploracionesCFechas.h"
#include "patients_agenda/ConListadoPacientes.h"
#include "patients_agenda/ConListadoPacientesNoPresentados.h"
#include "platform/db/SpanishText.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"
#include "store/ConListadoLaboratorios.h"
#include "store/ConListadoMateriales.h"
#include "store/ConResumenEntradasMateriales.h"
#include "store/ConResumenEntradasProtesicos.h"
#include "store/ConResumenPedidosMateriales.h"
#include "store/ConResumenPedidosProtesicos.h"
#include "store/ConResumenSalidasMateriales.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <valgrind/callgrind.h>

namespace {

using namespace velmora;
using bench::DemoFolder;
using db::FieldType;

// The demo's year: six months before this one to six months after; the past has its visits.
QDate firstDay()
{
    // The month's first day is taken before the months are subtracted, so the start is a whole
    // month: on 15 May 2024 this gives 1 May 2024 and then 1 November 2023.
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).addMonths(-6);
}
// Twelve whole months counted from firstDay(), with the end day included: from 1 November 2023,
// addMonths(12) gives 1 November 2024 and addDays(-1) gives 31 October 2024. The windows and the
// statements both take their period from this pair, so a change here moves both sides of a case
// together.
QDate lastDay()
{
    return firstDay().addMonths(12).addDays(-1);
}

// --- the program ----------------------------------------------------------------------------

// The program over the demo folder as the main window leaves it for a listing: the supervisor
// logged in, the shipped edition, the data rules, the templates in the "Datos" folder.
struct Program : bench::ProgramRun
{
    // The base class is built first and supplies `datos`, which the data rules and the release of
    // earlier claims both need. What follows fills the globals and the folder that the listing
    // windows use, so it must be finished before the first window is opened.
    Program() : ProgramRun(DemoFolder::instance().dataDir(), DemoFolder::instance().localDir())
    {
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        UsuarioActual = QString::fromLatin1("ADMIN");
        bench::releaseEarlierClaims(*datos);
        // The global is a plain pointer to an object that `mensaje` owns, so it is valid just as
        // long as this Program lives.
        mensaje = std::make_unique<TMensajeInformacion>();
        MensajeInformacion = mensaje.get();
        // The source folder is fixed at compile time by a macro; the copies go under the shared
        // bench folder, in "programa/Datos".
        const QDir reports(QStringLiteral(VELMORA_REPORTS_DIR));
        const QString home = QDir(bench::sharedFolder()).filePath(QStringLiteral("programa"));
        QDir().mkpath(QDir(home).filePath(QStringLiteral("Datos")));
        for (const QString& name : reports.entryList({QStringLiteral("*.rtm")}, QDir::Files)) {
            const QString target = QDir(home).filePath(QStringLiteral("Datos/") + name);
            // A template already in place is kept, since QFile::copy does not overwrite. When the
            // folder is reused by a later run, an edited .rtm reaches the bench after its old copy
            // is removed.
            if (!QFile::exists(target))
                QFile::copy(reports.filePath(name), target);
        }
        // Set once the templates are in place, and as the file system's own encoding of the path,
        // so that a folder with accents in its name survives the trip through the environment.
        qputenv("VELMORA_HOME", QFile::encodeName(home));
    }
    // The destructor's body runs before the members are destroyed, so the global is cleared while
    // the object it points to still exists and is not left dangling.
    ~Program() { MensajeInformacion = nullptr; }

    // One per process; it goes with the application object, before the connections' driver.
    static Program& instance()
    {
        // A pointer and not a static object: a static object would be destroyed after main
        // returns, when the application object is already gone. The post routine runs while
        // QCoreApplication is being destroyed, and std::exchange empties the pointer before the
        // delete starts.
        static Program* program = nullptr;
        if (!program) {
            program = new Program;
            qAddPostRoutine([] { delete std::exchange(program, nullptr); });
        }
        return *program;
    }

    // Owner of the object behind the global MensajeInformacion.
    std::unique_ptr<TMensajeInformacion> mensaje;
};

// Answers the listing's preview, noting when it came; anything else the listing asks ends the
// case with an error (the listing printed nothing).
class PreviewClock : public ui::DialogScript
{
public:
    // Installs itself as the dialogs' script and keeps the one it found. The clock starts here, so
    // the object must be made right before the printing starts: whatever runs between the two is
    // counted as listing time.
    PreviewClock() : m_previous(ui::DialogRunner::script())
    {
        ui::DialogRunner::setScript(this);
        m_clock.start();
    }
    // Gives back the script found at construction, so that clocks living inside one another unwind
    // in the right order.
    ~PreviewClock() override { ui::DialogRunner::setScript(m_previous); }

    // Called when the program would show a dialog, so nothing waits for a person. The first
    // preview stops the clock and is accepted; another kind of request is recorded as an error and
    // answered so that the listing can come to its end.
    int answer(ui::DialogRequest& request, QString&) override
    {
        if (request.kind == ui::DialogRequest::Kind::Dialog &&
            request.objectName == QLatin1String("ReportPreview")) {
            // A second preview in the same run leaves the first time as it was.
            if (m_shownNs < 0)
                m_shownNs = m_clock.nsecsElapsed();
            return QDialog::Accepted;
        }
        // The first request is the one kept, because later ones may be mere consequences of it.
        // The text joins the dialog's name, the message number and the message.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 %2 %3")
                          .arg(request.objectName)
                          .arg(request.messageNumber)
                          .arg(request.text);
        // Each kind gets a result of its own set: a message box is told Ok, another dialog is
        // rejected.
        return request.kind == ui::DialogRequest::Kind::MessageBox ? int(QMessageBox::Ok)
                                                                   : int(QDialog::Rejected);
    }

    // Has a meaning once shown() is true. Before that the mark of -1 would come out as a tiny
    // negative time, which is why ours() asks shown() first.
    double seconds() const { return double(m_shownNs) / 1e9; }
    bool shown() const { return m_shownNs >= 0; }
    const QString& error() const { return m_error; }

private:
    ui::DialogScript* m_previous;
    QElapsedTimer m_clock;
    // Nanoseconds from construction to the first preview. The value -1 means that none has come; 0
    // would count as shown.
    qint64 m_shownNs = -1;
    QString m_error;
};

// --- the baseline -----------------------------------------------------------------------------

// The rows of a listing as a statement of the store's own ("?" for each value) and the columns of
// its page.
struct RawRows
{
    // Each "?" in the text is a placeholder, as readPostgres rewrites every one it finds, even
    // inside a quoted literal. Values must therefore go through `values`.
    QString sql;
    // One value for each "?", in their order from left to right. Int and LongLong values are bound
    // as numbers on SQLite, the others as text.
    QVariantList values;
    QString title;
    // Heads in the order of the selected columns. Their count sets the column width and limits how
    // many cells of a row are drawn. An empty head keeps the place of a cell that continues the
    // one before, such as the first name after the surnames.
    QStringList columns;
    // Turns the page, which gives 277 mm of usable width in place of 190.
    bool landscape = false;
};

// Draws the first page of `rows` as a listing prints it: title, column heads, one line per row,
// the page number and count.
void drawPage(const RawRows& raw, const std::vector<QStringList>& rows, int pageCount)
{
    // The PDF is written into memory, so the cost of a disk file stays out of the time.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(raw.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // With no page margins the painter's origin is the corner of the sheet, and the 10 mm left
    // margin is added by text() below.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // Positions are in millimetres and turned into dots: at 1200 dots per inch, one millimetre is
    // about 47.24 dots.
    const double dots = 1200 / 25.4;
    // The A4 width less 10 mm on each side: 297 - 20 = 277 lying, 210 - 20 = 190 standing.
    const double width = raw.landscape ? 277 : 190;
    const double height = raw.landscape ? 210 : 297;

    // One line for each cell, without clipping: a text longer than its column runs on over the
    // next one and is neither wrapped nor cut.
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    auto text = [&](double x, double y, double w, const QString& s) {
        painter.drawText(QRectF((10 + x) * dots, y * dots, w * dots, 5 * dots), kFlags, s);
    };
    painter.setFont(bench::engineFont(14, true));
    text(0, 10, width, raw.title);
    painter.setFont(bench::engineFont(9, true));
    // Equal columns: nine of them on a lying page get about 30.8 mm each. The lower bound of 1
    // avoids a division by zero when there are no heads.
    const double column = width / std::max<qsizetype>(1, raw.columns.size());
    for (qsizetype c = 0; c < raw.columns.size(); ++c)
        text(column * double(c), 20, column, raw.columns[c]);
    painter.setFont(bench::engineFont(9, false));
    // The first row is at 27 mm, and each takes 5 mm. Thirty rows put the last one at 27 + 29 * 5
    // = 172 mm, clear of the foot, which is at 195 mm on a lying page and 282 mm on a standing
    // one. There is no page break here, so a caller asking for more rows must check that they
    // still fit.
    double y = 27;
    for (const QStringList& row : rows) {
        for (qsizetype c = 0; c < row.size() && c < raw.columns.size(); ++c)
            text(column * double(c), y, column, row[c]);
        y += 5;
    }
    text(width - 60, height - 15, 60, QStringLiteral("Página 1 de %1").arg(pageCount));
    // Finishes the PDF here, so its last bytes are written to the buffer within the measured time.
    painter.end();
}

// The bytes sent to either engine as a value. A date goes as yyyy-MM-dd, such as 2023-11-01, a
// form in which the order of the text is the order of the dates.
QByteArray sqlValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate).toUtf8();
    return value.toString().toUtf8();
}

// The statement run on a plain sqlite3 connection; the rows of its first page, and how many.
qint64 readSqlite(const RawRows& raw, int perPage, std::vector<QStringList>& first)
{
    // The connection is opened and closed on each call, so a baseline's time includes them. It
    // reads the same store file of the demo folder that the program works on.
    const QByteArray file =
        QFile::encodeName(QDir(DemoFolder::instance().dataDir()).filePath(QStringLiteral("velmora.sqlite3")));
    sqlite3* handle = nullptr;
    // A store that cannot be opened, or a statement that does not prepare, ends the whole run:
    // there is nothing to compare with.
    if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", file.constData());
    // This has to come before the prepare, because SQLite looks up functions and collations while
    // it prepares a statement.
    db::registerSpanishText(handle);
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = raw.sql.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s in %s", sqlite3_errmsg(handle), sql.constData());
    // The texts are bound with SQLITE_STATIC, so SQLite keeps pointers to these bytes and makes no
    // copy. The vector is filled completely before the first bind and must live, unchanged, until
    // the statement has been stepped through.
    std::vector<QByteArray> values;
    for (const QVariant& v : raw.values)
        values.push_back(sqlValue(v));
    // Parameters count from 1, the vector from 0. Numbers must be bound as integers:
    // MissedAppointments compares a computed number such as 20231101 with its values, and SQLite
    // sorts any integer before any text, so a text value would match no row.
    for (size_t i = 0; i < values.size(); ++i) {
        if (raw.values[int(i)].typeId() == QMetaType::Int ||
            raw.values[int(i)].typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(statement, int(i) + 1, raw.values[int(i)].toLongLong());
        else
            sqlite3_bind_text(statement, int(i) + 1, values[i].constData(), int(values[i].size()),
                              SQLITE_STATIC);
    }
    qint64 rows = 0;
    const int columns = sqlite3_column_count(statement);
    // Every row is stepped through and every cell asked for as text, also beyond the first page,
    // so the baseline pays for reading the full result. A NULL cell gives a null pointer, which
    // fromUtf8 turns into an empty string.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            if (rows < perPage)
                row << QString::fromUtf8(text);
        }
        // Just the first `perPage` rows are kept for drawing; the others are counted and dropped.
        if (rows < perPage)
            first.push_back(row);
        ++rows;
    }
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

// The statement run on a plain libpq connection.
qint64 readPostgres(const RawRows& raw, int perPage, std::vector<QStringList>& first)
{
    // As with SQLite, a new connection for each call, so connecting is part of the measured time.
    bench::RawPostgres connection(DemoFolder::storeName());
    QString sql = raw.sql;
    // libpq numbers its parameters. Replacing the first "?" again and again gives them their
    // numbers from left to right: ">= ? AND h.FECHA <= ?" becomes ">= $1 AND h.FECHA <= $2". The
    // loop ends when none is left.
    for (int n = 1; sql.contains(QLatin1Char('?')); ++n)
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, QStringLiteral("$%1").arg(n));
    connection.prepare("listado", sql.toUtf8().constData(), int(raw.values.size()));
    std::vector<QByteArray> values;
    for (const QVariant& v : raw.values)
        values.push_back(sqlValue(v));
    // Pointers into the bytes of `values`, taken when that vector is complete. Both vectors must
    // outlive the call to run().
    std::vector<const char*> pointers;
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    // The result holds all the rows in memory at once, which counts in the baseline's peak growth
    // on this engine; the SQLite reader holds one row at a time besides the first page.
    const bench::Result result = connection.run("listado", pointers);
    const int rows = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            // Read for every row, as in readSqlite. For a NULL field libpq gives an empty string,
            // so the two readers draw it alike.
            const char* text = PQgetvalue(result.get(), r, c);
            if (r < perPage)
                row << QString::fromUtf8(text);
        }
        if (r < perPage)
            first.push_back(row);
    }
    return rows;
}

// --- the cases --------------------------------------------------------------------------------

struct Listing
{
    // First half of the case's name, before "/Ours" and "/Baseline", so it must be unique in the
    // list. The pointer is kept and not copied, hence the string literals.
    const char* name;
    // The window, opened with its choices made.
    std::function<std::unique_ptr<QWidget>()> open;
    // "Imprimir" as the person starts it.
    std::function<void(QWidget&)> print;
    // The same rows for the baseline, for the store `database`.
    std::function<RawRows(const db::Database& database)> raw;
};

// An unchecked cast: `Window` must be the very class that the listing's `open` creates. When
// adding a case, name the same class in `open` and in `print`.
template <class Window> Window& as(QWidget& w)
{
    return static_cast<Window&>(w);
}

// Times one listing of the program. Opening and closing the window stay outside the time, which
// runs from the making of the PreviewClock to the first preview.
void ours(benchmark::State& state, const Listing* listing)
{
    // Called for its effect: the first case builds the program here, before the loop, so that its
    // start-up is not measured.
    Program& program = Program::instance();
    (void)program;
    double growth = 0;
    for (auto _ : state) {
        // A new window for each iteration, so no choice or loaded data is carried over from the
        // one before.
        std::unique_ptr<QWidget> window = listing->open();
        window->show();
        // Taken with the window already open and before the clock starts. The growth is thus that
        // of the printing alone, and taking the mark costs no listing time.
        const double before = bench::startPeak();
        PreviewClock clock;
        // Under callgrind (--collect-atstart=no) only what the person waits for is counted.
        CALLGRIND_TOGGLE_COLLECT;
        listing->print(*window);
        // Closes the stretch opened before the print. The macro flips a state, so the two must
        // stay paired, with no exit between them; otherwise the following iterations would count
        // the wrong part. Outside Valgrind it has no effect.
        CALLGRIND_TOGGLE_COLLECT;
        // Read before the window is closed; with several iterations the largest growth is kept.
        growth = std::max(growth, bench::peakGrowthMb(before));
        // Without a preview there is no time to report. The error text carries the first thing the
        // listing asked instead, and the loop must be left by hand after SkipWithError.
        if (!clock.shown()) {
            state.SkipWithError(("no preview: " + clock.error().toStdString()).c_str());
            break;
        }
        // The time up to the preview, not up to the return of `print`: what the listing does after
        // the preview is closed is not counted.
        state.SetIterationTime(clock.seconds());
        // The clock is still alive here, so a dialog raised while the window closes is answered by
        // the script too.
        window->close();
        window.reset();
    }
    state.counters["peak_growth_mb"] = growth;
}

// Times the raw counterpart of a listing: connect, read every row, draw the first page.
void baseline(benchmark::State& state, const Listing* listing)
{
    // The program is needed here for its database, since the form of the indexed columns and some
    // expressions depend on the engine. The statement is built once, outside the time.
    Program& program = Program::instance();
    const RawRows raw = listing->raw(*program.datos->Database1);
    // Rows kept and drawn, and the base of the page count. drawPage has room for this many on
    // either orientation.
    constexpr int kPerPage = 30;
    qint64 rows = 0;
    double growth = 0;
    for (auto _ : state) {
        const double before = bench::startPeak();
        QElapsedTimer clock;
        clock.start();
        CALLGRIND_TOGGLE_COLLECT;
        std::vector<QStringList> first;
        rows = bench::onPostgres() ? readPostgres(raw, kPerPage, first) : readSqlite(raw, kPerPage, first);
        // The division rounds up: 30 rows give (30 + 29) / 30 = 1 page, and 31 give 60 / 30 = 2.
        drawPage(raw, first, int((rows + kPerPage - 1) / kPerPage));
        CALLGRIND_TOGGLE_COLLECT;
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        growth = std::max(growth, bench::peakGrowthMb(before));
    }
    // An empty result is an error and not a very fast baseline: it would mean that the statement
    // or the period no longer fits the demo data.
    if (rows == 0)
        state.SkipWithError("the statement found no rows");
    state.counters["rows"] = double(rows);
    state.counters["peak_growth_mb"] = growth;
}

// The statement's text with its indexed columns in the indexes' form.
QString indexed(const db::Database& d, const char* column, FieldType type, const char* alias)
{
    // Both sides of a join go through this with the same type, so that they are compared in the
    // same form. `type` has to be the type under which the column is indexed. `alias` is the
    // table's alias in the statement, or its own name when it has none, as with Cajas.
    return columnaIndexada(d, QString::fromLatin1(column), type, QString::fromLatin1(alias));
}

// Looks for the layout by the template's file name kept as the item's user data, not by the text
// shown. If no item has that name, the current row stays as it was and the case would print
// another layout.
void pickLayout(TListadoPacientes& w, const QString& name)
{
    for (int i = 0; i < w.ListaListados->count(); ++i)
        if (w.ListaListados->item(i)->data(Qt::UserRole).toString() == name)
            w.ListaListados->setCurrentRow(i);
}

RawRows patientRows(const db::Database& d, const char* order)
{
    // The LEFT JOIN keeps patients without a known company. `order` goes into the statement as it
    // is, so it must be a constant of this code. The arguments are replaced in one pass by a
    // single arg() call, so a percent sign inside an expression is not taken for a placeholder.
    return {QStringLiteral("SELECT p.CODIGO_PACIENTE, p.APELLIDOS, p.NOMBRE, p.DIRECCION, p.POBLACION, "
                           "p.TELEFONO, p.NIF, p.FECHA_NACIMIENTO, c.NOMBRE FROM Pacientes p "
                           "LEFT JOIN Companias c ON %1 = %2 ORDER BY %3")
                .arg(indexed(d, "COMPANIA", FieldType::Integer, "c"),
                     indexed(d, "COMPANIA", FieldType::Integer, "p"), QString::fromLatin1(order)),
            {},
            QStringLiteral("LISTADO DE PACIENTES"),
            {QStringLiteral("CÓDIGO"), QStringLiteral("PACIENTE"), QString(), QStringLiteral("DIRECCIÓN"),
             QStringLiteral("POBLACIÓN"), QStringLiteral("TELÉFONO"), QStringLiteral("N.I.F."),
             QStringLiteral("F. NACIMIENTO"), QStringLiteral("COMPAÑIA")},
            true};
}

// `layout` is the template's file name and `byName` picks one of two orders. The same order has to
// be given to patientRows in the case's baseline.
std::unique_ptr<QWidget> patientListing(const char* layout, bool byName)
{
    auto w = std::make_unique<TListadoPacientes>();
    pickLayout(*w, QString::fromLatin1(layout));
    (byName ? w->BOrdenNombre : w->BOrdenCodigo)->setChecked(true);
    return w;
}

// Works for any window with the two calendars: the first takes the start of the period, the second
// its end.
template <class Window> void setPeriod(Window& w)
{
    w.Calendario1->setDate(firstDay());
    w.Calendario2->setDate(lastDay());
}

// Opens a window of kind `Window` over the demo's year; `choose` ticks its other choices.
template <class Window>
std::function<std::unique_ptr<QWidget>()> overTheYear(void (*choose)(Window&) = nullptr)
{
    // The returned function keeps a plain function pointer, so `choose` can be a lambda without
    // captures. With nullptr the window keeps the choices it starts with.
    return [choose] {
        auto w = std::make_unique<Window>();
        // The dates are set before the other choices, so a handler that runs on a click already
        // sees the full year.
        setPeriod(*w);
        if (choose)
            choose(*w);
        // Converted explicitly, because the lambda's return type must be a pointer to QWidget.
        // Deleting through it is correct, as QWidget has a virtual destructor.
        return std::unique_ptr<QWidget>(std::move(w));
    };
}

// "Imprimir" of a window with the listing frame.
template <class Window> void clickImprimir(QWidget& w)
{
    // Goes through the button and not straight to a handler. A disabled button ignores click(),
    // and the case then ends with the "no preview" error.
    as<Window>(w).Opciones->BotonImprimir->click();
}

// A store summary's documents of the year with their lines.
RawRows storeDocuments(const db::Database& d, const char* headers, const char* lines,
                       const char* numberColumn, const char* dateColumn, const char* title)
{
    // Shared by the five store summaries, whose tables differ in name but have the same shape: a
    // header with number and date, and lines that carry the header's number. A document without
    // lines gives no row, because the join is an inner one.
    const QString number = QString::fromLatin1(numberColumn);
    // Outputs have no supplier.
    const QString supplier = QString::fromLatin1(headers) == QLatin1String("SalidasArticulos")
                                 ? QStringLiteral("h.TOTAL")
                                 : QStringLiteral("h.CODIGO_PROVEEDOR");
    // The placeholders are not in reading order: %5 = %6 joins line and header, %7 sorts by the
    // header's number in the same indexed form, %8 is the supplier or total, and %9 is the row id
    // column that keeps the lines of one document in a steady order.
    return {QStringLiteral("SELECT h.%1, h.%2, %8, l.CODIGO_ARTICULO, l.DESCRIPCION, l.CANTIDAD "
                           "FROM %3 h JOIN %4 l ON %5 = %6 WHERE h.%2 >= ? AND h.%2 <= ? ORDER BY %7, l.%9")
                .arg(number, QString::fromLatin1(dateColumn), QString::fromLatin1(headers),
                     QString::fromLatin1(lines), indexed(d, numberColumn, FieldType::String, "l"),
                     indexed(d, numberColumn, FieldType::String, "h"),
                     indexed(d, numberColumn, FieldType::String, "h"), supplier,
                     QLatin1String(db::kRowIdColumn)),
            {firstDay(), lastDay()},
            QString::fromUtf8(title),
            {QStringLiteral("NÚMERO"), QStringLiteral("FECHA"), QStringLiteral("PROVEEDOR"),
             QStringLiteral("ARTÍCULO"), QStringLiteral("DESCRIPCIÓN"), QStringLiteral("CANTIDAD")}};
}

template <class Window>
Listing storeSummary(const char* name, const char* headers, const char* lines, const char* numberColumn,
                     const char* dateColumn, const char* title)
{
    // The inner function copies the pointers and not the texts, so the names passed must be string
    // literals. `Window` needs the two calendars, BMostrar and the listing frame.
    return {name, overTheYear<Window>([](Window& w) { w.BMostrar->setChecked(true); }), clickImprimir<Window>,
            [=](const db::Database& d) {
                return storeDocuments(d, headers, lines, numberColumn, dateColumn, title);
            }};
}

// A case over a table without a period. `kind` and `order` are the positions ticked in the
// window's two groups, and `sql` must say the same: for TListadoMateriales, 0 and 0 go with
// FUNGIBLE = 'SI' and ORDER BY CODIGO, while 1 and 1 go with FUNGIBLE IS NULL and ORDER BY
// DESCRIPCION.
template <class Window>
Listing catalogue(const char* name, int kind, int order, const QString& sql, const char* title,
                  const QStringList& columns)
{
    return {name,
            [kind, order] {
                auto w = std::make_unique<Window>();
                w->LMDGroupBox1->setChoice(kind);
                w->LMDGroupBox8->setChoice(order);
                return std::unique_ptr<QWidget>(std::move(w));
            },
            [](QWidget& w) { as<Window>(w).BotonImprimirClick(); },
            [=](const db::Database&) {
                // The statement is the same for both engines, so the database is not looked at.
                // There are no values, and the page stays upright.
                return RawRows{sql, {}, QString::fromUtf8(title), columns};
            }};
}

const std::vector<Listing>& listings()
{
    // Built once and never changed afterwards: registerCases hands out the addresses of its
    // elements, which must stay valid until the last benchmark has run.
    static const std::vector<Listing> all = {
        {"PatientsByCode", [] { return patientListing("Listado Pacientes1.rtm", false); },
         [](QWidget& w) { as<TListadoPacientes>(w).BotonImprimirClick(); },
         [](const db::Database& d) { return patientRows(d, "p.CODIGO_PACIENTE"); }},
        {"PatientsByName", [] { return patientListing("Listado Pacientes1.rtm", true); },
         [](QWidget& w) { as<TListadoPacientes>(w).BotonImprimirClick(); },
         [](const db::Database& d) {
             // The code comes last in the order to separate patients with the same surnames and
             // name.
             return patientRows(d, "p.APELLIDOS, p.NOMBRE, p.CODIGO_PACIENTE");
         }},
        {"PatientLabels", [] { return patientListing("Formato Etiquetas Pacientes.rtm", false); },
         [](QWidget& w) { as<TListadoPacientes>(w).BotonImprimirClick(); },
         [](const db::Database& d) {
             // The fields of a label, read here as one row per patient and drawn as an ordinary
             // line of the page. The province is joined from its own table and stays empty when
             // not found.
             return RawRows{
                 QStringLiteral("SELECT p.NOMBRE, p.APELLIDOS, p.DIRECCION, p.CODIGO_POSTAL, p.POBLACION, "
                                "v.NOMBRE FROM Pacientes p LEFT JOIN Provincias v ON %1 = %2 "
                                "ORDER BY p.CODIGO_PACIENTE")
                     .arg(indexed(d, "PROVINCIA", FieldType::Integer, "v"),
                          indexed(d, "PROVINCIA", FieldType::Integer, "p")),
                 {},
                 QStringLiteral("ETIQUETAS"),
                 {QStringLiteral("NOMBRE"), QString(), QStringLiteral("DIRECCIÓN"), QStringLiteral("C.P."),
                  QStringLiteral("POBLACIÓN"), QStringLiteral("PROVINCIA")}};
         }},
        {"MissedAppointments",
         overTheYear<TListadoPacientesNoPresentados>(
             [](TListadoPacientesNoPresentados& w) { w.BTodos->click(); }),
         [](QWidget& w) { as<TListadoPacientesNoPresentados>(w).BotonImprimirClick(); },
         [](const db::Database& d) {
             // The agenda keeps the day as three numbers, so a date is put together in each
             // engine's own way. On SQLite 2024, 3 and 7 become '2024-03-07', with the zeros
             // needed to equal a date written as text.
             const QString fecha = d.engine() == db::Engine::PostgreSQL
                                       ? QStringLiteral("make_date(a.ANIO, a.MES, a.DIA)")
                                       : QStringLiteral("printf('%04d-%02d-%02d', a.ANIO, a.MES, a.DIA)");
             // An appointment is missed when the patient has no Consulta on that same day.
             // Grouping by doctor, day and patient gives one row for several slots of a day, with
             // the earliest hour. The names go through MIN because PostgreSQL rejects a selected
             // column that is neither grouped nor aggregated. The period is compared as a number:
             // 1 November 2023 is 2023 * 10000 + 11 * 100 + 1 = 20231101.
             return RawRows{
                 QStringLiteral("SELECT a.DOCTOR, %1 AS FECHA, MIN(a.HORA), MIN(p.APELLIDOS), MIN(p.NOMBRE) "
                                "FROM AgendaConsulta a LEFT JOIN Pacientes p ON %2 = %3 "
                                "WHERE a.ANIO * 10000 + a.MES * 100 + a.DIA BETWEEN ? AND ? "
                                "AND NOT EXISTS (SELECT 1 FROM Consulta c WHERE %4 = %3 AND %5 = %1) "
                                "GROUP BY a.DOCTOR, a.ANIO, a.MES, a.DIA, a.CODIGO_PACIENTE "
                                "ORDER BY a.DOCTOR, FECHA, MIN(a.HORA)")
                     .arg(fecha, indexed(d, "CODIGO_PACIENTE", FieldType::String, "p"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "a"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "c"),
                          indexed(d, "FECHA", FieldType::Date, "c")),
                 {firstDay().year() * 10000 + firstDay().month() * 100 + firstDay().day(),
                  lastDay().year() * 10000 + lastDay().month() * 100 + lastDay().day()},
                 QStringLiteral("PACIENTES NO PRESENTADOS"),
                 {QStringLiteral("DOCTOR"), QStringLiteral("FECHA"), QStringLiteral("HORA"),
                  QStringLiteral("PACIENTE"), QString()}};
         }},
        {"CashBook", overTheYear<TListadoDeCaja>(),
         [](QWidget& w) { as<TListadoDeCaja>(w).BotonAceptarClick(); },
         [](const db::Database& d) {
             // The same indexed form of the date serves the range and the order, and the table's
             // own name stands as the alias.
             return RawRows{QStringLiteral("SELECT FECHA, CONCEPTO, INGRESO, GASTO FROM Cajas "
                                           "WHERE %1 >= ? AND %1 <= ? ORDER BY %1")
                                .arg(indexed(d, "FECHA", FieldType::Date, "Cajas")),
                            {firstDay(), lastDay()},
                            QStringLiteral("LIBRO DE CAJA"),
                            {QStringLiteral("FECHA"), QStringLiteral("CONCEPTO"), QStringLiteral("INGRESO"),
                             QStringLiteral("GASTO")}};
         }},
        {"ConsultationsByCompany", overTheYear<TListadoConsulta>([](TListadoConsulta& w) {
             // click() and setChecked() are not interchangeable: the first also emits clicked(),
             // so what hangs on that signal runs, while the second emits no more than toggled().
             w.CbTodos->click();
             w.CbPacientes->setChecked(true);
             w.CbPruebas->setChecked(true);
         }),
         clickImprimir<TListadoConsulta>,
         [](const db::Database& d) {
             // The LEFT JOINs keep a charge whose company or patient is not found. Nine columns
             // are selected and nine heads given, three of them empty for the names that follow a
             // code or a surname.
             return RawRows{
                 QStringLiteral("SELECT c.COMPANIA, e.NOMBRE, c.CODIGO_PACIENTE, p.APELLIDOS, p.NOMBRE, "
                                "c.FECHA, c.DESCRIPCION, c.PRECIO, c.COMISION FROM CosteConsulta c "
                                "LEFT JOIN Companias e ON %1 = %2 LEFT JOIN Pacientes p ON %3 = %4 "
                                "WHERE c.FECHA >= ? AND c.FECHA <= ? ORDER BY c.COMPANIA, c.CODIGO_PACIENTE, "
                                "c.CODIGO_PRUEBA, c.FECHA")
                     .arg(indexed(d, "COMPANIA", FieldType::Integer, "e"),
                          indexed(d, "COMPANIA", FieldType::Integer, "c"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "p"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "c")),
                 {firstDay(), lastDay()},
                 QStringLiteral("LISTADO DE CONSULTAS POR COMPAÑÍAS"),
                 {QStringLiteral("COMPAÑÍA"), QString(), QStringLiteral("PACIENTE"), QString(), QString(),
                  QStringLiteral("FECHA"), QStringLiteral("CONCEPTO"), QStringLiteral("IMPORTE"),
                  QStringLiteral("COMISIÓN")}};
         }},
        {"Companies",
         [] {
             auto w = std::make_unique<TListadoCompanias>();
             w->Detallado->setChecked(true);
             return std::unique_ptr<QWidget>(std::move(w));
         },
         clickImprimir<TListadoCompanias>,
         [](const db::Database&) {
             return RawRows{QStringLiteral("SELECT COMPANIA, NOMBRE, DIRECCION, LOCALIDAD, CODIGO_POSTAL, "
                                           "TELEFONO, CONTACTO FROM Companias ORDER BY COMPANIA"),
                            {},
                            QStringLiteral("LISTADO DE COMPAÑÍAS"),
                            {QStringLiteral("CÓDIGO"), QStringLiteral("NOMBRE"), QStringLiteral("DIRECCIÓN"),
                             QStringLiteral("LOCALIDAD"), QStringLiteral("C.P."), QStringLiteral("TELÉFONO"),
                             QStringLiteral("CONTACTO")}};
         }},
        {"Tariffs", [] { return std::unique_ptr<QWidget>(std::make_unique<TListadoTarifasCompanias>()); },
         clickImprimir<TListadoTarifasCompanias>,
         [](const db::Database& d) {
             // The window is opened without any choice and the statement reads company 1, so both
             // sides have the same rows as long as the window starts on that company.
             return RawRows{QStringLiteral("SELECT t.COMPANIA, c.NOMBRE, t.CODIGO_PRUEBA, t.NOMBRE_PRUEBA, "
                                           "t.PRECIO FROM TarifasCompanias t JOIN Companias c ON %1 = %2 "
                                           "WHERE t.COMPANIA = 1 ORDER BY t.CODIGO_PRUEBA")
                                .arg(indexed(d, "COMPANIA", FieldType::Integer, "c"),
                                     indexed(d, "COMPANIA", FieldType::Integer, "t")),
                            {},
                            QStringLiteral("TARIFAS"),
                            {QStringLiteral("COMPAÑÍA"), QString(), QStringLiteral("CÓDIGO"),
                             QStringLiteral("CONCEPTO"), QStringLiteral("PRECIO")}};
         }},
        {"DiagnosesByPatient", overTheYear<TListadoDiagnosticos>(),
         [](QWidget& w) { as<TListadoDiagnosticos>(w).BotonImprimirClick(); },
         [](const db::Database& d) {
             // DiagnosticosPacientes links visits and diagnoses, so a visit with two diagnoses
             // gives two rows. Links without their visit or diagnosis drop out through the inner
             // joins; a missing patient or company leaves blanks. The company is the patient's and
             // not one of the visit.
             return RawRows{
                 QStringLiteral("SELECT g.DIAGNOSTICO, c.FECHA, p.NOMBRE, p.APELLIDOS, e.NOMBRE "
                                "FROM DiagnosticosPacientes x JOIN Consulta c ON %1 = %2 "
                                "JOIN Diagnosticos g ON %3 = %4 LEFT JOIN Pacientes p ON %5 = %6 "
                                "LEFT JOIN Companias e ON %7 = %8 WHERE c.FECHA >= ? AND c.FECHA <= ? "
                                "ORDER BY g.DIAGNOSTICO, c.FECHA, p.NOMBRE")
                     .arg(indexed(d, "NUMERO_TRATAMIENTO", FieldType::String, "c"),
                          indexed(d, "NUMERO_TRATAMIENTO", FieldType::String, "x"),
                          indexed(d, "NUMERO_DIAGNOSTICO", FieldType::String, "g"),
                          indexed(d, "NUMERO_DIAGNOSTICO", FieldType::String, "x"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "p"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "c"),
                          indexed(d, "COMPANIA", FieldType::Integer, "e"),
                          indexed(d, "COMPANIA", FieldType::Integer, "p")),
                 {firstDay(), lastDay()},
                 QStringLiteral("LISTADO DE DIAGNÓSTICOS POR PACIENTES"),
                 {QStringLiteral("DIAGNÓSTICO"), QStringLiteral("FECHA"), QStringLiteral("PACIENTE"),
                  QString(), QStringLiteral("COMPAÑÍA")}};
         }},
        {"DiagnosisStatistics", overTheYear<TEstadisticaTratamientos>([](TEstadisticaTratamientos& w) {
             w.Global->setChecked(true);
             w.BListado->setChecked(true);
         }),
         [](QWidget& w) { as<TEstadisticaTratamientos>(w).BotonImprimirClick(); },
         [](const db::Database& d) {
             // One row per diagnosis text, so two codes with the same text are counted together.
             // The "rows" counter of this case is therefore the number of different diagnoses, not
             // of visits.
             return RawRows{QStringLiteral("SELECT g.DIAGNOSTICO, COUNT(*) FROM DiagnosticosPacientes x "
                                           "JOIN Consulta c ON %1 = %2 JOIN Diagnosticos g ON %3 = %4 "
                                           "WHERE c.FECHA >= ? AND c.FECHA <= ? GROUP BY g.DIAGNOSTICO "
                                           "ORDER BY COUNT(*) DESC")
                                .arg(indexed(d, "NUMERO_TRATAMIENTO", FieldType::String, "c"),
                                     indexed(d, "NUMERO_TRATAMIENTO", FieldType::String, "x"),
                                     indexed(d, "NUMERO_DIAGNOSTICO", FieldType::String, "g"),
                                     indexed(d, "NUMERO_DIAGNOSTICO", FieldType::String, "x")),
                            {firstDay(), lastDay()},
                            QStringLiteral("ESTADÍSTICA DE DIAGNÓSTICOS"),
                            {QStringLiteral("DIAGNÓSTICO"), QStringLiteral("CASOS")}};
         }},
        {"Commissions", overTheYear<TListadoComision>([](TListadoComision& w) {
             // Both groups are ticked with click(), as in ConsultationsByCompany, and after the
             // period has been set.
             w.CbTodas->click();
             w.CbTodos->click();
             w.CbPacientes->setChecked(true);
             w.CbPruebas->setChecked(true);
         }),
         clickImprimir<TListadoComision>,
         [](const db::Database& d) {
             // A commission has no single key to its charge: patient, date and test must all
             // agree. A charge with two commission agents gives two rows and one with none gives
             // no row. %2, the charge's patient, is used again to join Pacientes.
             return RawRows{
                 QStringLiteral(
                     "SELECT k.COMISIONISTA, c.FECHA, p.APELLIDOS, p.NOMBRE, c.DESCRIPCION, c.PRECIO, "
                     "k.COMISION FROM CosteConsulta c JOIN ComisionesConsulta k ON %1 = %2 AND %3 = %4 "
                     "AND %5 = %6 LEFT JOIN Pacientes p ON %7 = %2 WHERE c.FECHA >= ? AND "
                     "c.FECHA <= ? ORDER BY k.COMISIONISTA, c.FECHA, p.APELLIDOS")
                     .arg(indexed(d, "CODIGO_PACIENTE", FieldType::String, "k"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "c"),
                          indexed(d, "FECHA", FieldType::Date, "k"),
                          indexed(d, "FECHA", FieldType::Date, "c"),
                          indexed(d, "CODIGO_PRUEBA", FieldType::Integer, "k"),
                          indexed(d, "CODIGO_PRUEBA", FieldType::Integer, "c"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "p")),
                 {firstDay(), lastDay()},
                 QStringLiteral("LISTADO DE COMISIONES"),
                 {QStringLiteral("COMISIONISTA"), QStringLiteral("FECHA"), QStringLiteral("PACIENTE"),
                  QString(), QStringLiteral("CONCEPTO"), QStringLiteral("IMPORTE"),
                  QStringLiteral("COMISIÓN")}};
         }},
        {"TreatmentCatalogue",
         [] { return std::unique_ptr<QWidget>(std::make_unique<TListadoTratamientos>()); },
         [](QWidget& w) { as<TListadoTratamientos>(w).BotonImprimirClick(); },
         [](const db::Database& d) {
             // A diagnosis with three treatments gives three rows, and one with none still gives a
             // row with the treatment blank. Sorting by %2 first keeps the rows of a diagnosis
             // together.
             return RawRows{
                 QStringLiteral("SELECT g.NUMERO_DIAGNOSTICO, g.DIAGNOSTICO, g.CIE, t.NOMBRE_TRATAMIENTO "
                                "FROM Diagnosticos g LEFT JOIN Tratamientos t ON %1 = %2 "
                                "ORDER BY %2, t.TRATAMIENTO")
                     .arg(indexed(d, "NUMERO_DIAGNOSTICO", FieldType::String, "t"),
                          indexed(d, "NUMERO_DIAGNOSTICO", FieldType::String, "g")),
                 {},
                 QStringLiteral("DIAGNÓSTICOS Y TRATAMIENTOS"),
                 {QStringLiteral("CÓDIGO"), QStringLiteral("DIAGNÓSTICO"), QStringLiteral("CIE"),
                  QStringLiteral("TRATAMIENTO")}};
         }},
        {"ExplorationTypes",
         [] { return std::unique_ptr<QWidget>(std::make_unique<TListadoExploracionesC>()); },
         [](QWidget& w) { as<TListadoExploracionesC>(w).BotonImprimirClick(); },
         [](const db::Database&) {
             return RawRows{
                 QStringLiteral("SELECT CODIGO_EXPLORACIONC, NOMBRE_EXPLORACIONC FROM ExploracionesC "
                                "ORDER BY CODIGO_EXPLORACIONC"),
                 {},
                 QStringLiteral("EXPLORACIONES COMPLEMENTARIAS"),
                 {QStringLiteral("CÓDIGO"), QStringLiteral("EXPLORACIÓN")}};
         }},
        {"ExplorationsOfThePeriod", overTheYear<TListadoExploracionesCFechas>(),
         [](QWidget& w) { as<TListadoExploracionesCFechas>(w).BotonImprimirClick(); },
         [](const db::Database& d) {
             // One row per test code with its number of uses in the period. The name goes through
             // MIN since the grouping is by code alone; a code without a name is still counted.
             return RawRows{
                 QStringLiteral("SELECT p.CODIGO_PRUEBA, MIN(e.NOMBRE_EXPLORACIONC), COUNT(*) "
                                "FROM PruebasPacientes p LEFT JOIN ExploracionesC e ON %1 = %2 "
                                "WHERE p.FECHA >= ? AND p.FECHA <= ? GROUP BY p.CODIGO_PRUEBA "
                                "ORDER BY p.CODIGO_PRUEBA")
                     .arg(indexed(d, "CODIGO_EXPLORACIONC", FieldType::Integer, "e"),
                          indexed(d, "CODIGO_PRUEBA", FieldType::Integer, "p")),
                 {firstDay(), lastDay()},
                 QStringLiteral("EXPLORACIONES POR FECHAS"),
                 {QStringLiteral("CÓDIGO"), QStringLiteral("EXPLORACIÓN"), QStringLiteral("TOTAL")}};
         }},
        catalogue<TListadoMateriales>(
            "ConsumablesByCode", 0, 0,
            QStringLiteral(
                "SELECT CODIGO, DESCRIPCION, EXISTENCIAS, PRECIO FROM Materiales WHERE FUNGIBLE = 'SI' "
                "ORDER BY CODIGO"),
            "LISTADO DE MATERIALES FUNGIBLES",
            {QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIPCIÓN"), QStringLiteral("EXISTENCIAS"),
             QStringLiteral("PRECIO")}),
        catalogue<TListadoMateriales>(
            "ProsthesesByDescription", 1, 1,
            QStringLiteral(
                "SELECT CODIGO, DESCRIPCION, EXISTENCIAS, PRECIO FROM Materiales WHERE FUNGIBLE IS NULL "
                "ORDER BY DESCRIPCION"),
            "LISTADO DE PRÓTESIS",
            {QStringLiteral("CÓDIGO"), QStringLiteral("DESCRIPCIÓN"), QStringLiteral("EXISTENCIAS"),
             QStringLiteral("PRECIO")}),
        catalogue<TListadoLaboratorios>(
            "Suppliers", 1, 0,
            QStringLiteral(
                "SELECT CODIGO_PROVEEDORES, DESCRIPCION, DIRECCION, POBLACION, TELEFONO FROM Proveedores "
                "WHERE LABORATORIOS IS NULL ORDER BY CODIGO_PROVEEDORES"),
            "LISTADO DE PROVEEDORES",
            {QStringLiteral("CÓDIGO"), QStringLiteral("NOMBRE"), QStringLiteral("DIRECCIÓN"),
             QStringLiteral("POBLACIÓN"), QStringLiteral("TELÉFONO")}),
        catalogue<TListadoLaboratorios>(
            "Laboratories", 0, 0,
            QStringLiteral(
                "SELECT CODIGO_PROVEEDORES, DESCRIPCION, DIRECCION, POBLACION, TELEFONO FROM Proveedores "
                "WHERE LABORATORIOS = 'SI' ORDER BY CODIGO_PROVEEDORES"),
            "LISTADO DE LABORATORIOS",
            {QStringLiteral("CÓDIGO"), QStringLiteral("NOMBRE"), QStringLiteral("DIRECCIÓN"),
             QStringLiteral("POBLACIÓN"), QStringLiteral("TELÉFONO")}),
        storeSummary<TResumenPedidosMateriales>("MaterialOrderSummary", "PedidoArticulo",
                                                "PedidoArticulosLineas", "NUMERO_PEDIDO", "FECHA_PEDIDO",
                                                "RESUMEN DE PEDIDOS"),
        storeSummary<TResumenEntradasMateriales>("MaterialEntrySummary", "EntradaArticulo",
                                                 "EntradaArticulosLineas", "NUMERO_ENTRADA", "FECHA_ENTRADA",
                                                 "RESUMEN DE ENTRADAS"),
        storeSummary<TResumenSalidasMateriales>("MaterialOutputSummary", "SalidasArticulos",
                                                "SalidasArticulosLineas", "NUMERO_SALIDA", "FECHA_SALIDA",
                                                "RESUMEN DE SALIDAS"),
        storeSummary<TResumenPedidosProtesicos>("ProsthesisOrderSummary", "PedidoProtesis",
                                                "PedidoProtesisLineas", "NUMERO_PEDIDO", "FECHA_PEDIDO",
                                                "RESUMEN DE PEDIDOS DE PRÓTESIS"),
        storeSummary<TResumenEntradasProtesicos>("ProsthesisEntrySummary", "EntradaProtesis",
                                                 "EntradaProtesisLineas", "NUMERO_ENTRADA", "FECHA_ENTRADA",
                                                 "RESUMEN DE ENTRADAS DE PRÓTESIS"),
        {"BudgetSummary",
         overTheYear<TResumenPresupuestos>([](TResumenPresupuestos& w) { w.BMostrar->setChecked(true); }),
         clickImprimir<TResumenPresupuestos>,
         [](const db::Database& d) {
             // One row per budget line: the inner join leaves out budgets without lines, while an
             // unknown patient leaves the surname blank. The lines of a budget follow AUX.
             return RawRows{
                 QStringLiteral("SELECT h.NUMERO_PRESUPUESTO, h.FECHA_PRESUPUESTO, h.CODIGO_PACIENTE, "
                                "p.APELLIDOS, l.NOMBRE_PRUEBA, l.CANTIDAD, l.TOTAL "
                                "FROM PresupuestosCabecera h JOIN Presupuestos l ON %1 = %2 "
                                "LEFT JOIN Pacientes p ON %3 = %4 "
                                "WHERE h.FECHA_PRESUPUESTO >= ? AND h.FECHA_PRESUPUESTO <= ? "
                                "ORDER BY %2, l.AUX")
                     .arg(indexed(d, "NUMERO_PRESUPUESTO", FieldType::String, "l"),
                          indexed(d, "NUMERO_PRESUPUESTO", FieldType::String, "h"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "p"),
                          indexed(d, "CODIGO_PACIENTE", FieldType::String, "h")),
                 {firstDay(), lastDay()},
                 QStringLiteral("RESUMEN DE PRESUPUESTOS"),
                 {QStringLiteral("NÚMERO"), QStringLiteral("FECHA"), QStringLiteral("PACIENTE"), QString(),
                  QStringLiteral("CONCEPTO"), QStringLiteral("CANTIDAD"), QStringLiteral("TOTAL")}};
         }},
    };
    return all;
}

void registerCases()
{
    // By reference on purpose: the address of the element itself is passed on, and a copy made by
    // the loop would be gone by the time the benchmark runs.
    for (const Listing& listing : listings()) {
        const std::string name = listing.name;
        // The two halves are registered one after the other, as in "CashBook/Ours" and
        // "CashBook/Baseline". Each runs once per repetition, three times over, and reports the
        // aggregates alone. UseManualTime is what makes the times given to SetIterationTime count;
        // without it the opening of the window would be measured too.
        for (auto* benchmark :
             {benchmark::RegisterBenchmark((name + "/Ours").c_str(), ours, &listing),
              benchmark::RegisterBenchmark((name + "/Baseline").c_str(), baseline, &listing)})
            benchmark->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The registration is passed as a function and not called here, which leaves the moment of
    // registering to runWindowBenchmarks.
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
