/*
 * Reads counters typed by hand and writes back the changed ones. A window takes the stored values
 * with leerContadores, turns each typed text into a number with contadorTecleado, and hands both
 * sets to escribirContadoresCambiados, which compares them and updates the row once.
 */
#include "core/ContadoresEditados.h"

#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/CurrencyEdit.h"

#include <cmath>

namespace velmora {

std::optional<qint64> contadorTecleado(ui::CurrencyEdit& edit)
{
    try {
        edit.readText();
    } catch (const db::EConvertError&) {
        return std::nullopt;
    }
    const double tecleado = edit.value();
    if (!std::isfinite(tecleado))
        return std::nullopt;
    // Halves round away from zero: 2.5 gives 3, while -0.4 gives a zero that passes the range
    // check.
    const double redondeado = std::round(tecleado);
    // A negative counter would hand out codes that are not numbers at all ("000-5").
    if (redondeado < 0 || redondeado > double(kMaximoContador))
        return std::nullopt;
    return qint64(redondeado);
}

ValoresContadores leerContadores(TDatos& datos, const QStringList& campos)
{
    db::Table& contadores = *datos.Contadores;
    // The values as they are stored now, not as this cursor last saw them.
    contadores.Refresh();
    ValoresContadores valores;
    for (const QString& campo : campos) {
        db::Field* f = contadores.FieldByName(campo);
        // An empty table reads as if every field were NULL.
        valores.insert(campo, contadores.IsEmpty() || f->IsNull() ? QVariant() : f->Value());
    }
    return valores;
}

namespace {

bool igual(const QVariant& a, const QVariant& b)
{
    // Invalid, null and empty-text values count as the same; the rest compare as text, so the
    // number 7 equals "7".
    const bool vacioA = !a.isValid() || a.isNull() || a.toString().isEmpty();
    const bool vacioB = !b.isValid() || b.isNull() || b.toString().isEmpty();
    if (vacioA || vacioB)
        return vacioA == vacioB;
    return a.toString() == b.toString();
}

} // namespace

bool escribirContadoresCambiados(TDatos& datos, const ValoresContadores& leidos,
                                 const ValoresContadores& tecleados)
{
    ValoresContadores cambiados;
    // A field absent from leidos compares as NULL, so it is written only if something was typed.
    for (auto it = tecleados.cbegin(); it != tecleados.cend(); ++it)
        if (!igual(it.value(), leidos.value(it.key())))
            cambiados.insert(it.key(), it.value());
    if (cambiados.isEmpty())
        return false;

    db::Table& contadores = *datos.Contadores;
    if (contadores.IsEmpty())
        contadores.Append();
    else
        contadores.Edit();
    try {
        for (auto it = cambiados.cbegin(); it != cambiados.cend(); ++it) {
            db::Field* campo = contadores.FieldByName(it.key());
            if (igual(it.value(), QVariant()))
                campo->Clear();
            else
                campo->setValue(it.value());
        }
        contadores.Post();
    } catch (...) {
        // Takes the table out of edit mode, so a failed write leaves no half-edited row behind.
        if (contadores.State() != db::DataSetState::Browse)
            contadores.Cancel();
        throw;
    }
    return true;
}

} // namespace velmora
