#include "patients_agenda/CobroCita.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "patients_agenda/SalaEspera.h"
#include "platform/db/CursorState.h"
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

namespace {

// Pacientes on `paciente` by its primary key with the list's filter lifted while `trabajo` runs;
// false, and `trabajo` not run, when there is no such patient.
template <typename Trabajo> bool conPacientePorClave(TDatos& datos, const QString& paciente, Trabajo trabajo)
{
    if (paciente.isEmpty())
        return false;
    const db::OpenedForScope abierta(*datos.Pacientes);
    db::Table& pacientes = *datos.Pacientes;
    const db::CursorState estado(pacientes);
    pacientes.setFiltered(false);
    pacientes.setIndexName(QString());
    if (!pacientes.FindKey({paciente}))
        return false;
    trabajo(pacientes);
    return true;
}

} // namespace

QDate proximaVisita(TDatos& datos, const QString& paciente)
{
    // Read by the key: the shared Pacientes cursor stays where the windows left it.
    if (paciente.isEmpty())
        return {};
    const QVariant fecha = camposPaciente(datos, paciente, QStringLiteral("PROXIMA_VISITA")).value(0);
    return datos.Database1->fromSql(db::FieldType::Date, fecha).toDate();
}

bool ponerProximaVisita(TDatos& datos, const QString& paciente, const QDate& fecha)
{
    return conPacientePorClave(datos, paciente, [&](db::Table& pacientes) {
        pacientes.Edit();
        try {
            datos.PacientesPROXIMA_VISITA->setAsDate(fecha);
            pacientes.Post();
        } catch (...) {
            if (pacientes.State() != db::DataSetState::Browse)
                pacientes.Cancel();
            throw;
        }
    });
}

namespace {

// The charge of the visit of `paciente` AgendaConsulta stands on; false when it was not done.
bool cobrarVisita(TDatos& datos, const QString& paciente, const QDate& fecha, const QString& hora,
                  const QString& doctor, const std::function<bool()>& cobrar)
{
    // AgendaConsulta stands on the appointment; the visit's date is the appointment's.
    const QDate visita(int(datos.AgendaConsultaANIO->AsInteger()), int(datos.AgendaConsultaMES->AsInteger()),
                       int(datos.AgendaConsultaDIA->AsInteger()));
    SalaEspera sala(datos);
    CobroCita cobro(datos);
    if (!cobro.situarConsulta(paciente, visita)) {
        if (CobrarSinConsulta != QLatin1String("SI")) {
            MensajeInformacion->PonerMensaje(96);
            MensajeInformacion->ShowModal();
            return false;
        }
        // Charging without a consultation: an empty one is created for the charge's lines.
        sala.crearConsulta(paciente, visita, QString());
        if (!cobro.situarConsulta(paciente, visita))
            return false;
    }
    cobro.sellarConsulta();
    {
        ReclamoTabla companias(*datos.Companias, QStringLiteral("ConsultaDiaria"));
        if (!cobro.situarCompania(paciente)) {
            // Nothing can be charged without a company, yet the visit is over all the same.
            MensajeInformacion->PonerMensaje(66);
            MensajeInformacion->ShowModal();
        } else {
            // The charge window reads the appointment's doctor from the current AgendaConsulta row.
            if (!sala.situarCita(fecha, hora, doctor))
                return false;
            if (!cobrar())
                return false;
        }
    }
    // The queue is claimed for the command only; the daily consultation may hold it meanwhile.
    ReclamoTabla cola(*datos.AuxPacientes, QStringLiteral("CitasAgenda"));
    sala.finalizarCita(fecha, hora, doctor);
    return true;
}

} // namespace

QString cobrarCita(TDatos& datos, const QDate& fecha, const QString& hora, const QString& doctor,
                   const std::function<bool()>& cobrar)
{
    SalaEspera sala(datos);
    if (hora.isEmpty() || !sala.situarCita(fecha, hora, doctor))
        return {};
    const QString paciente = datos.AgendaConsultaCODIGO_PACIENTE->AsString();
    if (paciente.isEmpty() || !cobrarVisita(datos, paciente, fecha, hora, doctor, cobrar))
        return {};
    return paciente;
}

QDate ProximaVisitaAgenda::empezar(TDatos& datos, const QString& paciente)
{
    m_paciente = paciente;
    return proximaVisita(datos, paciente);
}

void ProximaVisitaAgenda::terminar(TDatos& datos, const QDate& mostrada)
{
    if (!ProximaVisitaAsignada)
        return;
    ProximaVisitaAsignada = 0;
    if (ponerProximaVisita(datos, m_paciente, mostrada))
        m_paciente.clear();
}

} // namespace velmora
