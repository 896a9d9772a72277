#pragma once

#include <QString>

namespace velmora {

namespace db {
class Dataset;
class Query;
} // namespace db
namespace report {
class Report;
}

namespace almacen {

// The store's catalogue listings: the articles of Materiales (consumables or prostheses) on the
// query CMateriales, the records of Proveedores (laboratories or plain suppliers) on CProveedores.
enum class Catalogo { Materiales, Proveedores };

struct ListadoCatalogo
{
    Catalogo catalogo = Catalogo::Materiales;
    // The second kind: prostheses (FUNGIBLE blank), or plain suppliers (LABORATORIOS blank);
    // the first is consumables (FUNGIBLE "SI") or laboratories (LABORATORIOS "SI"). A flag
    // holding anything else is in neither listing.
    bool segundaClase = false;
    bool porDescripcion = false; // ordered by description (name) rather than by code
};

// The listing's statement: "SELECT * FROM Materiales " / "Proveedores ", its kind's condition,
// its order, one per line.
QString sentenciaListado(const ListadoCatalogo& listado);
// The listing's template; the second layout (name with "2", no letterhead) when `sinMembrete`.
QString plantillaListado(const ListadoCatalogo& listado, bool sinMembrete);
// Runs the listing's statement on `consulta` (CMateriales or CProveedores). False when the
// catalogue has no record of the kind: message 94, nothing to print.
bool abrirListado(db::Query& consulta, const ListadoCatalogo& listado);
// Loads the listing's template into `informe` over `consulta` and the company row `empresas`
// stands on; consumables show their price with three decimals when `tres`.
void prepararListado(report::Report& informe, db::Query& consulta, db::Dataset& empresas,
                     const ListadoCatalogo& listado, bool sinMembrete, bool tres);

} // namespace almacen

} // namespace velmora
