/*
 * Reads one patient's consultations or appointments into semicolon-separated list lines, together
 * with the first and last dates found. Both readers open a table object of their own, narrow it to
 * the patient's code and walk it once. The dates are taken before the optional date filter
 * applies, so they span the patient's whole history while the lines hold just the chosen days.
 * This relies on the index handing the rows over in date order.
 */
#include "patients_agenda/VisitasAnteriores.h"

#include "core/Datos.h"
#include "platform/db/Table.h"

namespace velmora {

namespace {

// Without a range an invalid date passes; with one it fails, so a row with a broken date appears
// in the full list alone.
bool dentro(const std::optional<RangoFechas>& rango, const QDate& fecha)
{
    return !rango || (fecha.isValid() && rango->desde <= fecha && fecha <= rango->hasta);
}

QString texto(const db::Table& tabla, const char* campo)
{
    return tabla.FieldByName(QLatin1String(campo))->AsString();
}

} // namespace

// Works on the raw numbers without checking them as a date: 5, 3, 2024 gives "05/03/2024".
QString fechaCita(int dia, int mes, int anio)
{
    return QStringLiteral("%1/%2/%3")
        .arg(dia, 2, 10, QLatin1Char('0'))
        .arg(mes, 2, 10, QLatin1Char('0'))
        .arg(anio, 4, 10, QLatin1Char('0'));
}

VisitasAnteriores consultasAnteriores(TDatos& datos, const QString& codigoPaciente,
                                      const std::optional<RangoFechas>& rango)
{
    // The primary key orders a patient's consultations by date.
    db::Table consultas(*datos.Database1, datos.Consulta->definition());
    consultas.Open();
    consultas.SetRange({codigoPaciente}, {codigoPaciente});
    VisitasAnteriores visitas;
    bool primera = true;
    for (consultas.First(); !consultas.Eof(); consultas.Next()) {
        const QDate fecha = consultas.FieldByName(QStringLiteral("FECHA"))->AsDate();
        if (primera)
            visitas.primera = fecha;
        primera = false;
        visitas.ultima = fecha;
        if (!dentro(rango, fecha))
            continue;
        visitas.lineas << fecha.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(';') +
                              texto(consultas, "USUARIO") + QLatin1Char(';') +
                              texto(consultas, "DIAGNOSTICO");
    }
    return visitas;
}

VisitasAnteriores citasAnteriores(TDatos& datos, const QString& codigoPaciente,
                                  const std::optional<RangoFechas>& rango)
{
    db::Table citas(*datos.Database1, datos.AgendaConsulta->definition());
    // Chosen before SetRange, because changing the index drops the range set on the former one.
    citas.setIndexName(QStringLiteral("INDICE_CODIGO_PACIENTE"));
    citas.Open();
    citas.SetRange({codigoPaciente}, {codigoPaciente});
    VisitasAnteriores visitas;
    bool primera = true;
    for (citas.First(); !citas.Eof(); citas.Next()) {
        const int dia = int(citas.FieldByName(QStringLiteral("DIA"))->AsInteger());
        const int mes = int(citas.FieldByName(QStringLiteral("MES"))->AsInteger());
        const int anio = int(citas.FieldByName(QStringLiteral("ANIO"))->AsInteger());
        const QDate fecha(anio, mes, dia);
        if (primera)
            visitas.primera = fecha;
        primera = false;
        visitas.ultima = fecha;
        if (!dentro(rango, fecha))
            continue;
        visitas.lineas << texto(citas, "HORA") + QLatin1Char(';') + fechaCita(dia, mes, anio) +
                              QLatin1Char(';') + texto(citas, "DOCTOR");
    }
    return visitas;
}

} // namespace velmora
