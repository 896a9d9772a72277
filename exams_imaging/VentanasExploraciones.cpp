#include "exams_imaging/VentanasExploraciones.h"

namespace velmora {

void registrarVentanasExploraciones()
{
    // Each part of the subsystem registers its own windows here as it is built.
}

} // namespace velmora
