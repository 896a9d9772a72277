/*
 * Prepares a session and records how it ends. configurarDatos comes first: it reads or creates
 * Sistema.ini, sets the shared globals and opens both stores, returning either the two databases
 * or an error. decidirPrimerTick then relies on the globals left behind, Verificacion and
 * NuevoEjecutable, to choose what the first tick must do. The VERIFICACION key links one run to
 * the next: it is saved as SI at the start and as NO by guardarCierre, so a run that never got
 * that far shows at the following start. Actualizacion.dat carries the structure update's state
 * through its modification time.
 */
#include "core/Arranque.h"

#include "core/CopiaSeguridad.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Errors.h"
#include "platform/os/IniFile.h"
#include "platform/os/UserName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

std::function<void()> VerificarDatos;
// Empty until assigned; actualizarEstructuraYMarcar treats an empty function as an update that did
// not succeed.
std::function<bool()> ActualizarEstructuraBD;

namespace {

const QString kSesion = QStringLiteral("Sesion");
// Default handed to readString for a missing key, so a key whose text is literally ERROR counts as
// missing too.
const QString kError = QStringLiteral("ERROR");

// File names are appended straight to the result, so the separator must be there: "D:/red" becomes
// "D:/red/", and "D:/red/" stays as it is.
QString conBarra(const QString& carpeta)
{
    return carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
}

ResultadoConfiguracion fallo(const char* mensaje, const QString& detalle)
{
    ResultadoConfiguracion r;
    r.error = QString::fromUtf8(mensaje);
    r.detalle = detalle;
    return r;
}

// The shared store of a data folder is there when the folder holds its file and it has the
// patients table; opening a folder never creates a store in it.
bool almacenValido(const QString& carpeta, QString* detalle)
{
    const QDir dir(carpeta);
    if (!QFileInfo(carpeta).isDir()) {
        *detalle = QStringLiteral("no existe la carpeta de datos %1").arg(carpeta);
        return false;
    }
    // Either file is enough; the folder is refused only when both are absent.
    if (!dir.exists(QStringLiteral("velmora.sqlite3")) && !dir.exists(QStringLiteral("velmora.pgsql"))) {
        *detalle = QStringLiteral("la carpeta %1 no tiene base de datos").arg(carpeta);
        return false;
    }
    return true;
}

void buscarEjecutableNuevo(os::IniFile& ini, const QString& ejecutable)
{
    const QString red = conBarra(RutaNetDir);
    if (!QFileInfo::exists(red + QStringLiteral("ActualizarEXE.dat")))
        return;
    const QFileInfo propio(ejecutable);
    const QFileInfo enRed(red + propio.fileName());
    // Only a strictly later date counts: a network copy with the same time as the running program
    // is not taken as new.
    if (!enRed.exists() || enRed.lastModified() <= propio.lastModified())
        return;
    // Replaces the SI that configurarDatos has already saved, so the start after the executable
    // change does not ask for a verification. The caller must save the ini for this to last.
    ini.writeString(kSesion, QStringLiteral("VERIFICACION"), QStringLiteral("NO"));
    ini.writeString(kSesion, QStringLiteral("EJECUTABLE"), propio.fileName());
    NuevoEjecutable = 1;
}

} // namespace

QString rutaSistemaIni(const QString& carpetaPrograma)
{
    return QDir(carpetaPrograma).filePath(QStringLiteral("Sistema.ini"));
}

