// The verification of the stores, on each engine, through its window: a sound store passes with an
// empty memo and leaves the login's tables open and filtered; a damaged or missing index fails its
// own check and a missing table its table's; the switches choose the tables and where the bar
// ends; "Cancelar" first examines nothing, and during the checks stops them between two; the
// stores come out of it byte for byte as they went in.
#include "core/ConVerificarDatos.h"
#include "core/DatosMotorFixture.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Table.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ProgramFolder.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace velmora;

namespace {

const QString kTitulo = QStringLiteral("Verificación de Bases de Datos");

class VerificacionBDTest : public test::DatosMotorTest
{
protected:
    void TearDown() override
    {
        ponerEdicionDeSerie();
        DatosMotorTest::TearDown();
    }

    // New connections to the test's stores, counted.
    AbrirBaseDatos abrir()
    {
        return [this](const QString& base) -> std::unique_ptr<db::Database> {
            ++conexiones;
            if (base == QLatin1String(kSharedDatabase))
                return openStore();
            auto local = std::make_unique<db::Database>(base);
            local->openSqlite(QDir(folder.localDataDir()).filePath(QLatin1String(kLocalStoreFile)));
            return local;
        };
    }

    // "Aceptar", and the memo's lines once the checks have ended.
    static QStringList verificar(TVerificarDatos& ventana)
    {
        ventana.show();
        QTest::mouseClick(ventana.BotonAceptar, Qt::LeftButton);
        EXPECT_FALSE(ventana.BotonAceptar->isEnabled());
        EXPECT_TRUE(test::waitFor([&] { return !ventana.verificando(); }, 60000));
        const QString texto = ventana.Memo1->toPlainText();
        return texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
    }

    static void ponerInterruptores(const char* valor)
    {
        ModoAudiometria = ModoDental = ModoCertificados = QLatin1String(valor);
    }

    void quitarIndice(const char* componente, const char* indice)
    {
        db::dropIndex(*datos->Database1, findTableDefinition(QLatin1String(componente))->table,
                      QLatin1String(indice));
    }

    // The index of the tax numbers of an SQLite store made to sort by the surnames: its entries
    // no longer stand for its rows, while the table itself is sound. Returns the failure line.
    static QString danarIndiceNif(db::Database& almacen)
    {
        for (const char* fila : {"1|ZAPATA|11111111H", "2|ABAD|22222222J", "3|MORA|33333333P"}) {
            const QStringList v = QString::fromLatin1(fila).split(QLatin1Char('|'));
            almacen.exec(
                QStringLiteral("INSERT INTO Pacientes (CODIGO_PACIENTE, APELLIDOS, NIF) VALUES (?, ?, ?)"),
                {v[0], v[1], v[2]});
        }
        almacen.exec(QStringLiteral("PRAGMA writable_schema=ON"));
        almacen.exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'coalesce(NIF,', "
                                    "'coalesce(APELLIDOS,') WHERE name = 'pacientes__indice_nif'"));
        almacen.exec(QStringLiteral("PRAGMA writable_schema=OFF"));
        return QStringLiteral("Error en Pacientes .Indice : INDICE_NIF");
    }

    std::atomic<int> conexiones{0};
};

TEST_P(VerificacionBDTest, ASoundStorePassesAndTheLoginsTablesStayOpenAndFiltered)
{
    if (!datos)
        return;
    db::Table& doctores = *datos->Doctores;
    doctores.Open();
    doctores.setFilter(QStringLiteral("DOCTOR='ADMIN'"));
    doctores.setFiltered(true);

    TVerificarDatos ventana(nullptr, abrir());
    EXPECT_TRUE(ventana.Progreso->isHidden());
    EXPECT_EQ(verificar(ventana), QStringList());
    EXPECT_EQ(ventana.Etiqueta->text(), kTitulo + QStringLiteral(" CORRECTA"));
    EXPECT_TRUE(VerificacionCorrecta);
    EXPECT_EQ(ventana.BotonCancelar->text(), QStringLiteral("&Salir"));
    EXPECT_FALSE(ventana.BotonAceptar->isEnabled());
    EXPECT_TRUE(ventana.Progreso->isHidden());

    EXPECT_TRUE(doctores.Active());
    EXPECT_TRUE(doctores.Filtered());
    EXPECT_EQ(doctores.Filter(), QStringLiteral("DOCTOR='ADMIN'"));
    // Nothing was claimed: every registry row is free.
    EXPECT_EQ(
        datos->Database2->scalar(QStringLiteral("SELECT count(*) FROM Tablas WHERE ACTIVA = ? OR FORMULARIO "
                                                "IS NOT NULL"),
                                 {datos->Database2->toSql(db::FieldType::Boolean, true)}),
        QVariant(0));

    QTest::mouseClick(ventana.BotonCancelar, Qt::LeftButton);
    EXPECT_TRUE(ventana.isHidden());
}

TEST_P(VerificacionBDTest, EachFailureIsListedAndTheChecksGoOn)
{
    if (!datos)
        return;
    db::Database& compartida = *datos->Database1;
    QStringList esperadas = {QStringLiteral("Error en AgendaConsulta .Indice : INDICE_MES")};
    quitarIndice("AgendaConsulta", "INDICE_MES");
    if (GetParam() == db::Engine::SQLite) {
        esperadas << danarIndiceNif(compartida);
    }
    compartida.exec(QStringLiteral("DROP TABLE Videos"));
    esperadas << QStringLiteral("Error en Videos");

    TVerificarDatos ventana(nullptr, abrir());
    EXPECT_EQ(verificar(ventana), esperadas);
    EXPECT_EQ(ventana.Etiqueta->text(), kTitulo + QStringLiteral(" con ERRORES"));
    EXPECT_FALSE(VerificacionCorrecta);
}

