#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"
#include "patients_agenda/ConConfiguracionAgenda.h"
#include "patients_agenda/ConSeleccionarDoctor.h"

namespace velmora {

void registrarVentanasConfiguracionAgenda()
{
    registrarVentana(QStringLiteral("TConfiguracionAgenda"),
                     [](QWidget* parent) { return new TConfiguracionAgenda(parent); });
    registrarVentana(QStringLiteral("TSeleccionarDoctor"),
                     [](QWidget* parent) { return new TSeleccionarDoctor(parent); });
}

} // namespace velmora
