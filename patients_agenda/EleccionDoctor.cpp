/*
 * Decides whose agenda is shown and keeps the calendar options and the patient list in step with
 * that doctor. doctorAlAbrir picks between the user's own agenda and the chooser, and
 * elegirDoctorAgenda runs the chooser and passes the result on to the SistemaCalendario filter and
 * the Pacientes filter. The right to choose is read from the current row of Doctores, so that
 * table must stand on the user's row on entry.
 */
#include "patients_agenda/EleccionDoctor.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/Usuarios.h"
#include "patients_agenda/Pacientes.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

namespace velmora {

QString DoctorFiltroPacientes;
quint8 FiltroPacientesPropios = 0;

namespace {

void calendarioDe(TDatos& datos, const QString& doctor)
{
    datos.SistemaCalendario->setFilter(filtroUsuario(doctor));
    datos.SistemaCalendario->setFiltered(true);
}

} // namespace

QString doctorAgenda(TDatos& datos, const QString& usuario)
{
    if (datos.Doctores->Active() && !datos.Doctores->IsEmpty() && datos.DoctoresCITAS_CONSULTA->AsBoolean()) {
        // The earlier pick counts only while the user has the right; an empty one falls through to
        // the user.
        const QString elegido = datos.AuxAgendaDoctorDOCTOR->AsString();
        if (!elegido.isEmpty())
            return elegido;
    }
    return usuario;
}

std::optional<QString> elegirDoctorAgenda(TDatos& datos, const QString& usuario,
                                          const std::function<void()>& elegir)
{
    if (!datos.DoctoresCITAS_CONSULTA->AsBoolean())
        return std::nullopt;
    db::Table& doctores = *datos.Doctores;
    const QString filtro = doctores.Filter();
    QString elegido;
    bool pacientesPropios = false;
    {
        // Doctores goes back to the user's row however the choice ends.
        struct Refiltrar
        {
            db::Table& t;
            QString filtro;
            ~Refiltrar()
            {
                ui::guard([this] {
                    t.setFilter(filtro);
                    t.setFiltered(true);
                });
            }
        } refiltrar{doctores, filtro};
        doctores.setFiltered(false);
        elegir();
        // The picked row has to be read inside this block: once the filter is back, the current
        // row is no longer the chosen doctor's.
        if (!doctores.IsEmpty()) {
            elegido = datos.DoctoresDOCTOR->AsString();
            pacientesPropios = datos.DoctoresPACIENTES_PROPIOS->AsBoolean();
        }
    }
    // Reached when the chooser left no row or a row without a name. doctorAgenda reads the right
    // from Doctores again, so it may be called only after the filter has been restored.
    if (elegido.isEmpty())
        elegido = doctorAgenda(datos, usuario);
    // Both globals must be set before aplicarFiltroPacientesPropios below, which takes the doctor
    // and his right from them.
    if (activo(PacientesPropios)) {
        DoctorFiltroPacientes = elegido;
        FiltroPacientesPropios = pacientesPropios ? 1 : 0;
    }
    calendarioDe(datos, elegido);
    aplicarFiltroPacientesPropios(datos);
    return elegido;
}

QString agendaPropia(TDatos& datos, const QString& usuario)
{
    calendarioDe(datos, usuario);
    return datos.DoctoresDOCTOR->AsString();
}

std::optional<QString> doctorAlAbrir(TDatos& datos, const QString& usuario,
                                     const std::function<void()>& elegir)
{
    if (!datos.DoctoresCITAS_CONSULTA->AsBoolean())
        return std::nullopt;
    // Tested before the chooser, so a hand-off never asks for a doctor.
    if (ProximaVisitaAsignada)
        return agendaPropia(datos, usuario);
    return elegirDoctorAgenda(datos, usuario, elegir);
}

void aplicarFiltroPacientesPropios(TDatos& datos)
{
    if (!activo(PacientesPropios))
        return;
    if (FiltroPacientesPropios == 1) {
        datos.Pacientes->setFilter(filtroPacientesPropios(DoctorFiltroPacientes));
        datos.Pacientes->setFiltered(true);
    } else {
        // Clears what an earlier doctor with the right may have left on the table.
        quitarFiltroPacientesPropios(datos);
    }
}

void quitarFiltroPacientesPropios(TDatos& datos)
{
    if (!activo(PacientesPropios))
        return;
    datos.Pacientes->setFilter(QString());
    datos.Pacientes->setFiltered(false);
}

} // namespace velmora
