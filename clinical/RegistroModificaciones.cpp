/*
 * Registers the windows for modified consultations and the P variants of the consultation,
 * history, treatment, patient and report windows.
 */
#include "clinical/ConConsultaDiariaP.h"
#include "clinical/ConHistorial.h"
#include "clinical/ConInformespacientesP.h"
#include "clinical/ConPacientesP.h"
#include "clinical/ConTratamientoConsulta.h"
#include "core/ConMain.h"

namespace velmora {

// The P suffix is part of the registered name and keeps these entries apart from names such as
// THistorial and TTratamientoConsulta, which other functions register with their own classes.
void registrarVentanasModificaciones()
{
    registrarVentana(QStringLiteral("TConsultaModificaciones"),
                     [](QWidget* parent) { return new TConsultaModificaciones(parent); });
    registrarVentana(QStringLiteral("TConsultaDiariaP"),
                     [](QWidget* parent) { return new TConsultaDiariaP(parent); });
    registrarVentana(QStringLiteral("THistorialP"), [](QWidget* parent) { return new THistorialP(parent); });
    registrarVentana(QStringLiteral("TTratamientoConsultaP"),
                     [](QWidget* parent) { return new TTratamientoConsultaP(parent); });
    registrarVentana(QStringLiteral("TPacientesP"), [](QWidget* parent) { return new TPacientesP(parent); });
    registrarVentana(QStringLiteral("TInformespacientesP"),
                     [](QWidget* parent) { return new TInformespacientesP(parent); });
}

} // namespace velmora
