/*
 * Makes backups of the shared store, the local store and the loose files of the data folder as one
 * zip archive, and restores them. hacerCopia takes snapshots into a temporary folder, packs them
 * and adds a manifest; restaurarCopia relies on that manifest to check an archive before it
 * changes live data. SQLite stores are copied page by page or table by table, PostgreSQL ones
 * through pg_dump and pg_restore. A presence lock, shared by running workstations and exclusive
 * for a restore, keeps others out meanwhile, so anunciarPuesto has to run before a workstation
 * counts as present.
 */
#include "core/CopiaSeguridad.h"

#include "core/ActualizacionBD.h"
#include "core/FechaEnLetra.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/SpanishText.h"
#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace velmora::copia {

namespace {

// Written into each manifest and compared when one is read: with another text here, existing
// backups would no longer be recognised.
const QString kPrograma = QStringLiteral("Velmora");

QString nombreMotor(db::Engine motor)
{
    // These names are stored in the manifest and compared by restaurarCopia, so they are part of
    // the archive format.
    return motor == db::Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

bool coincideMascara(const QString& nombre, const QStringList& mascaras)
{
    for (const QString& mascara : mascaras) {
        // The converted pattern is anchored at both ends, so the whole name has to match:
        // "Paciente*" takes "pacientes.dat" but not "MisPacientes.dat".
        const QRegularExpression patron(QRegularExpression::wildcardToRegularExpression(mascara),
                                        QRegularExpression::CaseInsensitiveOption);
        if (patron.match(nombre).hasMatch())
            return true;
    }
    return false;
}

// Files of an SQLite store that are part of the store (journal, record locks, presence), never
// copied as files.
bool esFicheroDeAlmacen(const QString& nombre)
{
    // Takes the store's own name and that name followed by "-" or ".", which covers SQLite's
    // "-wal", "-shm" and "-journal" files. The store goes into the archive as a snapshot instead;
    // a plain copy of its files while others write could mix two states.
    for (const char* base : {kCopiaCompartida, kCopiaLocal})
        if (nombre.compare(QLatin1String(base), Qt::CaseInsensitive) == 0 ||
            nombre.startsWith(QLatin1String(base) + QLatin1Char('-'), Qt::CaseInsensitive) ||
            nombre.startsWith(QLatin1String(base) + QLatin1Char('.'), Qt::CaseInsensitive))
            return true;
    // Holds this installation's connection parameters, so a restore must not replace them with
    // those of the backup.
    return nombre.compare(QStringLiteral("velmora.pgsql"), Qt::CaseInsensitive) == 0;
}

// The store's tables of the data model (shared), as SQL names, that exist in it and, for a partial
// backup, whose file names match the masks.
QStringList tablasDeCopia(db::Database& almacen, Tipo tipo)
{
    QStringList tablas;
    for (const TableDefinition* def : storedTables(QString::fromLatin1(kSharedDatabase))) {
        if (tipo == Tipo::Parcial && !coincideMascara(def->fileName, mascarasParcial()))
            continue;
        // Only tables that exist are listed, because the list goes into the manifest and
        // comprobarCopiaAlmacen later requires each of its tables in the copy.
        const QString nombre = baseName(def->fileName);
        if (almacen.tableExists(nombre))
            tablas << nombre;
    }
    return tablas;
}

QStringList tablasLocalesDeCopia(Tipo tipo)
{
    QStringList tablas;
    // There is no test for existence here: instantaneaSqlite uses the list only as a filter on the
    // tables it finds, so a name too many changes nothing there.
    for (const TableDefinition* def : storedTables(QString::fromLatin1(kLocalDatabase)))
        if (tipo == Tipo::Completa || coincideMascara(def->fileName, mascarasParcial()))
            tablas << baseName(def->fileName);
    return tablas;
}

// Owns one raw SQLite connection, apart from the program's own database objects, and turns
// SQLite's error codes into EDatabaseError.
struct Sqlite
{
    sqlite3* db = nullptr;
    Sqlite(const QString& fichero, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(fichero).constData(), &db, flags, nullptr) != SQLITE_OK) {
            // SQLite usually hands out a connection even when opening fails. Its message has to be
            // copied before the close, and the close done here, since the destructor does not run
            // for a constructor that throws.
            const QString error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
            sqlite3_close(db);
            db = nullptr;
            throw db::EDatabaseError(QStringLiteral("No se puede abrir «%1»: %2").arg(fichero, error));
        }
        // A statement that meets another connection's lock retries for up to 10 seconds before it
        // fails.
        sqlite3_busy_timeout(db, 10000);
        db::registerSpanishText(db);
    }
    ~Sqlite() { sqlite3_close(db); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
    void ejecutar(const QString& sql)
    {
        char* mensaje = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &mensaje) != SQLITE_OK) {
            // The message is allocated by SQLite, so its text is copied and the buffer released
            // before the throw.
            const QString texto = QString::fromUtf8(mensaje ? mensaje : "");
            sqlite3_free(mensaje);
            throw db::EDatabaseError(texto);
        }
    }
    QStringList filas(const QString& sql)
    {
        // Gathers the first column of each row as text; a NULL comes out as an empty string.
        QStringList out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw db::EDatabaseError(error());
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // Finalized before the result is tested, so the statement is released whether the loop
        // ended well or not.
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw db::EDatabaseError(error());
        return out;
    }
};

