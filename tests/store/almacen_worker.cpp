// Another workstation creating store documents, run as a child process:
//   almacen_worker <store> <local folder> <n>   creates n material orders and prints their numbers
//   almacen_worker <store> <local folder> <n> entrada|salida <material>
//       creates one goods entry (or material output) and books n lines of one unit of the
//       material on it, printing "+1" (entry) or "-1" (output) for each booking stored
//   almacen_worker <store> <local folder> 1 avisos <delivery>
//       leaves prosthesis delivery <delivery> as its exit button does, printing how many notices
//       it made
// A row another workstation holds at that moment (a counter, a material) is tried again, as a
// person would press the button again after the message.
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/ReclamoTabla.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "store/Almacen.h"
#include "store/LineasAlmacen.h"
#include "store/LineasProtesis.h"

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
        const int n = args.at(3).toInt();
        // Runs `paso` until no other workstation's lock stops it.
        auto insistir = [](const auto& paso) {
            for (;;) {
                try {
                    return paso();
                } catch (const db::EDBEngineError& e) {
                    if (e.code() != db::EDBEngineError::Code::RecordLocked &&
                        e.code() != db::EDBEngineError::Code::Busy)
                        throw;
                    QThread::yieldCurrentThread();
                }
            }
        };
        if (args.size() >= 6 && args.at(4) == QLatin1String("avisos")) {
            datos.EntradaProtesis->Open();
            if (!datos.EntradaProtesis->FindKey({args.at(5)}))
                return 3;
            std::cout << insistir([&] { return almacen::avisarEntradaProtesis(datos); }) << '\n';
        } else if (args.size() >= 6) {
            const bool entrada = args.at(4) == QLatin1String("entrada");
            const almacen::TipoDocumento& tipo =
                entrada ? almacen::entradaMaterial() : almacen::salidaMaterial();
            for (db::Table* tabla :
                 {&almacen::cabecera(datos, tipo), &almacen::lineas(datos, tipo), datos.Materiales})
                tabla->Open();
            insistir([&] { return almacen::nuevoDocumento(datos, tipo); });
            const QString material = args.at(5);
            for (int i = 0; i < n; ++i) {
                const almacen::Efecto efecto = insistir([&] {
                    return entrada ? almacen::anadirLineaEntrada(datos, material, {1, 1.0, 0, 0})
                                   : almacen::anadirLineaSalida(datos, material, 1, QStringLiteral("DOCTOR"));
                });
                if (efecto == almacen::Efecto::Hecho)
                    std::cout << (entrada ? "+1" : "-1") << '\n';
            }
        } else {
            datos.PedidoArticulo->Open();
            for (int i = 0; i < n; ++i)
                std::cout << insistir([&] {
                                 return almacen::nuevoDocumento(datos, almacen::pedidoMaterial());
                             }).toStdString()
                          << '\n';
        }
        std::cout.flush();
        Datos = nullptr;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
