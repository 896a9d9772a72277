#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace velmora {

class TDatos;

namespace db {
class Table;
}

namespace report {
class Report;
}

// Report types (Informes: a unique upper-case name and a rich text) and the reports of a
// consultation made from them (InformesPacientes: one per type and consultation, keyed by
// patient, consultation key and type name).

// The name a new type is stored with until the person gives it another.
inline const QString kInformeSinNombre = QStringLiteral("INFORME SIN NOMBRE");

// A type name as it is stored: upper case (ñ and accented letters too), blanks around removed.
QString nombreTipoInforme(const QString& tecleado);

// The NOMBRE_INFORME of every row `tabla` shows (its index, range and filter), in its order; the
// table keeps its row.
QStringList nombresInformes(db::Table& tabla);
// Every type name, in the Spanish order of the names.
QStringList tiposInforme(TDatos& datos);

// Stores a new type named kInformeSinNombre at once and leaves Informes on it. When the store
// refuses it (a type of that name exists) nothing is stored and the error goes on.
void crearTipoInforme(TDatos& datos);

// What storing a type's name gave.
enum class NombreTipo {
    Guardado,   // the name and the text are stored
    SinNombre,  // the name was empty: the text is stored under the name it had
    NombreUsado // another type has the name: the text is stored under the name it had
};
// Stores `tecleado` as the name of the type on which Informes stands, with the text typed into
// the row. An empty name, or one another type holds, keeps the stored name.
NombreTipo guardarTipoInforme(TDatos& datos, const QString& tecleado);

// Whether the data folder's file named like type `nombre` may go with the type: a plain name (no
// "/" or "\", not "." or ".."), of a regular file in `carpeta`, that is none of the store's own
// files, nor a picture or clip the tables refer to.
bool ficheroDeTipoBorrable(TDatos& datos, const QString& carpeta, const QString& nombre);
// Deletes type `nombre` (found by its key) and then, when ficheroDeTipoBorrable allows it, the
// file of that name in `carpeta`. The reports made from the type stay. False when there is no
// such type.
bool borrarTipoInforme(TDatos& datos, const QString& carpeta, const QString& nombre);

// The types the consultation on which InformesPacientes is ranged has no report of, in the
// Spanish order of the names.
QStringList tiposLibres(TDatos& datos);

// What adding a report gave.
enum class AltaInforme {
    Anadido,  // stored, numbered, InformesPacientes on it
    YaExiste, // the consultation has a report of that type (another workstation added it)
    SinTipo   // there is no such type any more
};
// Adds to the consultation of `paciente` on `fecha` a report of type `tipo` with the type's text
// and the next report number, in one transaction with the check of the consultation under its
// hold (RegistrosConsulta::bloquear): when anything fails, a consultation gone or closed by
// another user included, nothing is stored and no number is used. InformesPacientes is left on
// the new report.
AltaInforme anadirInforme(TDatos& datos, const QString& paciente, const QDate& fecha, const QString& tipo);

// The consultation's report `nombre` found again by its key and deleted, in one transaction with
// the check of the consultation (of `paciente` on `fecha`) under its hold
// (RegistrosConsulta::bloquear): a consultation gone, or closed by another user, throws, nothing
// deleted. False when the report is no longer there. InformesPacientes keeps its conditions.
bool borrarInforme(TDatos& datos, const QString& paciente, const QDate& fecha, const QString& nombre);
// Posts the report InformesPacientes is editing (its text set by the caller) in one transaction
// with the same check of its consultation; a refusal throws and leaves the edit in hand.
void guardarInforme(TDatos& datos, const QString& paciente, const QDate& fecha);

// The layouts of the printed type and report: without the company's data ("Crear Impreso.rtm",
// "Impreso Pacientes.rtm") or with it (the same names with "2").
QString plantillaTipoInforme(bool sinDatosEmpresa);
QString plantillaInformePaciente(bool sinDatosEmpresa);
// Loads the type's layout and binds Informes, limited by its key to type `nombre`, and Empresas.
void prepararImpresionTipoInforme(report::Report& informe, TDatos& datos, const QString& nombre);
// Loads the report's layout and binds InformesAux (the report's text) and Empresas.
void prepararImpresionInformePaciente(report::Report& informe, TDatos& datos);

} // namespace velmora
