#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace velmora {

class TDatos;

// The agenda's day list: one text line per hour, fields joined by ";". The first five
// characters of a line are its hour; every command of the agenda finds an appointment by them.

// How a booked line is written: depends on the notes and certificate-centre switches and on
// whether the logged-in user is a supervisor.
struct OpcionesLineas
{
    bool notasAgenda = false;
    bool certificados = false;
    bool supervisor = false;
};
// The options of the switches and the logged-in user as they stand now.
OpcionesLineas opcionesLineasActuales();

// One appointment of a day, with what its line shows of the patient.
struct CitaDia
{
    QString hora;
    QString codigoPaciente;
    QString observaciones;
    bool pacienteExiste = false;
    QString nombre;
    QString apellidos;
    QString telefono;
    QString movil;
    QString compania; // the company's name; empty when the company does not exist
};

// The line of an appointment; the bare hour when its patient does not exist.
QString lineaCita(const CitaDia& cita, const OpcionesLineas& opciones);
// The hour of a list line: its characters 1 to 5, trimmed.
QString horaDeLinea(const QString& linea);
// The five column captions of the day list.
QStringList cabecerasAgenda(const OpcionesLineas& opciones);
// The last of the lines of a day without consultation (two empty lines come before it).
extern const QString kDiaSinConsulta;

// The hours of the day's list: every slot, and every appointment hour that has no slot, each
// between the slots around it (plain text order of "hh:nn").
QStringList fusionarHoras(const QStringList& horasHuecos, const QStringList& horasCitas);
// The occupancy gauge: appointments / lines × 100, halves to the even neighbour.
int ocupacion(int citas, int lineas);

// A loaded day.
struct DiaAgenda
{
    bool conConsulta = false; // the day has at least one slot
    QStringList lineas;
    int primeraCitada = -1;       // index of the first booked line; -1 when none
    int citas = 0;                // appointments stored for the day (also those shown bare)
    QStringList horasCitadas;     // the hour of every appointment of the day, trimmed
    QStringList pacientesCitados; // the patient of each of those appointments, in that order
    int ocupacion = 0;
};

// The patient of the appointment the day showed at `hora`; empty when it showed none.
QString pacienteCitado(const DiaAgenda& dia, const QString& hora);

// Reads a doctor's day from the shared store: its slots, its appointments with their patients
// and companies, merged into the day's lines.
DiaAgenda cargarDiaAgenda(TDatos& datos, const QString& doctor, const QDate& fecha,
                          const OpcionesLineas& opciones);
// The days of a month on which the doctor has at least one slot.
std::vector<int> diasConHorario(TDatos& datos, const QString& doctor, int mes, int anio);

} // namespace velmora
