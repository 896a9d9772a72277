#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QDate;

namespace velmora {

class TDatos;

// The own-patients filter of the daily consultation's patient lists. A user who sees only his own
// patients has Pacientes and the waiting room AuxPacientes filtered to them; in the own-patients
// edition any other user sees every patient. It remembers whether it filtered the waiting room, so
// that taking the filter off clears only what it put on.
class FiltroPacientesConsulta
{
public:
    void aplicar(TDatos& datos, const QString& usuario);
    void quitar(TDatos& datos);
    bool puesto() const { return m_puesto; }

private:
    bool m_puesto = false;
};

// The daily consultation's patient lists, by the number the hub keeps of the one on show.
enum ListaPacientesConsulta : int {
    ListaTodos = 1,      // the patient file, Pacientes
    ListaSalaEspera = 2, // the waiting room, AuxPacientes
    ListaCitadosHoy = 3, // the patients booked today for the user, AuxPacientes2
};

// The caption over patient list `lista`.
QString cajaListaPacientes(int lista);

// What the source list beside a patient list offers.
enum class OpcionPacientes {
    SalaEspera,
    CitadosHoy,
    TodosPacientes,
    Antecedentes,
    ConsultasSimilares,
    CitasConsulta,
};

// The lines of the source list beside patient list `lista`, in order: the two other lists,
// "Antecedentes" and, where the edition has them (`busquedas`: neither the certificate-centre nor
// the reduced edition), the search of similar consultations and the agenda.
QList<OpcionPacientes> opcionesPacientes(int lista, bool busquedas);
QString textoOpcionPacientes(OpcionPacientes opcion);
QStringList textosOpcionesPacientes(int lista, bool busquedas);
// The option on line `linea` of that source list; none off its lines.
std::optional<OpcionPacientes> opcionPacientes(int lista, bool busquedas, int linea);

// Readies the patient file for the hub as it opens (the own-patients filter, surname order, on
// its first row) and gives the patient the hub starts with: `entregado`, the patient the agenda
// handed over, when there is one; otherwise the first of the file, none for an empty file.
QString pacienteInicialConsulta(TDatos& datos, FiltroPacientesConsulta& filtro, const QString& usuario,
                                const std::optional<QString>& entregado);
// Reads the patient file again as it is stored (a row another window is editing is left to it),
// filtered to the user's patients and in surname order.
void releerPacientesConsulta(TDatos& datos, FiltroPacientesConsulta& filtro, const QString& usuario);
// Takes off what the hub put on the patient tables: the order, the own-patients filter and the
// filter of today's bookings.
void cerrarPacientesConsulta(TDatos& datos, FiltroPacientesConsulta& filtro);

// The patient the waiting room puts in hand when it is shown: its first, with AuxPacientes on him;
// none while the room is empty.
std::optional<QString> primeroSalaEspera(TDatos& datos);
// Lists in AuxPacientes2 the patients booked today (`hoy`) for `usuario` and gives the first, with
// AuxPacientes2 on him; none when nobody is booked. The patient file is left in surname order.
std::optional<QString> primeroCitadosHoy(TDatos& datos, const QString& usuario, const QDate& hoy);
// Whether patient `codigo` has antecedents to be shown: his ANTECEDENTES hold more than blanks.
bool conAntecedentes(TDatos& datos, const QString& codigo);
// Puts the patient file on patient `codigo`, the row the windows opened from the hub read;
// nothing for no patient or an empty file.
void situarPaciente(TDatos& datos, const QString& codigo);
// The same as the waiting room is shown: located in the file's own order, left in surname order.
void situarPacienteSalaEspera(TDatos& datos, const QString& codigo);

} // namespace velmora
