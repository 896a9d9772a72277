#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace velmora {

class TDatos;

namespace db {
class Table;
}

// The intervals offered for a patient's next visit, in list order: 0 "Fecha concreta" (a day
// picked on the calendar), 1 to 6 days, 1 to 3 weeks, 1 to 11 months and 1 year.
QStringList entradasProximaConsulta();

// The length of a month as the next-visit intervals count it: February has 29 days in every
// year divisible by 4 (2100 included) and 28 otherwise; April, June, September and November 30.
int diasMesProximaConsulta(int mes, int anio);

// The date entry `entrada` proposes counted from `hoy`: today plus 1 to 21 days for entries 1 to
// 9; for entries 10 to 21 the day of `hoy` in the month 1 to 12 months ahead, cut to that
// month's length (diasMesProximaConsulta; in a year such as 2100, which has no 29 February, the
// visit stays on 28 February). Entry 0 ("Fecha concreta") and no entry (any other index) give
// `hoy`.
QDate fechaProximaConsulta(int entrada, const QDate& hoy);

// The first day on or after `propuesta` on which `doctor` has consultation hours in
// `configuracion` (the ConfiguracionAgenda table, open). The days of the month of `referencia`
// are searched directly; the search only enters another month while that month has hours
// configured at all, and stops on the first day of the first month that has none. The search
// looks rows up through the indexes "INDICE_MES" and "INDICE_DIA" and leaves the table on its
// primary index with no range, also when a read fails.
QDate buscarDiaConsulta(db::Table& configuracion, const QString& doctor, const QDate& propuesta,
                        const QDate& referencia);

// The doctor whose hours count for the next visit: the doctor chosen for the agenda
// (AuxAgendaDoctor.DOCTOR) when the logged-in user works on other doctors' agendas
// (Doctores.CITAS_CONSULTA), otherwise the user himself (Doctores.DOCTOR).
QString doctorProximaConsulta(TDatos& datos);

} // namespace velmora
