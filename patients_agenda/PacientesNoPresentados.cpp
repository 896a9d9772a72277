/*
 * Finds the appointments of a period whose patient has no consultation on the same date and prints
 * them by doctor. llenarFaltas runs the generated statement twice on the shared database, once to
 * learn whether there are appointments at all and once for the rows, and refills
 * AuxFaltasPacientes in its own database. InformeFaltas reads only that table for its doctors and
 * rows, so llenarFaltas has to come before preparar(), which reopens its queries to pick up the
 * new content.
 */
#include "patients_agenda/PacientesNoPresentados.h"

#include "core/BulkInsert.h"
#include "core/Datos.h"
#include "core/ColumnaIndexada.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

namespace velmora::faltas {

// The rows of the listing, one block per year of the period: the appointments of each user reached
// through the index of AgendaConsulta by year, doctor, month and day (a range of months), the day
// test keeping the period's exact bounds; an appointment whose patient has a consultation on that
// date is left out, and each doctor, day and patient gives one row with the earliest hour. With
// `soloSiHay`, whether the period holds any appointment of those patients at all.
SentenciaFaltas sentenciaFaltas(const db::Database& database, const PeticionFaltas& p, bool soloSiHay)
{
    using db::FieldType;
    const QString a = QStringLiteral("a");
    const QString anio = columnaIndexada(database, QStringLiteral("ANIO"), FieldType::Integer, a);
    const QString mes = columnaIndexada(database, QStringLiteral("MES"), FieldType::Integer, a);
    const QString doctor = columnaIndexada(database, QStringLiteral("DOCTOR"), FieldType::String, a);
    const QString pacienteConsulta =
        columnaIndexada(database, QStringLiteral("CODIGO_PACIENTE"), FieldType::String, QStringLiteral("c"));
    const QString fechaConsulta =
        columnaIndexada(database, QStringLiteral("FECHA"), FieldType::Date, QStringLiteral("c"));
    // Both sides of a join in the indexes' form: compared so, they run on the index of the
    // table looked into.
    const QString doctorUsuario =
        columnaIndexada(database, QStringLiteral("DOCTOR"), FieldType::String, QStringLiteral("d"));
    const QString pacienteCita =
        columnaIndexada(database, QStringLiteral("CODIGO_PACIENTE"), FieldType::String, a);
    const QString pacienteFicha =
        columnaIndexada(database, QStringLiteral("CODIGO_PACIENTE"), FieldType::String, QStringLiteral("p"));
    // The date of an appointment as the consultations store theirs.
    const QString fechaCita = database.engine() == db::Engine::PostgreSQL
                                  ? QStringLiteral("make_date(a.ANIO, a.MES, a.DIA)")
                                  : QStringLiteral("printf('%04d-%02d-%02d', a.ANIO, a.MES, a.DIA)");
    // Turns 5 March 2024 into 20240305, the same sum the statement makes of ANIO, MES and DIA;
    // such numbers sort as the dates do.
    auto numero = [](const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); };

    SentenciaFaltas s;
    QStringList bloques;
    // From 20 November 2023 to 10 February 2024 there are two blocks, months 11 to 12 of 2023 and
    // 1 to 2 of 2024; a year in between would take 1 to 12. The period must not start in a later
    // year than it ends, or there would be no block to join.
    for (int y = p.desde.year(); y <= p.hasta.year(); ++y) {
        QString bloque =
            soloSiHay ? QStringLiteral("SELECT 1 AS HAY ")
                      : QStringLiteral(
                            "SELECT a.DOCTOR, a.ANIO, a.MES, a.DIA, a.CODIGO_PACIENTE, MIN(a.HORA) AS HORA, "
                            "MIN(p.APELLIDOS) AS APELLIDOS, MIN(p.NOMBRE) AS NOMBRE, "
                            "COUNT(p.CODIGO_PACIENTE) AS FICHAS ");
        // Each user in turn (the users are few), then his appointments of the year on the index.
        bloque += QStringLiteral("FROM Doctores d CROSS JOIN AgendaConsulta a ");
        // A LEFT JOIN keeps the appointment whose patient has no record; FICHAS is then 0. The
        // check for any appointment uses no patient column and goes without the join.
        if (!soloSiHay)
            bloque += QStringLiteral("LEFT JOIN Pacientes p ON %1 = %2 ").arg(pacienteFicha, pacienteCita);
        bloque += QStringLiteral("WHERE %1 = ? AND %2 = %3 AND %4 >= ? AND %4 <= ? "
                                 "AND a.ANIO * 10000 + a.MES * 100 + a.DIA >= ? "
                                 "AND a.ANIO * 10000 + a.MES * 100 + a.DIA <= ? "
                                 "AND a.CODIGO_PACIENTE >= ? AND a.CODIGO_PACIENTE <= ?")
                      .arg(anio, doctor, doctorUsuario, mes);
        s.valores << y << (y == p.desde.year() ? p.desde.month() : 1)
                  << (y == p.hasta.year() ? p.hasta.month() : 12);
        // The placeholders are filled by position, so the values follow the order of the
        // conditions, and each block adds its own full set. The doctor's comes last because his
        // condition is appended last.
        s.valores << numero(p.desde) << numero(p.hasta) << p.dePaciente << p.aPaciente;
        if (!p.doctor.isEmpty()) {
            bloque += QStringLiteral(" AND %1 = ?").arg(doctorUsuario);
            s.valores << p.doctor;
        }
        // The inner SELECT lets each block carry its own LIMIT, which could not stand directly
        // before a UNION ALL. The block's number makes the alias distinct: b0, b1 and so on.
        if (soloSiHay)
            bloque = QStringLiteral("SELECT HAY FROM (%1 LIMIT 1) b%2").arg(bloque).arg(bloques.size());
        else
            bloque +=
                QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Consulta c WHERE %1 = %2 "
                               "AND %3 = %4) GROUP BY a.DOCTOR, a.ANIO, a.MES, a.DIA, a.CODIGO_PACIENTE")
                    .arg(pacienteConsulta, pacienteCita, fechaConsulta, fechaCita);
        bloques << bloque;
    }
    // Each block covers a different year, so no row can come from two of them and UNION ALL can
    // skip the search for duplicates.
    s.sql = bloques.join(QStringLiteral(" UNION ALL "));
    if (soloSiHay)
        s.sql = QStringLiteral("SELECT HAY FROM (%1) h LIMIT 1").arg(s.sql);
    return s;
}

