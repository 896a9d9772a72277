#pragma once

#include "core/ConMensajeInformacion.h"
#include "platform/db/Errors.h"
#include "platform/ui/ApplicationErrors.h"

#include <exception>

namespace velmora {

// The application exception handler of the listing dialogs: a conversion error whose message, from
// its first "i" to the end and without the blanks around it, reads "is not a valid date" (a date
// box holding text that is no date) shows message 55 ("Formato de Fecha erróneo"); every other
// error goes to the default error box.
inline void errorAplicacionListado(const std::exception& error)
{
    if (const auto* conversion = dynamic_cast<const db::EConvertError*>(&error)) {
        const QString texto = conversion->message();
        const int i = texto.indexOf(QLatin1Char('i'));
        if (i >= 0 && texto.mid(i).trimmed() == QLatin1String("is not a valid date")) {
            MensajeInformacion->PonerMensaje(55);
            MensajeInformacion->ShowModal();
            return;
        }
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