// Copies every page of `origen` into `destino` in one step: one snapshot of the source.
void copiarPaginas(sqlite3* destino, sqlite3* origen, const QString& que)
{
    sqlite3_backup* copia = sqlite3_backup_init(destino, "main", origen, "main");
    if (!copia)
        throw db::EDatabaseError(
            QStringLiteral("No se puede copiar %1: %2").arg(que, QString::fromUtf8(sqlite3_errmsg(destino))));
    // With -1 the step copies all pages at once, and success is SQLITE_DONE, not SQLITE_OK. The
    // finish call is needed after a failure too, as it releases the backup object. Both codes are
    // tested because finish does not report a step that stopped on a busy or locked database.
    const int paso = sqlite3_backup_step(copia, -1);
    const int fin = sqlite3_backup_finish(copia);
    if (paso != SQLITE_DONE || fin != SQLITE_OK)
        throw db::EDatabaseError(
            QStringLiteral("No se puede copiar %1: %2")
                .arg(que, QString::fromUtf8(sqlite3_errstr(paso != SQLITE_DONE ? paso : fin))));
}

void comprobarIntegridad(Sqlite& almacen, const QString& que)
{
    // A sound database answers with the single row "ok"; otherwise the rows describe the damage,
    // and the first three go into the message.
    const QStringList resultado = almacen.filas(QStringLiteral("PRAGMA integrity_check"));
    if (resultado != QStringList{QStringLiteral("ok")})
        throw db::EDatabaseError(QStringLiteral("La copia de %1 está dañada: %2")
                                     .arg(que, resultado.mid(0, 3).join(QStringLiteral("; "))));
}

