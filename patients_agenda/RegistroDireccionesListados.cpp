/*
 * Pairs the names of the address book and the two patient listings with lambdas that build their
 * windows on demand.
 */
#include "core/ConMain.h"
#include "patients_agenda/ConAgendaDirecciones.h"
#include "patients_agenda/ConListadoPacientes.h"
#include "patients_agenda/ConListadoPacientesNoPresentados.h"
#include "patients_agenda/VentanasPacientesAgenda.h"

namespace velmora {

void registrarVentanasDireccionesListados()
{
    // The declared return type makes the lambda yield the base pointer; without it the type would
    // be deduced as TAgendaDirecciones.
    registrarVentana(QStringLiteral("TAgendaDirecciones"),
                     [](QWidget* parent) -> ui::FormBase* { return new TAgendaDirecciones(parent); });
    registrarVentana(QStringLiteral("TListadoPacientes"),
                     [](QWidget* parent) -> ui::FormBase* { return new TListadoPacientes(parent); });
    registrarVentana(QStringLiteral("TListadoPacientesNoPresentados"), [](QWidget* parent) -> ui::FormBase* {
        return new TListadoPacientesNoPresentados(parent);
    });
}

} // namespace velmora
