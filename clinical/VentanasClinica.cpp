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
// The history of modifications and its read-only viewers.
void registrarVentanasModificaciones();

void registrarVentanasClinica()
{
    registrarVentanasConsulta();
    registrarVentanasHistoria();
    registrarVentanasTratamientos();
    registrarVentanasTratamientosConsulta();
    registrarVentanasInformes();
    registrarVentanasListados();
    registrarVentanasModificaciones();
}

} // namespace velmora