ResultadoConfiguracion configurarDatos(const QString& carpetaPrograma, const QString& ejecutable)
{
    // Twenty slots, each holding "$" until cargarNombresDoctores puts a name in it.
    NombresDoctores = QStringList(20, QStringLiteral("$"));
    PrimerTick = 1;
    NuevoEjecutable = 0;
    UsuarioAnterior.clear();
    PrimeraEjecucion = 0;
    // The old engine's stale lock files have no equivalent here: SQLite's own journal files are
    // part of the database and are never deleted.

    const QString programa = QDir(carpetaPrograma).absolutePath();
    const QString datosLocales = QDir(programa).filePath(QStringLiteral("Datos"));
    os::IniFile ini(rutaSistemaIni(programa));
    QString error;
    // The new file exists only in memory until the save further down; the reads that follow
    // already find these two values.
    if (!ini.exists()) {
        ini.writeString(kSesion, QStringLiteral("NetDir"), conBarra(programa));
        ini.writeString(kSesion, QStringLiteral("Datos"), datosLocales);
        PrimeraEjecucion = 1;
    } else if (!ini.load(&error)) {
        return fallo(kErrorFicheroConfiguracion, error);
    }

    RutaNetDir = ini.readString(kSesion, QStringLiteral("NetDir"), kError);
    RutaDatos = ini.readString(kSesion, QStringLiteral("Datos"), kError);
    const QString video = ini.readString(kSesion, QStringLiteral("Video"), kError);
    FicheroLog = ini.readString(kSesion, QStringLiteral("FICHERO LOG"), kError);
    FicheroCapturaHistoria =
        ini.readString(kSesion, QStringLiteral("CAPTURAR HISTORIAL"), QStringLiteral("NO"));
    // Must be read before the key is overwritten with SI below, since it tells how the previous
    // run ended. On a first run it is ERROR, which asks for no verification.
    Verificacion = ini.readString(kSesion, QStringLiteral("VERIFICACION"), kError);
    CobrarSinConsulta = ini.readString(kSesion, QStringLiteral("COBRAR SIN CONSULTA"), kError);

    ini.writeString(kSesion, QStringLiteral("VERIFICACION"), QStringLiteral("SI"));
    if (!ini.save(&error))
        return fallo(kErrorFicheroConfiguracion, error);

    if (FicheroLog == QLatin1String("SI")) {
        UsuarioWindowsLog = os::userName();
        RutaLog = RutaNetDir;
    }
    // A counter that is not a whole number starts again at 1 rather than stopping the program.
    bool numero = false;
    const int contador = video.toInt(&numero);
    // "37" gives 37, while a missing key or "12a" gives 1.
    ContadorVideo = video == kError || !numero ? 1 : contador;

    if (RutaNetDir == kError || RutaDatos == kError)
        return fallo(kErrorFicheroConfiguracion,
                     QStringLiteral("faltan NetDir o Datos en %1").arg(ini.path()));
    QString detalle;
    if (!almacenValido(RutaDatos, &detalle))
        return fallo(kRutaDatosIncorrecta, detalle);

    // The failure returns below build a fresh result, so a store already opened in this one is
    // destroyed with it and the caller never receives only one of the two.
    ResultadoConfiguracion r;
    try {
        r.database1 = std::make_unique<db::Database>(QStringLiteral("Database1"));
        r.database1->openFolder(RutaDatos);
        if (!r.database1->tableExists(QStringLiteral("Pacientes")))
            return fallo(kRutaDatosIncorrecta,
                         QStringLiteral("la base de datos de %1 no tiene la tabla Pacientes").arg(RutaDatos));
        // A store that can only be read would fail at the first change of the day: a statement
        // that changes nothing still needs the right to write.
        r.database1->exec(
            QStringLiteral("UPDATE Pacientes SET CODIGO_PACIENTE = CODIGO_PACIENTE WHERE 1 = 0"));
        // Another workstation's restore waits for no one: it refuses while this one runs.
        copia::anunciarPuesto(*r.database1, RutaDatos);
    } catch (const db::Exception& e) {
        return fallo(
            kRutaDatosIncorrecta,
            QStringLiteral("no se puede escribir en la base de datos de %1: %2").arg(RutaDatos, e.message()));
    }
    // A separate block so that trouble with the network folder or the local store is reported as
    // kNetDirIncorrecto, not as a wrong data path.
    try {
        if (!QFileInfo(RutaNetDir).isDir())
            return fallo(kNetDirIncorrecto, QStringLiteral("no existe la carpeta %1").arg(RutaNetDir));
        // The local scratch store belongs to the workstation: a missing one, or one whose making
        // was interrupted, is made anew.
        const QString ficheroLocal = QDir(datosLocales).filePath(QLatin1String(kLocalStoreFile));
        if (!localStoreComplete(ficheroLocal)) {
            removeSqliteStore(ficheroLocal);
            createLocalDataFolder(datosLocales);
        }
        r.database2 = std::make_unique<db::Database>(QStringLiteral("Database2"));
        r.database2->openSqlite(ficheroLocal);
    } catch (const db::Exception& e) {
        return fallo(kNetDirIncorrecto, e.message());
    }

    // Done last, once both stores are open. The second save is needed only when a new executable
    // was found, because the ini was otherwise saved above.
    buscarEjecutableNuevo(ini, ejecutable);
    if (NuevoEjecutable && !ini.save(&error))
        return fallo(kErrorFicheroConfiguracion, error);
    return r;
}

