#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace velmora {

class TDatos;

namespace db {
class Table;
}
namespace report {
class Report;
}

// The clinical history of a consultation (Consulta.CONSULTA, rich text) without its windows.

// Whether a stored history holds no text: an empty field, or rich text without any character.
bool historiaVacia(const QString& guardada);

// The file loaded into every new history ("CAPTURAR HISTORIAL" of "Sistema.ini", kept in
// FicheroCapturaHistoria); empty when there is none ("NO", or nothing).
QString ficheroCaptura();
// Whether an opening of the current history loads the capture file: there is one, the history
// may be changed, and it holds no text yet (a history already written is never replaced).
bool capturarAlAbrir(bool editable, const QString& guardada);
// Makes `fichero` the file captured from now on: "Sistema.ini" beside the program gets it under
// "Sesion" / "CAPTURAR HISTORIAL", with every other setting as it was, and
// FicheroCapturaHistoria is read back from it. Throws os::EWriteError when the file cannot be
// written (the setting then stays as it was).
void capturarSiempre(const QString& carpetaPrograma, const QString& fichero);

// The line above the current history: name, surnames and the consultation's date; in the
// agenda-notes edition the birth date first (when there is one).
QString tituloHistoriaActual(const QString& nombre, const QString& apellidos, const QString& fecha,
                             const QDate& nacimiento, bool notasAgenda);
// The line above one consultation's history in the history of all consultations.
QString tituloHistorial(const QString& nombre, const QString& apellidos, const QString& motivo);

// The tabs of the history of all consultations: at most this many.
inline constexpr int kHojasHistorial = 30;
// The dates of the consultations `consulta` holds within its range (one patient's), oldest
// first; past `maximo`, the newest `maximo` of them, so that the latest histories stay within
// reach. Consulta ends on the newest.
QList<QDate> fechasHistorial(db::Table& consulta, int maximo = kHojasHistorial);

// The layouts of the printed histories, without or with the company's header.
QString plantillaHistoriaActual(bool sinDatosEmpresa);
QString plantillaHistorial(bool sinDatosEmpresa);
// Loads `plantilla`, binds `consulta` (Consulta when none; the history of modifications gives
// ConsultaP) as its "Consulta" pipeline and Empresas to it, and puts `titulo` in its title.
void prepararImpresionHistoria(report::Report& informe, TDatos& datos, const QString& plantilla,
                               const QString& titulo, db::Table* consulta = nullptr);

} // namespace velmora
