#include "clinical/RegistrosConsulta.h"

#include "core/ReclamoTabla.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/HistorialModificaciones.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "platform/db/CursorState.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

#include <QSqlQuery>

#include <optional>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ConsultaDiaria");

// Deletes every row the table's current conditions leave visible.
void borrarVisibles(db::Table& tabla)
{
    tabla.First();
    while (!tabla.IsEmpty() && !tabla.Eof())
        tabla.Delete();
}

// Deletes the rows of `tabla` that match `filtro`, then gives the table its filter back.
void borrarFiltrados(db::Table& tabla, const QString& filtro)
{
    const db::CursorState estado(tabla);
    tabla.setFiltered(false);
    tabla.setFilter(filtro);
    tabla.setFiltered(true);
    borrarVisibles(tabla);
}

// Deletes the rows of `tabla` in the range [valores] under `indice`, then cancels the range and
// gives the table its index back.
void borrarRango(db::Table& tabla, const QString& indice, const QVariantList& valores)
{
    const db::CursorState estado(tabla);
    tabla.setIndexName(indice);
    tabla.SetRange(valores, valores);
    borrarVisibles(tabla);
}

bool esClaveDuplicada(const db::EDatabaseError& error)
{
    const auto* motor = dynamic_cast<const db::EDBEngineError*>(&error);
    return motor && motor->code() == db::EDBEngineError::Code::KeyViolation;
}

// The rules of the history of modifications copy every change the author of a closed
// consultation makes to it; a deletion is no such change. While it runs they are kept quiet, and
// the flag is back as it was when it ends, however it ends.
class SinCopiasDelAutor
{
public:
    SinCopiasDelAutor() : m_antes(ConsultaCerradaPropia) { ConsultaCerradaPropia = 0; }
    ~SinCopiasDelAutor() { ConsultaCerradaPropia = m_antes; }
    SinCopiasDelAutor(const SinCopiasDelAutor&) = delete;
    SinCopiasDelAutor& operator=(const SinCopiasDelAutor&) = delete;

private:
    quint8 m_antes;
};

} // namespace

ConsultaCerradaPorOtro::ConsultaCerradaPorOtro()
    : db::EDatabaseError(QStringLiteral("La Consulta ya está Cerrada"), QStringLiteral("Consulta"))
{
}

bool avisarConsultaCambiada(const std::exception& error)
{
    if (dynamic_cast<const ConsultaCerradaPorOtro*>(&error)) {
        MensajeInformacion->PonerMensaje(124);
        MensajeInformacion->ShowModal();
        return true;
    }
    if (db::isRecordDeleted(error)) {
        ui::ApplicationErrors::showDefault(error);
        return true;
    }
    return false;
}

EstadoConsulta estadoConsulta(const QString& usuarioConsulta, const QString& usuarioActual)
{
    const QString cerrador = usuarioConsulta.trimmed();
    if (cerrador.isEmpty())
        return EstadoConsulta::Abierta;
    return cerrador == usuarioActual.trimmed() ? EstadoConsulta::CerradaPropia : EstadoConsulta::SoloLectura;
}

void ponerBanderasConsulta(EstadoConsulta estado)
{
    limpiarBanderasConsulta();
    if (estado == EstadoConsulta::SoloLectura)
        ConsultaSoloLectura = 1;
    else if (estado == EstadoConsulta::CerradaPropia)
        ConsultaCerradaPropia = 1;
}

void limpiarBanderasConsulta()
{
    ConsultaSoloLectura = 0;
    ConsultaCerradaPropia = 0;
}

QString lineaConsulta(const FilaConsulta& fila)
{
    return fila.fecha.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(';') + fila.usuario +
           QLatin1Char(';') + fila.diagnostico;
}

QString fechaDeLinea(const QString& linea)
{
    return linea.left(10).trimmed();
}

RegistrosConsulta::RegistrosConsulta(TDatos& datos) : m_datos(datos) {}

QString RegistrosConsulta::usuarioActual() const
{
    db::Table& aux = *m_datos.AuxAgendaConsulta;
    if (aux.Active() && !aux.IsEmpty()) {
        const QString usuario = m_datos.AuxAgendaConsultaUSUARIO->AsString();
        if (!usuario.isEmpty())
            return usuario;
    }
    return UsuarioActual;
}

