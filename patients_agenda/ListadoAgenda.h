#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace velmora {

class TDatos;

namespace report {
class Report;
}

// The agenda's printed day list and patient cards: the day list is copied into the local scratch
// table AuxAgendaListado, one row per hour, which feeds the report.

// The shown date as the prints write it: day, month and four-digit year without leading zeros
// ("5/3/2026").
extern QString FechaImpresionAgenda;
QString textoFechaImpresion(const QDate& fecha);

// Empties AuxAgendaListado and, when `doctor` has appointments on `fecha`, fills it with one row
// per hour of the day: every slot and every appointment (also one at an hour without a slot), in
// hour order; a booked hour with the patient, his phone and company and the notes. Returns the
// appointments of the day (0: nothing to print, the table stays empty).
int llenarListadoDia(TDatos& datos, const QString& doctor, const QDate& fecha);

// Every user's name, in key order, read apart from the per-user filter of Doctores.
QStringList todosLosDoctores(TDatos& datos);

// The patients of `doctor`'s appointments on `fecha` that exist, in appointment order.
QStringList pacientesCitados(TDatos& datos, const QString& doctor, const QDate& fecha);

// The templates of the prints.
extern const QString kPlantillaCitas;     // the day list without the practice's header
extern const QString kPlantillaCitas2;    // the day list with it
extern const QString kPlantillaPacientes; // the patient card

// The agenda's three prints with their before-print handlers: the day list without the practice's
// header and with it, both titled "CONSULTA DEL DIA " and FechaImpresionAgenda, and the patient
// card headed by the patient's name and company; the phone is left out for a user who is not a
// supervisor when the agenda keeps notes. The reports belong to `propietario`.
class ImpresosAgenda
{
public:
    ImpresosAgenda(TDatos& datos, QObject* propietario);

    report::Report* const listaSinEmpresa;
    report::Report* const listaConEmpresa;
    report::Report* const ficha;

    // Prints the day list that llenarListadoDia left in AuxAgendaListado for `doctor`, without the
    // practice's header when the company data say so (CHECK_EMPRESA); the table is claimed under
    // `formulario` meanwhile.
    void imprimirListadoDia(const QString& doctor, const QString& formulario, QWidget* padre);
    // Prints the card of `paciente`, found on the primary index whatever filter the patient list
    // has; the list's order and row come back. False when there is no such patient.
    bool imprimirFicha(const QString& paciente, QWidget* padre);

    // The print menu's commands on `doctor`'s day `fecha`, whose date FechaImpresionAgenda
    // becomes; a day without appointments prints nothing and says so (avisarSinCitas).
    // The day list; `formulario` claims its table meanwhile.
    void imprimirDia(const QString& doctor, const QDate& fecha, const QString& formulario, QWidget* padre);
    // The day list of every doctor with appointments on `fecha`; nothing is said of the others.
    void imprimirDiaTodos(const QDate& fecha, const QString& formulario, QWidget* padre);
    // The card of the patient booked at `hora`.
    void imprimirFichaCita(const QString& doctor, const QDate& fecha, const QString& hora, QWidget* padre);
    // One card per booked patient who exists, hours off the grid included.
    void imprimirFichasDia(const QString& doctor, const QDate& fecha, QWidget* padre);

private:
    TDatos& m_datos;
};

// Message 9: the day of FechaImpresionAgenda has no appointment to print.
void avisarSinCitas();

} // namespace velmora
