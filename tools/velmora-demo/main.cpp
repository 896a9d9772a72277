// velmora-demo: fills a new data folder with synthetic data of a practice, for benchmarks and
// manual runs.
//
//   velmora-demo --folder <data folder> [--local <Datos folder>] [--patients 100000] [--doctors 5]
//                [--months 12] [--from yyyy-mm] [--seed 1]
//
// The data folder must not hold a store yet; when it holds "velmora.pgsql" the store is the
// PostgreSQL database those parameters name. The first user is ADMIN with the password "velmora"
// (supervisor, every permission); the doctors are users with the passwords "doctor1", "doctor2",
// ...; the reception user "RECEPCIÓN" has the password "recepcio" (a password holds at most 8
// characters). Passwords are stored as salted hashes, as the program stores them.
#include "tools/velmora-demo/DemoData.h"

#include "core/DataFolder.h"
#include "core/TableDefinitions.h"
#include "platform/db/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace velmora;

namespace {

// Each line is flushed at once, so progress shows during a long fill even when stdout is a pipe or
// a file, where the C library would normally hold it back.
void print(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Counts 1024 * 1024 bytes to the megabyte and keeps one decimal: 1572864 bytes gives "1.5 MB".
// The cast to double comes before the division, so the fraction is not lost.
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Reads a whole number from 1 up to the largest int. An option the user left out yields its
// default text from the parser, so it passes through the same check.
int positive(const QCommandLineParser& parser, const QString& option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    // toInt clears ok for empty text, for "abc" and for a value too large for an int such as
    // 3000000000; the second test refuses 0 and negatives.
    if (!ok || value < 1)
        throw db::EDatabaseError(QStringLiteral("--%1 necesita un número positivo.").arg(option));
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Crea una carpeta de datos de demostración. Primer usuario: %1, clave \"%2\".")
            .arg(QLatin1String(demo::kFirstUser), QLatin1String(demo::kFirstUserPassword)));
    parser.addHelpOption();
    // Each entry gives the name, the help text, the value name and, where present, the default.
    // "folder", "local" and "from" have no default, so main asks isSet before it uses them.
    parser.addOptions({
        {QStringLiteral("folder"), QStringLiteral("Carpeta de datos nueva."), QStringLiteral("carpeta")},
        {QStringLiteral("local"), QStringLiteral("Carpeta \"Datos\" local nueva (opcional)."),
         QStringLiteral("carpeta")},
        {QStringLiteral("patients"), QStringLiteral("Número de pacientes."), QStringLiteral("n"),
         QStringLiteral("100000")},
        {QStringLiteral("doctors"), QStringLiteral("Número de doctores (1 a 8)."), QStringLiteral("n"),
         QStringLiteral("5")},
        {QStringLiteral("months"), QStringLiteral("Meses de agenda."), QStringLiteral("n"),
         QStringLiteral("12")},
        {QStringLiteral("from"),
         QStringLiteral("Primer mes de la agenda (aaaa-mm); por omisión, seis meses atrás."),
         QStringLiteral("aaaa-mm")},
        {QStringLiteral("seed"), QStringLiteral("Semilla de los datos aleatorios."), QStringLiteral("n"),
         QStringLiteral("1")},
    });
    // Ends the process itself for --help or an unknown option, so the code below runs only with a
    // command line that parsed.
    parser.process(app);
    if (!parser.isSet(QStringLiteral("folder"))) {
        std::fputs("Falta --folder.\n", stderr);
        // Exit code 2 marks the missing folder option; errors caught at the end of main return 1.
        return 2;
    }

