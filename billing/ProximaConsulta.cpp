/*
 * Turns the interval picked for a next visit into a date and moves that date forward to a day on
 * which the doctor has hours. The date arithmetic works on the position of an entry in the list,
 * so the list, the day table and the month bounds must change together. The search reads the
 * configuration table through two indexes, a month check before the walk over its days, and puts
 * the table back when it ends.
 */
#include "billing/ProximaConsulta.h"

#include "core/Datos.h"
#include "platform/db/Table.h"

#include <algorithm>

namespace velmora {

namespace {

// Entries 1 to 9: the days each adds to today.
constexpr int kDiasEntrada[10] = {0, 1, 2, 3, 4, 5, 6, 7, 14, 21};
// Entry 10 is "1 mes" and entry 21 is "1 año"; inserting an interval in the list shifts both
// bounds.
constexpr int kPrimeraEntradaMeses = 10;
constexpr int kUltimaEntrada = 21;

const QString kIndiceMes = QStringLiteral("INDICE_MES");
const QString kIndiceDia = QStringLiteral("INDICE_DIA");

// Puts the table back on its primary index without range when the search ends, however it ends.
class IndicesApagados
{
public:
    explicit IndicesApagados(db::Table& tabla) : m_tabla(tabla) {}
    ~IndicesApagados()
    {
        // A destructor must not let an exception out: during the unwinding of another one it would
        // end the program.
        try {
            m_tabla.setIndexName(QString());
            m_tabla.CancelRange();
        } catch (...) {
            // The read that failed is the error the caller hears of.
        }
    }
    IndicesApagados(const IndicesApagados&) = delete;
    IndicesApagados& operator=(const IndicesApagados&) = delete;

private:
    db::Table& m_tabla;
};

bool mismoMes(const QDate& a, const QDate& b)
{
    return a.month() == b.month() && a.year() == b.year();
}

} // namespace

QStringList entradasProximaConsulta()
{
    QStringList entradas{QStringLiteral("Fecha concreta"), QStringLiteral("1 día")};
    for (int dias = 2; dias <= 6; ++dias)
        entradas << QStringLiteral("%1 días").arg(dias);
    entradas << QStringLiteral("1 semana") << QStringLiteral("2 semanas") << QStringLiteral("3 semanas");
    entradas << QStringLiteral("1 mes");
    for (int meses = 2; meses <= 11; ++meses)
        entradas << QStringLiteral("%1 meses").arg(meses);
    entradas << QStringLiteral("1 año");
    return entradas;
}

int diasMesProximaConsulta(int mes, int anio)
{
    switch (mes) {
    case 2:
        return anio % 4 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

QDate fechaProximaConsulta(int entrada, const QDate& hoy)
{
    if (entrada >= 1 && entrada < kPrimeraEntradaMeses)
        return hoy.addDays(kDiasEntrada[entrada]);
    if (entrada < kPrimeraEntradaMeses || entrada > kUltimaEntrada)
        return hoy;
    // Entry 10 gives 1 month and entry 21 gives 12.
    const int meses = entrada - (kPrimeraEntradaMeses - 1);
    int mes = hoy.month() + meses;
    int anio = hoy.year();
    // The sum is at most 24, so one subtraction is enough: November plus 3 months is 14, which
    // becomes February of the next year.
    if (mes > 12) {
        mes -= 12;
        ++anio;
    }
    // From 31 January, one month ahead is 28 February in 2025 and 29 February in 2024.
    const int dia = std::min(hoy.day(), diasMesProximaConsulta(mes, anio));
    // A year divisible by 4 that the calendar does not count as leap (2100) has no 29 February:
    // the visit stays in February, on its last real day.
    return QDate(anio, mes, std::min(dia, QDate(anio, mes, 1).daysInMonth()));
}

QDate buscarDiaConsulta(db::Table& configuracion, const QString& doctor, const QDate& propuesta,
                        const QDate& referencia)
{
    // Created before the first index change, so that each return below and a failed read pass
    // through its destructor.
    IndicesApagados restaurar(configuracion);
    QDate fecha = propuesta;
    QDate mesReferencia = referencia;
    for (;;) {
        // Skipped while the date is in the reference month, whose days are searched even when it
        // has no hours at all.
        if (!mismoMes(fecha, mesReferencia)) {
            configuracion.setIndexName(kIndiceMes);
            if (!configuracion.FindKey({fecha.month(), fecha.year(), doctor}))
                return fecha;
        }
        mesReferencia = fecha;
        configuracion.setIndexName(kIndiceDia);
        // Passing the last day of the month ends this loop with `fecha` on day 1 of the next,
        // which the check above then tests as a new month.
        while (mismoMes(fecha, mesReferencia)) {
            if (configuracion.FindKey({fecha.month(), fecha.year(), fecha.day(), doctor}))
                return fecha;
            fecha = fecha.addDays(1);
        }
    }
}

QString doctorProximaConsulta(TDatos& datos)
{
    // An empty name means that no doctor can be told: the table needed is closed or has no rows.
    if (!datos.Doctores->Active() || datos.Doctores->IsEmpty())
        return QString();
    if (!datos.DoctoresCITAS_CONSULTA->AsBoolean())
        return datos.DoctoresDOCTOR->AsString();
    if (!datos.AuxAgendaDoctor->Active() || datos.AuxAgendaDoctor->IsEmpty())
        return QString();
    return datos.AuxAgendaDoctorDOCTOR->AsString();
}

} // namespace velmora
