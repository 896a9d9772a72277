#pragma once

#include <exception>

namespace velmora {

// The exception handler of the listing windows: a conversion error saying a typed text "is not a
// valid date" shows information message 55 ("Formato de Fecha erróneo"); any other error goes
// to the default error box.
void errorAplicacionListado(const std::exception& error);

// True when the error is the conversion of a text that is not a date: its message, from its
// first "i" to the end and trimmed, reads "is not a valid date".
bool esErrorFechaNoValida(const std::exception& error);

} // namespace velmora
