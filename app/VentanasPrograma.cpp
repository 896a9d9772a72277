#include "app/VentanasPrograma.h"

#include "billing/VentanasFacturacion.h"
#include "clinical/VentanasClinica.h"
#include "patients_agenda/VentanasPacientesAgenda.h"

namespace velmora {

void registrarVentanasPrograma()
{
    registrarVentanasPacientesAgenda();
    registrarVentanasFacturacion();
    registrarVentanasClinica();
}

} // namespace velmora
