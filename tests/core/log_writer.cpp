// A workstation writing usage-log lines, for the test of lines from several processes.
#include "core/Datos.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const int lines = args.at(2).toInt();
    for (int i = 0; i < lines; ++i) {
        const QByteArray line = (args.at(3) + QStringLiteral("|%1|").arg(i)).toUtf8() + QByteArray(60, 'x') + "\r\n";
        if (!velmora::anadirLineaRegistro(args.at(1), line))
            return 1;
    }
    return 0;
}
