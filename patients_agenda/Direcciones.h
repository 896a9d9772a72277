#pragma once

#include <QString>

namespace velmora {

class TDatos;

namespace db {
class Query;
}

// The address book of colleagues (AgendaEspecialidades) without its windows: the search by a
// word and the entry the address book shows after it.
namespace direcciones {

// Where the search looks, in the order of the dialog's options.
enum class OpcionDireccion {
    Apellidos,    // the name (DOCTOR)
    Hospital,     // either centre (HOSPITAL or HOSPITAL2): the registration and tax numbers
                  // in the agenda-notes variant
    Especialidad, // the speciality
    Direccion,    // the address
};

// The statement of CEspecialidades for `opcion`: the entries whose column holds the typed text
// anywhere, both sides in Spanish upper case, ordered by name. The typed text goes into the
// values :PATRON (and :PATRON2 for the second centre), never into the statement.
struct ConsultaDirecciones
{
    QString sql;
    QString patron;
    QString patron2; // the second centre's pattern (Hospital only)
};
ConsultaDirecciones consultaDirecciones(OpcionDireccion opcion, const QString& tecleado);

// Runs the search on `consulta` (CEspecialidades). Returns whether any entry was found.
bool buscarDirecciones(db::Query& consulta, OpcionDireccion opcion, const QString& tecleado);

// After a search: AgendaEspecialidades stands on the entry whose name Busquedas.BUSCAR_DIRECCION
// holds (it stays where it was when there is none) and follows the name index from then on.
void mostrarDireccionElegida(TDatos& datos);

} // namespace direcciones

} // namespace velmora
