#pragma once

#include "clinical/RegistrosConsulta.h"

#include <QColor>
#include <QStringList>
#include <optional>

namespace velmora {

class TDatos;

// What the daily consultation offers on a consultation: its sections, and the status the agenda-notes
// edition marks it with.

// The sections the daily consultation opens on the selected consultation.
enum class SeccionConsulta {
    Historial,
    HistoriaActual,
    PruebasConsulta, // complementary explorations
    Trabajos,        // the dental edition's works, in place of the complementary explorations
    Exploracion,
    DiagnosticoTratamiento,
    Informes,
};

// The lines of the section list: the reduced edition's three, or the six of the dental or the
// medical edition.
QStringList textosSecciones(bool reducida, bool dental);
// The section on line `linea` of that list; none off its lines.
std::optional<SeccionConsulta> seccionConsulta(bool reducida, bool dental, int linea);
// The line of that list function key `tecla` (a Qt::Key) opens: F5, F6, F7, F8, F11 and F12 in
// order, in the reduced edition only F5, F6 and F12; none for any other key.
std::optional<int> lineaSeccionTecla(int tecla, bool reducida);
// The edit-rights state section `seccion` opens under for a consultation in state `estado`: the
// history of all consultations and the exploration copy nothing into the history of
// modifications, so only another user's closing counts for them; the others take it as it is.
EstadoConsulta estadoSeccion(SeccionConsulta seccion, EstadoConsulta estado);

// The colour of the "Causa Baja" indicator for a consultation's status as stored (agenda-notes
// edition): "1" "Causa Baja" red, "2" "NO Causa Baja" white, "3" "Causa Alta" lime; none for any
// other value.
std::optional<QColor> colorCausaBaja(const QString& valor);
// Stores status `valor` on the consultation Consulta stands on; a write that fails leaves the row
// as it was and throws.
void ponerCausaBaja(TDatos& datos, const QString& valor);

} // namespace velmora
