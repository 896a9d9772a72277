#pragma once

#include "platform/os/ExternalProgram.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>

namespace velmora {

class TDatos;

namespace audiometria {

// The pathways and ears of the thresholds, as rows on screen (air right, air left, bone right,
// bone left), and the nine frequencies, as columns.
extern const QStringList kCurvas;
extern const QStringList kFrecuencias;
// The threshold field of row `fila` and column `columna` ("125AD").
QString campoUmbral(int fila, int columna);

// Where Ctrl with an arrow key moves from the threshold of (fila, columna), as (fila, columna);
// (-1, -1) when it stays. Right and Left go in reading order (Right from the last threshold to
// the first, Left from the first nowhere), Down to the next row (from the last row to the first),
// Up to the row before (from the first row nowhere).
enum class Flecha { Derecha, Izquierda, Arriba, Abajo };
std::pair<int, int> vecino(int fila, int columna, Flecha flecha);

// The next value of the Weber test at a click: "MAYOR", "MENOR", "IGUAL", then "MAYOR" again
// (an empty or unknown value becomes "MAYOR").
QString siguienteWeber(const QString& valor);
// The next value of the Rinne test at a click: "MAS", "MENOS", then "MAS" again.
QString siguienteRinne(const QString& valor);

// The number of the audiometry of a consultation: its date as two-digit day, month and year,
// then the patient's code, at most 16 characters (10/12/2026 and "00042": "10122600042").
QString numeroAudiometria(const QDate& fecha, const QString& paciente);

// Makes sure the consultation of `paciente` on `fecha`, on which Consulta stands, has its
// audiometry row, and returns its number. A consultation without a number gets it, and its new
// row, in one transaction, while the consultation's row stays locked: two workstations opening
// it at once make one row. A consultation whose field already holds something (its number, or
// the status the agenda-notes edition keeps there) keeps it; the row of the computed number is
// appended when it is missing. Errors are thrown; nothing is then written.
QString prepararAudiometria(TDatos& datos, const QString& paciente, const QDate& fecha);

// Writes, in section "Sesion" of "Sistema.ini" in `carpetaPrograma`, the keys "Audiometria" (the
// number) and "PacienteAudiometria" (the caption of the audiometry window); the other keys stay.
// False, with the reason in `error`, when the file cannot be written.
bool anotarAudiometria(const QString& carpetaPrograma, const QString& numero, const QString& titulo,
                       QString* error = nullptr);

// "Ver Audiometría" on the audiometry on which Audiometrias stands: marks it as handed over
// (DATOS), then starts "Audiometria.exe" of `carpetaPrograma`, with that folder as its working
// folder, without waiting for it. When the program cannot start, DATOS goes back to what it was
// and the result carries the reason.
os::StartResult verAudiometria(TDatos& datos, const QString& carpetaPrograma);

} // namespace audiometria

} // namespace velmora