    try {
        demo::DemoOptions options;
        options.patients = positive(parser, QStringLiteral("patients"));
        options.doctors = positive(parser, QStringLiteral("doctors"));
        options.months = positive(parser, QStringLiteral("months"));
        // The value is at least 1 here, so the cast to unsigned cannot wrap.
        options.seed = quint64(positive(parser, QStringLiteral("seed")));
        options.today = QDate::currentDate();
        // The date is read once and reused, so a run that crosses midnight keeps one reference
        // day. Starting from day 1 makes the month arithmetic exact: on 2024-03-17 the default
        // first month is 2023-09-01.
        const QDate thisMonth(options.today.year(), options.today.month(), 1);
        options.firstMonth = thisMonth.addMonths(-6);
        if (parser.isSet(QStringLiteral("from"))) {
            // The added day turns "2024-03" into 2024-03-01, while "2024-13" gives an invalid date
            // and is refused.
            options.firstMonth = QDate::fromString(
                parser.value(QStringLiteral("from")) + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
            if (!options.firstMonth.isValid())
                throw db::EDatabaseError(QStringLiteral("--from necesita un mes aaaa-mm."));
        }

        const QString folder = QDir(parser.value(QStringLiteral("folder"))).absolutePath();
        QElapsedTimer timer;
        timer.start();
        createDataFolder(folder);
        // restart returns the elapsed time and sets the timer back to zero, so creating and
        // filling are measured apart.
        const qint64 createMs = timer.restart();
        print(QStringLiteral("Almacén nuevo en %1: %2 ms").arg(folder).arg(createMs));

        demo::DemoSummary summary;
        {
            // The enclosing block destroys this connection before the fill time is taken and the
            // SQLite file is measured.
            db::Database shared(QString::fromLatin1(kSharedDatabase));
            shared.openFolder(folder);
            summary = demo::fillDemoData(shared, options);
            // Sums the ordinary tables of the current schema. pg_total_relation_size already
            // includes indexes and TOAST data, so counting those relations too would add them
            // twice.
            if (shared.engine() == db::Engine::PostgreSQL)
                print(
                    QStringLiteral("Tamaño de la base de datos: %1")
                        .arg(megabytes(shared
                                           .scalar(QStringLiteral("SELECT sum(pg_total_relation_size(c.oid)) "
                                                                  "FROM pg_class c JOIN pg_namespace n ON "
                                                                  "n.oid = c.relnamespace WHERE n.nspname = "
                                                                  "current_schema() AND c.relkind = 'r'"))
                                           .toLongLong())));
        }
        const qint64 fillMs = timer.restart();
        // Each arg call fills the lowest-numbered placeholder left, so the calls must stay in the
        // order of the numbers in the text.
        print(QStringLiteral(
                  "Datos: %1 ms (%2 usuarios, %3 pacientes, %4 horas de agenda, %5 citas, %6 consultas, "
                  "%7 líneas de cobro, %8 apuntes de caja, %9 tratamientos, %10 exploraciones, "
                  "%11 comisiones, %12 presupuestos, %13 documentos de almacén)")
                  .arg(fillMs)
                  .arg(summary.users)
                  .arg(summary.patients)
                  .arg(summary.slots)
                  .arg(summary.appointments)
                  .arg(summary.consultations)
                  .arg(summary.chargeLines)
                  .arg(summary.cashRows)
                  .arg(summary.treatments)
                  .arg(summary.explorations)
                  .arg(summary.commissions)
                  .arg(summary.budgets)
                  .arg(summary.storeDocuments));
        const QFileInfo file(QDir(folder).filePath(QStringLiteral("velmora.sqlite3")));
        // A PostgreSQL store had its size printed above, so this line appears only when the SQLite
        // file is there.
        if (file.exists())
            print(QStringLiteral("Tamaño de velmora.sqlite3: %1").arg(megabytes(file.size())));

        if (parser.isSet(QStringLiteral("local"))) {
            // Runs after the main store is filled, so an error here leaves that data in place
            // although the program returns 1.
            createLocalDataFolder(parser.value(QStringLiteral("local")));
            print(QStringLiteral("Almacén local nuevo en %1").arg(parser.value(QStringLiteral("local"))));
        }
        print(QStringLiteral("Primer usuario: %1, clave \"%2\".")
                  .arg(QLatin1String(demo::kFirstUser), QLatin1String(demo::kFirstUserPassword)));
    } catch (const db::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
