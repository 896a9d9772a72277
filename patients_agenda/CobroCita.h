#pragma once

#include <QDate>
#include <QString>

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

} // namespace velmora