EstadoConsulta RegistrosConsulta::exigirModificable(const QString& usuarioConsulta) const
{
    const EstadoConsulta estado = estadoConsulta(usuarioConsulta, usuarioActual());
    if (!consultaModificable(estado))
        throw ConsultaCerradaPorOtro();
    return estado;
}

QList<FilaConsulta> RegistrosConsulta::consultas(const QString& paciente)
{
    db::Table& consulta = *m_datos.Consulta;
    if (!consulta.Active())
        consulta.Open();
    consulta.setIndexName({});
    consulta.SetRange({paciente}, {paciente});
    QList<FilaConsulta> filas;
    for (consulta.First(); !consulta.IsEmpty() && !consulta.Eof(); consulta.Next())
        filas.append({m_datos.ConsultaFECHA->AsDate(), m_datos.ConsultaUSUARIO->AsString(),
                      m_datos.ConsultaDIAGNOSTICO->AsString()});
    return filas;
}

bool RegistrosConsulta::situar(const QString& paciente, const QDate& fecha)
{
    db::Table& consulta = *m_datos.Consulta;
    if (!consulta.Active())
        consulta.Open();
    consulta.setIndexName({});
    consulta.SetRange({paciente, fecha}, {paciente, fecha});
    consulta.First();
    return !consulta.IsEmpty();
}

EstadoConsulta RegistrosConsulta::estado(const QString& paciente, const QDate& fecha)
{
    if (!situar(paciente, fecha))
        return EstadoConsulta::Abierta;
    return estadoConsulta(m_datos.ConsultaUSUARIO->AsString(), usuarioActual());
}

RegistrosConsulta::Bloqueada RegistrosConsulta::bloquear(const QString& paciente, const QDate& fecha,
                                                         Retencion retencion)
{
    db::Database& base = *m_datos.Database1;
    const QString tabla = m_datos.Consulta->TableName();
    if (!base.InTransaction())
        throw db::EDatabaseError(QStringLiteral("La consulta solo se comprueba dentro de una transacción."),
                                 tabla);
    struct Leida
    {
        qint64 fila = 0;
        QString usuario;
        QString numero;
    };
    // Read by the key through SQL: the shared cursor stays where the windows left it. On
    // PostgreSQL `retenida` holds the row from the read to the commit; an SQLite write
    // transaction holds the whole store already.
    const auto leer = [&](const QString& retenida) -> std::optional<Leida> {
        // One after the other: each appends its values in the order of its text.
        QVariantList valores;
        QString donde =
            base.indexedEquals(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String, paciente, valores);
        donde += QStringLiteral(" AND ") +
                 base.indexedEquals(QStringLiteral("FECHA"), db::FieldType::Date, fecha, valores);
        std::optional<Leida> leida;
        QSqlQuery fila = base.exec(QStringLiteral("SELECT %1, USUARIO, NUMERO_TRATAMIENTO FROM %2 WHERE %3%4")
                                       .arg(QLatin1String(db::kRowIdColumn), base.identifier(tabla), donde,
                                            base.engine() == db::Engine::PostgreSQL ? retenida : QString()),
                                   valores, tabla);
        if (fila.next())
            leida = Leida{fila.value(0).toLongLong(), fila.value(1).toString(), fila.value(2).toString()};
        fila.finish();
        return leida;
    };
    std::optional<Leida> leida;
    if (retencion == Retencion::Exclusiva) {
        // First the record lock an edit of the row takes, so a window editing it (its current
        // history being typed) is waited for a moment, then refuses with its lock error. Inside
        // the transaction it is given back only when the transaction ends. Then the row itself,
        // which must still be the one locked.
        const std::optional<Leida> antes = leer({});
        if (antes) {
            const db::RecordLockGuard bloqueo(base, tabla, antes->fila, db::RecordLockGuard::kEspera);
            leida = leer(QStringLiteral(" FOR UPDATE"));
            if (leida && leida->fila != antes->fila)
                leida.reset();
        }
    } else {
        leida = leer(QStringLiteral(" FOR SHARE"));
    }
    if (!leida)
        throw db::EDBEngineError::recordDeleted(tabla);
    return {exigirModificable(leida->usuario), leida->numero};
}

