// Another workstation for the record lock tests: takes one record lock, prints "locked" and
// holds it until its standard input closes or it is killed.
//
//   lock_holder file <lock file> <table> <row id>
//   lock_holder pgsql <table> <row id>
//
// The PostgreSQL form connects with libpq's defaults, which the test sets through PGHOST,
// PGPORT, PGUSER, PGDATABASE and PGPASSWORD.
#include "platform/db/Errors.h"
#include "platform/db/RecordLock.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>
#include <memory>

using namespace velmora::db;

namespace {

int usage()
{
    std::fputs("usage: lock_holder file <lock file> <table> <row id>\n"
               "       lock_holder pgsql <table> <row id>\n",
               stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool fileStore = args.size() == 4 && args[0] == QLatin1String("file");
    const bool pgsqlStore = args.size() == 3 && args[0] == QLatin1String("pgsql");
    if (!fileStore && !pgsqlStore)
        return usage();
    const QString table = args[args.size() - 2];
    bool rowIdValid = false;
    const qint64 rowId = args.last().toLongLong(&rowIdValid);
    if (!rowIdValid)
        return usage();

    try {
        std::unique_ptr<RecordLocker> locker;
        if (fileStore) {
            locker = createFileRecordLocker(args[1]);
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("holder"));
            if (!db.open()) {
                std::fprintf(stderr, "lock_holder: %s\n", qPrintable(db.lastError().text()));
                return 1;
            }
            locker = createAdvisoryRecordLocker(QStringLiteral("holder"));
        }
        if (!locker->tryLock(table, rowId)) {
            std::fputs("busy\n", stdout);
            return 2;
        }
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        // Hold the lock until the test closes our input or kills us.
        while (std::fgetc(stdin) != EOF) {
        }
    } catch (const Exception& error) {
        std::fprintf(stderr, "lock_holder: %s\n", error.what());
        return 1;
    }
    return 0;
}
