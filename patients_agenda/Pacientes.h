#pragma once

#include "core/ReclamoTabla.h"

#include <QString>
#include <optional>

namespace velmora {

class TDatos;
namespace db {
class Table;
}

// The rules of the patient file that need no window: automatic codes, the NIF check letter,
// the creation of a patient when its code field is left, the own-patients filter, the status
// line and the hand-over of the patient on screen as the user's patient in hand.

// The claim name under which the patient file takes the counters and the users table.
inline constexpr const char* kReclamoPacientes = "Pacientes";

// An automatic patient code: the counter's value with "0" in front up to 5 characters (42 gives
// "00042"); longer values are kept whole.
QString codigoPacienteAutomatico(qint64 contador);

// The check letter of a NIF written with the digits '0'..'9' only (blanks around them allowed),
// worth 0..2147483647: the letter at position (number mod 23) of "TRWAGMYFPDXBNJZSQVHLCKET".
// nullopt for anything else (empty, letters, signs, a larger number).
std::optional<QChar> letraNIF(const QString& nif);
// The NIF as it is stored once its letter is appended: the field keeps 10 characters, so a NIF
// of 10 digits stays as it is. nullopt when the NIF has no letter (letraNIF).
std::optional<QString> nifConLetra(const QString& nif);

// How the creation of a new patient ended when its code field was left.
enum class AltaPaciente {
    Completada, // the row is stored with its code and the default company
    Rechazada,  // the code already existed: message 1 was shown and the new row discarded
    SinAlta,    // no new row was pending (it had been stored or dropped already)
};

// The step that ends the creation of a patient (the row `Pacientes` is inserting): a typed code
// is posted as typed; an empty one takes the next number of Contadores.CODIGO_PACIENTE (claimed
// under "Pacientes" meanwhile). Once the row is stored, history copies are made again and the
// new patient gets the default company of Contadores (0 when there is none). A refused
// duplicate writes nothing else. Errors (a counter locked by another workstation) leave the
// row inserting, so leaving the code field again retries.
AltaPaciente completarAltaPaciente(TDatos& datos);

// The own-patients filter of the patient file: the user's patients and those of every doctor.
QString filtroPacientesPropios(const QString& usuario);
// Whether the patient file restricts the logged-in user to his own patients: the own-patients
// switch is on, and the user has that right and is not a supervisor.
bool conFiltroPacientesPropios();

// The patient file's status line: "No hay pacientes" with no rows; else " Paciente: N/M  " (not
// shown under the own-patients filter) followed by the name, surnames and registration date.
QString lineaEstadoPacientes(db::Table& pacientes, bool sinPosicion);

// Makes the patient on which `Pacientes` stands the logged-in user's patient in hand
// (AuxAgendaConsulta.CODIGO_PACIENTE), also when the user's row is being edited already.
void entregarPacienteActual(TDatos& datos);

} // namespace velmora
