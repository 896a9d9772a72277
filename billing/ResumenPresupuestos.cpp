/*
 * Selects the budgets of a range with one query, follows each with its lines through a second one
 * linked to it, and hands both to a report. The selection comes first, because it sets the header
 * SQL, opens the queries and keeps the range whose dates the report prints. The report's handlers
 * run at print time and use this object and the report by reference, so both must live until
 * printing ends.
 */
#include "billing/ResumenPresupuestos.h"

#include "core/Datos.h"
#include "core/ReglasDatos.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

namespace velmora::presupuestos {

std::pair<QString, QString> pacientesExtremos(TDatos& d)
{
    QSqlQuery q =
        d.Database1->exec(QStringLiteral("SELECT MIN(CODIGO_PACIENTE), MAX(CODIGO_PACIENTE) FROM Pacientes"));
    // MIN and MAX give one row even over an empty table, with nulls that become two empty strings.
    std::pair<QString, QString> extremos;
    if (q.next())
        extremos = {q.value(0).toString(), q.value(1).toString()};
    q.finish();
    return extremos;
}

QString plantillaResumen(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Impreso Listado Resumen Presupuestos2.rtm")
                       : QStringLiteral("Impreso Listado Resumen Presupuestos.rtm");
}

ResumenPresupuestos::ResumenPresupuestos(TDatos& datos)
    : m_datos(datos), m_cabeceras(*datos.Database1, QStringLiteral("PresupuestosCabecera")),
      m_lineas(*datos.Database1, QStringLiteral("Presupuestos")), m_fuente(&m_cabeceras)
{
    // The lines of each budget through the lines' key index: its expressions, as the store has them.
    const QString numero =
        datos.Database1->sortExpression(QStringLiteral("NUMERO_PRESUPUESTO"), db::FieldType::String);
    // The same expression filters and sorts, so one index can serve both. The parameter bears the
    // name of the header column from which the master link fills it.
    m_lineas.setSQL(
        QStringLiteral("SELECT * FROM Presupuestos WHERE %1 = :NUMERO_PRESUPUESTO ORDER BY %1, AUX")
            .arg(numero));
    m_lineas.setMasterSource(&m_fuente);
}

bool ResumenPresupuestos::seleccionar(const RangoResumen& rango)
{
    // Kept as a copy, because the summary band reads it when the report prints, after this call
    // has returned.
    m_rango = rango;
    // The budget dates through their index (its expression, as the store has it); both ends are
    // dates, so a budget without date is never within them.
    const QString fecha =
        rango.validez
            ? QStringLiteral("FECHA_VALIDEZ")
            : m_datos.Database1->sortExpression(QStringLiteral("FECHA_PRESUPUESTO"), db::FieldType::Date);
    // The lines close first, so they do not follow the headers while those are being selected
    // again.
    m_lineas.Close();
    m_cabeceras.Close();
    // Only the date expression is placed in the text; the values of the range travel as
    // parameters, which exist once the SQL is set.
    m_cabeceras.setSQL(
        QStringLiteral("SELECT * FROM PresupuestosCabecera WHERE %1 >= :DESDE AND %1 <= :HASTA AND "
                       "CODIGO_PACIENTE >= :DE AND CODIGO_PACIENTE <= :A ORDER BY NUMERO_PRESUPUESTO")
            .arg(fecha));
    m_cabeceras.ParamByName(QStringLiteral("DE"))->setAsString(rango.dePaciente);
    m_cabeceras.ParamByName(QStringLiteral("A"))->setAsString(rango.aPaciente);
    m_cabeceras.ParamByName(QStringLiteral("DESDE"))->setAsDate(rango.desde);
    m_cabeceras.ParamByName(QStringLiteral("HASTA"))->setAsDate(rango.hasta);
    m_cabeceras.Open();
    // The lines stay closed when there is no budget; otherwise they open after the headers, when
    // there is a current budget to take the number from.
    if (m_cabeceras.IsEmpty())
        return false;
    m_lineas.Open();
    return true;
}

void ResumenPresupuestos::preparar(report::Report& informe, db::Dataset& empresas, bool sinMembrete,
                                   bool mostrarLineas, bool tres)
{
    informe.loadTemplate(plantillaResumen(sinMembrete));
    informe.bindPipeline(QStringLiteral("PresupuestosCabecera"), &m_cabeceras);
    informe.bindPipeline(QStringLiteral("Presupuestos"), &m_lineas);
    informe.bindPipeline(QStringLiteral("Empresas"), &empresas);
    informe.setDrillDownsExpanded(mostrarLineas);
    // Without `tres` the formats written in the template stay. With it, both templates must hold
    // these four components.
    if (tres)
        for (const char* nombre : {"ppTotal", "ppPrecioLinea", "ppTotalLinea", "ppSumaTotal"})
            informe.component(QString::fromLatin1(nombre))
                ->setDisplayFormat(QStringLiteral("###,###,##0.000"));

    // Runs for each detail band, while the headers stand on the budget being printed. The caption
    // is also written when no patient is found, so the name of the previous budget does not
    // remain.
    informe.setHandler(QStringLiteral("ppDetailBand1BeforePrint"), [this, &informe] {
        QString nombre;
        const QVariant codigo = m_cabeceras.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->Value();
        if (const QVariantList p = camposPaciente(m_datos, codigo, QStringLiteral("APELLIDOS, NOMBRE"));
            !p.isEmpty())
            nombre = p.at(0).toString() + QStringLiteral(", ") + p.at(1).toString();
        informe.component(QStringLiteral("ppPaciente"))->setCaption(nombre);
    });
    informe.setHandler(QStringLiteral("ppSummaryBand1BeforePrint"), [this, &informe] {
        // A range of validity dates prints "De Fecha Validez:" and "A Fecha Validez:".
        const QString clase = m_rango.validez ? QStringLiteral("Validez") : QStringLiteral("Presupuesto");
        informe.component(QStringLiteral("ppEtiquetaDe"))
            ->setCaption(QStringLiteral("De Fecha %1:").arg(clase));
        informe.component(QStringLiteral("ppEtiquetaA"))
            ->setCaption(QStringLiteral("A Fecha %1:").arg(clase));
        informe.component(QStringLiteral("ppFechaDe"))
            ->setCaption(m_rango.desde.toString(QStringLiteral("dd/MM/yyyy")));
        informe.component(QStringLiteral("ppFechaA"))
            ->setCaption(m_rango.hasta.toString(QStringLiteral("dd/MM/yyyy")));
    });
}

} // namespace velmora::presupuestos
