// Makes a new store, to be killed while doing it: "local <folder>" makes a local "Datos" folder,
// "shared <folder>" a shared data folder.
#include "core/DataFolder.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    if (args.at(1) == QLatin1String("local"))
        velmora::createLocalDataFolder(args.at(2));
    else
        velmora::createDataFolder(args.at(2));
    return 0;
}
