/*
 * Tells a badly typed date from other errors by the exception's type and text, and chooses the
 * message box accordingly.
 */
#include "core/ErrorListado.h"
#include "core/ConMensajeInformacion.h"
#include "platform/db/Errors.h"
#include "platform/ui/ApplicationErrors.h"

namespace velmora {

bool esErrorFechaNoValida(const std::exception& error)
{
    const auto* conversion = dynamic_cast<const db::EConvertError*>(&error);
    if (!conversion)
        return false;
    const QString texto = conversion->message();
    // In "'31/02/2020' is not a valid date" the first "i" opens "is", so the quoted value drops
    // out of the comparison.
    const int i = texto.indexOf(QLatin1Char('i'));
    return i >= 0 && texto.mid(i).trimmed() == QLatin1String("is not a valid date");
}

void errorAplicacionListado(const std::exception& error)
{
    if (esErrorFechaNoValida(error)) {
        MensajeInformacion->PonerMensaje(55);
        MensajeInformacion->ShowModal();
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
