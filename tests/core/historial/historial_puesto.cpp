// Another workstation for the history tests, run as a child process:
//   historial_puesto <store> <local folder> <patient> <date yyyy-mm-dd> <n> [paciente]
// opens the data module (with its rules) on the shared store and a local store of its own, stands
// on the consultation (patient, date), prints "listo", waits until its standard input closes, then
// takes n consultation snapshots of it and prints "hecho". With "paciente" it edits the patient's
// name and surname instead, n times (without end for 0), each edit posted with its snapshots.
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/HistorialModificaciones.h"
#include "core/ReglasDatos.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <cstdio>
#include <iostream>
#include <memory>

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
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(args.at(2)).filePath(QString::fromLatin1(kLocalStoreFile)));
        TDatos datos(std::move(compartida), std::move(local));
        HistorialModificaciones = QStringLiteral("SI");
        UsuarioActual = QStringLiteral("PUESTO");
        const bool paciente = args.value(6) == QLatin1String("paciente");
        db::Table& tabla = paciente ? *datos.Pacientes : *datos.Consulta;
        tabla.Open();
        if (paciente) {
            instalarReglasDatos(datos);
            if (!tabla.FindKey({args.at(3)}))
                return 3;
        } else if (!tabla.FindKey({args.at(3), QDate::fromString(args.at(4), Qt::ISODate)})) {
            return 3;
        }
        std::cout << "listo" << std::endl;
        while (std::getchar() != EOF) {
        }
        const int n = args.at(5).toInt();
        if (paciente) {
            db::Table& pacientes = tabla;
            for (int i = 1; n == 0 || i <= n; ++i) {
                pacientes.Edit();
                datos.PacientesNOMBRE->setAsString(QStringLiteral("N%1").arg(i));
                datos.PacientesAPELLIDOS->setAsString(QStringLiteral("A%1").arg(i));
                pacientes.Post();
            }
        } else {
            for (int i = 0; i < n; ++i)
                CopiarConsultaP(datos);
        }
        std::cout << "hecho" << std::endl;
    } catch (const db::Exception& e) {
        std::cerr << e.message().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
