/*
 * Runs the window registration of five subsystems in turn; main calls it once, before
 * ejecutarPrograma, so the windows are registered by the time the program runs.
 */
#include "app/VentanasPrograma.h"

#include "billing/VentanasFacturacion.h"
#include "clinical/VentanasClinica.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "patients_agenda/VentanasPacientesAgenda.h"
#include "store/VentanasAlmacen.h"

namespace velmora {

void registrarVentanasPrograma()
{
    registrarVentanasPacientesAgenda();
    registrarVentanasFacturacion();
    registrarVentanasClinica();
    registrarVentanasExploraciones();
    registrarVentanasAlmacen();
}

} // namespace velmora
