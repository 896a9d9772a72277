#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velmora {

class TDatos;

// Writing appointments of AgendaConsulta (key MES, DIA, ANIO, HORA, DOCTOR), as the agenda's
// commands do. Every look-up goes through the shared cursor Datos->AgendaConsulta on its primary
// key and leaves it on the appointment found or written.
class Citas
{
public:
    // `usuario`: the logged-in user's DOCTOR, written as who booked.
    Citas(TDatos& datos, QString usuario);

    // How a booking ended.
    enum class Resultado {
        Nueva,       // a new appointment was written
        Sobrescrita, // the appointment at that hour now holds the patient
        SinCambios,  // the hour held an appointment and the overwrite was not confirmed
        Ocupada,     // another workstation booked the hour in between, or gave the appointment
                     // the question was about to another patient: nothing was written
    };

    // Positions AgendaConsulta on the appointment of `doctor` at that date and hour; false when
    // there is none (the cursor stays where it was).
    bool buscar(const QDate& fecha, const QString& hora, const QString& doctor);

    // A new appointment (flags false, who booked = the user). Throws the engine's errors; a key
    // violation (the hour was just booked elsewhere) leaves nothing written.
    void escribirNueva(const QDate& fecha, const QString& hora, const QString& doctor,
                       const QString& paciente);
    // The current appointment gets `paciente`; its flags go back to false; doctor, who booked
    // and notes are kept.
    void sobrescribir(const QString& paciente);

    // Books `paciente` at that hour: a free hour gets a new appointment; a booked one is
    // overwritten when `confirmar` says yes and, read again under its lock, it is still the
    // appointment (and the patient) the question was about. With `replicar`, the same booking goes to every
    // other doctor of `doctoresReplica` (copies never overwrite an existing appointment unless
    // the booking itself was an overwrite) in one transaction with the booking.
    Resultado reservar(const QDate& fecha, const QString& hora, const QString& doctor,
                       const QString& paciente, const std::function<bool()>& confirmar,
                       const QStringList& doctoresReplica = {});

    // Books `paciente` at a proposed free hour with a new appointment: Nueva, or Ocupada when
    // another workstation booked the hour since it was proposed (nothing is written then).
    Resultado asignar(const QDate& fecha, const QString& hora, const QString& doctor,
                      const QString& paciente);

    // Deletes the appointment at that hour and, when `doctor` is one of `doctoresReplica`, the
    // appointments of the other listed doctors at the same date and hour, in one transaction;
    // the patient leaves the user's booked-today list. False when there was no appointment.
    bool anular(const QDate& fecha, const QString& hora, const QString& doctor,
                const QStringList& doctoresReplica = {});

    // How a cancel asked about a shown line ended.
    enum class Anulacion {
        Anulada, // the appointment shown was deleted (with its copies)
        SinCita, // the line showed a free hour and it is still free: nothing to do
        Ocupada, // the hour now holds another patient's appointment: nothing was deleted
        Borrada, // the appointment shown is gone already: nothing was deleted
    };
    // As anular, once the appointment at that hour, read again under its lock, still holds
    // `pacienteVisto`, the patient the agenda's line showed (empty: the line showed a free hour).
    Anulacion anularSiEs(const QDate& fecha, const QString& hora, const QString& doctor,
                         const QString& pacienteVisto, const QStringList& doctoresReplica = {});

    // The patient of the appointment at that hour; empty when the hour is free.
    QString pacienteDe(const QDate& fecha, const QString& hora, const QString& doctor);

private:
    // An appointment as a question showed it: its row and its patient.
    struct CitaVista
    {
        qint64 fila = 0;
        QString paciente;
    };
    // The current appointment gets `paciente` as sobrescribir does, when it is `vista` (none: any
    // appointment); false, nothing written, when it is another.
    bool sobrescribirSiEs(const QString& paciente, const std::optional<CitaVista>& vista);
    void quitarDeCitadosHoy(const QString& paciente);
    // Deletes, when `doctor` is one of `doctoresReplica`, the appointments of the other listed
    // doctors at that date and hour; inside the caller's transaction.
    void borrarCopias(const QDate& fecha, const QString& hora, const QString& doctor,
                      const QStringList& doctoresReplica);
    void cancelarEdicion();

    TDatos& m_datos;
    QString m_usuario;
};

// The doctors of the certificate-centre mode: the cells of NombresDoctores up to the first
// "$" (at most twenty).
QStringList doctoresConEspecialidad();

// A typed "hh:nn" hour as stored: two-digit hour 00 to 23 and minutes 00 to 59 (a blank or a
// missing leading digit of the hour becomes "0"); empty when the text is not such an hour.
QString normalizarHora(const QString& texto);

} // namespace velmora