ResultadoFaltas llenarFaltas(TDatos& datos, const PeticionFaltas& peticion)
{
    db::Database& compartida = *datos.Database1;
    db::Database& local = datos.AuxFaltasPacientes->database();

    ResultadoFaltas resultado;
    {
        const SentenciaFaltas hayCitas = sentenciaFaltas(compartida, peticion, true);
        QSqlQuery hay = compartida.exec(hayCitas.sql, hayCitas.valores, QStringLiteral("AgendaConsulta"));
        // Kept apart from the number of rows: true with no rows in the listing means that every
        // patient came, false that there was nobody to expect.
        resultado.hayCitas = hay.next();
        hay.finish();
    }

    // The old rows go and the new ones arrive under one commit. The deletion happens even when
    // there are no appointments, so an earlier period's listing does not remain.
    db::TransactionGuard transaccion(local);
    local
        .execWrite(QStringLiteral("DELETE FROM AuxFaltasPacientes"), {}, QStringLiteral("AuxFaltasPacientes"))
        .finish();
    if (resultado.hayCitas) {
        const SentenciaFaltas faltas = sentenciaFaltas(compartida, peticion, false);
        QSqlQuery q = compartida.exec(faltas.sql, faltas.valores, QStringLiteral("AgendaConsulta"));
        // The values given to add() below must follow this sequence of columns.
        BulkInsert filas(local, datos.AuxFaltasPacientes->definition(),
                         {QStringLiteral("DOCTOR"), QStringLiteral("FECHA"),
                          QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("HORA"),
                          QStringLiteral("NOMBRE_PACIENTE")});
        while (q.next()) {
            // The positions are those of the SELECT list: 1 to 3 the date, 4 the patient, 5 the
            // hour, 6 and 7 surnames and name, 8 the count of records.
            const QDate fecha(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt());
            if (!fecha.isValid())
                continue; // a stored day that is no date cannot be anyone's visit
            const bool existe = q.value(8).toLongLong() > 0;
            const QString nombre =
                existe
                    ? QString(q.value(6).toString() + QStringLiteral(", ") + q.value(7).toString()).left(90)
                    : QString();
            // Only an appointment without a patient record stores a null name; with one, the text
            // holds at least the comma, even if both parts are empty.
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

// Members are initialised in the order in which the class declares them, so m_doctores has to be
// declared ahead of m_fuente, which takes its pointer.
InformeFaltas::InformeFaltas(TDatos& datos)
    : m_datos(datos), m_doctores(std::make_unique<db::Query>(datos.AuxFaltasPacientes->database(),
                                                             QStringLiteral("Doctores"))),
      m_filas(std::make_unique<db::Query>(datos.AuxFaltasPacientes->database(),
                                          QStringLiteral("AuxFaltasPacientes"))),
      m_fuente(std::make_unique<db::DataSource>(m_doctores.get()))
{
    m_doctores->setSQL(QStringLiteral("SELECT DISTINCT DOCTOR FROM AuxFaltasPacientes ORDER BY DOCTOR"));
    // :DOCTOR is filled from the master's current row, so its name has to match the column that
    // the doctors' query selects.
    m_filas->setSQL(QStringLiteral(
        "SELECT * FROM AuxFaltasPacientes WHERE DOCTOR = :DOCTOR ORDER BY FECHA, HORA, CODIGO_PACIENTE"));
    m_filas->setMasterSource(m_fuente.get());
}

// Defined here, where db::Query is a complete type, as the unique_ptr members need for deleting
// what they own.
InformeFaltas::~InformeFaltas() = default;

void InformeFaltas::preparar(report::Report& informe, bool sinMembrete)
{
    // The detail closes before its master and opens after it, because its parameter comes from the
    // row on which the master stands.
    m_filas->Close();
    m_doctores->Close();
    m_doctores->Open();
    m_filas->Open();
    informe.loadTemplate(plantillaFaltas(sinMembrete));
    // The report gets plain pointers while this object keeps ownership, so it has to live until
    // the printing is over.
    informe.bindPipeline(QStringLiteral("Doctores"), m_doctores.get());
    informe.bindPipeline(QStringLiteral("AuxFaltasPacientes"), m_filas.get());
    if (!m_datos.Empresas->Active())
        m_datos.Empresas->Open();
    informe.bindPipeline(QStringLiteral("Empresas"), m_datos.Empresas);
}

} // namespace velmora::faltas
