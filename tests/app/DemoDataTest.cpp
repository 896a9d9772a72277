// The demo practice on each engine: every charge line of its visits earns its doctor a commission
// row, however many lines there are.
#include "tools/velmora-demo/DemoData.h"
#include "core/DatosMotorFixture.h"

#include <QSet>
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

// The practice starts with report types: the consultation's reports window has types to add, each
// named as the types are found (upper case, within the field) and with a text holding the
// patient's data as placeholders.
TEST_P(DemoDataTest, ThePracticeHasReportTypesToAdd)
{
    demo::DemoOptions opciones;
    opciones.patients = 50;
    opciones.doctors = 1;
    opciones.months = 1;
    opciones.today = QDate(2026, 3, 15);
    opciones.firstMonth = QDate(2026, 3, 1);
    demo::fillDemoData(*datos->Database1, opciones);
    QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT NOMBRE_INFORME, MEMO_INFORME FROM Informes"));
    QStringList nombres;
    while (q.next()) {
        const QString nombre = q.value(0).toString();
        nombres << nombre;
        EXPECT_EQ(nombre, nombre.toUpper());
        EXPECT_LE(nombre.size(), 70);
        EXPECT_TRUE(q.value(1).toString().contains(QStringLiteral("$NOMBRE-APELLIDOS#")))
            << nombre.toStdString();
    }
    q.finish();
    EXPECT_GE(nombres.size(), 2);
    EXPECT_EQ(QSet<QString>(nombres.begin(), nombres.end()).size(), nombres.size());
}

VELMORA_ENGINE_TESTS(DemoDataTest);

} // namespace
} // namespace velmora::test
