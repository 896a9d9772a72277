// Claims and releases of shared tables, the usage logs and money rounding.
#include "DatosFixture.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <iomanip>
#include <limits>
#include <utility>

using namespace velmora;
using velmora::test::ProgramFolderTest;

namespace {

class RegistroTablasTest : public velmora::test::DatosTest
{
protected:
    void SetUp() override
    {
        DatosTest::SetUp();
        FicheroLog = QStringLiteral("NO");
    }
    QString titular()
    {
        datos->NombresTablas->FindKey({QStringLiteral("Pacientes")});
        return datos->NombresTablas->FieldByName(QStringLiteral("FORMULARIO"))->AsString();
    }
};

TEST_F(RegistroTablasTest, ClaimsOpenAndTheLastWindowCloses)
{
    db::Table* p = datos->Pacientes;
    datos->AbrirTabla(p, QStringLiteral("Paciente"));
    EXPECT_TRUE(p->Active());
    EXPECT_EQ(titular(), QStringLiteral("Paciente"));
    datos->AbrirTabla(p, QStringLiteral("CitasAgenda")); // already open: nothing changes
    EXPECT_EQ(titular(), QStringLiteral("Paciente"));
    datos->CerrarTabla(p, QStringLiteral("CitasAgenda"));
    EXPECT_TRUE(p->Active());
    datos->AbrirTabla(p, QStringLiteral("ConsultaDiaria"));
    // The owner leaves while another window still uses the table: the row is freed, the table
    // stays open for that window.
    datos->CerrarTabla(p, QStringLiteral("Paciente"));
    EXPECT_EQ(titular(), QString());
    EXPECT_TRUE(p->Active());
    datos->CerrarTabla(p, QStringLiteral("Otro")); // never claimed it
    EXPECT_TRUE(p->Active());
    datos->CerrarTabla(p, QStringLiteral("ConsultaDiaria"));
    EXPECT_FALSE(p->Active());

    // Same name twice: one release closes it. An empty name can claim and release too.
    datos->AbrirTabla(p, QStringLiteral("Paciente"));
    datos->AbrirTabla(p, QStringLiteral("Paciente"));
    datos->CerrarTabla(p, QStringLiteral("Paciente"));
    EXPECT_FALSE(p->Active());
    datos->AbrirTabla(p, QString());
    EXPECT_TRUE(p->Active());
    datos->CerrarTabla(p, QString());
    EXPECT_FALSE(p->Active());
}

TEST_F(RegistroTablasTest, TablesWithoutARowAreNeverOpenedAndStartFreesHeldRows)
{
    datos->NombresTablas->Open();
    ASSERT_TRUE(datos->NombresTablas->FindKey({QStringLiteral("Companias")}));
    datos->NombresTablas->Delete();
    datos->AbrirTabla(datos->Companias, QStringLiteral("X"));
    EXPECT_FALSE(datos->Companias->Active());

    datos->AbrirTabla(datos->Pacientes, QStringLiteral("Paciente"));
    datos->LiberarRegistro();
    EXPECT_EQ(titular(), QString());
    EXPECT_FALSE(datos->NombresTablas->FieldByName(QStringLiteral("ACTIVA"))->AsBoolean());
}

TEST_F(RegistroTablasTest, UsageLogsWriteOneLinePerEventAndNeverStopAWindow)
{
    FicheroLog = QStringLiteral("SI");
    RutaLog = folder.programDir();
    UsuarioWindowsLog = QStringLiteral("recepcion");
    datos->AbrirTabla(datos->Pacientes, QStringLiteral("Paciente"));
    datos->CerrarTabla(datos->Pacientes, QStringLiteral("Paciente"));
    datos->AnotarFicheroF(QStringLiteral("Pacientes"), QStringLiteral("Abrir"));
    QFile d(folder.programDir() + QStringLiteral("/FicheroD.log"));
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = d.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the final empty piece
    EXPECT_TRUE(lines[0].startsWith("recepcion|"));
    EXPECT_TRUE(lines[0].endsWith("|Pacientes.DB|Paciente|Abrir\r"));
    EXPECT_TRUE(lines[1].endsWith("|Pacientes.DB|Paciente|Cerrar\r"));
    QFile f(folder.programDir() + QStringLiteral("/FicheroF.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("|Pacientes|Abrir\r\n"));

    RutaLog = QStringLiteral("/no/existe");
    datos->AbrirTabla(datos->Pacientes, QStringLiteral("Paciente")); // the claim still works
    EXPECT_TRUE(datos->Pacientes->Active());
}

TEST_F(RegistroTablasTest, LinesOfTwoWorkstationsNeverInterleave)
{
    const QString log = folder.path(QStringLiteral("FicheroD.log"));
    QProcess a;
    QProcess b;
    a.start(QStringLiteral(VELMORA_LOG_WRITER), {log, QStringLiteral("500"), QStringLiteral("PUESTO1")});
    b.start(QStringLiteral(VELMORA_LOG_WRITER), {log, QStringLiteral("500"), QStringLiteral("PUESTO2")});
    ASSERT_TRUE(a.waitForFinished(20000));
    ASSERT_TRUE(b.waitForFinished(20000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_TRUE(lines.takeLast().isEmpty());
    ASSERT_EQ(lines.size(), 1000);
    QSet<QByteArray> distinct;
    for (const QByteArray& line : lines) {
        EXPECT_TRUE(line.startsWith("PUESTO1|") || line.startsWith("PUESTO2|")) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QByteArray(QByteArray(60, 'x') + '\r'))) << line.toStdString();
        distinct.insert(line);
    }
    EXPECT_EQ(distinct.size(), 1000);
}

struct Redondeo
{
    int decimales;
    double importe;
    double esperado;
};

TEST(Redondear, HalfRoundsDownAboveHalfRoundsUpSymmetricAboutZero)
{
    // The expected values follow the rule on the decimal amount as written, whatever binary
    // fraction stands for it: 1.005, 10.005 and 0.115 are each exactly one half at two decimals.
    const Redondeo casos[] = {
        {0, 2.5, 2},
        {0, 2.51, 3},
        {0, -2.5, -2},
        {0, -2.51, -3},
        {2, 0.125, 0.12},
        {2, 0.126, 0.13},
        {2, 1.005, 1.00},
        {3, 0.0625, 0.062},
        {3, -0.0626, -0.063},
        {2, 1234567.891, 1234567.89},
        {2, 0, 0},
        // The same amounts at two and three decimals.
        {3, 1.005, 1.005},
        {2, 2.5, 2.5},
        {3, 2.5, 2.5},
        {3, 0.125, 0.125},
        {2, 1.0051, 1.01},
        {3, 1.0051, 1.005},
        {3, 1.0056, 1.006},
        {3, 0.1255, 0.125},
        // Negatives mirror the positives.
        {2, -1.005, -1.00},
        {3, -1.005, -1.005},
        {2, -2.5, -2.5},
        {2, -0.125, -0.12},
        {3, -0.1255, -0.125},
        {3, -0.1256, -0.126},
        // Halves whose nearest binary fraction lies just above the half.
        {2, 0.115, 0.11},
        {2, 10.005, 10.00},
        {2, 8.345, 8.34},
        {2, -8.345, -8.34},
        {3, 0.1125, 0.112},
        {3, 0.0005, 0},
        // Large amounts.
        {2, 9999999999.995, 9999999999.99},
        {2, -9999999999.995, -9999999999.99},
        {2, 9999999999.996, 10000000000.00},
        {2, 123456789012.345, 123456789012.34},
        {2, 123456789012.346, 123456789012.35},
        {2, 999999999999.99, 999999999999.99},
        {3, 99999999999.9995, 99999999999.999},
        {3, -99999999999.9996, -100000000000.000},
    };
    for (const Redondeo& c : casos) {
        SCOPED_TRACE(testing::Message() << std::setprecision(15) << c.importe << " a " << c.decimales);
        EXPECT_DOUBLE_EQ(TDatos::Redondear(c.decimales, c.importe), c.esperado);
    }
    EXPECT_THROW(TDatos::Redondear(2, 1e18), db::EConvertError);
}

TEST(Redondear, AmountWhoseDigitsCannotAllBeKeptIsAnError)
{
    // A double keeps 15 significant digits; rounding needs the digit after the last kept one.
    const std::pair<int, double> casos[] = {
        {2, 1e12},
        {2, -1e12},
        {3, 1e11},
        {0, 1e14},
        {2, std::numeric_limits<double>::infinity()},
        {2, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& [decimales, importe] : casos) {
        SCOPED_TRACE(testing::Message() << importe << " a " << decimales);
        EXPECT_THROW(TDatos::Redondear(decimales, importe), db::EConvertError);
    }
    EXPECT_DOUBLE_EQ(TDatos::Redondear(0, 99999999999999.4), 99999999999999.0);
}

} // namespace
