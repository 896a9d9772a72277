// Reading the settings file, opening the stores and the start-up checks.
#include "core/Arranque.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "support/ProgramFolder.h"
#include "support/TroubledFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

#include <functional>
#include <signal.h>

using namespace velmora;
using velmora::test::ProgramFolderTest;
using velmora::test::readFile;
using velmora::test::writeFile;

namespace {

// Each test writes a settings file, runs configurarDatos on the program folder and the
// executable's path, and checks two outputs: the returned result, with an error text or two open
// stores, and the global variables that the start fills in. Those globals outlive a call, so a
// test that starts twice also checks that they are set afresh.
class ArranqueTest : public ProgramFolderTest
{
protected:
    QString ini() const { return rutaSistemaIni(folder.programDir()); }
    QString ejecutable() const { return folder.programDir() + QStringLiteral("/velmora"); }
    // The text stands in for a real executable. Its modification time, the moment of the test, is
    // what the later tests set the net folder's copy and Actualizacion.dat against.
    void SetUp() override { writeFile(ejecutable(), "programa"); }
    // The extra lines follow Datos directly, so they still belong to [Sesion] and must bring their
    // own line endings.
    void escribirIni(const QString& netDir, const QString& datos, const QByteArray& extra = {})
    {
        writeFile(ini(),
                  "[Sesion]\r\nNetDir=" + netDir.toUtf8() + "\r\nDatos=" + datos.toUtf8() + "\r\n" + extra);
    }
};

TEST_F(ArranqueTest, FirstRunCreatesTheSettingsPointingAtTheProgramFolder)
{
    // There is no settings file yet, so the call has to write one, and does so even though it then
    // ends in an error.
    const ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    EXPECT_EQ(PrimeraEjecucion, 1);
    // No store in the program's "Datos" folder yet.
    EXPECT_EQ(r.error, QString::fromUtf8(kRutaDatosIncorrecta));
    // The whole file is compared byte for byte: NetDir ends in a slash and Datos does not.
    // VERIFICACION starts as SI and only becomes NO at an orderly close.
    const QByteArray p = folder.programDir().toUtf8();
    EXPECT_EQ(readFile(ini()),
              "[Sesion]\r\nNetDir=" + p + "/\r\nDatos=" + p + "/Datos\r\nVERIFICACION=SI\r\n");
}

// One faulty settings file and the error it must produce; nombre only serves to tell the cases
// apart when one fails.
struct CasoFatal
{
    const char* nombre;
    const char* contenido; // %N net folder, %D data folder
    const char* mensaje;
};

TEST_F(ArranqueTest, BadSettingsEndWithTheirMessage)
{
    // With a good store in the data folder, a case that uses %D can fail only for the fault it is
    // named after.
    createDataFolder(folder.dataDir());
    const CasoFatal casos[] = {
        {"sin NetDir", "[Sesion]\r\nDatos=%D\r\n", kErrorFicheroConfiguracion},
        {"sin Datos", "[Sesion]\r\nNetDir=%N\r\n", kErrorFicheroConfiguracion},
        {"sin seccion Sesion", "[Otra]\r\nNetDir=%N\r\nDatos=%D\r\n", kErrorFicheroConfiguracion},
        {"carpeta de datos sin base", "[Sesion]\r\nNetDir=%N\r\nDatos=%N\r\n", kRutaDatosIncorrecta},
        {"carpeta de datos inexistente", "[Sesion]\r\nNetDir=%N\r\nDatos=/no/existe\r\n",
         kRutaDatosIncorrecta},
        {"NetDir inexistente", "[Sesion]\r\nNetDir=/no/existe/\r\nDatos=%D\r\n", kNetDirIncorrecto},
    };
    for (const CasoFatal& c : casos) {
        SCOPED_TRACE(c.nombre);
        QString texto = QString::fromUtf8(c.contenido);
        // %N gets the trailing slash that the first run writes. Used for Datos, it gives a folder
        // that exists but holds no store.
        texto.replace(QStringLiteral("%N"), folder.programDir() + QStringLiteral("/"));
        texto.replace(QStringLiteral("%D"), folder.dataDir());
        writeFile(ini(), texto.toUtf8());
        const ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
        EXPECT_EQ(r.error, QString::fromUtf8(c.mensaje)) << r.detalle.toStdString();
        // A settings file that exists, however faulty, does not count as a first run.
        EXPECT_EQ(PrimeraEjecucion, 0);
        // No store is ever created where the settings point by mistake.
        EXPECT_FALSE(QFileInfo::exists(folder.programDir() + QStringLiteral("/velmora.sqlite3")));
    }
}

TEST_F(ArranqueTest, GoodSettingsOpenBothStoresAndMarkTheRun)
{
    createDataFolder(folder.dataDir());
    // The comment and the unknown key OTRA are there to check that rewriting the settings leaves
    // alone what the program does not use.
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir(),
                "Video=7\r\nFICHERO LOG=SI\r\nVERIFICACION=SI\r\n; nota\r\nOTRA=1\r\n");
    ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    ASSERT_TRUE(r.correcto()) << r.error.toStdString() << r.detalle.toStdString();
    EXPECT_TRUE(r.database1->tableExists(QStringLiteral("Pacientes")));
    EXPECT_TRUE(r.database2->tableExists(QStringLiteral("Tablas"))); // the local store was made
    EXPECT_EQ(ContadorVideo, 7);
    EXPECT_EQ(Verificacion, QStringLiteral("SI")); // the previous run did not end cleanly
    EXPECT_EQ(RutaLog, RutaNetDir);
    EXPECT_FALSE(UsuarioWindowsLog.isEmpty());
    EXPECT_EQ(CobrarSinConsulta, QStringLiteral("ERROR"));
    EXPECT_TRUE(readFile(ini()).contains("; nota\r\nOTRA=1\r\n"));

