// Helper for StoreKeptPastTheApplicationTest: a store kept in a function static, as a benchmark
// keeps the store it builds once, read and written through every path of its connection while
// the application object lives; the application object goes first (Qt then closes every
// connection), the store at the program's exit. The program must end with status 0.
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <cstdio>

namespace {

velmora::db::Database& almacen()
{
    static velmora::db::Database store(QStringLiteral("Guardado"));
    return store;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: almacen_tras_aplicacion FOLDER\n");
        return 2;
    }
    {
        QCoreApplication app(argc, argv);
        velmora::db::Database& store = almacen();
        store.openSqlite(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("velmora.sqlite3")));
        store.exec(QStringLiteral("DROP TABLE IF EXISTS Filas"));
        store.exec(QStringLiteral("CREATE TABLE Filas (N INTEGER)"));
        for (int i = 0; i < 3; ++i)
            store.execWrite(QStringLiteral("INSERT INTO Filas (N) VALUES (?)"), {i});
        qint64 filas = 0;
        store.read(QStringLiteral("SELECT N FROM Filas WHERE N >= ?"), {0}, QStringLiteral("Filas"),
                   [&](const velmora::db::ResultRow&) { ++filas; });
        store.readCached(QStringLiteral("SELECT N FROM Filas"), {}, QStringLiteral("Filas"),
                         [&](QSqlQuery&) { ++filas; });
        if (filas != 6)
            return 3;
    }
    return 0;
}
