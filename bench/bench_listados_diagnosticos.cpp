// The diagnosis listings, the statistics and the search of similar consultations against the same
// SQL run straight on the engine, measured in the same run. Each case is a pair, <Case>/Ours and
// <Case>/Baseline; bench/run prints ours / baseline.
//
// The store holds ten years of consultations: 333,334 consultations of 20,000 patients, three
// diagnoses each (1,000,002 rows of DiagnosticosPacientes, 200 diagnoses in the catalogue) and as
// many treatments (TratamientosPacientes).
//
// ListingOneDiagnosis, ListingFiftyDiagnoses: the diagnosis listing of one month as "Imprimir" fills
// it (the statement run, the scratch tables AuxDiagnosticos and AuxDiagnosticos2 written) with 1
// and with 50 diagnoses chosen. Baseline: the listing's statement, every row stepped.
//
// StatisticsOneDiagnosis, StatisticsFiftyDiagnoses: the global statistics of the same month
// (AuxEstadistica2 written). Baseline: the statistics' statement, every row stepped.
//
// WordSearchDiagnosis, WordSearchTreatment: the search of similar consultations by a diagnosis or
// a treatment word, as "Buscar" runs it (CConsulta rewritten and opened) and the first eight rows
// its list shows. Baseline: the same statement with the pattern bound, every row stepped.
//
// On PostgreSQL (VELMORA_BENCH_PGSQL) the baselines run on a plain libpq connection.
#include "bench/BenchStores.h"
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "clinical/BusquedaCoincidentes.h"
#include "clinical/ListadosDiagnosticos.h"
#include "core/BulkInsert.h"
#include "platform/db/Database.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace velmora;
using bench::tableOf;

constexpr int kPatients = 20000;
// Three diagnoses each give the 1,000,002 rows. Spread over kDays this makes about 91
// consultations a day, so the month measured holds some 2,830 of them and about 8,490 diagnosis
// rows.
constexpr int kConsultations = 333334;
constexpr int kDiagnoses = 200;
constexpr int kPerConsultation = 3;
const QDate kFirstDay(2016, 1, 1);
// Ten years with the three leap days of 2016, 2020 and 2024: 3650 + 3. The last consultation falls
// on day 3652 counted from zero, 2025-12-31.
constexpr int kDays = 3653;
const QDate kMonthStart(2021, 3, 1);
const QDate kMonthEnd(2021, 3, 31);
const QString kStore = QStringLiteral("listados-diagnosticos");