    // The close changes VERIFICACION from SI to NO and keeps the other values, so that the next
    // start does not take this run for an interrupted one.
    EXPECT_TRUE(guardarCierre(folder.programDir()));
    EXPECT_TRUE(readFile(ini()).contains("VERIFICACION=NO\r\n"));
    EXPECT_TRUE(readFile(ini()).contains("Video=7\r\n"));
}

TEST_F(ArranqueTest, NewerExecutableInTheNetFolderIsOffered)
{
    createDataFolder(folder.dataDir());
    // The net folder is apart from the program folder here, so that it can hold its own copy of
    // the executable.
    const QString red = folder.path(QStringLiteral("servidor"));
    QDir().mkpath(red);
    escribirIni(red, folder.dataDir());
    writeFile(red + QStringLiteral("/ActualizarEXE.dat"), "");
    writeFile(red + QStringLiteral("/velmora"), "programa nuevo");
    QFile nuevo(red + QStringLiteral("/velmora"));
    nuevo.open(QIODevice::ReadWrite);
    // Both executables were written moments apart, so the date is moved a whole day to leave no
    // doubt. The file has to be open for setFileTime, and ReadWrite opens it without emptying it.
    nuevo.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
    nuevo.close();

    ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    ASSERT_TRUE(r.correcto()) << r.detalle.toStdString();
    EXPECT_EQ(NuevoEjecutable, 1);
    // The settings had no VERIFICACION line, so the start adds it as NO, followed by the name of
    // the executable on offer.
    EXPECT_TRUE(readFile(ini()).contains("VERIFICACION=NO\r\nEJECUTABLE=velmora\r\n"))
        << readFile(ini()).toStdString();
    EXPECT_TRUE(decidirPrimerTick(folder.programDir(), ejecutable()).actualizarEjecutable);

    // An older copy is not offered.
    nuevo.open(QIODevice::ReadWrite);
    nuevo.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    nuevo.close();
    // Only the date of the copy has changed since the first start, so NuevoEjecutable going from 1
    // to 0 shows that each start works it out again.
    r = configurarDatos(folder.programDir(), ejecutable());
    EXPECT_EQ(NuevoEjecutable, 0);
}

TEST_F(ArranqueTest, FirstTickVerifiesAfterAnUncleanExitAndUpdatesAnOlderStructure)
{
    createDataFolder(folder.dataDir());
    // SI in the file is what a run leaves when it never reached guardarCierre.
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir(), "VERIFICACION=SI\r\n");
    ASSERT_TRUE(configurarDatos(folder.programDir(), ejecutable()).correcto());
    AccionesPrimerTick tick = decidirPrimerTick(folder.programDir(), ejecutable());
    EXPECT_TRUE(tick.verificar);
    EXPECT_FALSE(tick.actualizarEstructura); // a new marker is never older than the program
    EXPECT_EQ(FechaActualizacion, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_FALSE(decidirPrimerTick(folder.programDir(), ejecutable()).verificar); // one shot

    QFile marca(folder.programDir() + QStringLiteral("/Actualizacion.dat"));
    marca.open(QIODevice::ReadWrite);
    // The program file was written in SetUp, so a marker ten days old is older than it, and that
    // is what calls for the structure update.
    marca.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime);
    marca.close();
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir(), "VERIFICACION=NO\r\n");
    // The start must run again before the next tick is decided, because it is what reads the new
    // VERIFICACION value.
    ASSERT_TRUE(configurarDatos(folder.programDir(), ejecutable()).correcto());
    tick = decidirPrimerTick(folder.programDir(), ejecutable());
    EXPECT_FALSE(tick.verificar);
    EXPECT_TRUE(tick.actualizarEstructura);
}

