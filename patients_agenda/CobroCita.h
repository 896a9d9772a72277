#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace velmora {

class TDatos;

// The rows the charge of a visit that ends from the agenda works on, put in place on the shared
// tables the charge window reads. While it lives Consulta and Pacientes are moved; when it ends
// Consulta loses its range and Pacientes takes back the list's order (INDICE_APELLIDOS) and its
// own-patients filter.
class CobroCita
{
public:
    explicit CobroCita(TDatos& datos);
    ~CobroCita();
    CobroCita(const CobroCita&) = delete;
    CobroCita& operator=(const CobroCita&) = delete;

    // Consulta on the consultation of `paciente` on `visita` alone, in primary order; false when
    // there is none.
    bool situarConsulta(const QString& paciente, const QDate& visita);
    // Stamps the consultation Consulta stands on, when nobody closed it yet, with who charges it:
    // the doctor chosen in the agenda when the user configures agendas, else the appointment's
    // user (AgendaConsulta stands on it).
    void sellarConsulta();
    // Pacientes on `paciente` on the primary index, whatever the list's filter hides, and
    // Companias (claimed by the caller) on his company; false when he or his company is missing.
    bool situarCompania(const QString& paciente);

private:
    TDatos& m_datos;
    bool m_pacientesFiltrados;
};

// The next visit of `paciente`, found by his key whatever the patient list's own-patients filter
// hides; an invalid date when he has none or is not there.
QDate proximaVisita(TDatos& datos, const QString& paciente);
// Writes `fecha` as the next visit of `paciente`, found by his key whatever the list's filter
// hides; false, and nothing written, when there is no such patient. Pacientes keeps its order
// and filter.
bool ponerProximaVisita(TDatos& datos, const QString& paciente, const QDate& fecha);

// The charge that ends, from the agenda, the visit of the appointment of `doctor` at `hora` on
// `fecha`. The visit's consultation is needed: without one nothing happens (message 96) unless
// charging without a consultation is allowed (CobrarSinConsulta), when an empty one is made for
// the charge's lines. It is stamped with who charges it; then `cobrar` runs the charge with
// AgendaConsulta on the appointment and Companias on the patient's company, and says whether it
// was done. A patient without a company is not charged (message 66), yet his visit ends all the
// same. Once charged the appointment is finished and the patient leaves the queue. Returns the
// patient whose visit ended; empty when none did (a free hour, an hour without a patient, no
// consultation, a charge not done).
QString cobrarCita(TDatos& datos, const QDate& fecha, const QString& hora, const QString& doctor,
                   const std::function<bool()>& cobrar);

// The agenda's next-visit hand-off: a next visit fixed before the agenda opened or inside its
// charge (ProximaVisitaAsignada) shows that day, and the next booking attempt writes the day then
// shown back as that patient's next visit, whichever patient is in hand meanwhile.
class ProximaVisitaAgenda
{
public:
    // The hand-off of `paciente` begins: the day to show; invalid when he has no next visit.
    QDate empezar(TDatos& datos, const QString& paciente);
    // A booking attempt ends a hand-off under way (ProximaVisitaAsignada cleared): `mostrada`
    // becomes the next visit of its patient. Nothing without a hand-off.
    void terminar(TDatos& datos, const QDate& mostrada);

private:
    QString m_paciente;
};

} // namespace velmora
