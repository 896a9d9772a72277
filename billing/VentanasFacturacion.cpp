/*
 * Gathers the registration of the billing windows behind one call, so that its caller need not
 * know the separate parts. The part functions are declared here by hand: a new part needs its
 * declaration and its call, and a declaration alone registers nothing.
 */
#include "billing/VentanasFacturacion.h"

#include "core/ConMain.h"

namespace velmora {

// Each part of the subsystem registers its own windows.
void registrarVentanasCompanias();
void registrarVentanasTarifas();
void registrarVentanasCaja();
void registrarVentanasCobro();
void registrarVentanasProximaConsulta();
void registrarVentanasLineasCobro();
void registrarVentanasComisionesCobro();
void registrarVentanasPresupuestos();
void registrarVentanasTrabajos();
void registrarVentanasListadosFacturacion();

void registrarVentanasFacturacion()
{
    registrarVentanasCompanias();
    registrarVentanasTarifas();
    registrarVentanasCaja();
    registrarVentanasCobro();
    registrarVentanasProximaConsulta();
    registrarVentanasLineasCobro();
    registrarVentanasComisionesCobro();
    registrarVentanasPresupuestos();
    registrarVentanasTrabajos();
    registrarVentanasListadosFacturacion();
}

} // namespace velmora
