#pragma once

#include <QString>
#include <QStringList>

namespace velmora::os {

struct StartResult
{
    bool ok = false;
    QString error; // Spanish text for the user when ok is false
    qint64 pid = 0;
};

// Starts the program file `program` inside `folder`, detached from this process (it goes on when
// Velmora closes), with `folder` as its working folder.
StartResult startProgram(const QString& folder, const QString& program, const QStringList& arguments = {});

} // namespace velmora::os
