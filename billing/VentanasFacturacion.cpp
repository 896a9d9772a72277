#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

// Each part of the subsystem registers its own windows.
void registrarVentanasCompanias();
void registrarVentanasTarifas();
void registrarVentanasCaja();

void registrarVentanasFacturacion()
{
    registrarVentanasCompanias();
    registrarVentanasTarifas();
    registrarVentanasCaja();
}

} // namespace velmora
