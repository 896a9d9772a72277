// Claims and releases of shared tables, the usage logs and money rounding.
#include "DatosFixture.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <cmath>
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

TEST(Redondear, AboveHalfRoundsUpHalfOrLessIsDroppedOnTheStoredValue)
{
    // The fraction is that of the amount as stored: 0.115, 8.345 and 10.005 are held just above
    // their half and round up, 1.005 and 2.675 just below and round down; 0.125 is exact.
    const Redondeo casos[] = {
        {0, 2.5, 2},
        {0, 2.51, 3},
        {0, -2.5, -2},
        {0, -2.51, -3},
        {2, 0.125, 0.12},
        {2, 0.126, 0.13},
        {2, 1.005, 1.00},
        {2, 0.115, 0.12},
        {2, 20.01 * 0.5, 10.01},
        {2, 8.345, 8.35},
        {2, -8.345, -8.35},
        {2, 2.675, 2.67},
        {2, 1.115, 1.11},
        {2, 33.33 * 0.5, 16.66},
        {2, 0.005, 0.01},
        {2, 1.0051, 1.01},
        {2, -1.005, -1.00},
        {2, -0.125, -0.12},
        {2, 1234567.891, 1234567.89},
        {2, 0, 0},
        // Three decimals.
        {3, 0.0625, 0.062},
        {3, -0.0626, -0.063},
        {3, 1.005, 1.005},
        {3, 1.0005, 1.000},
        {3, 0.1125, 0.113},
        {3, 0.0005, 0.001},
        {3, 1.0051, 1.005},
        {3, 1.0056, 1.006},
        {3, 0.1255, 0.126},
        {3, -0.1255, -0.126},
        {3, 8.3445, 8.345},
        {3, 2.5, 2.5},
        // Large amounts.
        {2, 9999999999.995, 10000000000.00},
        {2, -9999999999.995, -10000000000.00},
        {2, 123456789012.345, 123456789012.35},
        {2, 123456789012.346, 123456789012.35},
        {2, 999999999999.99, 999999999999.99},
        {3, 99999999999.9995, 99999999999.999},
        {3, -99999999999.9996, -100000000000.000},
        {2, 1e14, 1e14},
        {2, 9e16, 9e16},
        {0, 4611686018427387904.0, 4611686018427387904.0}, // 2^62
        // Fewer than no decimals: no scaling.
        {-1, 2.5, 2},
    };
    for (const Redondeo& c : casos) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.importe << " a " << c.decimales);
        EXPECT_DOUBLE_EQ(double(TDatos::Redondear(c.decimales, c.importe)), c.esperado);
    }
}

TEST(Redondear, EveryHalfCentGoesTheWayItsStoredValueLies)
{
    // (2k + 1) / 200 is the double nearest to the half cent k + 0.5; times 200 it is exact in the
    // extended type (53 + 8 bits), so it tells whether the stored value lies above the half.
    int arriba = 0;
    const int kMedios = 200000;
    for (int k = 0; k < kMedios; ++k) {
        const double medio = double(2 * k + 1) / 200.0;
        const bool porEncima = static_cast<long double>(medio) * 200 > static_cast<long double>(2 * k + 1);
        const double esperado = double(porEncima ? k + 1 : k) / 100.0;
        ASSERT_EQ(double(TDatos::Redondear(2, medio)), esperado) << std::setprecision(17) << medio;
        ASSERT_EQ(double(TDatos::Redondear(2, -medio)), -esperado) << std::setprecision(17) << medio;
        arriba += porEncima;
    }
    // Both ways occur in earnest, so the comparison above is not trivially one-sided.
    EXPECT_GT(arriba, kMedios / 4);
    EXPECT_LT(arriba, kMedios * 3 / 4);
}

TEST(Redondear, RoundedAmountsStayAsTheyAre)
{
    // An amount already rounded (as stored after an earlier rounding) keeps its value, at two
    // and at three decimals: charges are rounded again when they are paid.
    for (int decimales : {2, 3}) {
        const double escala = decimales == 2 ? 100.0 : 1000.0;
        for (int n = -300000; n <= 300000; ++n) {
            const double importe = double(n) / escala;
            ASSERT_EQ(double(TDatos::Redondear(decimales, importe)), importe)
                << std::setprecision(17) << importe << " a " << decimales;
        }
    }
}

TEST(Redondear, ZeroIsNeverNegative)
{
    for (double importe : {-0.001, -0.004, -0.0049, -0.0, 0.004}) {
        SCOPED_TRACE(importe);
        const long double r = TDatos::Redondear(2, importe);
        EXPECT_EQ(r, 0);
        EXPECT_FALSE(std::signbit(r));
    }
}

TEST(Redondear, AmountWhoseScaledUnitsDoNotFitInSixtyThreeBitsIsAnError)
{
    const std::pair<int, double> casos[] = {
        {2, 1e17},
        {2, -1e17},
        {0, 9223372036854775808.0}, // 2^63
        {1, 4611686018427387904.0}, // 2^62 × 10
        {3, 1e16},
        {2, std::numeric_limits<double>::infinity()},
        {2, -std::numeric_limits<double>::infinity()},
        {2, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& [decimales, importe] : casos) {
        SCOPED_TRACE(testing::Message() << importe << " a " << decimales);
        EXPECT_THROW(TDatos::Redondear(decimales, importe), db::EConvertError);
    }
}

} // namespace
