#pragma once

#include <QString>

namespace velmora::os {

// The folder the program lives in: where "Sistema.ini", "Video.ini", the local "Datos" folder,
// "Copias Seguridad" and "Emails" are. The executable's folder unless VELMORA_HOME names another.
QString programFolder();

// A path inside the program folder.
QString programPath(const QString& relative);

} // namespace velmora::os