// A snapshot of the SQLite store `fichero` into `destino`, keeping only `tablas` when given, as
// one self-contained file. Its integrity check runs beside the compression (it only reads the
// file): the returned future throws when the copy is damaged.
std::future<void> instantaneaSqlite(const QString& fichero, const QString& destino, const QStringList* tablas)
{
    {
        // The inner block closes both connections before the copy is opened again, so the live
        // store is held no longer than the page copy takes.
        Sqlite origen(fichero, SQLITE_OPEN_READONLY);
        Sqlite copia(destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        copiarPaginas(copia.db, origen.db, fichero);
    }
    Sqlite copia(destino, SQLITE_OPEN_READWRITE);
    // The copied pages bring the source's journal mode with them. In DELETE mode the copy needs no
    // "-wal" file beside it, so the archive can take the one file alone.
    copia.ejecutar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    if (tablas) {
        QStringList sobran;
        for (const QString& tabla : copia.filas(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
            if (!tablas->contains(tabla, Qt::CaseInsensitive))
                sobran << tabla;
        // For a partial backup, the tables outside the list are dropped from the copy; the source
        // was opened read-only and keeps them.
        for (const QString& tabla : sobran)
            copia.ejecutar(QStringLiteral("DROP TABLE \"%1\"").arg(tabla));
        // Dropped tables leave free pages behind. Rebuilding the file shrinks it and keeps the
        // rows of excluded tables out of the archive.
        copia.ejecutar(QStringLiteral("VACUUM"));
    }
    // Both paths are captured by value because the task outlives this call. The copy must stay in
    // place and unchanged until the future is ready.
    return std::async(std::launch::async, [destino, fichero] {
        Sqlite lectura(destino, SQLITE_OPEN_READONLY);
        comprobarIntegridad(lectura, fichero);
    });
}

sqlite3* manejador(db::Database& almacen)
{
    // The driver gives its native handle inside a QVariant, and the type name has to be tested
    // before the cast. The connection stays the owner: callers must not close the pointer.
    const QVariant handle = almacen.connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw db::EDatabaseError(QStringLiteral("El almacén no es SQLite."));
    return *static_cast<sqlite3* const*>(handle.data());
}

// PostgreSQL: the data folder's connection parameters for the client programs, and the schema.
struct ParametrosPg
{
    QString conexion;
    QString esquema;
};

ParametrosPg parametrosPg(const QString& carpetaDatos)
{
    QFile fichero(QDir(carpetaDatos).filePath(QStringLiteral("velmora.pgsql")));
    if (!fichero.open(QIODevice::ReadOnly))
        throw db::EFOpenError(QStringLiteral("No se puede leer el fichero \"%1\".").arg(fichero.fileName()),
                              fichero.fileName());
    ParametrosPg p;
    // Line breaks and runs of blanks become single spaces, so the file may spread its parameters
    // over several lines.
    p.conexion = QString::fromUtf8(fichero.readAll()).simplified();
    static const QRegularExpression ruta(QStringLiteral("\\bsearch_path\\s*=\\s*(\\S+)"));
    const QRegularExpressionMatch m = ruta.match(p.conexion);
    // search_path is not a connection parameter the client programs know, so it is taken out and
    // kept as the schema: "dbname=datos search_path=clinica" gives esquema "clinica" and leaves
    // "dbname=datos " as the connection.
    if (m.hasMatch()) {
        p.esquema = m.captured(1);
        p.conexion.remove(m.capturedStart(), m.capturedLength());
    }
    return p;
}

// Runs a client program and returns what it wrote. A run that fails throws `fallo` when given,
// else the program's own lines.
QString ejecutarPrograma(const QString& programa, const QStringList& argumentos, const QString& fallo = {})
{
    QProcess proceso;
    // Error output is merged into normal output, so the text of a failure message holds what the
    // program complained about.
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    // A dump or restore does not outlive the program: a restore cut short rolls back whole.
    proceso.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    proceso.start(programa, argumentos);
    if (!proceso.waitForStarted(30000))
        throw db::EDatabaseError(QStringLiteral("No se puede ejecutar %1.").arg(programa));
    // Starting is limited to 30 seconds, but the run itself has no limit, since a dump or restore
    // takes as long as the data needs.
    proceso.waitForFinished(-1);
    const QString salida = QString::fromLocal8Bit(proceso.readAll()).trimmed();
    // A crash and a non-zero exit code both count as failure; the exit code alone says nothing
    // after a crash.
    if (proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0)
        throw db::EDatabaseError(fallo.isEmpty() ? QStringLiteral("%1 ha fallado: %2").arg(programa, salida)
                                                 : fallo);
    return salida;
}

QString tablaPg(const ParametrosPg& p, const QString& tabla)
{
    // pg_dump folds unquoted names to lower case, and a name that starts with a digit needs
    // quotes: "Pacientes" becomes pacientes, while "1Tabla" stays "1Tabla" in quotes. The table
    // name must not be empty, as its first character is read.
    const QString nombre =
        tabla.at(0).isDigit() ? QLatin1Char('"') + tabla + QLatin1Char('"') : tabla.toLower();
    return p.esquema.isEmpty() ? nombre : p.esquema + QLatin1Char('.') + nombre;
}

void volcadoPg(const QString& carpetaDatos, Tipo tipo, const QStringList& tablas, const QString& destino)
{
    const ParametrosPg p = parametrosPg(carpetaDatos);
    // The custom format is one that pg_restore can list and restore from, and --no-owner lets
    // another database user restore the dump.
    QStringList argumentos{QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                           QStringLiteral("--dbname=") + p.conexion, QStringLiteral("--file=") + destino};
    if (tipo == Tipo::Parcial) {
        // Only the named tables; without any, the dump would take everything.
        if (tablas.isEmpty())
            argumentos << QStringLiteral("--table=velmora_ninguna_tabla");
        for (const QString& tabla : tablas)
            argumentos << QStringLiteral("--table=") + tablaPg(p, tabla);
    } else if (!p.esquema.isEmpty()) {
        // A complete dump is limited to the program's schema when the connection file names one;
        // without a schema it takes the whole database.
        argumentos << QStringLiteral("--schema=") + p.esquema;
    }
    ejecutarPrograma(QStringLiteral("pg_dump"), argumentos);
}

QByteArray textoManifiesto(const Manifiesto& m)
{
    // The keys and the two type names must stay in step with leerManifiesto, which looks them up
    // by the same text.
    QJsonObject o;
    o.insert(QStringLiteral("programa"), kPrograma);
    o.insert(QStringLiteral("version"), m.version);
    o.insert(QStringLiteral("motor"), m.motor);
    o.insert(QStringLiteral("tipo"),
             m.tipo == Tipo::Completa ? QStringLiteral("Completa") : QStringLiteral("Parcial"));
    o.insert(QStringLiteral("tablas"), QJsonArray::fromStringList(m.tablas));
    o.insert(QStringLiteral("ficheros"), QJsonArray::fromStringList(m.ficheros));
    o.insert(QStringLiteral("local"), m.conLocal);
    return QJsonDocument(o).toJson();
}

std::optional<Manifiesto> leerManifiesto(const QByteArray& texto)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(texto, &error);
    // Text that is not a JSON object, or that names another program, gives nullopt instead of an
    // exception, so callers can tell a foreign archive from an unreadable one.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("programa")).toString() != kPrograma)
        return std::nullopt;
    Manifiesto m;
    m.version = o.value(QStringLiteral("version")).toString();
    m.motor = o.value(QStringLiteral("motor")).toString();
    const QString tipo = o.value(QStringLiteral("tipo")).toString();
    // An unknown type is refused, since taking it for either kind would choose the wrong way to
    // restore. Other missing keys just read as empty or false.
    if (tipo != QLatin1String("Completa") && tipo != QLatin1String("Parcial"))
        return std::nullopt;
    m.tipo = tipo == QLatin1String("Completa") ? Tipo::Completa : Tipo::Parcial;
    for (const QJsonValue& v : o.value(QStringLiteral("tablas")).toArray())
        m.tablas << v.toString();
    for (const QJsonValue& v : o.value(QStringLiteral("ficheros")).toArray())
        m.ficheros << v.toString();
    m.conLocal = o.value(QStringLiteral("local")).toBool();
    return m;
}

std::optional<Manifiesto> manifiestoDe(const zip::ArchiveReader& archivo)
{
    const int indice = archivo.find(QString::fromLatin1(kManifiesto));
    if (indice < 0)
        return std::nullopt;
    return leerManifiesto(archivo.read(indice));
}

// ---- presence of workstations ----

QHash<QString, int>& presencias()
{
    // Descriptors by absolute path, kept open for the whole run. The lock belongs to the open
    // file, so closing it would withdraw this workstation's presence. Sharing one descriptor also
    // lets UsoExclusivo convert the existing lock; a second descriptor would conflict with the
    // first.
    static QHash<QString, int> abiertas;
    return abiertas;
}

bool bloquearPresencia(int fd, short tipo, bool esperar)
{
    // The braces zero the whole structure; the F_OFD commands require its process id field to be
    // 0.
    struct flock zona
    {
    };
    zona.l_type = tipo;
    zona.l_whence = SEEK_SET;
    zona.l_start = 0;
    // One byte at the start of the file stands for the whole data folder. Locks may cover bytes
    // past the end, so the file can stay empty.
    zona.l_len = 1;
    // Without waiting, a conflicting lock gives false at once and leaves a lock already held on
    // this descriptor as it was.
    return ::fcntl(fd, esperar ? F_OFD_SETLKW : F_OFD_SETLK, &zona) == 0;
}

int descriptorPresencia(const QString& carpetaDatos)
{
    // The absolute path makes relative and full spellings of the folder lead to the same
    // descriptor.
    const QString fichero =
        QDir(QFileInfo(carpetaDatos).absoluteFilePath()).filePath(QLatin1String(kFicheroPresencia));
    auto it = presencias().find(fichero);
    if (it != presencias().end())
        return it.value();
    // Opened for writing because a write lock requires it, and with O_CLOEXEC so that a child
    // program does not inherit the descriptor and keep the lock alive.
    const int fd = ::open(QFile::encodeName(fichero).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw db::EFOpenError(QStringLiteral("No se puede abrir el fichero \"%1\".").arg(fichero), fichero);
    presencias().insert(fichero, fd);
    return fd;
}

// Turns the first 16 hexadecimal digits of the hash, 64 bits, into the bigint key that advisory
// locks take. The schema name is part of it, so installations in different schemas of one database
// do not block each other. Shared lock, exclusive lock and unlock must all use this same
// expression.
const QString kClavePresenciaPg = QStringLiteral(
    "CAST(CAST('x' || substr(md5('velmora.presencia.' || current_schema()), 1, 16) AS bit(64)) AS bigint)");

// The whole data folder for this workstation while `uso` lives; throws ERestauracion when another
// workstation is using it.
class UsoExclusivo
{
public:
    UsoExclusivo(db::Database& almacen, const QString& carpetaDatos) : m_almacen(almacen)
    {
        bool libre = false;
        if (almacen.engine() == db::Engine::SQLite) {
            m_fd = descriptorPresencia(carpetaDatos);
            // Upgrades this workstation's own read lock, if it has one, to a write lock, which
            // succeeds only while no other process holds a lock. On failure the read lock stays,
            // so the workstation remains announced although the destructor does not run.
            libre = bloquearPresencia(m_fd, F_WRLCK, false);
        } else {
            // A workstation that has just closed may take a moment to leave the server.
            almacen.exec(QStringLiteral("SET lock_timeout = %1").arg(db::RecordLockGuard::kEspera));
            try {
                // The session's own shared lock does not stand in the way, only those of other
                // sessions. The lock belongs to the session, so it is not released until the
                // destructor unlocks it or the connection ends.
                almacen.scalar(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kClavePresenciaPg));
                libre = true;
            } catch (const db::Exception&) {
                libre = false;
            }
            // Reset after success and failure alike; otherwise the limit would also apply to later
            // statements of this connection.
            almacen.exec(QStringLiteral("SET lock_timeout = 0"));
        }
        if (!libre)
            throw ERestauracion(QStringLiteral("Otro puesto está usando los datos. Cierre el programa en los "
                                               "demás puestos y vuelva a intentarlo."));
    }
    ~UsoExclusivo()
    {
        try {
            // Goes back to the shared lock instead of unlocking, so this workstation still counts
            // as present. On PostgreSQL only the exclusive lock is given back, and a shared one
            // taken earlier remains. Errors are swallowed because a destructor must not throw.
            if (m_fd >= 0)
                bloquearPresencia(m_fd, F_RDLCK, false);
            else
                m_almacen.scalar(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kClavePresenciaPg));
        } catch (const std::exception&) {
        }
    }
    UsoExclusivo(const UsoExclusivo&) = delete;
    UsoExclusivo& operator=(const UsoExclusivo&) = delete;

private:
    db::Database& m_almacen;
    int m_fd = -1;
};

} // namespace

