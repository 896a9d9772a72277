// The edition chosen by the build setting VELMORA_EDICION, which is handed to this file alone, so
// that building another edition recompiles only this file.
#include "core/Ediciones.h"

#ifndef VELMORA_EDICION
#error "VELMORA_EDICION must name the edition being built"
#endif

namespace velmora {

namespace {
constexpr std::optional<Edicion> kConstruida = edicionDeNombre(VELMORA_EDICION);
static_assert(kConstruida.has_value(), "VELMORA_EDICION names no edition of the program");
} // namespace

Edicion edicionConstruida()
{
    return *kConstruida;
}

} // namespace velmora
