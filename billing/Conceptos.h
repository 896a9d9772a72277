#pragma once

#include "core/EdicionCatalogo.h"

#include <QString>
#include <functional>
#include <vector>

namespace velmora {

class TDatos;
namespace db {
class Query;
}

// The billing concepts: their codes, the deletion of a concept with its tariffs, and the search
// of concepts by words of their names.

// The columns that hold a concept code: the concepts themselves, tariffs, commission
// percentages and earnings, charge lines, budget lines and works.
std::vector<ColumnaCodigo> columnasCodigoConcepto(const TDatos& datos);

// The code of a new concept: the highest concept code in use anywhere, plus one, so a new
// concept never takes over a deleted one's charges, percentages, budget lines or works.
qint64 siguienteCodigoConcepto(TDatos& datos);

// Deletes the concept on which Pruebas stands, claiming the tariffs under `formulario`. When
// some company prices it, `confirmarTarifas` is asked first: on no nothing is deleted; on yes
// its tariff rows of every company go with it. Its commission percentages, charge lines, budget
// lines and works keep the code. One transaction: all or nothing. Returns whether the concept
// was deleted.
bool borrarConcepto(TDatos& datos, const QString& formulario, const std::function<bool()>& confirmarTarifas);

// The filter text of the tariff rows of a concept: "(CODIGO_PRUEBA='7')".
QString filtroTarifasConcepto(qint64 codigo);

// What the concept search looks for: the typed text without the blanks around it, in upper case,
// between "%": every name that holds it anywhere.
QString patronBusquedaConcepto(const QString& tecleado);

// Runs the concept search on `consulta` (the query module's CPruebas): the concepts whose name,
// in upper case, holds the typed text. The text is a value of the statement, never part of its
// text, so quotes are plain characters. Returns whether any concept was found.
bool buscarConceptos(db::Query& consulta, const QString& tecleado);

} // namespace velmora