const QStringList& mascarasParcial()
{
    // The same masks select tables by their file names and loose files in the data folder, for the
    // backup as well as for the local tables of a partial restore.
    static const QStringList mascaras{QStringLiteral("Paciente*"), QStringLiteral("Infor*"),
                                      QStringLiteral("Consul*"), QStringLiteral("Configu*"),
                                      QStringLiteral("Agend*")};
    return mascaras;
}

QString nombrePropuesto(Tipo tipo, const QDate& hoy)
{
    // Keeps the date text up to its second " de ", which drops the year: from "05 de marzo de ..."
    // only "05 de marzo" is left.
    return (tipo == Tipo::Parcial ? QStringLiteral("Copia Parcial de Seguridad del ")
                                  : QStringLiteral("Copia Completa de Seguridad del ")) +
           fechaEnLetra(hoy, DiaEnLetra::DosCifras).section(QStringLiteral(" de "), 0, 1);
}

QString carpetaCopias()
{
    const QString carpeta = os::programPath(QStringLiteral("Copias Seguridad"));
    QDir().mkpath(carpeta);
    return carpeta;
}

QStringList copiasEnCarpeta(const QString& carpeta)
{
    QStringList nuestras;
    // Goes by the manifest and not by the file name, so a renamed backup is still found and a
    // foreign zip is passed over. The paths come back absolute, in name order.
    const QDir dir(carpeta);
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        try {
            const zip::ArchiveReader archivo(info.absoluteFilePath());
            if (manifiestoDe(archivo))
                nuestras << info.absoluteFilePath();
        } catch (const db::Exception&) {
            // Not a readable zip archive: not ours.
        }
    }
    return nuestras;
}

