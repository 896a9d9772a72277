#pragma once

#include "core/Ediciones.h"

#include <QString>
#include <functional>
#include <memory>

class QApplication;
class QObject;

namespace velmora {

// The program's life from the switches to the last window: the start-up sequence with the
// switches of `edicion`, the main message loop and the orderly shut-down. Returns the process's
// exit status (non-zero after a fatal settings message).
int ejecutarPrograma(QApplication& app, Edicion edicion = edicionConstruida());

// A process-wide module of a subsystem the core cannot link (the certificate printing of the
// examinations): each run of the program makes it right after the query module, before the
// login, and frees the object the factory returned when the run ends. The subsystem registers
// its factory before the program runs; registering `nombre` again replaces its factory, and an
// empty factory takes it away.
using FabricaModulo = std::function<std::unique_ptr<QObject>()>;
void registrarModuloPrograma(const QString& nombre, FabricaModulo fabrica);

} // namespace velmora
