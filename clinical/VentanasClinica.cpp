#include "clinical/VentanasClinica.h"

#include "core/ConMain.h"

namespace velmora {

// Each part of the subsystem registers its own windows.
void registrarVentanasConsulta();

void registrarVentanasClinica()
{
    registrarVentanasConsulta();
}

} // namespace velmora