RegistrosConsulta::Creacion RegistrosConsulta::crear(const QString& paciente, const QDate& fecha,
                                                     const QString& motivo)
{
    if (situar(paciente, fecha))
        return Creacion::Existente;
    db::Table& consulta = *m_datos.Consulta;
    consulta.Append();
    try {
        m_datos.ConsultaCODIGO_PACIENTE->setAsString(paciente);
        m_datos.ConsultaFECHA->setAsDate(fecha);
        m_datos.ConsultaDIAGNOSTICO->setAsString(motivo);
        consulta.Post();
    } catch (const db::EDatabaseError& error) {
        if (consulta.State() != db::DataSetState::Browse)
            consulta.Cancel();
        // Another workstation created the same patient and date first.
        if (esClaveDuplicada(error))
            return Creacion::Existente;
        throw;
    }
    return Creacion::Creada;
}

bool RegistrosConsulta::cambiarMotivo(const QString& paciente, const QDate& fecha, const QString& motivo)
{
    if (!situar(paciente, fecha))
        return false;
    db::Table& consulta = *m_datos.Consulta;
    consulta.Edit();
    try {
        // The edit re-read the row under its lock: another user may have closed it meanwhile.
        exigirModificable(m_datos.ConsultaUSUARIO->AsString());
        m_datos.ConsultaDIAGNOSTICO->setAsString(motivo);
        consulta.Post();
    } catch (...) {
        if (consulta.State() != db::DataSetState::Browse)
            consulta.Cancel();
        throw;
    }
    return true;
}

RegistrosConsulta::Cierre RegistrosConsulta::cerrar(const QString& paciente, const QDate& fecha)
{
    if (!situar(paciente, fecha))
        return Cierre::NoExiste;
    db::Table& consulta = *m_datos.Consulta;
    if (!m_datos.ConsultaUSUARIO->AsString().trimmed().isEmpty())
        return Cierre::YaCerrada;
    const QString usuario = usuarioActual();
    consulta.Edit();
    try {
        // The edit re-read the row under its lock: another workstation may have closed it meanwhile.
        if (!m_datos.ConsultaUSUARIO->AsString().trimmed().isEmpty()) {
            consulta.Cancel();
            return Cierre::YaCerrada;
        }
        m_datos.ConsultaUSUARIO->setAsString(usuario);
        consulta.Post();
    } catch (...) {
        if (consulta.State() != db::DataSetState::Browse)
            consulta.Cancel();
        throw;
    }
    return Cierre::Cerrada;
}

