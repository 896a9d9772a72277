#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace velmora {

class TDatos;
class TConsultas;

// The patient search without its window: where each option looks, the query it runs and the
// key look-up it makes, and the option the dialog opens with.

// The options of the search, in the order of the dialog's radio buttons.
enum class OpcionBusqueda {
    Apellidos, // surnames, anywhere in the text, upper case on both sides
    Codigo,    // the patient code, exactly
    NIF,       // the NIF, exactly
    Telefono,  // the telephone, exactly
    Movil,     // the mobile, exactly
    Direccion, // the street address, anywhere, upper case
    Poblacion, // the town, anywhere, upper case
    Historia,  // the clinical history number, anywhere, as typed
    Mail,      // the e-mail address, anywhere, upper case
    Compania,  // the patient's number at the insurer, anywhere, as typed
};
inline constexpr int kOpcionesBusqueda = 10;

// Whether the option looks the whole text up on an index of Pacientes (true) or searches the
// text anywhere in a column with the query CPacientes (false).
bool busquedaPorClave(OpcionBusqueda opcion);
// The index of Pacientes a key option looks the text up on ("" = the primary key).
QString indiceBusqueda(OpcionBusqueda opcion);

// The statement of CPacientes for a query option and the value of its one parameter :PATRON.
// The typed text goes into the pattern, never into the statement: a quote in it is a quote
// and nothing else. "%" and "_" keep their meaning in the pattern, as they always had; a
// backslash is an ordinary character.
struct ConsultaBusqueda
{
    QString sql;
    QString patron;
};
ConsultaBusqueda consultaBusqueda(OpcionBusqueda opcion, const QString& texto);

// What a search found.
struct ResultadoBusqueda
{
    bool porClave = false;
    qint64 filas = 0; // rows of CPacientes, or 1 when a key look-up found its patient
};

// Runs a search with `texto` (blanks around it are dropped).
// - A query option rewrites and opens CPacientes; an empty text lists every patient.
// - A key option looks the text up on its index of Pacientes (which is left on the primary
//   key); a match becomes the logged-in user's patient in hand and Pacientes stands on it. An
//   empty text finds nothing.
ResultadoBusqueda buscarPacientes(TDatos& datos, TConsultas& consultas, OpcionBusqueda opcion,
                                  const QString& texto);

// The option chosen last in this run, remembered when the dialog closes; "&Apellidos" before
// the first search of the run.
OpcionBusqueda opcionBusquedaRecordada();
void recordarOpcionBusqueda(OpcionBusqueda opcion);

// The one-row scratch table Busquedas, where search and listing windows leave the key or range
// last chosen for the window that opened them: the value of one field (null when the row or
// the value is missing), and the writing of one field (the row is made when the table has
// none). The table is opened for the call when it is closed.
QVariant busquedaGuardada(TDatos& datos, const QString& campo);
void guardarBusqueda(TDatos& datos, const QString& campo, const QVariant& valor);

} // namespace velmora
