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
    // Takes `paciente` out of the queue; false when he was not in it.
    bool quitarDeCola(const QString& paciente);
    bool enCola(const QString& paciente);

    // The consultation of `paciente` on `fecha` with `motivo` as its DIAGNOSTICO, unless one
    // exists for that patient and date.
    ConsultaVisita crearConsulta(const QString& paciente, const QDate& fecha, const QString& motivo);

private:
    bool buscar(const QDate& fecha, const QString& hora, const QString& doctor);

    TDatos& m_datos;
};

// The hand-off of a double click on the day list to the daily consultation. With the
// own-patients switch on nothing happens. On an appointment: ConsultaDesdeAgenda := 1,
// PacienteCita := its patient, Consulta ranged on that patient, and the reason dialog's values
// prepared for the shown date; returns true (the daily consultation is to be opened). On a free
// hour no hand-off value is touched, so a later opening of the daily consultation picks no stale
// patient; returns false.
bool prepararConsultaDesdeAgenda(TDatos& datos, const QDate& fecha, const QString& hora,
                                 const QString& doctor);

} // namespace velmora
