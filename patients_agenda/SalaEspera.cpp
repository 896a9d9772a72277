#include "patients_agenda/SalaEspera.h"

#include "core/Datos.h"
#include "core/Globales.h"

#include <QSqlQuery>

namespace velmora {

namespace {

// A duplicate key on post: the engine's key violation, or the table rule that ends one silently.
bool esClaveDuplicada(const std::exception& error)
{
    if (dynamic_cast<const db::EAbort*>(&error))
        return true;
    const auto* motor = dynamic_cast<const db::EDBEngineError*>(&error);
    return motor && motor->code() == db::EDBEngineError::Code::KeyViolation;
}

void abrir(db::Table& tabla)
{
    if (!tabla.Active())
        tabla.Open();
}

// The table on its primary key without a range, so FindKey looks at every row.
void aClavePrimaria(db::Table& tabla)
{
    abrir(tabla);
    if (tabla.rangeActive())
        tabla.CancelRange();
    if (!tabla.IndexName().isEmpty())
        tabla.setIndexName(QString());
}

void cancelarEdicion(db::Table& tabla)
{
    if (tabla.Active() && tabla.State() != db::DataSetState::Browse)
        tabla.Cancel();
}

const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

} // namespace

SalaEspera::SalaEspera(TDatos& datos) : m_datos(datos) {}

bool SalaEspera::buscar(const QDate& fecha, const QString& hora, const QString& doctor)
{
    db::Table& agenda = *m_datos.AgendaConsulta;
    aClavePrimaria(agenda);
    return agenda.FindKey({fecha.month(), fecha.day(), fecha.year(), hora, doctor});
}

std::optional<SalaEspera::Marcas> SalaEspera::marcas(const QDate& fecha, const QString& hora,
                                                     const QString& doctor)
{
    if (!buscar(fecha, hora, doctor))
        return std::nullopt;
    return Marcas{m_datos.AgendaConsultaEN_ESPERA->AsBoolean(),
                  m_datos.AgendaConsultaEN_CONSULTA->AsBoolean(),
                  m_datos.AgendaConsultaFIN_CONSULTA->AsBoolean()};
}

bool SalaEspera::ponerEstado(const QDate& fecha, const QString& hora, const QString& doctor, Estado estado)
{
    if (!buscar(fecha, hora, doctor))
        return false;
    db::Table& agenda = *m_datos.AgendaConsulta;
    try {
        agenda.Edit();
        m_datos.AgendaConsultaEN_ESPERA->setAsBoolean(estado == Estado::EnEspera);
        m_datos.AgendaConsultaEN_CONSULTA->setAsBoolean(estado == Estado::EnConsulta);
        m_datos.AgendaConsultaFIN_CONSULTA->setAsBoolean(estado == Estado::Finalizada);
        agenda.Post();
    } catch (...) {
        cancelarEdicion(agenda);
        throw;
    }
    return true;
}

bool SalaEspera::enCola(const QString& paciente)
{
    db::Table& cola = *m_datos.AuxPacientes;
    aClavePrimaria(cola);
    return cola.FindKey({paciente});
}

SalaEspera::Cola SalaEspera::ponerEnCola(const QString& paciente)
{
    if (paciente.isEmpty())
        return Cola::SinPaciente;
    if (enCola(paciente))
        return Cola::YaEnCola;
    // Read with a bound statement: the agenda's patient list keeps its own cursor and filter.
    QSqlQuery q = m_datos.Database1->exec(
        QStringLiteral(
            "SELECT NOMBRE, APELLIDOS, DOCTOR, FILTRO_TODOS FROM Pacientes WHERE CODIGO_PACIENTE = ?"),
        {paciente}, QStringLiteral("Pacientes"));
    if (!q.next())
        return Cola::SinPaciente;
    const QVariant nombre = q.value(0), apellidos = q.value(1), doctor = q.value(2), filtro = q.value(3);
    q.finish();

    db::Table& cola = *m_datos.AuxPacientes;
    try {
        cola.Append();
        m_datos.AuxPacientesCODIGO_PACIENTE->setAsString(paciente);
        m_datos.AuxPacientesNOMBRE->setValue(nombre);
        m_datos.AuxPacientesAPELLIDOS->setValue(apellidos);
        m_datos.AuxPacientesDOCTOR->setValue(doctor);
        m_datos.AuxPacientesFILTRO_TODOS->setValue(filtro);
        cola.Post();
    } catch (const std::exception& error) {
        cancelarEdicion(cola);
        // Another workstation queued him between the look-up and the post.
        if (esClaveDuplicada(error))
            return Cola::YaEnCola;
        throw;
    }
    return Cola::Anadido;
}

bool SalaEspera::quitarDeCola(const QString& paciente)
{
    if (paciente.isEmpty() || !enCola(paciente))
        return false;
    m_datos.AuxPacientes->Delete();
    return true;
}

SalaEspera::ConsultaVisita SalaEspera::crearConsulta(const QString& paciente, const QDate& fecha,
                                                     const QString& motivo)
{
    db::Table& consulta = *m_datos.Consulta;
    abrir(consulta);
    if (!consulta.IndexName().isEmpty())
        consulta.setIndexName(QString());
    consulta.SetRange({paciente, fecha}, {paciente, fecha});
    ConsultaVisita resultado = ConsultaVisita::Existente;
    try {
        if (consulta.IsEmpty()) {
            consulta.Append();
            m_datos.ConsultaCODIGO_PACIENTE->setAsString(paciente);
            m_datos.ConsultaFECHA->setAsDate(fecha);
            m_datos.ConsultaDIAGNOSTICO->setAsString(motivo);
            consulta.Post();
            resultado = ConsultaVisita::Creada;
        }
    } catch (const std::exception& error) {
        cancelarEdicion(consulta);
        consulta.CancelRange();
        // Another workstation created it between the look-up and the post.
        if (esClaveDuplicada(error))
            return ConsultaVisita::Existente;
        throw;
    }
    consulta.CancelRange();
    return resultado;
}

SalaEspera::ResultadoEspera SalaEspera::entrarEnEspera(const QDate& fecha, const QString& hora,
                                                       const QString& doctor,
                                                       const std::function<Motivo(const Motivo&)>& dialogo)
{
    ResultadoEspera resultado;
    if (!ponerEstado(fecha, hora, doctor, Estado::EnEspera))
        return resultado;
    resultado.citaEncontrada = true;
    resultado.paciente = m_datos.AgendaConsultaCODIGO_PACIENTE->AsString();
    resultado.cola = ponerEnCola(resultado.paciente);

    // The values the reason dialog starts from; it writes back what the person gave.
    FechaNuevaConsulta = fecha.toString(kFormatoFecha);
    NuevaConsultaCancelada = 0;
    MotivoNuevaConsulta.clear();
    ModoNuevaConsulta = 1;
    const Motivo dado =
        dialogo ? dialogo(Motivo{FechaNuevaConsulta, MotivoNuevaConsulta, false}) : Motivo{{}, {}, true};
    resultado.fechaConsulta = dado.fecha;
    const QDate fechaConsulta = QDate::fromString(dado.fecha, kFormatoFecha);
    if (dado.cancelado || !fechaConsulta.isValid() || resultado.paciente.isEmpty())
        resultado.consulta = ConsultaVisita::Cancelada;
    else
        resultado.consulta = crearConsulta(resultado.paciente, fechaConsulta, dado.motivo);
    return resultado;
}

bool SalaEspera::entrarEnConsulta(const QDate& fecha, const QString& hora, const QString& doctor)
{
    return ponerEstado(fecha, hora, doctor, Estado::EnConsulta);
}

bool prepararConsultaDesdeAgenda(TDatos& datos, const QDate& fecha, const QString& hora,
                                 const QString& doctor)
{
    if (activo(PacientesPropios) || hora.isEmpty())
        return false;
    db::Table& agenda = *datos.AgendaConsulta;
    aClavePrimaria(agenda);
    if (!agenda.FindKey({fecha.month(), fecha.day(), fecha.year(), hora, doctor}))
        return false;
    const QString paciente = datos.AgendaConsultaCODIGO_PACIENTE->AsString();
    if (paciente.isEmpty())
        return false;
    ConsultaDesdeAgenda = 1;
    PacienteCita = paciente;
    db::Table& consulta = *datos.Consulta;
    abrir(consulta);
    if (!consulta.IndexName().isEmpty())
        consulta.setIndexName(QString());
    consulta.SetRange({paciente}, {paciente});
    FechaNuevaConsulta = fecha.toString(kFormatoFecha);
    NuevaConsultaCancelada = 0;
    MotivoNuevaConsulta.clear();
    ModoNuevaConsulta = 1;
    return true;
}

} // namespace velmora
