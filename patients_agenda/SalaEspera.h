#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace velmora {

class TDatos;

// The waiting room of the agenda: the state of an appointment (the logical fields EN_ESPERA,
// EN_CONSULTA, FIN_CONSULTA of AgendaConsulta), the shared queue AuxPacientes (one row per
// waiting patient, whoever the doctor) and the consultation row of a visit that enters the
// waiting room. Appointments are found on the primary key through the shared cursor
// Datos->AgendaConsulta, which is left on the appointment.
class SalaEspera
{
public:
    explicit SalaEspera(TDatos& datos);

    enum class Estado { Citada, EnEspera, EnConsulta, Finalizada };

    struct Marcas
    {
        bool espera = false;
        bool consulta = false;
        bool fin = false;
        bool operator==(const Marcas&) const = default;
    };

    // What the reason dialog gave: the visit's date ("dd/mm/yyyy", the person may change it),
    // the reason, and whether it was cancelled.
    struct Motivo
    {
        QString fecha;
        QString motivo;
        bool cancelado = false;
    };

    enum class Cola {
        Anadido,     // the patient joined the queue
        YaEnCola,    // the patient was already queued (here or by another workstation)
        SinPaciente, // the patient does not exist: nothing queued
    };
    enum class ConsultaVisita {
        Creada,    // the visit's consultation row was written
        Existente, // a consultation of that patient and date was there already: nothing written
        Cancelada, // the dialog was cancelled (or gave no valid date): nothing written
    };

    struct ResultadoEspera
    {
        bool citaEncontrada = false;
        QString paciente;
        Cola cola = Cola::SinPaciente;
        ConsultaVisita consulta = ConsultaVisita::Cancelada;
        QString fechaConsulta; // the date the consultation was asked for, "dd/mm/yyyy"
    };

    // Positions Datos->AgendaConsulta on the appointment of `doctor` at that date and hour (primary
    // key, no range); false when there is none.
    bool situarCita(const QDate& fecha, const QString& hora, const QString& doctor);

    // The flags of the appointment of `doctor` at that date and hour; nothing when there is none.
    std::optional<Marcas> marcas(const QDate& fecha, const QString& hora, const QString& doctor);

    // Sets the appointment to `estado` from whatever state it had. False when there is no
    // appointment at that hour (nothing written). Throws the engine's errors (a row locked by
    // another workstation) and leaves the row as it was.
    bool ponerEstado(const QDate& fecha, const QString& hora, const QString& doctor, Estado estado);

    // "Paciente en Sala de espera": the appointment is set waiting, its patient joins the queue,
    // then the reason dialog runs (`dialogo` receives the values set for it and returns what the
    // person gave) and the visit's consultation is created unless it was cancelled or exists.
    // The waiting state and the queue row stay whatever the dialog's outcome. Without an
    // appointment at that hour nothing is queued and no dialog runs.
    ResultadoEspera entrarEnEspera(const QDate& fecha, const QString& hora, const QString& doctor,
                                   const std::function<Motivo(const Motivo&)>& dialogo);

    // "Paciente en Consulta": the appointment goes into the consultation room; the patient stays
    // in the queue.
    bool entrarEnConsulta(const QDate& fecha, const QString& hora, const QString& doctor);

    // Queues `paciente` with his name, surnames, doctor and FILTRO_TODOS from Pacientes. A
    // patient is queued once: a second request, from this or another workstation, is refused.
    Cola ponerEnCola(const QString& paciente);
    // Takes `paciente` out of the queue; false when he was not in it. A filter on the queue's
    // cursor (the daily consultation's own-patients filter) does not hide him from this.
    bool quitarDeCola(const QString& paciente);
    bool enCola(const QString& paciente);

    // The consultation of `paciente` on `fecha` with `motivo` as its DIAGNOSTICO, unless one
    // exists for that patient and date.
    ConsultaVisita crearConsulta(const QString& paciente, const QDate& fecha, const QString& motivo);

    // The end of a visit after its charge window has run: the appointment is marked finished when
    // it is not yet (FIN_CONSULTA set, EN_CONSULTA and EN_ESPERA cleared, posted) and the patient
    // leaves the queue. A charge that did not run (its window missing, or refused with a message)
    // must not come here: it finishes nothing.
    struct FinVisita
    {
        bool citaEncontrada = false; // there was an appointment to finish
        bool marcada = false;        // it was not finished and has been marked now
        bool fueraDeCola = false;    // the patient was in the queue and has left it
        QString hora;                // the appointment finished (or found already finished)
        QString doctor;
    };

    // The agenda's charge: the appointment of `doctor` at that date and hour, and its patient.
    // Without an appointment at that hour nothing changes.
    FinVisita finalizarCita(const QDate& fecha, const QString& hora, const QString& doctor);

    // The daily consultation's charge of the consultation (`paciente`, `fecha`). The visit is that
    // patient's appointment on that date; when he has several that day (several doctors booked
    // him) the one chosen is:
    //   1. an appointment of `doctorCobro`, the doctor the charge was made for, before any other;
    //   2. among those, the one in the consultation room, then in the waiting room, then still
    //      booked, then already finished (nothing left to mark);
    //   3. ties go to the earliest hour.
    // So a charge never finishes another doctor's visit while its own doctor has one that day,
    // and otherwise finishes the visit the patient is actually in. Only one appointment is
    // marked. The patient leaves the queue even without an appointment that day.
    FinVisita finalizarVisita(const QString& paciente, const QDate& fecha, const QString& doctorCobro);

private:
    bool marcarFinalizada(FinVisita& fin);

    TDatos& m_datos;
};

// The agenda's "Paciente en Sala de espera": SalaEspera::entrarEnEspera with the queue claimed
// under `formulario` for the command only, as the daily consultation may hold it meanwhile.
SalaEspera::ResultadoEspera
entrarEnEsperaDesde(TDatos& datos, const QString& formulario, const QDate& fecha, const QString& hora,
                    const QString& doctor,
                    const std::function<SalaEspera::Motivo(const SalaEspera::Motivo&)>& dialogo);

// The date of the patient's next appointment with `doctor` after `referencia`, within the year of
// `referencia` only (the agenda's "Busqueda de Citas del Paciente"). Appointments are read by
// month, day and hour, so the nearest later one is found; a later one on the reference day does
// not count. `anioConCitas` tells whether `doctor` has any appointment in that year.
struct SiguienteCita
{
    bool anioConCitas = false;
    QDate fecha; // null when there is none
};
SiguienteCita buscarSiguienteCita(TDatos& datos, const QString& paciente, const QString& doctor,
                                  const QDate& referencia);
// AgendaConsulta on `doctor`'s appointments of `fecha` alone, in day order (INDICE_DIA), as the
// search leaves it on the day it found.
void rangoCitasDia(TDatos& datos, const QDate& fecha, const QString& doctor);

// The hand-off of a double click on the day list to the daily consultation. With the
// own-patients switch on nothing happens. On an appointment: ConsultaDesdeAgenda := 1,
// PacienteCita := its patient (empty for an hour inserted without one), Consulta ranged on that
// patient, and the reason dialog's values prepared for the shown date; returns true (the daily
// consultation is to be opened). On a free
// hour no hand-off value is touched, so a later opening of the daily consultation picks no stale
// patient; returns false.
bool prepararConsultaDesdeAgenda(TDatos& datos, const QDate& fecha, const QString& hora,
                                 const QString& doctor);

} // namespace velmora
