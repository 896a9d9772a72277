#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace velmora {

class TDatos;

namespace db {
class Table;
}

// The variant the permit windows open in, set by the questionnaire button that opens them:
// PermisoConductoresNormal 1 for the normal driving report, 0 for the negative or interrupted
// one; PermisoArmasInterrumpido 1 for the negative or interrupted firearms report,
// PermisoArmasSeguridad 1 for the private-security one.
extern int PermisoConductoresNormal;
extern int PermisoArmasInterrumpido;
extern int PermisoArmasSeguridad;

// The six questionnaires of the permit examinations, one table each (Test1 to Test6).
enum class Cuestionario {
    MedicinaInternaC,
    OftalmologicoC,
    PsicologicoC,
    MedicinaInternaA,
    OftalmologicoA,
    PsicologicoA
};

db::Table& tablaCuestionario(TDatos& datos, Cuestionario cuestionario);

// The consultation whose questionnaires and permit records are worked on.
struct ConsultaPermiso
{
    QString paciente;
    QDate fecha;
    bool valida() const { return !paciente.trimmed().isEmpty() && fecha.isValid(); }
};

// The consultation `Consulta` stands on; an invalid one while it is closed or has no row.
ConsultaPermiso consultaEnCurso(TDatos& datos);

// Puts the questionnaire's table on the consultation's row, creating it when it is missing with
// the questionnaire's starting values and `usuario` as its DOCTOR; a row another workstation
// created meanwhile is read instead. True when this call created the row. The table must be open.
bool situarCuestionario(TDatos& datos, Cuestionario cuestionario, const ConsultaPermiso& consulta,
                        const QString& usuario);

// The title line of the questionnaire and permit windows: the patient Pacientes stands on and
// the consultation's date ("JUAN MUÑOZ GARCÍA. 05/03/2026").
QString lineaTitulo(TDatos& datos, const QDate& fecha);

enum class TipoPermiso { Conductores, Armas };

// How a permit window is opened: as the normal report, the negative or interrupted one, or
// (firearms) the private-security one.
enum class VariantePermiso { Normal, Interrumpido, Seguridad };

// The variant the process-wide bytes set for `tipo`.
VariantePermiso varianteActual(TipoPermiso tipo);

db::Table& tablaPermiso(TDatos& datos, TipoPermiso tipo);

// Puts the permit table of `tipo` on the consultation's record and marks it with `variante`:
// driving INTERRUMPIDO "SI" or "NO"; firearms SEGURIDAD "SI" when opened for private security, and
// INTERRUMPIDO "SI" with SEGURIDAD "NO" when opened as interrupted, else INTERRUMPIDO "NO".
// A missing record is created, with every verdict box unticked, the class of permit
// `clasePermiso` (driving), and the next registration number of its counter with the counters'
// current suffix: record and number are stored in one transaction, so the number is never lost
// nor given twice. When another workstation created the record meanwhile, its record is opened
// instead and no number is taken. True when this call created the record. The permit table and
// Contadores must be open.
bool abrirPermiso(TDatos& datos, TipoPermiso tipo, const ConsultaPermiso& consulta, VariantePermiso variante,
                  const QVariant& clasePermiso = {});

// The registration number of a record as the certificates print it: the number's digits
// directly followed by the suffix; empty when there is no number.
QString numeroRegistro(const QVariant& numero, const QString& sufijo);

// The weapon group of a firearms record: empty, "M" or "L", in capitals.
bool grupoArmasValido(const QString& grupo);

} // namespace velmora