TEST_F(ArranqueTest, CertificateModeListsTheFirstTwentyDoctorsWithASpeciality)
{
    createDataFolder(folder.dataDir());
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir());
    ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    ASSERT_TRUE(r.correcto());
    // Makes D00 to D24, with a null speciality for D01. That leaves 24 doctors who qualify, four
    // more than the list takes. The zero padding makes the order of the names match the order of
    // the numbers.
    for (int i = 0; i < 25; ++i)
        r.database1
            ->exec(QStringLiteral("INSERT INTO Doctores (DOCTOR, ESPECIALIDAD) VALUES (?, ?)"),
                   {QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')),
                    i == 1 ? QVariant() : QVariant(QStringLiteral("TRAFICO"))})
            .finish();
    // The stores move into datos, so r must not be used for them from here on.
    TDatos datos(std::move(r.database1), std::move(r.database2));
    ModoCertificados = QStringLiteral("NO");
    cargarNombresDoctores(datos);
    // Outside certificate mode the first entry is a "$" and not a doctor, even though the table
    // has some.
    EXPECT_EQ(NombresDoctores.at(0), QStringLiteral("$"));
    ModoCertificados = QStringLiteral("SI");
    cargarNombresDoctores(datos);
    EXPECT_EQ(NombresDoctores.size(), 20);
    EXPECT_EQ(NombresDoctores.at(0), QStringLiteral("D00"));
    EXPECT_EQ(NombresDoctores.at(1), QStringLiteral("D02")); // D01 has no speciality
    // D00 plus the nineteen from D02 to D20 make the twenty; D21 to D24 are left out.
    EXPECT_EQ(NombresDoctores.at(19), QStringLiteral("D20"));
    EXPECT_FALSE(datos.Doctores->Active());
}

// A local store that an older version left half made, or that is damaged, holds nothing of the
// user's: the start makes it anew instead of stopping on its missing tables.
TEST_F(ArranqueTest, AnUnfinishedLocalStoreIsMadeAnew)
{
    createDataFolder(folder.dataDir());
    const QString local = QDir(folder.localDataDir()).filePath(QString::fromLatin1(kLocalStoreFile));
    // The preparar functions capture the path by reference and leave one kind of damage each, to
    // be run just before a start.
    struct Caso
    {
        const char* nombre;
        std::function<void()> preparar;
    };
    const Caso casos[] = {
        {"fichero vacío", [&] { writeFile(local, {}); }},
        {"fichero que no es una base de datos", [&] { writeFile(local, QByteArray(5000, 'x')); }},
        {"base sin sus tablas",
         [&] {
             // This is a valid SQLite file, so it opens without error and only the missing tables
             // give it away. The connection ends with the function, before the start opens the
             // same file.
             db::Database otra(QStringLiteral("Otra"));
             otra.openSqlite(local);
             otra.exec(QStringLiteral("CREATE TABLE cualquiera (x INTEGER)"));
         }},
        {"creación interrumpida", [&] { writeFile(local + QStringLiteral(".nueva"), "a medias"); }},
    };
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir().mkpath(folder.localDataDir());
        // The previous case ended with a good store, which has to go or the next damage would not
        // be tested on its own.
        removeSqliteStore(local);
        c.preparar();
        ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
        ASSERT_TRUE(r.correcto()) << r.error.toStdString() << " " << r.detalle.toStdString();
        EXPECT_TRUE(r.database2->tableExists(QStringLiteral("Tablas")));
        EXPECT_TRUE(r.database2->tableExists(QStringLiteral("Busquedas")));
        // A leftover under the temporary name must neither block the new store nor remain beside
        // it.
        EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral(".nueva")));
    }
}

// A process killed while it makes a store leaves no file under the store's name; the next
// attempt makes it whole.
TEST_F(ArranqueTest, AStoreWhoseMakingIsKilledIsNeverTakenForMade)
{
    struct Caso
    {
        const char* clase;
        QString carpeta;
        QString fichero;
    };
    const Caso casos[] = {
        {"local", folder.localDataDir(), QString::fromLatin1(kLocalStoreFile)},
        {"shared", folder.dataDir(), QStringLiteral("velmora.sqlite3")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clase);
        const QString fichero = QDir(c.carpeta).filePath(c.fichero);
        QProcess creador;
        // The store is made in another process because SIGKILL cannot be caught: no destructor or
        // clean-up code gets to run, as in a real crash.
        creador.start(QStringLiteral(VELMORA_STORE_MAKER), {QString::fromLatin1(c.clase), c.carpeta});
        ASSERT_TRUE(creador.waitForStarted());
        // Killed once the store is being made under its temporary name.
        while (!QFileInfo::exists(fichero + QStringLiteral(".nueva")) && creador.state() == QProcess::Running)
            creador.waitForFinished(1);
        // If the maker had already finished, nothing would have been interrupted and the check
        // below would prove nothing, so the test fails here.
        ASSERT_EQ(creador.state(), QProcess::Running) << "the store was made before it could be killed";
        ::kill(pid_t(creador.processId()), SIGKILL);
        // The process must be gone before the folder is examined, or it could still be changing
        // it.
        ASSERT_TRUE(creador.waitForFinished());
        EXPECT_FALSE(QFileInfo::exists(fichero));
    }
    // Both are made at the next attempt: the shared one by whoever makes data folders, the local
    // one by the start.
    createDataFolder(folder.dataDir());
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir());
    ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    ASSERT_TRUE(r.correcto()) << r.error.toStdString() << " " << r.detalle.toStdString();
    // Counting rows shows that the store was also filled, not just given its tables.
    EXPECT_EQ(r.database1->scalar(QStringLiteral("SELECT COUNT(*) FROM Provincias")).toInt(), 52);
    EXPECT_TRUE(r.database2->tableExists(QStringLiteral("Tablas")));
}

