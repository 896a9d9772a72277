#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class TDatos;

namespace db {
class Database;
class Query;
} // namespace db

namespace report {
class Report;
}

// The patient listing without its window: the statement of its filters and order, the layouts it
// prints, and the choices it keeps between runs.
namespace listado {

// The order of the listing, in the order of the window's boxes.
enum class OrdenPacientes { Codigo, Nombre, Direccion, Localidad };

struct RangoFechas
{
    QDate desde;
    QDate hasta;
};

// The ticked filters; an empty member is a filter not ticked.
struct FiltrosPacientes
{
    std::optional<std::pair<QString, QString>> codigos; // from and to, compared as text
    std::optional<QString> apellidos;                   // found anywhere, case as typed
    std::optional<QString> poblacion;                   // found anywhere, case as typed
    std::optional<RangoFechas> nacimiento;
    std::optional<RangoFechas> proximaVisita;
    std::optional<QVariant> compania;
    OrdenPacientes orden = OrdenPacientes::Codigo;
};

// The statement of CPacientes for `filtros` and its values: each ticked filter one condition
// (the first opens with WHERE, the others with AND), every typed value a bound value, then the
// order (patients that tie follow their code), written for the store `database` so that the
// code range and the orders by code and by surnames run on the indexes.
struct SentenciaListado
{
    QString sql;
    std::vector<std::pair<QString, QVariant>> valores;
};
SentenciaListado sentenciaPacientes(const db::Database& database, const FiltrosPacientes& filtros);

// Runs the statement on `consulta` (CPacientes). Returns whether any patient was found.
bool abrirListadoPacientes(db::Query& consulta, const FiltrosPacientes& filtros);

// The layouts the listing knows, by template name.
enum class Formato { Columnas, ProximaVisita, Etiquetas };
std::optional<Formato> formatoDe(const QString& plantilla);

// Loads `plantilla` into `informe` over the patients of `pacientes` (CPacientes, open) with the
// practice's row of Empresas, and gives the rows their patient, company and province texts: in the
// column listings the patient is surnames and name and the company its name (empty when the
// company is not found); on the labels the name line is name and surnames and the province
// prints when it is found. In the certificate-centre mode the company column reads "TARIFA" and
// the next-visit column "PROX. RENOVACIÓN". False when the name is none of the listing's
// layouts (nothing is loaded).
bool prepararListadoPacientes(report::Report& informe, const QString& plantilla, TDatos& datos,
                              db::Query& pacientes, bool certificados);

// What the listing keeps between runs.
struct EleccionListado
{
    QString dePaciente;
    QString aPaciente;
    QString plantilla;
    OrdenPacientes orden = OrdenPacientes::Codigo;
};

// The order used last (Configuracion); by code when none was stored.
OrdenPacientes ordenGuardado(TDatos& datos);
// The template of the layout used last (the row of ListadosPacientes marked); the first layout
// when none is marked.
QString plantillaMarcada(TDatos& datos);
// The codes of the first and the last patient in code order (empty when there is none).
std::pair<QString, QString> codigosExtremos(TDatos& datos);
// Stores the choices at close: the code range and the template into the one row of Auxiliar and
// the order into Configuracion, in one short transaction of the shared store, and the mark of the
// layout in the workstation's ListadosPacientes.
void guardarEleccion(TDatos& datos, const EleccionListado& eleccion);

} // namespace listado

} // namespace velmora
