#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace velmora {

class TDatos;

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

} // namespace velmora
