#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <functional>
#include <memory>

namespace velmora {

// Reading "Sistema.ini", opening the two databases and the checks of the start-up, as the
// data module does when it is created; and the first tick and the shut-down's settings.

// The fatal settings messages; each ends the program.
inline constexpr const char* kErrorFicheroConfiguracion = "¡Error Fichero Configuración!";
inline constexpr const char* kRutaDatosIncorrecta = "¡Ruta Datos Incorrecta!";
inline constexpr const char* kNetDirIncorrecto = "¡NetDir Incorrecto!";

struct ResultadoConfiguracion
{
    QString error;   // one of the fatal messages; empty when the start can go on
    QString detalle; // the technical reason, for the console
    std::unique_ptr<db::Database> database1;
    std::unique_ptr<db::Database> database2;

    bool correcto() const { return error.isEmpty(); }
};

// The settings file beside the program.
QString rutaSistemaIni(const QString& carpetaPrograma);

// Reads (on first run creates) "Sistema.ini", marks the run as not yet ended cleanly
// (VERIFICACION=SI), fills the settings, opens the shared store named by "Datos" and the local
// one in the program's "Datos" folder (created when missing), and looks for a newer executable
// in the "NetDir" folder. `ejecutable` is the running program's file.
ResultadoConfiguracion configurarDatos(const QString& carpetaPrograma, const QString& ejecutable);

class TDatos;
// Certificate-centre mode: the first 20 users with a speciality fill NombresDoctores.
void cargarNombresDoctores(TDatos& datos);
// The orderly shut-down marks the logged-in user as logged out.
void marcarUsuarioFuera(TDatos& datos);

// What the first tick of the main window has to do.
struct AccionesPrimerTick
{
    bool actualizarEjecutable = false; // message 1052, then "CopiarEjecutable.EXE" and close
    bool verificar = false;            // the previous run did not end cleanly
    bool actualizarEstructura = false; // "Actualizacion.dat" is older than the program
};
// Decides it, creating "Actualizacion.dat" when missing and setting FechaActualizacion.
AccionesPrimerTick decidirPrimerTick(const QString& carpetaPrograma, const QString& ejecutable);
// After a structure update: the marker takes the current time.
void marcarEstructuraActualizada(const QString& carpetaPrograma);

// The orderly shut-down's settings: the video counter and the clean-exit mark.
bool guardarCierre(const QString& carpetaPrograma, QString* error = nullptr);

// Entry points of the database verification and the structure update, set by their windows.
// The update tells whether it ran to its end.
extern std::function<void()> VerificarDatos;
extern std::function<bool()> ActualizarEstructuraBD;

// The structure update of the first tick: runs ActualizarEstructuraBD and marks the structure as
// updated only when the update ran to its end, so that one that stopped runs again at the next
// start. False when it did not complete (or there is no update to run).
bool actualizarEstructuraYMarcar(const QString& carpetaPrograma);

} // namespace velmora
