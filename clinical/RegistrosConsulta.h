#pragma once

#include "platform/db/Errors.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>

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

// A write on a consultation that another user closed after the window read it open: refused,
// nothing written.
class ConsultaCerradaPorOtro : public db::EDatabaseError
{
public:
    ConsultaCerradaPorOtro();
};

// Says why a write on a consultation was refused, when it was: a consultation another user closed
// meanwhile shows message 124 ("La Consulta ya está Cerrada"); one another workstation deleted
// shows "Otro usuario ha borrado el registro o ha cambiado su clave.". False for any other error,
// which the caller lets go on.
bool avisarConsultaCambiada(const std::exception& error);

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
    // The current user's edit rights on a consultation closed by `usuarioConsulta` (empty: open);
    // throws ConsultaCerradaPorOtro when another user closed it.
    EstadoConsulta exigirModificable(const QString& usuarioConsulta) const;

    // The patient's consultations, oldest first. Leaves Consulta ranged on the patient.
    QList<FilaConsulta> consultas(const QString& paciente);
    // Positions Consulta on (patient, date) by a range; false when there is no such consultation.
    bool situar(const QString& paciente, const QDate& fecha);
    // The edit rights of the current user on (patient, date); open when it does not exist.
    EstadoConsulta estado(const QString& paciente, const QDate& fecha);

    // What a write on the consultation (patient, date) relies on, read again at the moment of
    // writing, inside the caller's write transaction: the consultation is found by its key and
    // held to the commit, so neither its deletion nor its closing by another workstation can come
    // between this check and the rows written with it. A shared hold lets the rows of other
    // windows (and workstations) be written at once; an exclusive one, for deleting the
    // consultation, waits for them and for an edit of the row in progress. Throws "Record/Key
    // deleted." when it is gone and ConsultaCerradaPorOtro when another user has closed it;
    // returns its edit rights now and its NUMERO_TRATAMIENTO. The shared Consulta cursor is not
    // moved.
    enum class Retencion { Compartida, Exclusiva };
    struct Bloqueada
    {
        EstadoConsulta estado = EstadoConsulta::Abierta;
        QString numeroTratamiento;
    };
    Bloqueada bloquear(const QString& paciente, const QDate& fecha,
                       Retencion retencion = Retencion::Compartida);

    enum class Creacion { Creada, Existente };
    // Appends the consultation (patient, date) with its reason. A consultation of that patient
    // and date, found first or posted meanwhile by another workstation, refuses it: nothing is
    // written.
    Creacion crear(const QString& paciente, const QDate& fecha, const QString& motivo);
    // Stores a new reason; false when the consultation does not exist. One another user closed
    // since it was read throws ConsultaCerradaPorOtro, nothing stored.
    bool cambiarMotivo(const QString& paciente, const QDate& fecha, const QString& motivo);

    enum class Cierre { Cerrada, YaCerrada, NoExiste };
    // Closes an open consultation to the current user; a closed one is left as it is.
    Cierre cerrar(const QString& paciente, const QDate& fecha);

    // Deletes the consultation (patient, date) and everything that hangs on it, in this order:
    // in the certificate-centre mode its questionnaires (Test1 to Test6) and permits (Permisos,
    // Permisos2); its charge lines of every doctor; its reports; its audiometry; its exploration
    // markers; its treatments, then its diagnoses; the row itself. The history copies, the cash
    // rows, the doctors' commission totals and commissionist rows, the complementary
    // explorations, works, images and videos keep theirs, and nothing is copied into the history
    // of modifications, whoever closed the consultation. All in one transaction, under the
    // consultation's record lock: an error rolls every step back and is thrown again. False when
    // the consultation does not exist; a consultation another user closed since it was read
    // throws ConsultaCerradaPorOtro, nothing deleted.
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