struct CasoInterruptores
{
    const char* valor;
    int tablas; // where the bar ends
};

TEST_P(VerificacionBDTest, TheSwitchesChooseTheTablesAndWhereTheBarEnds)
{
    if (!datos)
        return;
    for (const CasoInterruptores c : {CasoInterruptores{"NO", 66}, CasoInterruptores{"SI", 83}}) {
        SCOPED_TRACE(c.valor);
        ponerInterruptores(c.valor);
        EXPECT_EQ(int(tablasAVerificar().size()), c.tablas);
        TVerificarDatos ventana(nullptr, abrir());
        EXPECT_EQ(verificar(ventana), QStringList());
        EXPECT_EQ(ventana.Progreso->value(), c.tablas);
    }
}

TEST_P(VerificacionBDTest, CancelFirstExaminesNothingAndDuringTheChecksStopsThem)
{
    if (!datos)
        return;
    {
        TVerificarDatos ventana(nullptr, abrir());
        ventana.show();
        QTest::mouseClick(ventana.BotonCancelar, Qt::LeftButton);
        EXPECT_TRUE(ventana.isHidden());
        EXPECT_TRUE(VerificacionCancelada);
        EXPECT_EQ(ventana.Etiqueta->text(), kTitulo);
        EXPECT_EQ(conexiones.load(), 0);
    }

    // The flag is looked at before each check: set during the third, the fourth never comes.
    std::atomic<bool> cancelada{false};
    int anunciadas = 0;
    verificarBasesDatos(
        tablasAVerificar(), abrir(), cancelada,
        [&](const Comprobacion&) {
            if (++anunciadas == 3)
                cancelada = true;
        },
        [](const QString& linea) { ADD_FAILURE() << linea.toStdString(); });
    EXPECT_EQ(anunciadas, 3);

    // During the checks, "Cancelar" lets the one under way end, then the window closes.
    TVerificarDatos ventana(nullptr, abrir());
    ventana.show();
    QTest::mouseClick(ventana.BotonAceptar, Qt::LeftButton);
    QTest::mouseClick(ventana.BotonCancelar, Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return ventana.isHidden(); }, 60000));
    EXPECT_FALSE(ventana.verificando());
    EXPECT_TRUE(VerificacionCancelada);
}

struct CasoSoloLectura
{
    const char* modoDiario; // the SQLite stores' journal mode
    bool danada;
};

// The verification only reads: the stores it opens itself (the data folder of the settings and the
// "Datos" folder beside the program) keep every byte, whatever journal mode an SQLite store was
// left in and whether or not it is damaged, and its connections refuse to write.
TEST_P(VerificacionBDTest, TheVerificationLeavesTheStoresAsItFoundThem)
{
    if (!datos)
        return;
    const bool sqlite = GetParam() == db::Engine::SQLite;
    const QString rutaDatos = RutaDatos;
    const CasoSoloLectura casos[] = {{"DELETE", false}, {"WAL", false}, {"DELETE", true}, {"WAL", true}};
    for (const CasoSoloLectura& caso : casos) {
        SCOPED_TRACE(std::string(caso.modoDiario) + (caso.danada ? ", damaged" : ", sound"));
        test::ProgramFolder programa; // the program's folder while it lives
        test::copiarCarpetaLocalNueva(programa.localDataDir());
        const QString local = QDir(programa.localDataDir()).filePath(QLatin1String(kLocalStoreFile));
        QStringList ficheros{local};
        QStringList esperadas;
        if (sqlite) {
            test::copiarCarpetaDatosNueva(programa.dataDir());
            ficheros << QDir(programa.dataDir()).filePath(QStringLiteral("velmora.sqlite3"));
        } else {
            test::writeFile(QDir(programa.dataDir()).filePath(QStringLiteral("velmora.pgsql")),
                            storeAddress().mid(6).toUtf8());
        }
        RutaDatos = programa.dataDir();
        for (const QString& fichero : std::as_const(ficheros)) {
            db::Database almacen(QStringLiteral("Preparada"));
            almacen.openSqlite(fichero);
            if (caso.danada && fichero != local)
                esperadas << danarIndiceNif(almacen);
            almacen.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(caso.modoDiario)));
        }
        if (caso.danada && !sqlite) {
            quitarIndice("AgendaConsulta", "INDICE_MES");
            esperadas << QStringLiteral("Error en AgendaConsulta .Indice : INDICE_MES");
        }
        QList<QByteArray> antes;
        for (const QString& fichero : std::as_const(ficheros))
            antes << test::readFile(fichero);
        const auto intactos = [&](const char* despues) {
            for (int i = 0; i < ficheros.size(); ++i)
                EXPECT_TRUE(test::readFile(ficheros.at(i)) == antes.at(i))
                    << ficheros.at(i).toStdString() << " after " << despues;
        };

        QStringList lineas;
        const std::atomic<bool> cancelada{false};
        verificarBasesDatos(
            tablasAVerificar(), abrirBaseDatosPrograma, cancelada, [](const Comprobacion&) {},
            [&](const QString& linea) { lineas << linea; });
        EXPECT_EQ(lineas, esperadas);
        intactos("the checks");
        for (const QString& base :
             {QString::fromLatin1(kSharedDatabase), QString::fromLatin1(kLocalDatabase)}) {
            const std::unique_ptr<db::Database> conexion = abrirBaseDatosPrograma(base);
            EXPECT_THROW(conexion->exec(QStringLiteral("CREATE TABLE Escrita (N INTEGER)")), db::Exception)
                << base.toStdString();
        }
        intactos("a write");
    }
    RutaDatos = rutaDatos;
}

VELMORA_ENGINE_TESTS(VerificacionBDTest);

} // namespace
