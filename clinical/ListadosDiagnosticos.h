#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace velmora {

class TDatos;

namespace db {
class Database;
class Table;
} // namespace db

namespace report {
class Report;
}

// The listing of diagnoses per patient and the diagnosis statistics without their windows: the
// catalogue lines they choose from, the one statement that reads a period's consultation
// diagnoses, the scratch tables they fill and the report templates they print.
namespace diagnosticos {

// One line of the diagnosis lists: the catalogue's number and text.
struct LineaDiagnostico
{
    QString numero;
    QString texto;
};

// Every diagnosis of the catalogue in the order of its index INDICE_DESCRIPCION (the text in
// Spanish order, then the number), read by one query; AuxEstadistica is emptied and refilled with
// their numbers in that order, in one transaction of the local store.
std::vector<LineaDiagnostico> cargarDiagnosticos(TDatos& datos);

// The number of the first diagnosis in that order; empty when the catalogue is empty.
QString primerDiagnostico(TDatos& datos);

// The consultation dates both windows count, both days included.
struct Periodo
{
    QDate desde;
    QDate hasta;
};
// The period the windows open with: from `hoy` minus 30 days to `hoy`.
Periodo periodoInicial(const QDate& hoy);

// Which diagnoses are counted: the numbers chosen, or every diagnosis (nothing).
using Eleccion = std::optional<QStringList>;

// What the statement reads for each consultation diagnosis of the period.
enum class Lectura {
    Filas,  // one row per diagnosis row of a consultation, with the patient and his company
    Total,  // one row per diagnosis: its number and how many rows it has
    Edades, // one row per diagnosis row of a consultation, with the patient's birth date and age
};

// The statement over Consulta joined by key to DiagnosticosPacientes (and Diagnosticos, Pacientes,
// Companias as `lectura` needs them), with the period's dates and the chosen numbers as bound
// values. The period's consultations are read in one pass; each one reaches its diagnoses on the
// primary key of DiagnosticosPacientes, which starts with NUMERO_TRATAMIENTO. Rows come in the
// order the diagnoses were walked in: by diagnosis number, then by treatment number (the key order
// of DiagnosticosPacientes).
struct Sentencia
{
    QString sql;
    QVariantList valores;
};
Sentencia sentencia(const db::Database& database, Lectura lectura, const Periodo& periodo,
                    const Eleccion& eleccion);

// The texts the listing writes when the patient's company is not found: on the first row of a
// diagnosis, and on the rows after it.
inline const char* const kSinCompaniaPrimera = "Sin Compania";
inline const char* const kSinCompania = "SIN COMPAÑIA";

// Empties AuxDiagnosticos and AuxDiagnosticos2 and fills them, in one transaction of the local
// store, with the chosen diagnoses that have consultations in `periodo`: one AuxDiagnosticos row
// per diagnosis text, one AuxDiagnosticos2 row per diagnosis text, consultation date and patient
// (name and surnames, company name). Returns whether any row was written.
bool llenarListado(TDatos& datos, const Periodo& periodo, const Eleccion& eleccion);

// The templates: without the practice's letterhead when CHECK_EMPRESA is set, with it otherwise.
QString plantillaTratamientos(bool sinMembrete);
QString plantillaDiagnosticos(bool sinMembrete);
QString plantillaEstadistica(bool sinMembrete);

// Loads the diagnosis listing over AuxDiagnosticos (each diagnosis) and AuxDiagnosticos2 (its
// rows, ranged to it before it prints; the sub-report's "Subtotales:" label shows how many).
void prepararListado(report::Report& informe, TDatos& datos, bool sinMembrete);

// Loads the treatment listing over `diagnosticos` (every row it shows) with the standard
// treatments of each one, Tratamientos being ranged to each diagnosis before it prints.
void prepararTratamientos(report::Report& informe, TDatos& datos, bool sinMembrete);

// The statistics: AuxEstadistica2 emptied and filled in one transaction of the local store.
// Global: one row per chosen diagnosis with consultation diagnoses in the period, in the order of
// `lineas` (the catalogue lines), with how many it has. Returns the rows written.
int estadisticaGlobal(TDatos& datos, const Periodo& periodo, const Eleccion& eleccion,
                      const std::vector<LineaDiagnostico>& lineas);

// The age of a patient born on `nacimiento` as of `hoy`: the days between them divided by 365,
// rounded to the nearest whole number ("#,##0").
QString edad(const QDate& nacimiento, const QDate& hoy);

// By age: one row per age group of the patients of the consultation diagnoses of `diagnostico` in
// the period, in the order the groups are first met, with how many rows each group has. A
// patient's age is worked out as of `hoy` from his birth date and stored in his EDAD, through the
// patient file's cursor, only when it differs from the age stored; a patient without birth date
// counts under the age stored, a patient missing from the file under an empty age. A patient
// another workstation is editing stops the run with the engine's error and AuxEstadistica2 is left
// as it was. Returns the rows written.
int estadisticaEdades(TDatos& datos, const Periodo& periodo, const LineaDiagnostico& diagnostico,
                      const QDate& hoy);

// Loads the statistics listing over AuxEstadistica2: by diagnosis (`porEdades` false: the
// diagnosis title hidden) or by age (the title shows the diagnosis, the first column "EDAD" and
// the ages).
void prepararEstadistica(report::Report& informe, TDatos& datos, bool sinMembrete, bool porEdades);

} // namespace diagnosticos

} // namespace velmora
