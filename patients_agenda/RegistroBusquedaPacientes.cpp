/*
 * Pairs window names with functions that build them, for windows about a patient and his data.
 * Nothing is built while registering: a window comes into being when its function is called with a
 * parent widget.
 */
#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"
#include "patients_agenda/ConAgendaPaciente.h"
#include "patients_agenda/ConAntecedentesPaciente.h"
#include "patients_agenda/ConBusquedaPacientes.h"
#include "patients_agenda/ConContadores.h"
#include "patients_agenda/ConDoctorAsignado.h"
#include "patients_agenda/ConPacientesAbreviados.h"
#include "patients_agenda/ConVerConsultasAnteriores.h"

namespace velmora {

namespace {

// Ventana has to derive from ui::FormBase and take a QWidget pointer in its constructor, or the
// instantiation does not compile.
template <class Ventana> ui::FormBase* crear(QWidget* parent)
{
    return new Ventana(parent);
}

} // namespace

void registrarVentanasBusquedaPacientes()
{
    registrarVentana(QStringLiteral("TBusquedaPacientes"), crear<TBusquedaPacientes>);
    registrarVentana(QStringLiteral("TPacientesAbreviados"), crear<TPacientesAbreviados>);
    registrarVentana(QStringLiteral("TAntecedentesPaciente"), crear<TAntecedentesPaciente>);
    registrarVentana(QStringLiteral("TAgendaPaciente"), crear<TAgendaPaciente>);
    registrarVentana(QStringLiteral("TDoctorAsignado"), crear<TDoctorAsignado>);
    // TContadores supplies its own function, so crear has no part in opening it.
    registrarVentana(QStringLiteral("TContadores"), TContadores::abrir);
    registrarVentana(QStringLiteral("TVerConsultasAnteriores"), crear<TVerConsultasAnteriores>);
}

} // namespace velmora
