#include "clinical/PacientesConsulta.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/Pacientes.h"
#include "platform/db/Table.h"

#include <QList>

namespace velmora {

void FiltroPacientesConsulta::aplicar(TDatos& datos, const QString& usuario)
{
    if (conFiltroPacientesPropios()) {
        const QString filtro = filtroPacientesPropios(usuario);
        for (db::Table* t : {datos.Pacientes, datos.AuxPacientes}) {
            t->setFiltered(false);
            t->setFilter(filtro);
            t->setFiltered(true);
        }
        m_puesto = true;
    } else if (activo(PacientesPropios)) {
        datos.Pacientes->setFiltered(false);
        datos.Pacientes->setFilter({});
    }
}

void FiltroPacientesConsulta::quitar(TDatos& datos)
{
    QList<db::Table*> tablas;
    if (m_puesto)
        tablas = {datos.Pacientes, datos.AuxPacientes};
    else if (activo(PacientesPropios))
        tablas = {datos.Pacientes};
    for (db::Table* t : tablas) {
        t->setFiltered(false);
        t->setFilter({});
    }
    m_puesto = false;
}

} // namespace velmora