// Pads to five digits, so 42 becomes "00042". A longer number would not be cut but would come out
// wider than the rest, so kPatients should stay below 100,000.
QString patientCode(int n)
{
    return QString::number(n).rightJustified(5, QLatin1Char('0'));
}
// Four digits with leading zeros, 7 giving "0007". The catalogue, the patients' rows and the
// chosen list all take their keys from here, so a change of width reaches all three together.
QString diagnosisNumber(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Indexed by a remainder of 10 when the store is filled, so the count of words and that divisor
// have to change together. The words in registerCases also depend on this order.
const char* const kWords[] = {"OTITIS",  "RINITIS",    "FARINGITIS", "SINUSITIS",   "LARINGITIS",
                              "VERTIGO", "HIPOACUSIA", "ACUFENOS",   "AMIGDALITIS", "DISFONIA"};

// The static local fills the store on the first call and hands the same folder to every later one,
// so all cases read the same rows.
const bench::FilledFolder& folder()
{
    static const bench::FilledFolder filled(kStore, [](db::Database& shared) {
        BulkInsert companies(shared, tableOf("Companias"),
                             {QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE")});
        for (int c = 1; c <= 3; ++c)
            companies.add({c, QStringLiteral("Compañía %1").arg(c)});
        companies.finish();
        BulkInsert patients(shared, tableOf("Pacientes"),
                            {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                             QStringLiteral("APELLIDOS"), QStringLiteral("COMPANIA"),
                             QStringLiteral("FECHA_NACIMIENTO")});
        // Companies run from 1 to 3 while p % 4 also gives 0, so every fourth patient carries a
        // company number with no row in Companias.
        for (int p = 1; p <= kPatients; ++p)
            patients.add({patientCode(p), QStringLiteral("Nombre %1").arg(p),
                          QStringLiteral("Apellido %1").arg(p), p % 4, QDate(1940, 1, 1).addDays(p % 25000)});
        patients.finish();
        BulkInsert catalogue(shared, tableOf("Diagnosticos"),
                             {QStringLiteral("NUMERO_DIAGNOSTICO"), QStringLiteral("DIAGNOSTICO")});
        for (int d = 0; d < kDiagnoses; ++d)
            catalogue.add(
                {diagnosisNumber(d), QStringLiteral("%1 TIPO %2").arg(QLatin1String(kWords[d % 10])).arg(d)});
        catalogue.finish();
        // The three inserts stay open together because one pass of the loop below writes a
        // consultation and its detail rows. The values given to add follow the order of the
        // columns named here.
        BulkInsert visits(shared, tableOf("Consulta"),
                          {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"),
                           QStringLiteral("DIAGNOSTICO"), QStringLiteral("NUMERO_TRATAMIENTO")});
        BulkInsert diagnoses(shared, tableOf("DiagnosticosPacientes"),
                             {QStringLiteral("NUMERO_TRATAMIENTO"), QStringLiteral("NUMERO_DIAGNOSTICO"),
                              QStringLiteral("DIAGNOSTICO")});
        BulkInsert treatments(shared, tableOf("TratamientosPacientes"),
                              {QStringLiteral("NUMERO_TRATAMIENTO"), QStringLiteral("NUMERO_DIAGNOSTICO"),
                               QStringLiteral("TRATAMIENTO"), QStringLiteral("NOMBRE_TRATAMIENTO")});
        // The day grows with c, so the rows go in by date. The product c * kDays reaches about 1.2
        // billion, over half of what an int holds; widening it first leaves room for a larger
        // store.
        for (int c = 0; c < kConsultations; ++c) {
            // Each patient at most once a day: consecutive consultations of a day go to different patients.
            const QDate day = kFirstDay.addDays(qint64(c) * kDays / kConsultations);
            // The key that ties a consultation to its diagnoses and treatments, "T0000000" for the
            // first one. It is unique for each c.
            const QString number = QStringLiteral("T%1").arg(c, 7, 10, QLatin1Char('0'));
            visits.add({patientCode(c % kPatients + 1), day, QStringLiteral("REVISIÓN"), number});
            for (int k = 0; k < kPerConsultation; ++k) {
                // The offsets 0, 61 and 122 keep the three diagnoses of a consultation different.
                // For c = 30 they are 210, 271 and 332 modulo 200: 10, 71 and 132. As 7 shares no
                // factor with 200, any 200 consecutive consultations use each diagnosis exactly
                // three times, so the rows are spread evenly.
                const int d = (c * 7 + k * 61) % kDiagnoses;
                diagnoses.add({number, diagnosisNumber(d),
                               QStringLiteral("%1 TIPO %2").arg(QLatin1String(kWords[d % 10])).arg(d)});
                treatments.add({number, diagnosisNumber(d), QString::number(k + 1),
                                QStringLiteral("Pauta %1 de %2")
                                    .arg(k + 1)
                                    .arg(QString::fromLatin1(kWords[(d + k) % 10]).toLower())});
            }
        }
        visits.finish();
        diagnoses.finish();
        treatments.finish();
    });
    return filled;
}

// Takes the diagnoses at even steps through the catalogue: 50 gives a step of 4 and the numbers
// 0000, 0004 up to 0196, a quarter of all diagnosis rows; 1 gives just 0000. A count above
// kDiagnoses would make the step zero and repeat 0000.
diagnosticos::Eleccion chosen(int count)
{
    QStringList numbers;
    for (int d = 0; d < count; ++d)
        numbers << diagnosisNumber(d * (kDiagnoses / count));
    return numbers;
}

// Built from two dates that are themselves set up at run time, so it has to stay below them:
// objects of one source file are initialized in the order they are written.
const diagnosticos::Periodo kMonth{kMonthStart, kMonthEnd};

// ---- ours ------------------------------------------------------------------------------------

void listingOurs(benchmark::State& state, int count)
{
    // Opened before the loop, so starting the program's data is not part of the measured time.
    bench::ProgramRun run(folder().dataDir(), folder().localDir());
    const diagnosticos::Eleccion choice = chosen(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(diagnosticos::llenarListado(*run.datos, kMonth, choice));
    // Counted after the loop, outside the measured time, from what the last fill left in the
    // scratch table.
    state.counters["rows"] = double(
        run.datos->Database2->scalar(QStringLiteral("SELECT COUNT(*) FROM AuxDiagnosticos2")).toLongLong());
}

void statisticsOurs(benchmark::State& state, int count)
{
    bench::ProgramRun run(folder().dataDir(), folder().localDir());
    const diagnosticos::Eleccion choice = chosen(count);
    // The catalogue is loaded once here, so the time measured is that of the statistics alone.
    const auto lines = diagnosticos::cargarDiagnosticos(*run.datos);
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = diagnosticos::estadisticaGlobal(*run.datos, kMonth, choice, lines));
    state.counters["rows"] = rows;
}

void searchOurs(benchmark::State& state, coincidentes::Argumento argument, const char* word)
{
    bench::ProgramRun run(folder().dataDir(), folder().localDir());
    db::Query& found = *run.consultas->CConsulta;
    qint64 rows = 0;
    // The list is read up to eight rows, or fewer when the search finds less. The text of the date
    // is asked for on each row so that the value is really fetched. RecordCount is inside the loop
    // too, so its cost belongs to the figure.
    for (auto _ : state) {
        coincidentes::buscar(found, argument, QString::fromLatin1(word));
        found.First();
        for (int i = 0; i < 8 && !found.Eof(); ++i, found.Next())
            benchmark::DoNotOptimize(run.consultas->CConsultaFECHA->DisplayText());
        rows = found.RecordCount();
    }
    state.counters["rows"] = double(rows);
}

// ---- baselines: the same statement, straight on the engine --------------------------------------

struct Statement
{
    QString sql;
    QList<QByteArray> values; // as text, in order
};

// Asks the program's own builder for the statement, with the same month and choice as the measured
// case, so both sides of a pair answer the same question. The values keep the order of the marks
// in the SQL; dates travel as ISO text, 2021-03-01.
Statement listingStatement(const db::Database& shared, diagnosticos::Lectura reading, int count)
{
    const diagnosticos::Sentencia s = diagnosticos::sentencia(shared, reading, kMonth, chosen(count));
    Statement statement{s.sql, {}};
    for (const QVariant& v : s.valores)
        statement.values
            << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString()).toUtf8();
    return statement;
}

Statement searchStatement(const db::Database& shared, coincidentes::Argumento argument, const char* word)
{
    const coincidentes::Sentencia s = coincidentes::sentencia(shared, argument, QString::fromLatin1(word));
    // The named parameter becomes the positional mark that both step functions expect. Only one
    // value goes with it, so the statement has to name :PATRON once.
    return {QString(s.sql).replace(QStringLiteral(":PATRON"), QStringLiteral("?")), {s.patron.toUtf8()}};
}

void stepSqlite(benchmark::State& state, const Statement& statement)
{
    const QByteArray file =
        QFile::encodeName(QDir(folder().dataDir()).filePath(QStringLiteral("velmora.sqlite3")));
    sqlite3* handle = nullptr;
    // Without the create flag a wrong path fails here instead of leaving an empty database to be
    // measured.
    if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", file.constData());
    // This connection is opened outside the program's database layer, so it needs its own
    // registration. It comes before the prepare because SQLite resolves functions and collations
    // when it compiles a statement.
    db::registerSpanishText(handle);
    // SQLite's LIKE ignores the case of ASCII letters by default. The setting belongs to the
    // connection and has to be in place before the statement is compiled.
    sqlite3_exec(handle, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &prepared, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(handle));
    qint64 rows = 0;
    for (auto _ : state) {
        // A statement that has been stepped must be reset before SQLite accepts new bindings.
        // Parameters count from 1, and SQLITE_STATIC means SQLite keeps no copy, so the bytes in
        // statement.values must stay unchanged until the stepping ends.
        sqlite3_reset(prepared);
        for (int i = 0; i < statement.values.size(); ++i)
            sqlite3_bind_text(prepared, i + 1, statement.values[i].constData(),
                              int(statement.values[i].size()), SQLITE_STATIC);
        rows = 0;
        while (sqlite3_step(prepared) == SQLITE_ROW) {
            // Every column is read as text, so the baseline also pays for bringing the values out
            // and not only for finding the rows.
            for (int c = 0; c < sqlite3_column_count(prepared); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(prepared, c));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(prepared);
    sqlite3_close(handle);
}

void stepPostgres(benchmark::State& state, const Statement& statement)
{
    QString sql = statement.sql;
    int n = 0;
    // Numbers the marks from left to right: "a >= ? AND a <= ?" becomes "a >= $1 AND a <= $2".
    // Every question mark is taken for a parameter, so the SQL must not hold one in a literal or
    // an operator. At the end n is the count of parameters.
    for (qsizetype at = sql.indexOf(QLatin1Char('?')); at >= 0; at = sql.indexOf(QLatin1Char('?'), at))
        sql.replace(at, 1, QStringLiteral("$%1").arg(++n));
    bench::RawPostgres raw(bench::engineQualified(kStore));
    raw.prepare("baseline", sql.toUtf8().constData(), n);
    // These pointers borrow the bytes of statement.values, which outlive the loop; QByteArray ends
    // them with the zero that a C string needs.
    std::vector<const char*> values;
    for (const QByteArray& v : statement.values)
        values.push_back(v.constData());
    qint64 rows = 0;
    for (auto _ : state) {
        const bench::Result result = raw.run("baseline", values);
        rows = PQntuples(result.get());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < PQnfields(result.get()); ++c)
                benchmark::DoNotOptimize(PQgetvalue(result.get(), r, c));
    }
    state.counters["rows"] = double(rows);
}

// Builds the statement with make, then picks the step function for the engine in use.
template <class Make> void baseline(benchmark::State& state, Make make)
{
    Statement statement;
    {
        // The program is needed only to write the SQL for its engine. The inner block closes it
        // before the measurement begins, and the Statement can outlive it because it owns its text
        // and values.
        bench::ProgramRun run(folder().dataDir(), folder().localDir());
        statement = make(*run.datos->Database1);
    }
    bench::onPostgres() ? stepPostgres(state, statement) : stepSqlite(state, statement);
}

void listingBaseline(benchmark::State& state, int count)
{
    baseline(state, [count](const db::Database& shared) {
        return listingStatement(shared, diagnosticos::Lectura::Filas, count);
    });
}

void statisticsBaseline(benchmark::State& state, int count)
{
    baseline(state, [count](const db::Database& shared) {
        return listingStatement(shared, diagnosticos::Lectura::Total, count);
    });
}

void searchBaseline(benchmark::State& state, coincidentes::Argumento argument, const char* word)
{
    baseline(state, [argument, word](const db::Database& shared) {
        return searchStatement(shared, argument, word);
    });
}

void registerCases()
{
    // Fills the store before any case is registered, so this work does not fall to the first case
    // that runs.
    folder();
    using A = coincidentes::Argumento;
    // Both halves of a pair must get the same arguments or their ratio means nothing. The search
    // words must match the generated text: "Pauta 3 de vertigo" needs k = 2 and (d + 2) % 10 = 5,
    // so d ends in 3, which happens when c ends in 3, one consultation in ten. Diagnosis 13 is
    // "SINUSITIS TIPO 13", and 133 begins with the same text.
    for (auto* benchmark : {
             benchmark::RegisterBenchmark("ListingOneDiagnosis/Ours", listingOurs, 1),
             benchmark::RegisterBenchmark("ListingOneDiagnosis/Baseline", listingBaseline, 1),
             benchmark::RegisterBenchmark("ListingFiftyDiagnoses/Ours", listingOurs, 50),
             benchmark::RegisterBenchmark("ListingFiftyDiagnoses/Baseline", listingBaseline, 50),
             benchmark::RegisterBenchmark("StatisticsOneDiagnosis/Ours", statisticsOurs, 1),
             benchmark::RegisterBenchmark("StatisticsOneDiagnosis/Baseline", statisticsBaseline, 1),
             benchmark::RegisterBenchmark("StatisticsFiftyDiagnoses/Ours", statisticsOurs, 50),
             benchmark::RegisterBenchmark("StatisticsFiftyDiagnoses/Baseline", statisticsBaseline, 50),
             benchmark::RegisterBenchmark("WordSearchDiagnosis/Ours", searchOurs, A::Diagnostico,
                                          "sinusitis tipo 13"),
             benchmark::RegisterBenchmark("WordSearchDiagnosis/Baseline", searchBaseline, A::Diagnostico,
                                          "sinusitis tipo 13"),
             benchmark::RegisterBenchmark("WordSearchTreatment/Ours", searchOurs, A::Tratamiento,
                                          "pauta 3 de vertigo"),
             benchmark::RegisterBenchmark("WordSearchTreatment/Baseline", searchBaseline, A::Tratamiento,
                                          "pauta 3 de vertigo"),
         })
        benchmark->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registerCases);
}
