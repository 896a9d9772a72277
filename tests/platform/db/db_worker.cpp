// A second workstation for the data layer's tests, run as a child process:
//   db_worker <store> hold <code>   edits the patient row and holds its lock until stdin closes
//   db_worker <store> count <n>     takes n numbers from the counter row and prints them
//   db_worker <store> write <n>     holds the store's write lock in a transaction that appends
//                                   counter row n, until stdin closes; then commits
#include "DbFixtures.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <iostream>

using namespace velmora;

namespace {

void openStore(db::Database& store, const QString& address)
{
    if (address.startsWith(QLatin1String("sqlite:")))
        store.openSqlite(address.mid(7));
    else
        store.openPostgres(address.mid(6));
}

int hold(db::Database& store, const QString& code)
{
    db::Table patients(store, test::patientsDef());
    patients.Open();
    if (!patients.FindKey({code}))
        return 3;
    patients.Edit();
    std::cout << "locked" << std::endl;
    while (std::getchar() != EOF) {
    }
    return 0;
}

int count(db::Database& store, int n)
{
    db::Table counters(store, test::countersDef());
    counters.Open();
    db::Field* number = counters.FieldByName(QStringLiteral("CODIGO_PACIENTE"));
    for (int i = 0; i < n; ++i) {
        for (;;) {
            try {
                counters.Edit();
                break;
            } catch (const db::EDBEngineError& e) {
                if (e.code() != db::EDBEngineError::Code::RecordLocked &&
                    e.code() != db::EDBEngineError::Code::Busy)
                    throw;
                QThread::yieldCurrentThread(); // another taker holds the row: try again
            }
        }
        number->setAsInteger(number->IsNull() ? 1 : number->AsInteger() + 1);
        counters.Post();
        std::cout << number->AsInteger() << '\n';
    }
    std::cout.flush();
    return 0;
}

int write(db::Database& store, int n)
{
    store.StartTransaction();
    store.exec(QStringLiteral("INSERT INTO Contadores (CODIGO_PACIENTE) VALUES (?)"), {n});
    std::cout << "writing" << std::endl;
    while (std::getchar() != EOF) {
    }
    store.Commit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    try {
        db::Database store(QStringLiteral("Database1"));
        openStore(store, args.at(1));
        if (args.at(2) == QLatin1String("hold"))
            return hold(store, args.at(3));
        if (args.at(2) == QLatin1String("count"))
            return count(store, args.at(3).toInt());
        if (args.at(2) == QLatin1String("write"))
            return write(store, args.at(3).toInt());
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 2;
}
