/*
 * Builds and runs the SELECT statements behind the store's search windows, on a query the caller
 * supplies and afterwards reads the rows from. The catalogue searches share buscarEnCatalogo and
 * differ in table, column and key; buscarDocumentos picks one condition according to the argument.
 * Table and column names are put into the statement's text, while typed values are bound as
 * parameters once that text is set. Each search leaves the query open, even when it returns false
 * for no rows.
 */
#include "store/BusquedasAlmacen.h"

#include "core/Datos.h"
#include "core/MarcoBusqueda.h"
#include "core/TableDefinitions.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "store/Almacen.h"

#include <cmath>
#include <utility>
#include <vector>

namespace velmora::almacen {

namespace {

const char* columnaDe(ColumnaMaterial columna)
{
    return columna == ColumnaMaterial::Codigo ? "CODIGO" : "DESCRIPCION";
}

// Codigo leaves the switch for the final return, so the function has a result on every path. The
// supplier's name is stored in DESCRIPCION.
const char* columnaDe(ColumnaProveedor columna)
{
    switch (columna) {
    case ColumnaProveedor::Codigo:
        break;
    case ColumnaProveedor::Nombre:
        return "DESCRIPCION";
    case ColumnaProveedor::Direccion:
        return "DIRECCION";
    case ColumnaProveedor::Poblacion:
        return "POBLACION";
    case ColumnaProveedor::Telefono:
        return "TELEFONO";
    }
    return "CODIGO_PROVEEDORES";
}

// "SELECT * FROM <tabla> WHERE UPPER(<columna>) LIKE :PATRON ORDER BY <clave>" with the typed
// text as the pattern.
bool buscarEnCatalogo(db::Query& consulta, const QString& tabla, const QString& columna, const QString& clave,
                      const QString& tecleado)
{
    consulta.Close();
    consulta.setSQL(QStringLiteral("SELECT * FROM %1 \nWHERE UPPER(%2) LIKE :PATRON\n ORDER BY %3")
                        .arg(tabla, columna, clave));
    // UPPER covers only the column, so the upper-case form of the typed text has to come from
    // patronBusqueda.
    consulta.ParamByName(QStringLiteral("PATRON"))
        ->setAsString(patronBusqueda(tecleado, fieldSize(tabla, columna)));
    consulta.Open();
    return !consulta.IsEmpty();
}

} // namespace

bool buscarMateriales(db::Query& consulta, ColumnaMaterial columna, const QString& tecleado)
{
    return buscarEnCatalogo(consulta, QStringLiteral("Materiales"), QString::fromLatin1(columnaDe(columna)),
                            QStringLiteral("CODIGO"), tecleado);
}

bool buscarProveedores(db::Query& consulta, ColumnaProveedor columna, const QString& tecleado)
{
    return buscarEnCatalogo(consulta, QStringLiteral("Proveedores"), QString::fromLatin1(columnaDe(columna)),
                            QStringLiteral("CODIGO_PROVEEDORES"), tecleado);
}

// The switch fills `condicion` and `valores` together: each parameter named in the condition needs
// its pair in the list, as the loop at the end binds exactly those pairs.
bool buscarDocumentos(TDatos& datos, db::Query& consulta, const TipoDocumento& tipo,
                      ArgumentoDocumento argumento, const ValorBuscado& valor)
{
    const QString tabla = cabecera(datos, tipo).TableName();
    auto texto = [&](const QString& columna) {
        return db::searchedText(valor.texto.trimmed(), fieldSize(tabla, columna));
    };
    QString condicion;
    std::vector<std::pair<QString, QVariant>> valores;
    switch (argumento) {
    case ArgumentoDocumento::Numero:
        // Blank text leaves both the condition and the values empty, so the statement has no WHERE
        // and nothing is bound.
        if (!valor.texto.trimmed().isEmpty()) {
            condicion = QStringLiteral("WHERE %1 LIKE :TEXTO").arg(tipo.numero);
            valores = {{QStringLiteral("TEXTO"), texto(tipo.numero)}};
        }
        break;
    case ArgumentoDocumento::Fecha:
        condicion = QStringLiteral("WHERE %1 = :FECHA").arg(tipo.fecha);
        valores = {{QStringLiteral("FECHA"), valor.fecha}};
        break;
    case ArgumentoDocumento::Total: {
        // What shows as the typed amount: within half a unit of its last decimal.
        const double mitad = 0.5 / std::pow(10.0, valor.decimales);
        const double desde = valor.total - mitad;
        const double hasta = valor.total + mitad;
        // Typing 12.30 with two decimals searches from 12.295 up to, but not including, 12.305, so
        // neighbouring amounts do not share a limit. Typing 0 gives -0.005 to 0.005, which
        // contains zero, so documents with a NULL total match as well. For 0.01 the range starts
        // at 0.005 and NULL is left out.
        condicion = desde <= 0 && hasta > 0
                        ? QStringLiteral("WHERE (TOTAL IS NULL OR (TOTAL >= :DESDE AND TOTAL < :HASTA))")
                        : QStringLiteral("WHERE (TOTAL >= :DESDE AND TOTAL < :HASTA)");
        valores = {{QStringLiteral("DESDE"), desde}, {QStringLiteral("HASTA"), hasta}};
        break;
    }
    case ArgumentoDocumento::CodigoProveedor:
    case ArgumentoDocumento::NombreProveedor: {
        const QString columna = argumento == ArgumentoDocumento::CodigoProveedor
                                    ? QStringLiteral("CODIGO_PROVEEDOR")
                                    : QStringLiteral("NOMBRE_PROVEEDOR");
        condicion = QStringLiteral("WHERE %1 LIKE :TEXTO").arg(columna);
        // When the text is empty the pattern is "%%", which matches any stored value but not NULL;
        // unlike the blank number, it can therefore leave documents out.
        valores = {{QStringLiteral("TEXTO"), QString(QLatin1Char('%') + texto(columna) + QLatin1Char('%'))}};
        break;
    }
    }
    consulta.Close();
    consulta.setSQL(QStringLiteral("SELECT * FROM %1 \n%2\n ORDER BY %3").arg(tabla, condicion, tipo.numero));
    for (const auto& [nombre, dato] : valores)
        consulta.ParamByName(nombre)->Value = dato;
    consulta.Open();
    return !consulta.IsEmpty();
}

} // namespace velmora::almacen
