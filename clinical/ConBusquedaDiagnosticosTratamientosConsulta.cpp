/*
 * Variant of the catalogue search that sends the pick to the lists of the window that opened it,
 * leaving the Diagnosticos table where it is. Its FormClose replaces the base one and talks to the
 * parent through VentanaListasConsulta; with a parent of another kind it just closes the queries.
 */
#include "clinical/ConBusquedaDiagnosticosTratamientosConsulta.h"

#include "clinical/ConTratamiento.h"
#include "clinical/TratamientosConsulta.h"
#include "core/Datos.h"

#include <QRadioButton>

namespace velmora {

TBusquedaDiagnosticosTratamientosConsulta::TBusquedaDiagnosticosTratamientosConsulta(QWidget* parent)
    : TBusquedaDiagnosticosTratamientos(QStringLiteral("BusquedaDiagnosticosTratamientosConsulta"),
                                        QStringLiteral("TBusquedaDiagnosticosTratamientosConsulta"), 101,
                                        parent),
      m_listas(dynamic_cast<VentanaListasConsulta*>(parent))
{
    BCIE->hide();
    if (m_listas)
        m_listas->FilaTratamientoBuscado = -1;
}

TBusquedaDiagnosticosTratamientosConsulta::~TBusquedaDiagnosticosTratamientosConsulta() = default;

void TBusquedaDiagnosticosTratamientosConsulta::FormClose()
{
    cerrarConsultas();
    if (!m_listas || claveElegida().isEmpty())
        return;
    // Negative when the diagnosis is not in the window's list, so there is no line to select.
    const int diagnostico = ordenDiagnosticoEnLista(*Datos, diagnosticoElegido());
    if (diagnostico < 0)
        return;
    if (opcionElegida() != OpcionCatalogo::Tratamiento) {
        m_listas->irADiagnostico(diagnostico, false);
        return;
    }
    ConservarTratamientoBuscado = 1;
    // Set before irADiagnostico, because showing the treatments is what selects this row.
    m_listas->FilaTratamientoBuscado = ordenTratamientoEnLista(*Datos, diagnosticoElegido(), claveElegida());
    m_listas->irADiagnostico(diagnostico, true);
}

} // namespace velmora
