#include "clinical/VentanasClinica.h"

#include "core/ConMain.h"

namespace velmora {

// Each part of the subsystem registers its own windows.
void registrarVentanasConsulta();
void registrarVentanasHistoria();
void registrarVentanasTratamientos();
void registrarVentanasTratamientosConsulta();
void registrarVentanasInformes();
void registrarVentanasListados();

void registrarVentanasClinica()
{
    registrarVentanasConsulta();
    registrarVentanasHistoria();
    registrarVentanasTratamientos();
    registrarVentanasTratamientosConsulta();
    registrarVentanasInformes();
    registrarVentanasListados();
}

} // namespace velmora