QStringList copiasCaducadas(const QStringList& listadas, const QDate& hoy)
{
    QStringList caducadas;
    // With fewer than three backups none counts as expired, however old they are.
    if (listadas.size() < 3)
        return caducadas;
    const QDateTime inicioHoy(hoy, QTime(0, 0));
    for (const QString& fichero : listadas) {
        const QDateTime escrita = QFileInfo(fichero).lastModified();
        // Compares with the start of today, so the hour of the backup does not matter: if today is
        // the 10th, one written on the 4th at 23:59 reaches only the 9th and is expired, while one
        // of the 5th at 00:00 reaches the 10th and is kept.
        if (escrita.isValid() && escrita.addDays(5) < inicioHoy)
            caducadas << fichero;
    }
    return caducadas;
}

Manifiesto hacerCopia(const Origen& origen, Tipo tipo, const QString& archivo, const AvanceCopia& avance)
{
    db::Database& almacen = *origen.compartida;
    Manifiesto m;
    m.version = QStringLiteral(VELMORA_VERSION);
    m.motor = nombreMotor(almacen.engine());
    m.tipo = tipo;
    m.tablas = tablasDeCopia(almacen, tipo);

    // Declared before the writer and the futures, so it is destroyed after them. If something
    // throws, the futures from std::async wait for their checks first, and the folder is not
    // removed while a check still reads from it.
    QTemporaryDir temporal;
    if (!temporal.isValid())
        throw db::EDatabaseError(
            QStringLiteral("No se puede crear una carpeta temporal: %1").arg(temporal.errorString()));
    zip::ArchiveWriter escritor(archivo, 9);
    const QDir datos(origen.carpetaDatos);
    std::vector<std::future<void>> comprobaciones;
    if (almacen.engine() == db::Engine::SQLite) {
        const QString copia = temporal.filePath(QString::fromLatin1(kCopiaCompartida));
        // A null list means that every table stays in the copy, as a complete backup wants.
        comprobaciones.push_back(instantaneaSqlite(datos.filePath(QString::fromLatin1(kCopiaCompartida)),
                                                   copia, tipo == Tipo::Parcial ? &m.tablas : nullptr));
        escritor.addFile(QString::fromLatin1(kCopiaCompartida), copia);
    } else {
        const QString volcado = temporal.filePath(QString::fromLatin1(kVolcado));
        volcadoPg(origen.carpetaDatos, tipo, m.tablas, volcado);
        escritor.addFile(QString::fromLatin1(kVolcado), volcado);
    }
    // Without a local store conLocal stays false, and a later restore leaves the workstation's
    // local store alone.
    if (!origen.ficheroLocal.isEmpty() && QFileInfo::exists(origen.ficheroLocal)) {
        const QString copia = temporal.filePath(QString::fromLatin1(kCopiaLocal));
        const QStringList locales = tablasLocalesDeCopia(tipo);
        // The list may end with this block, because instantaneaSqlite is done with it on return
        // and its background check captures only the two paths.
        comprobaciones.push_back(
            instantaneaSqlite(origen.ficheroLocal, copia, tipo == Tipo::Parcial ? &locales : nullptr));
        escritor.addFile(QString::fromLatin1(kCopiaLocal), copia);
        m.conLocal = true;
    }
    // Takes plain and hidden files of the folder itself, not of its subfolders. Each one added is
    // also named in the manifest, which restaurarCopia compares with the archive.
    for (const QFileInfo& info : datos.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString nombre = info.fileName();
        if (esFicheroDeAlmacen(nombre) || nombre == QLatin1String(kFicheroPresencia))
            continue;
        if (tipo == Tipo::Parcial && !coincideMascara(nombre, mascarasParcial()))
            continue;
        // The archive being written may lie in the data folder itself.
        if (info.absoluteFilePath() == QFileInfo(archivo).absoluteFilePath())
            continue;
        escritor.addFile(nombre, info.absoluteFilePath());
        m.ficheros << nombre;
    }
    // Written after all other entries, because the loops above are still filling in ficheros and
    // conLocal.
    const QByteArray manifiesto = textoManifiesto(m);
    escritor.addData(QString::fromLatin1(kManifiesto), manifiesto);
    // Sizes in the order of the entries, so the progress call can look one up by entry number. The
    // manifest has no source file, so its size is that of its text.
    QList<qint64> tamanos;
    for (const QString& fuente : escritor.sources())
        tamanos << (fuente.isEmpty() ? manifiesto.size() : QFileInfo(fuente).size());
    // The archive takes its name only once every store copy passed its check.
    escritor.commit(
        [&](int entrada, double hecho) {
            if (avance)
                avance(entrada, tamanos.value(entrada), hecho);
        },
        [&] {
            // Each get waits for its check and rethrows its failure here, inside the commit, which
            // keeps a damaged copy from becoming a finished archive.
            for (std::future<void>& comprobacion : comprobaciones)
                comprobacion.get();
        });
    return m;
}

