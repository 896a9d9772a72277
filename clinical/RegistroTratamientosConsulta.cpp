/*
 * Registers the windows for the treatment within a consultation, its modified text and its search.
 */
#include "clinical/ConBusquedaDiagnosticosTratamientosConsulta.h"
#include "clinical/ConTextoTratamientoModificado.h"
#include "clinical/ConTratamientoConsulta.h"
#include "core/ConMain.h"

namespace velmora {

// These names differ from those in registrarVentanasTratamientos only by their endings, so a
// shortened string would name another window.
void registrarVentanasTratamientosConsulta()
{
    registrarVentana(QStringLiteral("TTratamientoConsulta"),
                     [](QWidget* parent) { return new TTratamientoConsulta(parent); });
    registrarVentana(QStringLiteral("TTextoTratamientoModificado"),
                     [](QWidget* parent) { return new TTextoTratamientoModificado(parent); });
    registrarVentana(QStringLiteral("TBusquedaDiagnosticosTratamientosConsulta"),
                     [](QWidget* parent) { return new TBusquedaDiagnosticosTratamientosConsulta(parent); });
}

} // namespace velmora
