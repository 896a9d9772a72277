#include "patients_agenda/Pacientes.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "platform/db/Table.h"
#include "platform/ui/FormBase.h"

#include <QDate>
#include <limits>

namespace velmora {

namespace {

const QString kLetrasNIF = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKET");
constexpr int kLargoNIF = 10;

} // namespace

QString codigoPacienteAutomatico(qint64 contador)
{
    return numeroComoTexto(contador, 5);
}

std::optional<QChar> letraNIF(const QString& nif)
{
    const QString digitos = nif.trimmed();
    if (digitos.isEmpty() || digitos.size() > kLargoNIF)
        return std::nullopt;
    qint64 numero = 0;
    for (const QChar c : digitos) {
        // Only the ASCII digits: other scripts' digits are not a NIF.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        numero = numero * 10 + (c.unicode() - '0');
    }
    if (numero > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return kLetrasNIF.at(int(numero % 23));
}

std::optional<QString> nifConLetra(const QString& nif)
{
    const std::optional<QChar> letra = letraNIF(nif);
    if (!letra)
        return std::nullopt;
    return QString(nif.trimmed() + *letra).left(kLargoNIF);
}

AltaPaciente completarAltaPaciente(TDatos& datos)
{
    db::Table& pacientes = *datos.Pacientes;
    if (pacientes.State() != db::DataSetState::Insert) {
        SinCopiaPaciente = 0;
        return AltaPaciente::SinAlta;
    }
    ReclamoTabla contadores(*datos.Contadores, QString::fromLatin1(kReclamoPacientes));
    try {
        if (datos.PacientesCODIGO_PACIENTE->AsString().trimmed().isEmpty()) {
            const qint64 numero = tomarNumero(*datos.Contadores, QStringLiteral("CODIGO_PACIENTE"));
            datos.PacientesCODIGO_PACIENTE->setAsString(codigoPacienteAutomatico(numero));
        } else {
            // The default company is read as it is stored now, not as this cursor last saw it.
            datos.Contadores->Refresh();
        }
        pacientes.Post();
    } catch (const db::EAbort&) {
        // The data module refused a duplicate code: it showed message 1 and dropped the row.
        // Nothing else is written, least of all on the row the table now stands on.
        if (pacientes.State() == db::DataSetState::Insert)
            throw;
        SinCopiaPaciente = 0;
        return AltaPaciente::Rechazada;
    }
    // The new patient is stored; its later changes are copied into the history again.
    SinCopiaPaciente = 0;
    db::Field* predeterminada = datos.ContadoresCOMPANIA_PREDETERMINADA;
    const qint64 compania = predeterminada->IsNull() ? 0 : predeterminada->AsInteger();
    pacientes.Edit();
    datos.PacientesCOMPANIA->setAsInteger(compania);
    pacientes.Post();
    return AltaPaciente::Completada;
}

QString filtroPacientesPropios(const QString& usuario)
{
    return filtroDoctor(usuario) + QStringLiteral(" OR (FILTRO_TODOS='SI')");
}

bool conFiltroPacientesPropios()
{
    return activo(PacientesPropios) && UsuarioSupervisor == 0 && UsuarioPacientesPropios == 1;
}

QString lineaEstadoPacientes(db::Table& pacientes, bool sinPosicion)
{
    if (!pacientes.Active() || pacientes.IsEmpty())
        return QStringLiteral("No hay pacientes");
    const QString nombre = pacientes.FieldByName(QStringLiteral("NOMBRE"))->AsString();
    const QString apellidos = pacientes.FieldByName(QStringLiteral("APELLIDOS"))->AsString();
    const QDate alta = pacientes.FieldByName(QStringLiteral("FECHA_ALTA"))->AsDate();
    const QString datosPaciente = nombre + QLatin1Char(' ') + apellidos + QLatin1Char(' ') +
                                  (alta.isValid() ? alta.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    if (sinPosicion)
        return QStringLiteral(" Paciente: ") + datosPaciente;
    return QStringLiteral(" Paciente: %1/%2  ").arg(pacientes.RecNo()).arg(pacientes.RecordCount()) +
           datosPaciente;
}

void entregarPacienteActual(TDatos& datos)
{
    const QString codigo = datos.Pacientes->Active() ? datos.PacientesCODIGO_PACIENTE->AsString() : QString();
    db::Table& aux = *datos.AuxAgendaConsulta;
    // A search may have left the user's row being edited with its choice: that row is the one.
    if (aux.Active() && editando(aux)) {
        const QString anterior = PacienteActual(datos);
        datos.AuxAgendaConsultaCODIGO_PACIENTE->setAsString(codigo);
        aux.Post();
        if (codigo != anterior)
            AvisoPacienteActual::avisar(codigo);
        return;
    }
    ponerPacienteActual(datos, codigo);
}

} // namespace velmora