bool RegistrosConsulta::borrar(const QString& paciente, const QDate& fecha)
{
    if (!situar(paciente, fecha))
        return false;
    const SinCopiasDelAutor sinCopias;
    db::TransactionGuard transaccion(*m_datos.Database1, {m_datos.Consulta});
    // Under the consultation's lock to the commit: nobody else deletes it, closes it or writes
    // rows for it while its rows go.
    bloquear(paciente, fecha, Retencion::Exclusiva);
    // The links are read from the row as it is stored now, before anything is deleted.
    if (!situar(paciente, fecha))
        return false;
    const QString audiometria = m_datos.ConsultaNUMERO_AUDIOMETRIA->AsString();
    const QString exploracion = m_datos.ConsultaNUMERO_EXPLORACION->AsString();
    const QString tratamiento = m_datos.ConsultaNUMERO_TRATAMIENTO->AsString();
    const QString informe = claveInforme(fecha);

    if (activo(ModoCertificados)) {
        for (db::Table* test : {m_datos.Test1, m_datos.Test2, m_datos.Test3, m_datos.Test4, m_datos.Test5,
                                m_datos.Test6, m_datos.Permisos, m_datos.Permisos2}) {
            ReclamoTabla tabla(*test, kFormulario);
            tabla->setIndexName({});
            if (tabla->FindKey({paciente, fecha}))
                tabla->Delete();
        }
    }
    // Its lines go; the doctors' commission totals, the commissionist rows and the cash row of a
    // paid visit stay as they are.
    {
        ReclamoTabla coste(*m_datos.CosteConsulta, kFormulario);
        borrarRango(*coste, QStringLiteral("INDICE_BORRADO"), {paciente, fecha});
    }
    {
        ReclamoTabla informes(*m_datos.Informes, kFormulario);
        ReclamoTabla informesPacientes(*m_datos.InformesPacientes, kFormulario);
        borrarFiltrados(*informesPacientes, QStringLiteral("(CODIGO_PACIENTE=") + literalFiltro(paciente) +
                                                QStringLiteral(")AND(CONSULTA=") + literalFiltro(informe) +
                                                QStringLiteral(")"));
    }
    if (!audiometria.isEmpty()) {
        ReclamoTabla audiometrias(*m_datos.Audiometrias, kFormulario);
        if (audiometrias->Locate(QStringLiteral("NUMERO_AUDIOMETRIA"), {audiometria}))
            audiometrias->Delete();
    }
    if (!exploracion.isEmpty()) {
        ReclamoTabla exploraciones(*m_datos.Exploraciones, kFormulario);
        borrarFiltrados(*exploraciones, QStringLiteral("(NUMERO_EXPLORACION=") + literalFiltro(exploracion) +
                                            QStringLiteral(")"));
    }
    if (!tratamiento.isEmpty()) {
        {
            ReclamoTabla tratamientos(*m_datos.TratamientosPacientes, kFormulario);
            borrarRango(*tratamientos, {}, {tratamiento});
        }
        ReclamoTabla diagnosticos(*m_datos.DiagnosticosPacientes, kFormulario);
        borrarRango(*diagnosticos, {}, {tratamiento});
    }
    if (!situar(paciente, fecha))
        return false;
    m_datos.Consulta->Delete();
    transaccion.commit();
    return true;
}

int llenarCitadosHoy(TDatos& datos, const QString& usuario, const QDate& hoy)
{
    db::Table& lista = *datos.AuxPacientes2;
    db::Table& agenda = *datos.AgendaConsulta;
    db::Table& pacientes = *datos.Pacientes;
    for (db::Table* t : {&lista, &agenda, &pacientes})
        if (!t->Active())
            t->Open();

    // The list is the workstation's own scratch table: emptied whole, whatever its filter.
    const QString filtro = lista.Filter();
    const bool filtrada = lista.Filtered();
    lista.setFiltered(false);
    lista.setIndexName({});
    borrarVisibles(lista);

    const db::CursorState estadoAgenda(agenda);
    agenda.setIndexName(QStringLiteral("INDICE_FINAL_CONSULTA"));
    const QVariantList hoyUsuario{hoy.month(), hoy.day(), hoy.year(), usuario};
    agenda.SetRange(hoyUsuario, hoyUsuario);

    int filas = 0;
    for (agenda.First(); !agenda.IsEmpty() && !agenda.Eof(); agenda.Next()) {
        const QString paciente = datos.AgendaConsultaCODIGO_PACIENTE->AsString();
        if (paciente.isEmpty())
            continue;
        const QVariant nombre = pacientes.Lookup(QStringLiteral("CODIGO_PACIENTE"), {paciente},
                                                 QStringLiteral("CODIGO_PACIENTE;NOMBRE;APELLIDOS"));
        const QVariantList campos = nombre.toList();
        if (campos.isEmpty() || campos.value(0).isNull())
            continue;
        if (lista.Locate(QStringLiteral("DOCTOR;CODIGO_PACIENTE"), {usuario, paciente}))
            continue;
        lista.Append();
        datos.AuxPacientes2DOCTOR->setAsString(usuario);
        datos.AuxPacientes2CODIGO_PACIENTE->setAsString(paciente);
        datos.AuxPacientes2NOMBRE->setValue(campos.value(1));
        datos.AuxPacientes2APELLIDOS->setValue(campos.value(2));
        lista.Post();
        ++filas;
    }
    lista.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    lista.setFilter(filtro);
    lista.setFiltered(filtrada);
    lista.First();
    return filas;
}

} // namespace velmora