void cargarNombresDoctores(TDatos& datos)
{
    if (!activo(ModoCertificados))
        return;
    db::Table& doctores = *datos.Doctores;
    // The table is left open or closed as it was found, though its current record moves.
    const bool abierta = doctores.Active();
    if (!abierta)
        doctores.Open();
    int siguiente = 0;
    // A doctor with a null ESPECIALIDAD uses up no slot: with A, B (null) and C, slots 0 and 1
    // hold A and C and the rest keep "$". The size check stops the loop after twenty names.
    for (doctores.First(); !doctores.Eof() && siguiente < NombresDoctores.size(); doctores.Next())
        if (!datos.DoctoresESPECIALIDAD->IsNull())
            NombresDoctores[siguiente++] = datos.DoctoresDOCTOR->AsString();
    if (!abierta)
        doctores.Close();
}

void marcarUsuarioFuera(TDatos& datos)
{
    if (UsuarioActual.isEmpty())
        return;
    datos.AbrirTabla(datos.Doctores, QStringLiteral("Main"));
    // Edit works on the current record, so it depends on Locate having found the user. When it has
    // not, nothing is changed and the table is still closed below.
    if (datos.Doctores->Active() && datos.Doctores->Locate(QStringLiteral("DOCTOR"), {UsuarioActual})) {
        datos.Doctores->Edit();
        datos.DoctoresACTIVO->setAsBoolean(false);
        datos.Doctores->Post();
    }
    datos.CerrarTabla(datos.Doctores, QStringLiteral("Main"));
}

AccionesPrimerTick decidirPrimerTick(const QString& carpetaPrograma, const QString& ejecutable)
{
    AccionesPrimerTick tick;
    // Only the first call after configurarDatos decides anything; later ones return the default
    // actions.
    if (velmora::PrimerTick == 0)
        return tick;
    velmora::PrimerTick = 0;
    // Returns before the marker is looked at, so the structure decision is left to the next start.
    if (NuevoEjecutable == 1) {
        tick.actualizarEjecutable = true;
        return tick;
    }
    tick.verificar = Verificacion == QLatin1String("SI");
    const QString marca = QDir(carpetaPrograma).filePath(QStringLiteral("Actualizacion.dat"));
    // A marker created here is dated now, so an update is asked for only if the executable carries
    // a later time.
    if (!QFileInfo::exists(marca)) {
        QFile nuevo(marca);
        nuevo.open(QIODevice::WriteOnly);
    }
    const QDateTime fecha = QFileInfo(marca).lastModified();
    // Keeps the day alone, in the "yyyymmdd" form of the update steps: 5 March ends in 0305. The
    // comparison below uses the full time instead.
    FechaActualizacion = fecha.toString(QStringLiteral("yyyyMMdd"));
    tick.actualizarEstructura = fecha < QFileInfo(ejecutable).lastModified();
    return tick;
}

void marcarEstructuraActualizada(const QString& carpetaPrograma)
{
    QFile marca(QDir(carpetaPrograma).filePath(QStringLiteral("Actualizacion.dat")));
    marca.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool actualizarEstructuraYMarcar(const QString& carpetaPrograma)
{
    // The empty test comes first because calling an empty std::function throws. On failure the
    // marker keeps its old date, so the update is still due at the next start.
    if (!ActualizarEstructuraBD || !ActualizarEstructuraBD())
        return false;
    marcarEstructuraActualizada(carpetaPrograma);
    return true;
}

bool guardarCierre(const QString& carpetaPrograma, QString* error)
{
    os::IniFile ini(rutaSistemaIni(carpetaPrograma));
    // A failed load returns before anything is written, leaving the file as it was.
    if (!ini.load(error))
        return false;
    ini.writeString(kSesion, QStringLiteral("Video"), QString::number(ContadorVideo));
    ini.writeString(kSesion, QStringLiteral("VERIFICACION"), QStringLiteral("NO"));
    return ini.save(error);
}

} // namespace velmora
