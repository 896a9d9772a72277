#pragma once

#include <QDate>
#include <QString>

namespace velmora {

class TDatos;

namespace db {
class Query;
}

// The statements of the store's searches, run on the query module's queries. Every typed value
// is a value of the statement, never part of its text: a quote is just a character searched for.
namespace almacen {

struct TipoDocumento;

// The columns the catalogue searches look in.
enum class ColumnaMaterial { Codigo, Descripcion };
enum class ColumnaProveedor { Codigo, Nombre, Direccion, Poblacion, Telefono };

// The articles (both kinds) whose column holds the typed text, compared in Spanish upper case;
// "%" and "_" typed keep their pattern meaning; an empty text finds every article. Ordered by
// code on `consulta` (CMateriales). Returns whether any was found.
bool buscarMateriales(db::Query& consulta, ColumnaMaterial columna, const QString& tecleado);
// The suppliers and laboratories whose column holds the typed text, as above (CProveedores).
bool buscarProveedores(db::Query& consulta, ColumnaProveedor columna, const QString& tecleado);

// What a document search looks for.
enum class ArgumentoDocumento { Numero, Fecha, Total, CodigoProveedor, NombreProveedor };

struct ValorBuscado
{
    QString texto;     // the number (a pattern as typed) or the supplier's code or name (found anywhere)
    QDate fecha;       // the date
    double total = 0;  // the total as typed (0 when nothing was typed)
    int decimales = 2; // the decimals the total is typed and shown with
};

// The documents of `tipo` that match, on its query `consulta`, ordered by number:
// - Numero: the number LIKE the trimmed text as typed (no wildcard added); an empty text finds
//   every document;
// - Fecha: the date;
// - Total: a total that shows as the typed amount, that is within half a unit of its last
//   decimal (a running sum such as 0.1 + 0.2 is found as 0.30); an empty total counts as 0;
// - CodigoProveedor, NombreProveedor: the trimmed text anywhere in the column, case as typed.
// Returns whether any was found.
bool buscarDocumentos(TDatos& datos, db::Query& consulta, const TipoDocumento& tipo,
                      ArgumentoDocumento argumento, const ValorBuscado& valor);

} // namespace almacen

} // namespace velmora
