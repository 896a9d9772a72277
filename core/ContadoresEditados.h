#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace velmora {

class TDatos;

namespace ui {
class CurrencyEdit;
}

// Counters of the one-row table Contadores typed by hand. Every workstation takes patient codes
// and invoice numbers from that row, so the windows that edit it show its values unbound and
// write only what was changed, in one short update under the row's lock.

// The largest value a counter takes.
constexpr qint64 kMaximoContador = 2147483647;

// The counter typed into `edit`, rounded to a whole number; nullopt when the text is not a
// number or the number is outside 0 .. kMaximoContador.
std::optional<qint64> contadorTecleado(ui::CurrencyEdit& edit);

// Values of Contadores' fields by field name (a NULL field: an invalid QVariant).
using ValoresContadores = QMap<QString, QVariant>;

// The fields `campos` of Contadores as stored now. Contadores must be open.
ValoresContadores leerContadores(TDatos& datos, const QStringList& campos);

// Writes into Contadores the fields of `tecleados` whose value differs from the one in `leidos`
// (what the window showed), in one edit of the row: the edit re-reads the row under its lock,
// so the fields not changed keep what other workstations wrote meanwhile. Returns whether it
// wrote. Throws the engine's errors ("Record locked by another user.") with nothing written.
bool escribirContadoresCambiados(TDatos& datos, const ValoresContadores& leidos,
                                 const ValoresContadores& tecleados);

} // namespace velmora
