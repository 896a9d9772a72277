/*
 * Pairs the names of the agenda's configuration windows with lambdas that build them: the doctor's
 * selection, the timetables, the options and the deletion of appointments. Registering constructs
 * none of them, and each call of a lambda makes a new window under the parent it receives.
 */
#include "patients_agenda/VentanasPacientesAgenda.h"

#include "core/ConMain.h"
#include "patients_agenda/ConBorrarCitas.h"
#include "patients_agenda/ConColoresDiasAgenda.h"
#include "patients_agenda/ConConfiguracionAgenda.h"
#include "patients_agenda/ConConfigurarAgenda.h"
#include "patients_agenda/ConSeleccionarDoctor.h"
#include "patients_agenda/ConVerAmpliarHorario.h"
#include "patients_agenda/ConVerHorarioConfiguracionAgenda.h"

namespace velmora {

void registrarVentanasConfiguracionAgenda()
{
    // Text and class are written separately here, so renaming a class means changing its text by
    // hand, together with whatever asks for the window by that name.
    registrarVentana(QStringLiteral("TConfiguracionAgenda"),
                     [](QWidget* parent) { return new TConfiguracionAgenda(parent); });
    registrarVentana(QStringLiteral("TSeleccionarDoctor"),
                     [](QWidget* parent) { return new TSeleccionarDoctor(parent); });
    registrarVentana(QStringLiteral("TVerHorarioConfiguracionAgenda"),
                     [](QWidget* parent) { return new TVerHorarioConfiguracionAgenda(parent); });
    registrarVentana(QStringLiteral("TVerAmpliarHorario"),
                     [](QWidget* parent) { return new TVerAmpliarHorario(parent); });
    // The agenda options, their colours and the deletion of old appointments.
    registrarVentana(QStringLiteral("TConfigurarAgenda"),
                     [](QWidget* parent) { return new TConfigurarAgenda(parent); });
    registrarVentana(QStringLiteral("TColoresDiasAgenda"),
                     [](QWidget* parent) { return new TColoresDiasAgenda(parent); });
    registrarVentana(QStringLiteral("TBorrarCitas"),
                     [](QWidget* parent) { return new TBorrarCitas(parent); });
}

} // namespace velmora
