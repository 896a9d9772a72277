/*
 * Moves an appointment through waiting, consultation and finished, and keeps the patient queue and
 * the visit's consultation row in step with it. Most steps position a shared table cursor first
 * and then read or write the row it stands on, so the order of calls matters. Writes that touch
 * both the appointment and the queue share one transaction. The searches that compare several
 * appointments use statements of their own, and the hand-off to the daily consultation goes
 * through global values.
 */
#include "patients_agenda/SalaEspera.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// A duplicate key on post: the engine's key violation, or the table rule that ends one silently.
bool esClaveDuplicada(const std::exception& error)
{
    // An abort carries no code to inspect, so any of them counts as a duplicate. The callers ask
    // only about errors raised by their own look-up, append and post.
    if (dynamic_cast<const db::EAbort*>(&error))
        return true;
    const auto* motor = dynamic_cast<const db::EDBEngineError*>(&error);
    return motor && motor->code() == db::EDBEngineError::Code::KeyViolation;
}

// Opening only when closed leaves an open shared table, with its position, as it is.
void abrir(db::Table& tabla)
{
    if (!tabla.Active())
        tabla.Open();
}

// The table on its primary key without a range, so FindKey looks at every row.
void aClavePrimaria(db::Table& tabla)
{
    // The range goes before the index because its bounds are values of the index in use. An empty
    // index name stands for the primary key.
    abrir(tabla);
    if (tabla.rangeActive())
        tabla.CancelRange();
    if (!tabla.IndexName().isEmpty())
        tabla.setIndexName(QString());
}

// Called from the catch blocks, so that a failed write does not leave the shared cursor in edit or
// insert state. On a closed or browsing table it does nothing.
void cancelarEdicion(db::Table& tabla)
{
    if (tabla.Active() && tabla.State() != db::DataSetState::Browse)
        tabla.Cancel();
}

// Used both to write and to parse the dialog's date. In Qt formats MM is the month and mm the
// minutes; 5 March 2024 gives "05/03/2024".
const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

// "field = value AND ..." on the agenda's rows, written so that its indexes serve them.
QString condicionesAgenda(TDatos& datos, std::initializer_list<std::pair<const char*, QVariant>> iguales,
                          QVariantList& valores)
{
    const db::TableDef& agenda = datos.AgendaConsulta->definition();
    QStringList partes;
    // Conditions and bound values are produced in the same pass, in list order. A caller that adds
    // placeholders after this text must append their values after these.
    for (const auto& [campo, valor] : iguales) {
        const db::FieldDef* f = agenda.field(QLatin1String(campo));
        partes << datos.Database1->indexedEquals(f->name, f->type, valor, valores);
    }
    return partes.join(QStringLiteral(" AND "));
}

} // namespace

SalaEspera::SalaEspera(TDatos& datos) : m_datos(datos) {}

bool SalaEspera::situarCita(const QDate& fecha, const QString& hora, const QString& doctor)
{
    db::Table& agenda = *m_datos.AgendaConsulta;
    aClavePrimaria(agenda);
    // The values follow the key's order, month before day before year: 5 March 2024 is looked up
    // as 3, 5, 2024, then the hour and the doctor.
    return agenda.FindKey({fecha.month(), fecha.day(), fecha.year(), hora, doctor});
}

std::optional<SalaEspera::Marcas> SalaEspera::marcas(const QDate& fecha, const QString& hora,
                                                     const QString& doctor)
{
    if (!situarCita(fecha, hora, doctor))
        return std::nullopt;
    return Marcas{m_datos.AgendaConsultaEN_ESPERA->AsBoolean(),
                  m_datos.AgendaConsultaEN_CONSULTA->AsBoolean(),
                  m_datos.AgendaConsultaFIN_CONSULTA->AsBoolean()};
}

