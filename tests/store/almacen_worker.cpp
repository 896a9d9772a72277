// Another workstation creating store documents, run as a child process:
//   almacen_worker <store> <local folder> <n>   creates n material orders and prints their numbers
// A number another workstation is taking at that moment (its counter row held) is tried again,
// as a person would press "Nuevo" again after the message.
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/ReclamoTabla.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "store/Almacen.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <iostream>

using namespace velmora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    try {
        auto compartida = std::make_unique<db::Database>(QStringLiteral("Database1"));
        const QString direccion = args.at(1);
        if (direccion.startsWith(QLatin1String("sqlite:")))
            compartida->openSqlite(direccion.mid(7));
        else
            compartida->openPostgres(direccion.mid(6));
        createLocalDataFolder(args.at(2));
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(args.at(2)).filePath(QString::fromLatin1(kLocalStoreFile)));
        TDatos datos(std::move(compartida), std::move(local));
        Datos = &datos;
        datos.PedidoArticulo->Open();
        const int n = args.at(3).toInt();
        for (int i = 0; i < n; ++i) {
            for (;;) {
                try {
                    std::cout << almacen::nuevoDocumento(datos, almacen::pedidoMaterial()).toStdString()
                              << '\n';
                    break;
                } catch (const db::EDBEngineError& e) {
                    if (e.code() != db::EDBEngineError::Code::RecordLocked &&
                        e.code() != db::EDBEngineError::Code::Busy)
                        throw;
                    QThread::yieldCurrentThread();
                }
            }
        }
        std::cout.flush();
        Datos = nullptr;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
