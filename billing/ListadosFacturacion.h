#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/FieldType.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace velmora {

class TDatos;

namespace db {
class Table;
}

namespace report {
class Report;
}

// The billing listings without their windows: the commission listing and the listing of
// consultations by company gather the charge lines of a period into the workstation's scratch
// tables with one query over the shared store, so they never depend on what the windows left on
// the shared cursors; the company and tariff listings read their rows with queries of their own.
namespace listadosfact {

// What the "Detallar por..." boxes ask for.
enum class Detalle { Ninguno, Conceptos, Pacientes, Ambos };
Detalle detallePor(bool conceptos, bool pacientes);
// The heading of the detail's name column: "Conceptos de Facturación", "Pacientes" or
// "Paciente/Concepto de Facturación"; empty without detail.
QString tituloDetalle(Detalle detalle);

// What a charge line is filed under in a detail. A concept or patient that no longer exists is
// replaced by the line's own text or by the patient's code.
struct NombresLinea
{
    QString descripcion;                 // the line's DESCRIPCION
    QString codigoPaciente;              // the line's CODIGO_PACIENTE
    std::optional<QString> nombrePrueba; // Pruebas.NOMBRE_PRUEBA, when the concept exists
    bool hayPaciente = false;            // the patient exists
    QString apellidos;
    QString nombre;
};
// concepts: the concept's name; patients: "APELLIDOS ,NOMBRE"; both: the patient and
// "  (DESCRIPCION)". Empty without detail.
QString nombreDetalle(Detalle detalle, const NombresLinea& linea);

// ---- Commission listing ----------------------------------------------------------------------

struct PeticionComisiones
{
    QDate desde; // consultation dates, both included
    QDate hasta;
    std::optional<qint64> compania;      // nothing: every company
    std::optional<QString> comisionista; // nothing: every commissionist
    Detalle detalle = Detalle::Ninguno;
};

// Whether the period (and company) holds any charge line at all; without one the listing says
// so (message 59) and prints nothing.
bool hayLineasComisiones(TDatos& datos, const PeticionComisiones& peticion);

// Empties AuxComisiones and AuxDetalleComisiones and, in one transaction of the local store,
// writes what each commissionist earned in the period. Each ComisionesConsulta row (a
// consultation's earnings of one commissionist on one concept) counts once, with the price of the
// consultation's charged lines of that concept (of the company asked for) that earned it. A
// detail that separates those lines (their texts) shares the row's commission among them in
// proportion to their prices, each share rounded and the last of those texts in Spanish order
// taking what is left, so the detail adds up to the commissionist's total. Returns the number of
// commissionists written.
qint64 llenarComisiones(TDatos& datos, const PeticionComisiones& peticion);

// The statement of llenarComisiones over `database` and its values, for the benchmark and the
// plan tests: one pass over the period's lines, each reaching its commission rows, its concept
// and its patient on their keys.
struct Sentencia
{
    QString sql;
    QVariantList valores;
};
Sentencia sentenciaComisiones(const db::Database& database, const PeticionComisiones& peticion);

// "Impreso Listado Comisiones.rtm" without the practice's letterhead (CHECK_EMPRESA set), else
// "Impreso Listado Comisiones2.rtm".
QString plantillaComisiones(bool sinMembrete);

// ---- Consultations by company -----------------------------------------------------------------

struct PeticionConsultas
{
    QDate desde; // consultation dates, both included
    QDate hasta;
    qint64 deCompania = 0; // company codes, both included
    qint64 aCompania = 0;
    std::optional<QString> doctor; // nothing: every doctor
    Detalle detalle = Detalle::Ninguno;
};

// Whether any charge line passes the period, the company range and the doctor; without one the
// listing says so (message 59) and prints nothing.
bool hayLineasConsultas(TDatos& datos, const PeticionConsultas& peticion);

// Empties AuxCompania and AuxDetalleCompania and, in one transaction of the local store, writes
// the sums of the lines asked for per company (lines of a company that no longer exists are left
// out) and, with a detail, per company, date and name (cut to 70 characters). Every line counts,
// charged or not. Returns the number of companies written.
qint64 llenarConsultas(TDatos& datos, const PeticionConsultas& peticion);
Sentencia sentenciaConsultas(const db::Database& database, const PeticionConsultas& peticion);

// The four layouts: without letterhead when CHECK_EMPRESA is set, with the commission column
// when "I&ncluir Comisiones" is ticked.
QString plantillaConsultas(bool sinMembrete, bool comisiones);

// ---- Printing the scratch tables ----------------------------------------------------------------

// What the gathering listings print besides their rows.
struct OpcionesInforme
{
    bool sinMembrete = false;
    Detalle detalle = Detalle::Ninguno;
    bool tresDecimales = false;
    QString etiqueta;          // the selection's label ("Compañía:", "Dr.\Dra.:"); empty hides the line
    QString valor;             // the company's name or the doctor
    bool comisiones = false;   // consultations only: the commission templates
    bool certificados = false; // consultations only: the certificate centre's title and label
};

// The report over a pair of scratch tables: one block per master row (pipeline "Maestro", in key
// order) with its detail rows (pipeline "Detalle", date then name), read by queries of their own
// on the local store.
class InformeAuxiliar
{
public:
    // `maestro` and `detalle` are the tables' SQL names, `clave` the field that links them.
    InformeAuxiliar(TDatos& datos, const QString& maestro, const QString& detalle, const QString& clave,
                    db::FieldType tipoClave);
    ~InformeAuxiliar();

    // Opens the queries and loads `plantilla` into `informe` with the captions, formats and
    // visibility of `opciones`.
    void preparar(report::Report& informe, const QString& plantilla, const OpcionesInforme& opciones);

    db::Query& maestro() { return *m_maestro; }
    db::Query& detalle() { return *m_detalle; }

private:
    TDatos& m_datos;
    std::unique_ptr<db::Query> m_maestro;
    std::unique_ptr<db::Query> m_detalle;
    std::unique_ptr<db::DataSource> m_fuente;
};

// ---- Company and tariff listings ---------------------------------------------------------------

// The lowest and highest company code (null when there is no company), whatever the companies
// cursor shows.
std::pair<QVariant, QVariant> companiasExtremas(TDatos& datos);

// "Informe Companias.rtm" (detailed) or "Informe Companias2.rtm" (simple), with "L" before the
// extension for the layouts with the practice's letterhead (CHECK_EMPRESA cleared).
QString plantillaCompanias(bool detallado, bool sinMembrete);
inline QString plantillaTarifas()
{
    return QStringLiteral("Informe Tarifas Compania.rtm");
}

// The companies of a code range and the tariff of one company, read by queries of their own.
class InformeCompanias
{
public:
    explicit InformeCompanias(TDatos& datos);
    ~InformeCompanias();

    // The companies whose codes lie in [de, a], in code order; false when there is none.
    bool seleccionarCompanias(qint64 de, qint64 a);
    void prepararCompanias(report::Report& informe, bool detallado, bool sinMembrete);

    // The tariff rows of `compania`, in concept order; false when it has none.
    bool seleccionarTarifas(const QVariant& compania);
    void prepararTarifas(report::Report& informe, bool tresDecimales, bool certificados);

    db::Query& filas() { return *m_filas; }

private:
    TDatos& m_datos;
    std::unique_ptr<db::Query> m_filas;
    QString m_nombreCompania;
};

} // namespace listadosfact

} // namespace velmora
