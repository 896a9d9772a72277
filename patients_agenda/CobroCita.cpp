#include "patients_agenda/CobroCita.h"

#include "core/Datos.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

namespace velmora {

CobroCita::CobroCita(TDatos& datos) : m_datos(datos), m_pacientesFiltrados(datos.Pacientes->Filtered()) {}

CobroCita::~CobroCita()
{
    ui::guard([this] {
        db::Table& consulta = *m_datos.Consulta;
        db::Table& pacientes = *m_datos.Pacientes;
        if (consulta.Active() && consulta.rangeActive())
            consulta.CancelRange();
        pacientes.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
        if (m_pacientesFiltrados && !pacientes.Filtered())
            pacientes.setFiltered(true);
    });
}

bool CobroCita::situarConsulta(const QString& paciente, const QDate& visita)
{
    db::Table& consulta = *m_datos.Consulta;
    if (!consulta.Active())
        consulta.Open();
    if (!consulta.IndexName().isEmpty())
        consulta.setIndexName(QString());
    consulta.SetRange({paciente, visita}, {paciente, visita});
    consulta.First();
    return !consulta.IsEmpty();
}

void CobroCita::sellarConsulta()
{
    if (!m_datos.ConsultaUSUARIO->IsNull())
        return;
    db::Table& consulta = *m_datos.Consulta;
    try {
        consulta.Edit();
        m_datos.ConsultaUSUARIO->setAsString(m_datos.DoctoresCONFIGURAR_AGENDA->AsBoolean()
                                                 ? m_datos.AuxAgendaDoctorDOCTOR->AsString()
                                                 : m_datos.AuxAgendaConsultaUSUARIO->AsString());
        consulta.Post();
    } catch (...) {
        if (consulta.State() != db::DataSetState::Browse)
            consulta.Cancel();
        throw;
    }
}

bool CobroCita::situarCompania(const QString& paciente)
{
    db::Table& pacientes = *m_datos.Pacientes;
    if (m_pacientesFiltrados)
        pacientes.setFiltered(false);
    pacientes.setIndexName(QString());
    const bool pacienteEncontrado = pacientes.FindKey({paciente});
    const QVariant compania = pacienteEncontrado ? m_datos.PacientesCOMPANIA->Value() : QVariant();
    db::Table& companias = *m_datos.Companias;
    if (!companias.IndexName().isEmpty())
        companias.setIndexName(QString());
    return !compania.isNull() && companias.FindKey({compania});
}

bool ponerProximaVisita(TDatos& datos, const QString& paciente, const QDate& fecha)
{
    db::Table& pacientes = *datos.Pacientes;
    if (paciente.isEmpty() || !pacientes.Locate(QStringLiteral("CODIGO_PACIENTE"), {paciente}))
        return false;
    pacientes.Edit();
    pacientes.FieldByName(QStringLiteral("PROXIMA_VISITA"))->setAsDate(fecha);
    pacientes.Post();
    return true;
}

} // namespace velmora
