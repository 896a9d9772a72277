// Another workstation creating permit records or questionnaire rows, run as a child process:
//   permisos_worker <store> <local folder> permisos <first> <n>
//       opens the driving permit of the consultations of patients <first> .. <first>+n-1 (one
//       date) and prints each record's registration number
//   permisos_worker <store> <local folder> cuestionarios <first> <n>
//       opens the firearms internal-medicine questionnaire of the same consultations
// A counter another workstation holds past the wait is tried again, as a person would press the
// button again after the message.
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "exams_imaging/Permisos.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <iostream>

using namespace velmora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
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
        for (db::Table* t : {datos.Permisos, datos.Contadores, datos.Test4})
            t->Open();
        const bool permisos = args.at(3) == QLatin1String("permisos");
        const int primero = args.at(4).toInt();
        const int n = args.at(5).toInt();
        const QDate fecha(2026, 3, 5);
        for (int i = primero; i < primero + n; ++i) {
            const ConsultaPermiso consulta{QString::number(i).rightJustified(5, QLatin1Char('0')), fecha};
            for (;;) {
                try {
                    if (permisos) {
                        abrirPermiso(datos, TipoPermiso::Conductores, consulta, VariantePermiso::Normal);
                        std::cout << datos.PermisosNUMERO_REGISTRO_CONDUCTOR->AsInteger() << '\n';
                    } else {
                        situarCuestionario(datos, Cuestionario::MedicinaInternaA, consulta, args.at(2));
                    }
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
