/*
 * Registers the treatment windows, including the search over diagnoses and treatments, by name.
 */
#include "clinical/ConBusquedaDiagnosticosTratamientos.h"
#include "clinical/ConNombretratamiento.h"
#include "clinical/ConTextoTratamiento.h"
#include "clinical/ConTratamiento.h"
#include "core/ConMain.h"

namespace velmora {

// The lambdas capture nothing, so they stay valid after this function returns and depend on no
// state from the moment of registration.
void registrarVentanasTratamientos()
{
    registrarVentana(QStringLiteral("TTratamiento"),
                     [](QWidget* parent) { return new TTratamiento(parent); });
    registrarVentana(QStringLiteral("TNombretratamiento"),
                     [](QWidget* parent) { return new TNombretratamiento(parent); });
    registrarVentana(QStringLiteral("TTextoTratamiento"),
                     [](QWidget* parent) { return new TTextoTratamiento(parent); });
    registrarVentana(QStringLiteral("TBusquedaDiagnosticosTratamientos"),
                     [](QWidget* parent) { return new TBusquedaDiagnosticosTratamientos(parent); });
}

} // namespace velmora
