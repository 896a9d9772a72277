#include "patients_agenda/PacientesNoPresentados.h"

#include "core/BulkInsert.h"
#include "core/Datos.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

namespace velmora::faltas {

namespace {

// The appointments of the period and patients asked for, as the index of appointments by year,
// doctor, month and day reaches them: for each year of the period and each doctor, a range of
// months; the day test keeps the period's exact bounds.
struct CondicionCitas
{
    QString sql;
    QVariantList valores;
};

CondicionCitas condicionCitas(const PeticionFaltas& p)
{
    CondicionCitas c;
    QStringList anios;
    for (int anio = p.desde.year(); anio <= p.hasta.year(); ++anio) {
        anios << QStringLiteral("(a.ANIO = ? AND a.MES >= ? AND a.MES <= ?)");
        c.valores << anio << (anio == p.desde.year() ? p.desde.month() : 1)
                  << (anio == p.hasta.year() ? p.hasta.month() : 12);
    }
    if (anios.isEmpty())
        anios << QStringLiteral("1 = 0");
    c.sql = QStringLiteral(
                "a.DOCTOR = d.DOCTOR AND (%1) "
                "AND a.ANIO * 10000 + a.MES * 100 + a.DIA >= ? AND a.ANIO * 10000 + a.MES * 100 + a.DIA <= ? "
                "AND a.CODIGO_PACIENTE >= ? AND a.CODIGO_PACIENTE <= ?")
                .arg(anios.join(QStringLiteral(" OR ")));
    auto numero = [](const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); };
    c.valores << numero(p.desde) << numero(p.hasta) << p.dePaciente << p.aPaciente;
    if (!p.doctor.isEmpty()) {
        c.sql += QStringLiteral(" AND d.DOCTOR = ?");
        c.valores << p.doctor;
    }
    return c;
}

// The date of an appointment, built from its day, month and year, as the consultations store it.
QString fechaCita(const db::Database& database)
{
    return database.engine() == db::Engine::PostgreSQL
               ? QStringLiteral("make_date(a.ANIO, a.MES, a.DIA)")
               : QStringLiteral("printf('%04d-%02d-%02d', a.ANIO, a.MES, a.DIA)");
}

} // namespace

ResultadoFaltas llenarFaltas(TDatos& datos, const PeticionFaltas& peticion)
{
    db::Database& compartida = *datos.Database1;
    db::Database& local = datos.AuxFaltasPacientes->database();
    const CondicionCitas condicion = condicionCitas(peticion);

    ResultadoFaltas resultado;
    {
        QSqlQuery hay = compartida.exec(
            QStringLiteral("SELECT 1 FROM Doctores d JOIN AgendaConsulta a ON %1 LIMIT 1").arg(condicion.sql),
            condicion.valores, QStringLiteral("AgendaConsulta"));
        resultado.hayCitas = hay.next();
        hay.finish();
    }

    db::TransactionGuard transaccion(local);
    local
        .execWrite(QStringLiteral("DELETE FROM AuxFaltasPacientes"), {}, QStringLiteral("AuxFaltasPacientes"))
        .finish();
    if (resultado.hayCitas) {
        QSqlQuery q = compartida.exec(
            QStringLiteral(
                "SELECT a.DOCTOR, a.ANIO, a.MES, a.DIA, a.CODIGO_PACIENTE, MIN(a.HORA), "
                "MIN(p.APELLIDOS), MIN(p.NOMBRE), COUNT(p.CODIGO_PACIENTE) "
                "FROM Doctores d JOIN AgendaConsulta a ON %1 "
                "LEFT JOIN Pacientes p ON p.CODIGO_PACIENTE = a.CODIGO_PACIENTE "
                "WHERE NOT EXISTS (SELECT 1 FROM Consulta c WHERE c.CODIGO_PACIENTE = a.CODIGO_PACIENTE "
                "AND c.FECHA = %2) "
                "GROUP BY a.DOCTOR, a.ANIO, a.MES, a.DIA, a.CODIGO_PACIENTE")
                .arg(condicion.sql, fechaCita(compartida)),
            condicion.valores, QStringLiteral("AgendaConsulta"));
        BulkInsert filas(local, datos.AuxFaltasPacientes->definition(),
                         {QStringLiteral("DOCTOR"), QStringLiteral("FECHA"),
                          QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("HORA"),
                          QStringLiteral("NOMBRE_PACIENTE")});
        while (q.next()) {
            const QDate fecha(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt());
            if (!fecha.isValid())
                continue; // a stored day that is no date cannot be anyone's visit
            const bool existe = q.value(8).toLongLong() > 0;
            const QString nombre =
                existe
                    ? QString(q.value(6).toString() + QStringLiteral(", ") + q.value(7).toString()).left(90)
                    : QString();
            filas.add({q.value(0), fecha, q.value(4), q.value(5),
                       nombre.isEmpty() ? QVariant() : QVariant(nombre)});
        }
        q.finish();
        filas.finish();
        resultado.faltas = filas.rowCount();
    }
    transaccion.commit();
    return resultado;
}

QString plantillaFaltas(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Listado Faltas Citas.rtm")
                       : QStringLiteral("Listado Faltas Citas2.rtm");
}

InformeFaltas::InformeFaltas(TDatos& datos)
    : m_datos(datos), m_doctores(std::make_unique<db::Query>(datos.AuxFaltasPacientes->database(),
                                                             QStringLiteral("Doctores"))),
      m_filas(std::make_unique<db::Query>(datos.AuxFaltasPacientes->database(),
                                          QStringLiteral("AuxFaltasPacientes"))),
      m_fuente(std::make_unique<db::DataSource>(m_doctores.get()))
{
    m_doctores->setSQL(QStringLiteral("SELECT DISTINCT DOCTOR FROM AuxFaltasPacientes ORDER BY DOCTOR"));
    m_filas->setSQL(QStringLiteral(
        "SELECT * FROM AuxFaltasPacientes WHERE DOCTOR = :DOCTOR ORDER BY FECHA, HORA, CODIGO_PACIENTE"));
    m_filas->setMasterSource(m_fuente.get());
}

InformeFaltas::~InformeFaltas() = default;

void InformeFaltas::preparar(report::Report& informe, bool sinMembrete)
{
    m_filas->Close();
    m_doctores->Close();
    m_doctores->Open();
    m_filas->Open();
    informe.loadTemplate(plantillaFaltas(sinMembrete));
    informe.bindPipeline(QStringLiteral("Doctores"), m_doctores.get());
    informe.bindPipeline(QStringLiteral("AuxFaltasPacientes"), m_filas.get());
    if (!m_datos.Empresas->Active())
        m_datos.Empresas->Open();
    informe.bindPipeline(QStringLiteral("Empresas"), m_datos.Empresas);
}

} // namespace velmora::faltas