// All three flags are written each time, so at most one ends up set. EnConsulta writes false,
// true, false; Citada matches no comparison and clears them all.
bool SalaEspera::ponerEstado(const QDate& fecha, const QString& hora, const QString& doctor, Estado estado)
{
    if (!situarCita(fecha, hora, doctor))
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

// On success the queue's cursor stays on the patient's row, which quitarDeCola then deletes.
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
    // A row that this look-up does not see, because it is filtered out or just added elsewhere, is
    // still reported as YaEnCola through the duplicate key at the post.
    if (enCola(paciente))
        return Cola::YaEnCola;
    // Read with a bound statement: the agenda's patient list keeps its own cursor and filter.
    const QVariantList ficha =
        camposPaciente(m_datos, paciente, QStringLiteral("NOMBRE, APELLIDOS, DOCTOR, FILTRO_TODOS"));
    if (ficha.isEmpty())
        return Cola::SinPaciente;
    // The positions follow the field list of the statement above; a change in one needs the same
    // change in the other.
    const QVariant nombre = ficha.at(0), apellidos = ficha.at(1), doctor = ficha.at(2), filtro = ficha.at(3);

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
    if (paciente.isEmpty())
        return false;
    db::Table& cola = *m_datos.AuxPacientes;
    abrir(cola);
    // The queue is shared: a patient hidden by the cursor's filter still has to leave it.
    const bool filtrada = cola.Filtered();
    if (filtrada)
        cola.setFiltered(false);
    // Restores the filter on every way out, including the early return and an exception from the
    // look-up or the deletion.
    const auto restaurar = qScopeGuard([&] {
        if (filtrada)
            cola.setFiltered(true);
    });
    if (!enCola(paciente))
        return false;
    cola.Delete();
    return true;
}

