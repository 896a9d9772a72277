#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace velmora {

class TDatos;

// The edit rights on a consultation for the user who works on it, from the name of the user who
// closed it (Consulta.USUARIO; empty while it is open):
// - open: anyone may change it, nothing is copied to the history of modifications;
// - closed by another user: read only everywhere it is shown;
// - closed by the current user: still editable, and each change is copied to the history.
// This is the one rule every window that shows a consultation asks.
enum class EstadoConsulta { Abierta, SoloLectura, CerradaPropia };

EstadoConsulta estadoConsulta(const QString& usuarioConsulta, const QString& usuarioActual);
// True when the current user may change a consultation in `estado`.
inline bool consultaModificable(EstadoConsulta estado)
{
    return estado != EstadoConsulta::SoloLectura;
}
// True when a change to a consultation in `estado` must be copied to the history of modifications.
inline bool consultaConHistorial(EstadoConsulta estado)
{
    return estado == EstadoConsulta::CerradaPropia;
}

// Clears ConsultaSoloLectura and ConsultaCerradaPropia, then raises the one `estado` calls for.
void ponerBanderasConsulta(EstadoConsulta estado);
void limpiarBanderasConsulta();

// Sets the lock flags for one operation on a consultation and clears them when it ends, however
// it ends.
class BloqueoConsulta
{
public:
    explicit BloqueoConsulta(EstadoConsulta estado) : m_estado(estado) { ponerBanderasConsulta(estado); }
    ~BloqueoConsulta() { limpiarBanderasConsulta(); }
    BloqueoConsulta(const BloqueoConsulta&) = delete;
    BloqueoConsulta& operator=(const BloqueoConsulta&) = delete;
    EstadoConsulta estado() const { return m_estado; }

private:
    EstadoConsulta m_estado;
};

// One consultation as the daily consultation lists it.
struct FilaConsulta
{
    QDate fecha;
    QString usuario;     // who closed it; empty while open
    QString diagnostico; // the reason (or the permit kind)
};

// The list row of a consultation: "dd/mm/yyyy;USUARIO;DIAGNOSTICO".
QString lineaConsulta(const FilaConsulta& fila);
// The date of a list row: its first 10 characters, trimmed ("dd/mm/yyyy"); invalid when none.
QString fechaDeLinea(const QString& linea);

// The consultation records of the shared store: one per patient and date. Every table is claimed
// under the daily consultation's name and released afterwards.
class RegistrosConsulta
{
public:
    explicit RegistrosConsulta(TDatos& datos);

    // The name every comparison with Consulta.USUARIO uses: USUARIO of the logged-in user's
    // AuxAgendaConsulta row (the logged-in user's name when that row is missing).
    QString usuarioActual() const;

    // The patient's consultations, oldest first. Leaves Consulta ranged on the patient.
    QList<FilaConsulta> consultas(const QString& paciente);
    // Positions Consulta on (patient, date) by a range; false when there is no such consultation.
    bool situar(const QString& paciente, const QDate& fecha);
    // The edit rights of the current user on (patient, date); open when it does not exist.
    EstadoConsulta estado(const QString& paciente, const QDate& fecha);

    enum class Creacion { Creada, Existente };
    // Appends the consultation (patient, date) with its reason. A consultation of that patient
    // and date, found first or posted meanwhile by another workstation, refuses it: nothing is
    // written.
    Creacion crear(const QString& paciente, const QDate& fecha, const QString& motivo);
    // Stores a new reason; false when the consultation does not exist.
    bool cambiarMotivo(const QString& paciente, const QDate& fecha, const QString& motivo);

    enum class Cierre { Cerrada, YaCerrada, NoExiste };
    // Closes an open consultation to the current user; a closed one is left as it is.
    Cierre cerrar(const QString& paciente, const QDate& fecha);

    // Deletes the consultation (patient, date) and everything that hangs on it, in this order:
    // in the certificate-centre mode its questionnaires (Test1 to Test6) and permits (Permisos,
    // Permisos2); its charge lines of every doctor; its reports; its audiometry; its exploration
    // markers; its treatments, then its diagnoses; the row itself. The history copies, the cash
    // rows, the doctors' commission totals and commissionist rows, the complementary
    // explorations, works, images and videos keep theirs. All in one transaction: an error rolls
    // every step back and is thrown again. False when the consultation does not exist.
    bool borrar(const QString& paciente, const QDate& fecha);

private:
    TDatos& m_datos;
};

} // namespace velmora

namespace velmora {

// Rebuilds the workstation's list of the patients booked today (AuxPacientes2): one row per
// patient of the user's appointments on `hoy` whose patient exists in Pacientes, each patient
// once. Returns the number of rows.
int llenarCitadosHoy(TDatos& datos, const QString& usuario, const QDate& hoy);

} // namespace velmora
