// Reading the settings file, opening the stores and the start-up checks.
#include "core/Arranque.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace velmora;
using velmora::test::ProgramFolderTest;
using velmora::test::readFile;
using velmora::test::writeFile;

namespace {



class ArranqueTest : public ProgramFolderTest
{
protected:
    QString ini() const { return rutaSistemaIni(folder.programDir()); }
    QString ejecutable() const { return folder.programDir() + QStringLiteral("/velmora"); }
    void SetUp() override { writeFile(ejecutable(), "programa"); }
    void escribirIni(const QString& netDir, const QString& datos, const QByteArray& extra = {})
    {
        writeFile(ini(), "[Sesion]\r\nNetDir=" + netDir.toUtf8() + "\r\nDatos=" + datos.toUtf8() + "\r\n" + extra);
    }
};

TEST_F(ArranqueTest, FirstRunCreatesTheSettingsPointingAtTheProgramFolder)
{
    const ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    EXPECT_EQ(PrimeraEjecucion, 1);
    // No store in the program's "Datos" folder yet.
    EXPECT_EQ(r.error, QString::fromUtf8(kRutaDatosIncorrecta));
    const QByteArray p = folder.programDir().toUtf8();
    EXPECT_EQ(readFile(ini()), "[Sesion]\r\nNetDir=" + p + "/\r\nDatos=" + p + "/Datos\r\nVERIFICACION=SI\r\n");
}

struct CasoFatal
{
    const char* nombre;
    const char* contenido; // %N net folder, %D data folder
    const char* mensaje;
};

TEST_F(ArranqueTest, BadSettingsEndWithTheirMessage)
{
    createDataFolder(folder.dataDir());
    const CasoFatal casos[] = {
        {"sin NetDir", "[Sesion]\r\nDatos=%D\r\n", kErrorFicheroConfiguracion},
        {"sin Datos", "[Sesion]\r\nNetDir=%N\r\n", kErrorFicheroConfiguracion},
        {"sin seccion Sesion", "[Otra]\r\nNetDir=%N\r\nDatos=%D\r\n", kErrorFicheroConfiguracion},
        {"carpeta de datos sin base", "[Sesion]\r\nNetDir=%N\r\nDatos=%N\r\n", kRutaDatosIncorrecta},
        {"carpeta de datos inexistente", "[Sesion]\r\nNetDir=%N\r\nDatos=/no/existe\r\n", kRutaDatosIncorrecta},
        {"NetDir inexistente", "[Sesion]\r\nNetDir=/no/existe/\r\nDatos=%D\r\n", kNetDirIncorrecto},
    };
    for (const CasoFatal& c : casos) {
        SCOPED_TRACE(c.nombre);
        QString texto = QString::fromUtf8(c.contenido);
        texto.replace(QStringLiteral("%N"), folder.programDir() + QStringLiteral("/"));
        texto.replace(QStringLiteral("%D"), folder.dataDir());
        writeFile(ini(), texto.toUtf8());
        const ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
        EXPECT_EQ(r.error, QString::fromUtf8(c.mensaje)) << r.detalle.toStdString();
        EXPECT_EQ(PrimeraEjecucion, 0);
        // No store is ever created where the settings point by mistake.
        EXPECT_FALSE(QFileInfo::exists(folder.programDir() + QStringLiteral("/velmora.sqlite3")));
    }
}

TEST_F(ArranqueTest, GoodSettingsOpenBothStoresAndMarkTheRun)
{
    createDataFolder(folder.dataDir());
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

    EXPECT_TRUE(guardarCierre(folder.programDir()));
    EXPECT_TRUE(readFile(ini()).contains("VERIFICACION=NO\r\n"));
    EXPECT_TRUE(readFile(ini()).contains("Video=7\r\n"));
}

TEST_F(ArranqueTest, NewerExecutableInTheNetFolderIsOffered)
{
    createDataFolder(folder.dataDir());
    const QString red = folder.path(QStringLiteral("servidor"));
    QDir().mkpath(red);
    escribirIni(red, folder.dataDir());
    writeFile(red + QStringLiteral("/ActualizarEXE.dat"), "");
    writeFile(red + QStringLiteral("/velmora"), "programa nuevo");
    QFile nuevo(red + QStringLiteral("/velmora"));
    nuevo.open(QIODevice::ReadWrite);
    nuevo.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
    nuevo.close();

    ResultadoConfiguracion r = configurarDatos(folder.programDir(), ejecutable());
    ASSERT_TRUE(r.correcto()) << r.detalle.toStdString();
    EXPECT_EQ(NuevoEjecutable, 1);
    EXPECT_TRUE(readFile(ini()).contains("VERIFICACION=NO\r\nEJECUTABLE=velmora\r\n")) << readFile(ini()).toStdString();
    EXPECT_TRUE(decidirPrimerTick(folder.programDir(), ejecutable()).actualizarEjecutable);

    // An older copy is not offered.
    nuevo.open(QIODevice::ReadWrite);
    nuevo.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    nuevo.close();
    r = configurarDatos(folder.programDir(), ejecutable());
    EXPECT_EQ(NuevoEjecutable, 0);
}

TEST_F(ArranqueTest, FirstTickVerifiesAfterAnUncleanExitAndUpdatesAnOlderStructure)
{
    createDataFolder(folder.dataDir());
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir(), "VERIFICACION=SI\r\n");
    ASSERT_TRUE(configurarDatos(folder.programDir(), ejecutable()).correcto());
    AccionesPrimerTick tick = decidirPrimerTick(folder.programDir(), ejecutable());
    EXPECT_TRUE(tick.verificar);
    EXPECT_FALSE(tick.actualizarEstructura); // a new marker is never older than the program
    EXPECT_EQ(FechaActualizacion, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_FALSE(decidirPrimerTick(folder.programDir(), ejecutable()).verificar); // one shot

    QFile marca(folder.programDir() + QStringLiteral("/Actualizacion.dat"));
    marca.open(QIODevice::ReadWrite);
    marca.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime);
    marca.close();
    escribirIni(folder.programDir() + QStringLiteral("/"), folder.dataDir(), "VERIFICACION=NO\r\n");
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
    for (int i = 0; i < 25; ++i)
        r.database1
            ->exec(QStringLiteral("INSERT INTO Doctores (DOCTOR, ESPECIALIDAD) VALUES (?, ?)"),
                   {QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')),
                    i == 1 ? QVariant() : QVariant(QStringLiteral("TRAFICO"))})
            .finish();
    TDatos datos(std::move(r.database1), std::move(r.database2));
    ModoCertificados = QStringLiteral("NO");
    cargarNombresDoctores(datos);
    EXPECT_EQ(NombresDoctores.at(0), QStringLiteral("$"));
    ModoCertificados = QStringLiteral("SI");
    cargarNombresDoctores(datos);
    EXPECT_EQ(NombresDoctores.size(), 20);
    EXPECT_EQ(NombresDoctores.at(0), QStringLiteral("D00"));
    EXPECT_EQ(NombresDoctores.at(1), QStringLiteral("D02")); // D01 has no speciality
    EXPECT_EQ(NombresDoctores.at(19), QStringLiteral("D20"));
    EXPECT_FALSE(datos.Doctores->Active());
}

} // namespace
