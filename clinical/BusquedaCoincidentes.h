#pragma once

#include <QString>

namespace velmora {

namespace db {
class Database;
class Query;
} // namespace db

// The search of similar consultations without its window: the consultations that carry a
// diagnosis or a treatment whose name holds some words, or every consultation of the patients who
// have a video or an image whose name holds them.
namespace coincidentes {

// The options of the search, in the order of the dialog's option buttons.
enum class Argumento { Diagnostico, Tratamiento, Video, Imagen };

// The statement of CConsulta for `argumento` and the value of its one parameter :PATRON: a fixed
// statement with one semi-join on the matching rows (by NUMERO_TRATAMIENTO for diagnoses and
// treatments, by CODIGO_PACIENTE for videos and images), the typed words only in the bound
// pattern. Diagnoses and treatments are compared in Spanish upper case on both sides, video and
// image names as typed; "%" and "_" keep their pattern meaning, a backslash is an ordinary
// character. The consultations come in key order (patient, date).
struct Sentencia
{
    QString sql;
    QString patron;
};
Sentencia sentencia(const db::Database& database, Argumento argumento, const QString& texto);

// Rewrites and opens `consulta` (CConsulta) for the words `texto` (blanks around them dropped).
// Returns whether any consultation was found.
bool buscar(db::Query& consulta, Argumento argumento, const QString& texto);


} // namespace coincidentes

} // namespace velmora