// A shared store the workstation can read but not change is refused at the start, with the
// message of a wrong data folder, rather than failing at the first change of the day.
TEST_F(ArranqueTest, AStoreThatCannotBeWrittenIsAWrongDataFolder)
{
    test::TroubledFolder carpeta(folder.path(QStringLiteral("solo-lectura")), 16 * 1024);
    // The store has to be made while the folder can still be written; the trouble comes after.
    createDataFolder(carpeta.path());
    QString porQue;
    // Not every machine can make a folder read-only in this way, so the test is skipped with the
    // reason given.
    if (!carpeta.make(test::TroubledFolder::Trouble::ReadOnly, &porQue))
        GTEST_SKIP() << porQue.toStdString();
    escribirIni(folder.programDir() + QStringLiteral("/"), carpeta.path());
    const ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    EXPECT_EQ(r.error, QString::fromUtf8(kRutaDatosIncorrecta)) << r.detalle.toStdString();
}

// The same on a PostgreSQL store whose user may read the tables and change none.
TEST_F(ArranqueTest, APostgreSqlUserWhoCannotWriteIsAWrongDataFolder)
{
    const QString parametros = qEnvironmentVariable("VELMORA_TEST_PGSQL");
    if (parametros.isEmpty())
        GTEST_SKIP() << "VELMORA_TEST_PGSQL is not set";
    // The random part keeps runs on one server apart, which the role needs too because roles
    // belong to the whole server. Letters, digits and underscores let both names go into the SQL
    // unquoted.
    const QString esquema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    const QString lector = QStringLiteral("lector_") + esquema;
    db::Database administrador(QStringLiteral("Administrador"));
    administrador.openPostgres(parametros + QStringLiteral(" search_path=") + esquema);
    createSharedStore(administrador);
    // Cleans the server when the test ends, including after a failed assertion. It is declared
    // after administrador, so it is destroyed while that connection still exists.
    struct Limpiar
    {
        db::Database& base;
        QString esquema, lector;
        ~Limpiar()
        {
            // The order matters: a role cannot be dropped while it holds privileges, and DROP
            // OWNED takes those away. Errors are swallowed because an exception leaving a
            // destructor would end the program.
            try {
                base.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(esquema));
                base.exec(QStringLiteral("DROP OWNED BY %1").arg(lector));
                base.exec(QStringLiteral("DROP ROLE %1").arg(lector));
            } catch (...) {
            }
        }
    } limpiar{administrador, esquema, lector};
    // The role has no password, so the server must let it in without asking for one.
    administrador.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(lector));
    administrador.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(esquema, lector));
    // The grant covers only the tables that exist at this moment, so it must come after
    // createSharedStore.
    administrador.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(esquema, lector));
    const QString nombreBase = administrador.scalar(QStringLiteral("SELECT current_database()")).toString();
    // With this right the reader may create schemas, so what it lacks is only the right to change
    // the tables.
    administrador.exec(QStringLiteral("GRANT CREATE ON DATABASE %1 TO %2").arg(nombreBase, lector));

    QString propios = parametros;
    // Only the user changes: "host=x user=ana dbname=y" keeps its host and database. The
    // parameters must contain a user= entry for this to work.
    propios.replace(QRegularExpression(QStringLiteral("user=\\S+")), QStringLiteral("user=") + lector);
    QDir().mkpath(folder.dataDir());
    writeFile(folder.dataDir() + QStringLiteral("/velmora.pgsql"),
              (propios + QStringLiteral(" search_path=") + esquema).toUtf8());
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir());
    const ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    EXPECT_EQ(r.error, QString::fromUtf8(kRutaDatosIncorrecta)) << r.detalle.toStdString();
    // A failed connection could end in the same general error, so the detail must show that it was
    // the server that refused a permission.
    EXPECT_TRUE(r.detalle.contains(QStringLiteral("permission denied"))) << r.detalle.toStdString();
}

} // namespace
