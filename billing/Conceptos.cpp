/*
 * Gives out codes for billing concepts, deletes a concept together with its tariff rows, and
 * searches concepts by name. New codes rest on the table list of columnasCodigoConcepto, while
 * deletion narrows TarifasCompanias with filtroTarifasConcepto and then works on the rows left
 * visible.
 */
#include "billing/Conceptos.h"

#include "core/Datos.h"
#include "core/MarcoBusqueda.h"
#include "core/TableDefinitions.h"
#include "core/Usuarios.h"
#include "platform/db/Query.h"

namespace velmora {

// A table missing here would not count for siguienteCodigoConcepto: if Pruebas ends at 40 but
// Trabajos still holds 52, the next code is 53 only because Trabajos is listed. ComisionesDoctores
// names its column differently.
std::vector<ColumnaCodigo> columnasCodigoConcepto(const TDatos& datos)
{
    return {
        {datos.Pruebas->TableName(), QStringLiteral("CODIGO_PRUEBA")},
        {datos.TarifasCompanias->TableName(), QStringLiteral("CODIGO_PRUEBA")},
        {datos.ComisionesDoctores->TableName(), QStringLiteral("CODIGO_CONCEPTO")},
        {datos.ComisionesConsulta->TableName(), QStringLiteral("CODIGO_PRUEBA")},
        {datos.CosteConsulta->TableName(), QStringLiteral("CODIGO_PRUEBA")},
        {datos.Presupuestos->TableName(), QStringLiteral("CODIGO_PRUEBA")},
        {datos.Trabajos->TableName(), QStringLiteral("CODIGO_PRUEBA")},
    };
}

qint64 siguienteCodigoConcepto(TDatos& datos)
{
    return siguienteCodigoEnUso(*datos.Database1, columnasCodigoConcepto(datos));
}

QString filtroTarifasConcepto(qint64 codigo)
{
    return QStringLiteral("(CODIGO_PRUEBA=") + literalFiltro(QString::number(codigo)) + QLatin1Char(')');
}

bool borrarConcepto(TDatos& datos, const QString& formulario, const std::function<bool()>& confirmarTarifas)
{
    db::Table& pruebas = *datos.Pruebas;
    if (pruebas.IsEmpty())
        return false;
    TablaDePaso tarifas(datos, *datos.TarifasCompanias, formulario);
    // The filter has to be in place before both uses below: the emptiness test then speaks of this
    // concept alone, and borrarFilasVisibles removes just its rows.
    tarifas.filtrar(filtroTarifasConcepto(datos.PruebasCODIGO_PRUEBA->AsInteger()));
    const bool conTarifas = !tarifas.tabla().IsEmpty();
    if (conTarifas && !confirmarTarifas())
        return false;
    borrarConCascada(datos, pruebas, *datos.PruebasCODIGO_PRUEBA, [&] {
        if (conTarifas)
            borrarFilasVisibles(tarifas.tabla());
    });
    return true;
}

QString patronBusquedaConcepto(const QString& tecleado)
{
    return patronBusqueda(tecleado, fieldSize(QStringLiteral("Pruebas"), QStringLiteral("NOMBRE_PRUEBA")));
}

bool buscarConceptos(db::Query& consulta, const QString& tecleado)
{
    // The query may still be open from an earlier search, so it is closed before its text changes;
    // it stays open afterwards for the caller to read the rows.
    consulta.Close();
    consulta.setSQL(QStringLiteral("SELECT * FROM Pruebas \nWHERE UPPER(NOMBRE_PRUEBA) LIKE :TEXTO"));
    consulta.ParamByName(QStringLiteral("TEXTO"))->setAsString(patronBusquedaConcepto(tecleado));
    consulta.Open();
    return !consulta.IsEmpty();
}

} // namespace velmora
