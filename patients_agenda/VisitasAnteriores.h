#pragma once

#include <QDate>
#include <QStringList>
#include <optional>

namespace velmora {

class TDatos;

// A patient's previous consultations and appointments as the lines of their lists, columns
// separated by ";":
//   consultations  "dd/mm/yyyy;USUARIO;DIAGNOSTICO" (the date, who closed it, the reason), by date;
//   appointments   "hh:nn;dd/mm/yyyy;DOCTOR", by year, month, day, then hour.
// They are read through cursors of their own, so the shared Consulta and AgendaConsulta (which
// the agenda and the consultation may hold ranged on a row meanwhile) keep their index, range
// and position.

// From and to, both days included.
struct RangoFechas
{
    QDate desde;
    QDate hasta;
};

struct VisitasAnteriores
{
    QStringList lineas;
    QDate primera; // the first and last dates of all the patient's rows (null without rows)
    QDate ultima;
};

// Without a range every row is listed.
VisitasAnteriores consultasAnteriores(TDatos& datos, const QString& codigoPaciente,
                                      const std::optional<RangoFechas>& rango = std::nullopt);
VisitasAnteriores citasAnteriores(TDatos& datos, const QString& codigoPaciente,
                                  const std::optional<RangoFechas>& rango = std::nullopt);

// "dd/mm/yyyy" from the day, month and year numbers of an appointment, each padded with "0".
QString fechaCita(int dia, int mes, int anio);

} // namespace velmora
