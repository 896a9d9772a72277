// Another workstation for the backup tests, run as a child process:
//   copia_puesto <store> <data folder> presente          uses the data folder until stdin closes
//   copia_puesto <store> <data folder> pares <stop file> writes row pairs into Pares, each pair
//                                                         in one transaction, until <stop file>
//                                                         exists; prints the pairs written
//   copia_puesto <store> <data folder> restaurar <archive> restores the archive (tests kill it)
#include "core/CopiaSeguridad.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <iostream>

using namespace velmora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString address = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString mode = QString::fromLocal8Bit(argv[3]);
    try {
        db::Database store(QStringLiteral("Puesto"));
        if (address.startsWith(QLatin1String("sqlite:")))
            store.openSqlite(address.mid(7));
        else
            store.openPostgres(address.mid(6));
        if (mode == QLatin1String("restaurar") && argc >= 5) {
            std::cout << "empezando" << std::endl;
            copia::restaurarCopia({folder, &store, nullptr}, QString::fromLocal8Bit(argv[4]));
            std::cout << "restaurada" << std::endl;
            return 0;
        }
        copia::anunciarPuesto(store, folder);
        if (mode == QLatin1String("presente")) {
            std::cout << "listo" << std::endl;
            while (std::getchar() != EOF) {
            }
            return 0;
        }
        if (mode == QLatin1String("pares") && argc >= 5) {
            const QString stop = QString::fromLocal8Bit(argv[4]);
            int n = 0;
            while (!QFile::exists(stop)) {
                store.StartTransaction();
                store.exec(QStringLiteral("INSERT INTO Pares (N, LADO) VALUES (?, 1)"), {n});
                store.exec(QStringLiteral("INSERT INTO Pares (N, LADO) VALUES (?, 2)"), {n});
                store.Commit();
                if (n == 0)
                    std::cout << "listo" << std::endl;
                ++n;
            }
            std::cout << n << std::endl;
            return 0;
        }
    } catch (const db::Exception& e) {
        std::cerr << e.message().toStdString() << std::endl;
        return 1;
    }
    return 2;
}
