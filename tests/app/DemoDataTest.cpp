// The demo practice on each engine: every charge line of its visits earns its doctor a commission
// row, however many lines there are.
#include "tools/velmora-demo/DemoData.h"
#include "core/DatosMotorFixture.h"

#include <QSqlQuery>

namespace velmora::test {
namespace {

class DemoDataTest : public DatosMotorTest
{
protected:
    qint64 filas(const char* tabla)
    {
        QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla));
        const qint64 n = q.next() ? q.value(0).toLongLong() : -1;
        q.finish();
        return n;
    }
};

// Enough visits for the commission rows to be written in several statements while the lines are
// read.
TEST_P(DemoDataTest, EveryChargeLineEarnsItsDoctorACommissionRow)
{
    demo::DemoOptions opciones;
    opciones.patients = 3000;
    opciones.doctors = 2;
    opciones.months = 3;
    opciones.today = QDate(2026, 3, 31);
    opciones.firstMonth = QDate(2026, 1, 1);
    const demo::DemoSummary resumen = demo::fillDemoData(*datos->Database1, opciones);
    const qint64 lineas = filas("CosteConsulta");
    EXPECT_GT(lineas, 400);
    EXPECT_EQ(filas("ComisionesConsulta"), lineas);
    EXPECT_EQ(resumen.commissions, lineas);
}

VELMORA_ENGINE_TESTS(DemoDataTest);

} // namespace
} // namespace velmora::test
