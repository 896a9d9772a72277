/*
 * Registers the windows for treatment and diagnosis listings, treatment statistics and the search
 * for matches.
 */
#include "clinical/ConBusquedaCoincidentes.h"
#include "clinical/ConEstadisticaTratamientos.h"
#include "clinical/ConListadoDiagnosticos.h"
#include "clinical/ConListadoTratamientos.h"
#include "core/ConMain.h"

namespace velmora {

// The names are plain strings that the compiler does not compare with the classes, so renaming a
// class means checking its string by hand.
void registrarVentanasListados()
{
    registrarVentana(QStringLiteral("TListadoTratamientos"),
                     [](QWidget* parent) { return new TListadoTratamientos(parent); });
    registrarVentana(QStringLiteral("TListadoDiagnosticos"),
                     [](QWidget* parent) { return new TListadoDiagnosticos(parent); });
    registrarVentana(QStringLiteral("TEstadisticaTratamientos"),
                     [](QWidget* parent) { return new TEstadisticaTratamientos(parent); });
    registrarVentana(QStringLiteral("TBusquedaCoincidentes"),
                     [](QWidget* parent) { return new TBusquedaCoincidentes(parent); });
}

} // namespace velmora