namespace {

// Which way rows go between a live store and a copy of it.
enum class Sentido { DeLaCopia, ALaCopia };

// The rows of `tablas` put from one side into the other, in one transaction: each table there
// emptied and filled with the rows of this side, in the columns both sides have. A table the
// receiving side lacks is passed over.
void reemplazarTablas(db::Database& vivo, const QString& copia, const QStringList& tablas,
                      Sentido sentido = Sentido::DeLaCopia)
{
    // SQLite calls the live database "main" and the attached file "copia", so the direction is
    // only a matter of which name is read and which is written.
    const QString desde = sentido == Sentido::DeLaCopia ? QStringLiteral("copia") : QStringLiteral("main");
    const QString hacia = sentido == Sentido::DeLaCopia ? QStringLiteral("main") : QStringLiteral("copia");
    const auto columnasDe = [&vivo](const QString& tabla, const QString& base) {
        QStringList columnas;
        QSqlQuery q = vivo.exec(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {tabla, base});
        while (q.next())
            columnas << q.value(0).toString();
        // Ends the read at once; a statement left open could keep the attached file locked when it
        // is to be detached.
        q.finish();
        return columnas;
    };
    // Attached before the transaction starts and detached after it ends, since SQLite refuses to
    // detach a database that a transaction is still using.
    vivo.exec(QStringLiteral("ATTACH DATABASE ? AS copia"), {copia});
    try {
        vivo.StartTransaction();
        try {
            for (const QString& tabla : tablas) {
                const QStringList receptoras = columnasDe(tabla, hacia);
                if (receptoras.isEmpty())
                    continue;
                QStringList columnas;
                // The same column list serves INSERT and SELECT, so the two sides may order their
                // columns differently. With A, B and C on the giving side and B and A on the
                // receiving one, "A","B" is copied, C is ignored, and a column only the receiver
                // has takes its default.
                for (const QString& columna : columnasDe(tabla, desde))
                    if (receptoras.contains(columna, Qt::CaseInsensitive))
                        columnas << QLatin1Char('"') + columna + QLatin1Char('"');
                vivo.exec(QStringLiteral("DELETE FROM %1.\"%2\"").arg(hacia, tabla));
                if (!columnas.isEmpty())
                    vivo.exec(QStringLiteral("INSERT INTO %1.\"%2\" (%3) SELECT %3 FROM %4.\"%2\"")
                                  .arg(hacia, tabla, columnas.join(QLatin1Char(',')), desde));
            }
            vivo.Commit();
        } catch (...) {
            // Brings back the rows of the tables already emptied in this run, so a failure leaves
            // the receiving side as it was.
            vivo.Rollback();
            throw;
        }
    } catch (...) {
        // A failure to detach is dropped so that the caller sees the error that caused it all.
        try {
            vivo.exec(QStringLiteral("DETACH DATABASE copia"));
        } catch (const db::Exception&) {
        }
        throw;
    }
    vivo.exec(QStringLiteral("DETACH DATABASE copia"));
}

// Why a restore is refused when the store copy `entrada` of the archive `archivo` is no store.
QString noEsAlmacen(const QString& archivo, const QString& entrada)
{
    return QStringLiteral("La copia «%1» está dañada: «%2» no es una base de datos.").arg(archivo, entrada);
}

// A store copy of the archive `archivo` (its entry `entrada`), checked before anything is restored
// from it: a database holding `tablas` (SQLite takes any empty file for an empty database, so a
// copy without tables is not a store either), and sound.
void comprobarCopiaAlmacen(const QString& fichero, const QString& archivo, const QString& entrada,
                           const QStringList& tablas = {})
{
    Sqlite copia(fichero, SQLITE_OPEN_READONLY);
    QStringList tiene;
    // SQLite does not read the file on opening it, so a file that is no database shows itself only
    // at this first query. The error is turned into an empty list and reported by the test below.
    try {
        tiene = copia.filas(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    } catch (const db::EDatabaseError&) {
        // Not a database, or one whose list of tables cannot be read.
    }
    if (tiene.isEmpty())
        throw ERestauracion(noEsAlmacen(archivo, entrada));
    for (const QString& tabla : tablas)
        if (!tiene.contains(tabla, Qt::CaseInsensitive))
            throw ERestauracion(QStringLiteral("La copia «%1» está dañada: falta la tabla %2 en «%3».")
                                    .arg(archivo, tabla, entrada));
    // Damage found here comes as EDatabaseError; restaurarCopia turns it into ERestauracion.
    comprobarIntegridad(copia, archivo);
}

// The registry of the windows' claims is the running program's, not data: restoring it would
// bring back the claims of the windows open when the backup was made.
QString tablaRegistro()
{
    // The table definitions must contain NombresTablas, as its file name is read directly.
    return baseName(findTableDefinition(QStringLiteral("NombresTablas"))->fileName);
}

// Brings the copies of the stores to the current structure.
void actualizarCopias(const QString& compartida, const QString& local)
{
    // Both databases live only in this function, so their connections are closed by the time
    // restaurarCopia reads the files.
    db::Database copiaCompartida(QStringLiteral("CopiaRestaurar1"));
    db::Database copiaLocal(QStringLiteral("CopiaRestaurar2"));
    copiaCompartida.openSqlite(compartida);
    copiaLocal.openSqlite(local);
    const ResultadoActualizacion r =
        actualizarEstructura(copiaCompartida, copiaLocal, QStringLiteral("19000101"));
    if (!r.completa())
        throw ERestauracion(r.error);
    // Moves what is still in a write-ahead log into the database file itself, so that the file
    // alone holds the updated structure.
    copiaCompartida.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    copiaLocal.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace

Manifiesto restaurarCopia(const Destino& destino, const QString& archivo)
{
    db::Database& vivo = *destino.compartida;
    Manifiesto m;
    std::unique_ptr<zip::ArchiveReader> lector;
    // All checks on the archive itself come before the exclusive lock and before anything is
    // unpacked, so a refused archive changes nothing.
    try {
        lector = std::make_unique<zip::ArchiveReader>(archivo);
        // Entry names become paths when the archive is unpacked, so one name that could lead out
        // of the temporary folder, or one link or folder, refuses the whole archive.
        for (const zip::Entry& entrada : lector->entries())
            if (!zip::isSafeEntryName(entrada.name) || entrada.symbolicLink || entrada.directory)
                throw ERestauracion(QStringLiteral("La copia «%1» contiene una entrada no admitida: «%2».")
                                        .arg(archivo, entrada.name));
        const std::optional<Manifiesto> leido = manifiestoDe(*lector);
        if (!leido)
            throw ERestauracion(
                QStringLiteral("«%1» no es una copia de seguridad de este programa.").arg(archivo));
        m = *leido;
        // Neither engine can read the other's copy: one is a database file, the other a dump.
        if (m.motor != nombreMotor(vivo.engine()))
            throw ERestauracion(
                QStringLiteral("La copia «%1» es de una base de datos %2 y los datos actuales son %3.")
                    .arg(archivo, m.motor, nombreMotor(vivo.engine())));
        const QString almacen =
            QString::fromLatin1(vivo.engine() == db::Engine::SQLite ? kCopiaCompartida : kVolcado);
        if (lector->find(almacen) < 0)
            throw ERestauracion(QStringLiteral("La copia «%1» no contiene la base de datos.").arg(archivo));
        // Besides being present, a loose file must not bear the name of a store file, because the
        // last step would move it over the live store.
        for (const QString& fichero : m.ficheros)
            if (lector->find(fichero) < 0 || esFicheroDeAlmacen(fichero))
                throw ERestauracion(
                    QStringLiteral("La copia «%1» está incompleta: falta «%2».").arg(archivo, fichero));
        lector->verify();
    } catch (const ERestauracion&) {
        // Caught first so that its text passes unchanged; other database and archive errors become
        // ERestauracion, so callers have one type to handle.
        throw;
    } catch (const db::Exception& e) {
        throw ERestauracion(e.message());
    }

    // Held until the function returns, so other workstations stay out until the loose files are in
    // place as well.
    UsoExclusivo uso(vivo, destino.carpetaDatos);
    try {
        // Unpacked beside the data, so the files are moved into place by renaming.
        QTemporaryDir temporal(QDir(destino.carpetaDatos).filePath(QStringLiteral(".restaurar-XXXXXX")));
        if (!temporal.isValid())
            throw ERestauracion(
                QStringLiteral("No se puede crear una carpeta temporal en «%1».").arg(destino.carpetaDatos));
        for (int i = 0; i < lector->entries().size(); ++i)
            lector->extract(i, temporal.filePath(lector->entries().at(i).name));

        // The local store is restored only if the backup has one, this workstation has one, and
        // the archive really contains it.
        const bool conLocal =
            m.conLocal && destino.local && lector->find(QString::fromLatin1(kCopiaLocal)) >= 0;
        if (vivo.engine() == db::Engine::SQLite) {
            const QString compartida = temporal.filePath(QString::fromLatin1(kCopiaCompartida));
            // The structure update needs a local store too. When none is to be restored, it works
            // on a throwaway file in the temporary folder.
            const QString local = temporal.filePath(conLocal ? QString::fromLatin1(kCopiaLocal)
                                                             : QStringLiteral("local-vacio.sqlite3"));
            // The copies are checked and brought to the current structure before the live store is
            // touched, so a failure up to here leaves it as it was.
            comprobarCopiaAlmacen(compartida, archivo, QString::fromLatin1(kCopiaCompartida), m.tablas);
            if (conLocal)
                comprobarCopiaAlmacen(local, archivo, QString::fromLatin1(kCopiaLocal));
            actualizarCopias(compartida, local);
            // A complete backup replaces the whole live database, tables unknown to the backup
            // included. A partial one replaces the rows of the listed tables only and leaves the
            // others alone.
            if (m.tipo == Tipo::Completa) {
                Sqlite copia(compartida, SQLITE_OPEN_READONLY);
                copiarPaginas(manejador(vivo), copia.db, archivo);
            } else {
                reemplazarTablas(vivo, compartida, m.tablas);
            }
            vivo.noteLocalChange();
            if (conLocal) {
                if (m.tipo == Tipo::Completa) {
                    // The registry goes back as it stands now: the windows open now keep their
                    // claims, and no window of the backup's time holds a table.
                    reemplazarTablas(*destino.local, local, {tablaRegistro()}, Sentido::ALaCopia);
                    // Opened only after reemplazarTablas has put the current registry into the
                    // copy; copying the pages first would overwrite that registry in the live
                    // store.
                    Sqlite copia(local, SQLITE_OPEN_READONLY);
                    copiarPaginas(manejador(*destino.local), copia.db, archivo);
                } else {
                    reemplazarTablas(*destino.local, local, tablasLocalesDeCopia(Tipo::Parcial));
                }
                destino.local->noteLocalChange();
            }
        } else {
            const ParametrosPg p = parametrosPg(destino.carpetaDatos);
            const QString volcado = temporal.filePath(QString::fromLatin1(kVolcado));
            // Listing the contents needs no database connection, so a file that is no dump is
            // refused before the live store is touched.
            ejecutarPrograma(QStringLiteral("pg_restore"), {QStringLiteral("--list"), volcado},
                             noEsAlmacen(archivo, QString::fromLatin1(kVolcado)));
            // The restored objects are dropped and created again, and --if-exists keeps a missing
            // one from being an error. The single transaction means that a failure undoes the
            // drops as well.
            ejecutarPrograma(QStringLiteral("pg_restore"),
                             {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                              QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                              QStringLiteral("--dbname=") + p.conexion, volcado});
            vivo.noteLocalChange();
            // The restored tables brought to the current structure (the workstation's local
            // store is not in the dump; an empty stand-in takes its steps).
            db::Database sinLocal(QStringLiteral("CopiaRestaurarLocal"));
            if (!destino.local)
                sinLocal.openSqlite(temporal.filePath(QStringLiteral("local-vacio.sqlite3")));
            // Here the update works on the live store after the dump is in, while the SQLite
            // branch updates the copy beforehand.
            const ResultadoActualizacion r = actualizarEstructura(
                vivo, destino.local ? *destino.local : sinLocal, QStringLiteral("19000101"));
            if (!r.completa())
                throw ERestauracion(r.error);
        }
        // The loose files come last, once the store has been restored. Files in the data folder
        // that the manifest does not name stay as they are.
        for (const QString& fichero : m.ficheros) {
            const QString destinoFichero = QDir(destino.carpetaDatos).filePath(fichero);
            // The system's rename replaces an existing file in one step, which QFile::rename
            // refuses to do. It works only within one file system, hence the temporary folder
            // inside the data folder.
            if (::rename(QFile::encodeName(temporal.filePath(fichero)).constData(),
                         QFile::encodeName(destinoFichero).constData()) != 0)
                throw ERestauracion(QStringLiteral("No se puede restaurar el fichero «%1»: %2")
                                        .arg(destinoFichero, QString::fromLocal8Bit(strerror(errno))));
        }
    } catch (const ERestauracion&) {
        throw;
    } catch (const db::Exception& e) {
        throw ERestauracion(e.message());
    }
    return m;
}

void anunciarPuesto(db::Database& compartida, const QString& carpetaDatos)
{
    // Takes the shared side of the lock that UsoExclusivo wants for itself. Many workstations can
    // hold it at once, and it is never released explicitly: it ends with the process on SQLite and
    // with the connection on PostgreSQL.
    if (compartida.engine() == db::Engine::SQLite) {
        // Waits while another workstation restores a backup.
        bloquearPresencia(descriptorPresencia(carpetaDatos), F_RDLCK, true);
    } else {
        compartida.scalar(QStringLiteral("SELECT pg_advisory_lock_shared(%1)").arg(kClavePresenciaPg));
    }
}

} // namespace velmora::copia
