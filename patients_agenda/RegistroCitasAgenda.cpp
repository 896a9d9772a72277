/*
 * Pairs the names of the appointment windows, the automatic booking's dialogs among them, with
 * lambdas that build them. A window is constructed when its lambda is called, with the parent it
 * is given then.
 */
#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"
#include "patients_agenda/ConCitaAsignada.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/ConInsertarHoraManualmente.h"
#include "patients_agenda/ConObservacionesAgenda.h"
#include "patients_agenda/ConPreferenciasPaciente.h"

namespace velmora {

void registrarVentanasCitasAgenda()
{
    // The lambdas capture nothing, so they stay usable after this function has returned. The name
    // is plain text that the compiler does not check against the class.
    registrarVentana(QStringLiteral("TCitasAgenda"),
                     [](QWidget* parent) { return new TCitasAgenda(parent); });
    registrarVentana(QStringLiteral("TInsertarHoraManualmente"),
                     [](QWidget* parent) { return new TInsertarHoraManualmente(parent); });
    registrarVentana(QStringLiteral("TObservacionesAgenda"),
                     [](QWidget* parent) { return new TObservacionesAgenda(parent); });
    // The automatic booking's dialogs.
    registrarVentana(QStringLiteral("TPreferenciasPaciente"),
                     [](QWidget* parent) { return new TPreferenciasPaciente(parent); });
    registrarVentana(QStringLiteral("TCitaAsignada"),
                     [](QWidget* parent) { return new TCitaAsignada(parent); });
}

} // namespace velmora