SalaEspera::ConsultaVisita SalaEspera::crearConsulta(const QString& paciente, const QDate& fecha,
                                                     const QString& motivo)
{
    db::Table& consulta = *m_datos.Consulta;
    abrir(consulta);
    if (!consulta.IndexName().isEmpty())
        consulta.setIndexName(QString());
    // Equal bounds on patient and date leave just that visit in view, so an empty table means
    // there is no consultation yet.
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
        // The range is dropped before the error is sorted out, so neither the duplicate nor the
        // rethrown error leaves the shared table narrowed to one visit.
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
    {
        // The appointment's mark and the queue's row are one write.
        db::TransactionGuard unidad(*m_datos.Database1, {m_datos.AgendaConsulta, m_datos.AuxPacientes});
        // Returning here skips the commit, and the result keeps its defaults: no appointment,
        // nothing queued, consultation cancelled.
        if (!ponerEstado(fecha, hora, doctor, Estado::EnEspera))
            return resultado;
        resultado.citaEncontrada = true;
        // Read from the row ponerEstado has just posted, where the cursor still stands. It may be
        // empty, in which case ponerEnCola answers SinPaciente and the waiting mark is committed
        // all the same.
        resultado.paciente = m_datos.AgendaConsultaCODIGO_PACIENTE->AsString();
        resultado.cola = ponerEnCola(resultado.paciente);
        // Committed before the dialog opens, so no transaction waits on a person's answer and
        // cancelling undoes neither write.
        unidad.commit();
    }

    // The values the reason dialog starts from; it writes back what the person gave.
    FechaNuevaConsulta = fecha.toString(kFormatoFecha);
    NuevaConsultaCancelada = 0;
    MotivoNuevaConsulta.clear();
    ModoNuevaConsulta = 1;
    // Without a dialog function the answer counts as cancelled, so no consultation is created.
    const Motivo dado =
        dialogo ? dialogo(Motivo{FechaNuevaConsulta, MotivoNuevaConsulta, false}) : Motivo{{}, {}, true};
    resultado.fechaConsulta = dado.fecha;
    const QDate fechaConsulta = QDate::fromString(dado.fecha, kFormatoFecha);
    // A date that does not parse ends like a cancellation: "31/02/2024" gives an invalid QDate.
    // The text itself stays in fechaConsulta as it was given.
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

// Expects the cursor on the appointment already, as situarCita leaves it. Hour and doctor are
// filled in before the check, so a visit already finished is still reported, with marcada left
// false.
bool SalaEspera::marcarFinalizada(FinVisita& fin)
{
    fin.citaEncontrada = true;
    fin.hora = m_datos.AgendaConsultaHORA->AsString();
    fin.doctor = m_datos.AgendaConsultaDOCTOR->AsString();
    if (m_datos.AgendaConsultaFIN_CONSULTA->AsBoolean())
        return false;
    db::Table& agenda = *m_datos.AgendaConsulta;
    try {
        agenda.Edit();
        // Another workstation may have finished it meanwhile: the edit re-read the row.
        if (m_datos.AgendaConsultaFIN_CONSULTA->AsBoolean()) {
            // Leaves edit state without posting, as there is nothing left to change.
            agenda.Cancel();
            return false;
        }
        m_datos.AgendaConsultaFIN_CONSULTA->setAsBoolean(true);
        m_datos.AgendaConsultaEN_CONSULTA->setAsBoolean(false);
        m_datos.AgendaConsultaEN_ESPERA->setAsBoolean(false);
        agenda.Post();
    } catch (...) {
        cancelarEdicion(agenda);
        throw;
    }
    fin.marcada = true;
    return true;
}

SalaEspera::FinVisita SalaEspera::finalizarCita(const QDate& fecha, const QString& hora,
                                                const QString& doctor)
{
    FinVisita fin;
    if (!situarCita(fecha, hora, doctor))
        return fin;
    const QString paciente = m_datos.AgendaConsultaCODIGO_PACIENTE->AsString();
    db::TransactionGuard unidad(*m_datos.Database1, {m_datos.AgendaConsulta, m_datos.AuxPacientes});
    // The result is not needed: the patient leaves the queue even when the appointment was
    // finished before.
    marcarFinalizada(fin);
    fin.fueraDeCola = quitarDeCola(paciente);
    unidad.commit();
    return fin;
}

SalaEspera::FinVisita SalaEspera::finalizarVisita(const QString& paciente, const QDate& fecha,
                                                  const QString& doctorCobro)
{
    FinVisita fin;
    if (paciente.isEmpty())
        return fin;
    struct Candidata
    {
        QString hora;
        QString doctor;
        int orden;
    };
    std::vector<Candidata> candidatas;
    QVariantList valores;
    const QString donde = condicionesAgenda(
        m_datos,
        {{"MES", fecha.month()}, {"DIA", fecha.day()}, {"ANIO", fecha.year()}, {"CODIGO_PACIENTE", paciente}},
        valores);
    QSqlQuery q = m_datos.Database1->exec(
        QStringLiteral(
            "SELECT HORA, DOCTOR, EN_ESPERA, EN_CONSULTA, FIN_CONSULTA FROM AgendaConsulta WHERE ") +
            donde,
        valores, QStringLiteral("AgendaConsulta"));
    while (q.next()) {
        const QString doctor = q.value(1).toString();
        // The charge's doctor first, then the state the patient is in: consultation room,
        // waiting room, booked, finished.
        int orden = (!doctorCobro.isEmpty() && doctor == doctorCobro) ? 0 : 10;
        // The doctor decides first, because the state adds at most 3 to a base of 0 or 10. A
        // finished visit of the charge's doctor scores 3 and beats another doctor's visit in the
        // consultation room, at 10. With an empty doctorCobro every base is 10 and the state alone
        // decides.
        if (q.value(3).toBool())
            orden += 0;
        else if (q.value(2).toBool())
            orden += 1;
        else if (q.value(4).toBool())
            orden += 3;
        else
            orden += 2;
        candidatas.push_back({q.value(0).toString(), doctor, orden});
    }
    // All rows are already copied, so the query is released before the writes begin.
    q.finish();
    // Comparing the doctor last gives a fixed order when state and hour are equal.
    std::sort(candidatas.begin(), candidatas.end(), [](const Candidata& a, const Candidata& b) {
        if (a.orden != b.orden)
            return a.orden < b.orden;
        if (a.hora != b.hora)
            return a.hora < b.hora;
        return a.doctor < b.doctor;
    });
    // The first that can still be found (another workstation may have cancelled one meanwhile);
    // its mark and the patient's leaving the queue are one write.
    db::TransactionGuard unidad(*m_datos.Database1, {m_datos.AgendaConsulta, m_datos.AuxPacientes});
    for (const Candidata& c : candidatas) {
        if (situarCita(fecha, c.hora, c.doctor)) {
            marcarFinalizada(fin);
            // Stops at the first appointment found, even if it was already finished, so no second
            // one is marked.
            break;
        }
    }
    fin.fueraDeCola = quitarDeCola(paciente);
    unidad.commit();
    return fin;
}

SalaEspera::ResultadoEspera
entrarEnEsperaDesde(TDatos& datos, const QString& formulario, const QDate& fecha, const QString& hora,
                    const QString& doctor,
                    const std::function<SalaEspera::Motivo(const SalaEspera::Motivo&)>& dialogo)
{
    // The claim is a named object so that it lasts until the function returns, the dialog
    // included; an unnamed one would end with its own statement.
    const ReclamoTabla cola(*datos.AuxPacientes, formulario);
    return SalaEspera(datos).entrarEnEspera(fecha, hora, doctor, dialogo);
}

SiguienteCita buscarSiguienteCita(TDatos& datos, const QString& paciente, const QString& doctor,
                                  const QDate& referencia)
{
    SiguienteCita resultado;
    const int anio = referencia.year();
    QVariantList valores;
    const QString delAnio = condicionesAgenda(datos, {{"ANIO", anio}, {"DOCTOR", doctor}}, valores);
    // A null scalar means that no row matched.
    resultado.anioConCitas =
        !datos.Database1->scalar(QStringLiteral("SELECT 1 FROM AgendaConsulta WHERE ") + delAnio, valores)
             .isNull();
    if (!resultado.anioConCitas || paciente.isEmpty())
        return resultado;
    valores.clear();
    const QString delPaciente = condicionesAgenda(
        datos, {{"CODIGO_PACIENTE", paciente}, {"ANIO", anio}, {"DOCTOR", doctor}}, valores);
    // The month is bound twice, once for each comparison. For 15 March the condition accepts 16
    // March onwards and any later month, but not 15 March itself.
    valores << referencia.month() << referencia.month() << referencia.day();
    QSqlQuery q =
        datos.Database1->exec(QStringLiteral("SELECT MES, DIA FROM AgendaConsulta WHERE ") + delPaciente +
                                  QStringLiteral(" AND (MES > ? OR (MES = ? AND DIA > ?)) "
                                                 "ORDER BY MES, DIA, HORA LIMIT 1"),
                              valores, QStringLiteral("AgendaConsulta"));
    if (q.next())
        resultado.fecha = QDate(anio, q.value(0).toInt(), q.value(1).toInt());
    q.finish();
    return resultado;
}

void rangoCitasDia(TDatos& datos, const QDate& fecha, const QString& doctor)
{
    db::Table& agenda = *datos.AgendaConsulta;
    if (agenda.rangeActive())
        agenda.CancelRange();
    agenda.setIndexName(QStringLiteral("INDICE_DIA"));
    // INDICE_DIA takes the year before the day, unlike the primary key: 5 March 2024 is 3, 2024,
    // 5, then the doctor.
    const QVariantList dia{fecha.month(), fecha.year(), fecha.day(), doctor};
    agenda.SetRange(dia, dia);
}

bool prepararConsultaDesdeAgenda(TDatos& datos, const QDate& fecha, const QString& hora,
                                 const QString& doctor)
{
    // These checks and the look-up come before any global is written, so a false return leaves an
    // earlier hand-off as it was.
    if (activo(PacientesPropios) || hora.isEmpty())
        return false;
    db::Table& agenda = *datos.AgendaConsulta;
    aClavePrimaria(agenda);
    if (!agenda.FindKey({fecha.month(), fecha.day(), fecha.year(), hora, doctor}))
        return false;
    // An hour inserted without a patient hands off an empty patient: the daily consultation
    // opens on nobody.
    const QString paciente = datos.AgendaConsultaCODIGO_PACIENTE->AsString();
    ConsultaDesdeAgenda = 1;
    PacienteCita = paciente;
    db::Table& consulta = *datos.Consulta;
    abrir(consulta);
    if (!consulta.IndexName().isEmpty())
        consulta.setIndexName(QString());
    // The bounds hold only the patient, so all his consultations stay in view. Unlike in
    // crearConsulta, the range is left active for the window that opens next.
    consulta.SetRange({paciente}, {paciente});
    FechaNuevaConsulta = fecha.toString(kFormatoFecha);
    NuevaConsultaCancelada = 0;
    MotivoNuevaConsulta.clear();
    ModoNuevaConsulta = 1;
    return true;
}

} // namespace velmora
