#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/ConInsertarHoraManualmente.h"
#include "patients_agenda/ConObservacionesAgenda.h"

namespace velmora {

void registrarVentanasCitasAgenda()
{
    registrarVentana(QStringLiteral("TCitasAgenda"),
                     [](QWidget* parent) { return new TCitasAgenda(parent); });
    registrarVentana(QStringLiteral("TInsertarHoraManualmente"),
                     [](QWidget* parent) { return new TInsertarHoraManualmente(parent); });
    registrarVentana(QStringLiteral("TObservacionesAgenda"),
                     [](QWidget* parent) { return new TObservacionesAgenda(parent); });
}

} // namespace velmora
