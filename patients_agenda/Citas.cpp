/*
 * Keeps the agenda's appointments through the one shared AgendaConsulta cursor: buscar puts it on
 * a row, and the overwriting and deleting steps act on whichever row it stands on, so a look-up
 * has to come right before them. Because other workstations write to the same table, what was seen
 * before a question or on screen is compared again once the row is being edited, and a key
 * violation on insert is reported as an hour already taken. Copies for the replicated doctors
 * share a Database1 transaction with the main appointment. The free functions at the end supply
 * the doctor list and the stored form of an hour.
 */
#include "patients_agenda/Citas.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Errors.h"

#include <optional>

namespace velmora {

namespace {

// Callers turn a true result into Ocupada or leave a copy out, so an EAbort raised inside their
// try blocks counts as a duplicate key too.
bool esClaveDuplicada(const std::exception& error)
{
    if (dynamic_cast<const db::EAbort*>(&error))
        return true; // the table's post-error rule ends a duplicate key silently
    const auto* motor = dynamic_cast<const db::EDBEngineError*>(&error);
    return motor && motor->code() == db::EDBEngineError::Code::KeyViolation;
}

} // namespace

Citas::Citas(TDatos& datos, QString usuario) : m_datos(datos), m_usuario(std::move(usuario)) {}

bool Citas::buscar(const QDate& fecha, const QString& hora, const QString& doctor)
{
    db::Table& agenda = *m_datos.AgendaConsulta;
    if (!agenda.Active())
        agenda.Open();
    // A range or another index left on the shared cursor would make the key look-up below miss
    // rows or compare the wrong columns.
    if (agenda.rangeActive())
        agenda.CancelRange();
    if (!agenda.IndexName().isEmpty())
        agenda.setIndexName(QString());
    // The values follow the key's column order, month first: 5 March 2024 at 09:30 is looked up as
    // 3, 5, 2024, "09:30", doctor. The hour has to come in its stored form, the one normalizarHora
    // returns.
    return agenda.FindKey({fecha.month(), fecha.day(), fecha.year(), hora, doctor});
}

// Can be called twice for one failure, as when escribirNueva cancels and reservar's handler calls
// it again: once the table is back in Browse it does nothing.
void Citas::cancelarEdicion()
{
    db::Table& agenda = *m_datos.AgendaConsulta;
    if (agenda.Active() && agenda.State() != db::DataSetState::Browse)
        agenda.Cancel();
}

void Citas::escribirNueva(const QDate& fecha, const QString& hora, const QString& doctor,
                          const QString& paciente)
{
    db::Table& agenda = *m_datos.AgendaConsulta;
    if (!agenda.Active())
        agenda.Open();
    // A failure anywhere up to Post drops the half-filled row, so the shared cursor is not left in
    // insert state for its next user.
    try {
        agenda.Append();
        m_datos.AgendaConsultaCODIGO_PACIENTE->setAsString(paciente);
        m_datos.AgendaConsultaUSUARIO->setAsString(m_usuario);
        m_datos.AgendaConsultaHORA->setAsString(hora);
        m_datos.AgendaConsultaANIO->setAsInteger(fecha.year());
        m_datos.AgendaConsultaMES->setAsInteger(fecha.month());
        m_datos.AgendaConsultaDIA->setAsInteger(fecha.day());
        m_datos.AgendaConsultaEN_ESPERA->setAsBoolean(false);
        m_datos.AgendaConsultaEN_CONSULTA->setAsBoolean(false);
        m_datos.AgendaConsultaFIN_CONSULTA->setAsBoolean(false);
        m_datos.AgendaConsultaDOCTOR->setAsString(doctor);
        agenda.Post();
    } catch (...) {
        cancelarEdicion();
        throw;
    }
}

// Does not look the hour up first: the insert itself is the test, which leaves no gap between
// checking and writing. Errors other than a duplicate key go on to the caller.
Citas::Resultado Citas::asignar(const QDate& fecha, const QString& hora, const QString& doctor,
                                const QString& paciente)
{
    try {
        escribirNueva(fecha, hora, doctor, paciente);
    } catch (const std::exception& error) {
        if (!esClaveDuplicada(error))
            throw;
        return Resultado::Ocupada;
    }
    return Resultado::Nueva;
}

// Passes no expected appointment, so the row under the cursor is overwritten whoever holds it; the
// caller must have just found it with buscar.
void Citas::sobrescribir(const QString& paciente)
{
    sobrescribirSiEs(paciente, {});
}

bool Citas::sobrescribirSiEs(const QString& paciente, const std::optional<CitaVista>& vista)
{
    db::Table& agenda = *m_datos.AgendaConsulta;
    try {
        agenda.Edit();
        // Read again under the lock: the appointment the question was about, or another one
        // that took its hour meanwhile (it is left as it is).
        if (vista && (agenda.currentRowId() != vista->fila ||
                      m_datos.AgendaConsultaCODIGO_PACIENTE->AsString() != vista->paciente)) {
            agenda.Cancel();
            return false;
        }
        // The hour and date are written again with the values they hold.
        const QVariant hora = m_datos.AgendaConsultaHORA->Value();
        const QVariant anio = m_datos.AgendaConsultaANIO->Value();
        const QVariant mes = m_datos.AgendaConsultaMES->Value();
        const QVariant dia = m_datos.AgendaConsultaDIA->Value();
        m_datos.AgendaConsultaCODIGO_PACIENTE->setAsString(paciente);
        m_datos.AgendaConsultaHORA->setValue(hora);
        m_datos.AgendaConsultaANIO->setValue(anio);
        m_datos.AgendaConsultaMES->setValue(mes);
        m_datos.AgendaConsultaDIA->setValue(dia);
        m_datos.AgendaConsultaEN_ESPERA->setAsBoolean(false);
        m_datos.AgendaConsultaEN_CONSULTA->setAsBoolean(false);
        m_datos.AgendaConsultaFIN_CONSULTA->setAsBoolean(false);
        agenda.Post();
    } catch (...) {
        cancelarEdicion();
        throw;
    }
    return true;
}

Citas::Resultado Citas::reservar(const QDate& fecha, const QString& hora, const QString& doctor,
                                 const QString& paciente, const std::function<bool()>& confirmar,
                                 const QStringList& doctoresReplica)
{
    const bool existe = buscar(fecha, hora, doctor);
    // The appointment the question is about, as it stands now.
    std::optional<CitaVista> vista;
    // Row and patient are copied out before the question, since the cursor is shared and the row
    // may change while the dialog is open.
    if (existe)
        vista = CitaVista{m_datos.AgendaConsulta->currentRowId(),
                          m_datos.AgendaConsultaCODIGO_PACIENTE->AsString()};
    // The question is asked before any transaction starts: none stays open across a dialog.
    if (existe && !(confirmar && confirmar()))
        return Resultado::SinCambios;
    // A doctor outside the list, or an empty list, gets a plain single booking without copies.
    const bool replicar = doctoresReplica.contains(doctor);
    try {
        // A single appointment is one statement; the copies go with it or not at all.
        std::optional<db::TransactionGuard> transaccion;
        if (replicar)
            transaccion.emplace(*m_datos.Database1);
        // The hour may have been freed meanwhile, or given to another appointment, which the
        // answer did not agree to overwrite.
        if (existe && buscar(fecha, hora, doctor)) {
            if (!sobrescribirSiEs(paciente, vista))
                return Resultado::Ocupada;
        } else {
            escribirNueva(fecha, hora, doctor, paciente);
        }
        if (replicar) {
            // With A, B and C listed and a new booking for A, a free B gets a copy and a taken C
            // keeps its appointment; had A's booking been an overwrite, C would be overwritten as
            // well.
            for (const QString& otro : doctoresReplica) {
                if (otro == doctor)
                    continue;
                if (buscar(fecha, hora, otro)) {
                    if (existe)
                        sobrescribir(paciente);
                    continue;
                }
                try {
                    escribirNueva(fecha, hora, otro, paciente);
                } catch (const std::exception& error) {
                    // A copy's hour booked elsewhere in between is left as it is, as an
                    // existing one would be; an overwrite must reach every copy.
                    if (!esClaveDuplicada(error) || existe)
                        throw;
                }
            }
            transaccion->commit();
        }
    } catch (const std::exception& error) {
        // A duplicate key arriving here comes from the main insert or, in an overwrite, from a
        // copy. Either way the commit was skipped, so the whole booking ends as Ocupada.
        cancelarEdicion();
        if (esClaveDuplicada(error))
            return Resultado::Ocupada;
        throw;
    }
    // The copies moved the cursor to other doctors' rows; this brings it back to the appointment
    // just booked.
    if (replicar)
        buscar(fecha, hora, doctor);
    // Follows the first look-up, so an hour freed while the question was open is written as a new
    // row and still reported as Sobrescrita.
    return existe ? Resultado::Sobrescrita : Resultado::Nueva;
}

// Moves the shared cursor to the appointment it finds. An appointment stored without a patient
// also gives an empty result.
QString Citas::pacienteDe(const QDate& fecha, const QString& hora, const QString& doctor)
{
    if (!buscar(fecha, hora, doctor))
        return {};
    return m_datos.AgendaConsultaCODIGO_PACIENTE->AsString();
}

// The list is matched by the logged-in user, not by the appointment's doctor, and lives in
// Database2, outside the Database1 transactions of the callers.
void Citas::quitarDeCitadosHoy(const QString& paciente)
{
    m_datos.Database2
        ->execWrite(QStringLiteral("DELETE FROM AuxPacientes2 WHERE DOCTOR = ? AND CODIGO_PACIENTE = ?"),
                    {m_usuario, paciente}, QStringLiteral("AuxPacientes2"))
        .finish();
}

// Leaves the cursor away from the main appointment, so callers delete that one first.
void Citas::borrarCopias(const QDate& fecha, const QString& hora, const QString& doctor,
                         const QStringList& doctoresReplica)
{
    if (!doctoresReplica.contains(doctor))
        return;
    for (const QString& otro : doctoresReplica) {
        if (otro != doctor && buscar(fecha, hora, otro))
            m_datos.AgendaConsulta->Delete();
    }
}

bool Citas::anular(const QDate& fecha, const QString& hora, const QString& doctor,
                   const QStringList& doctoresReplica)
{
    if (!buscar(fecha, hora, doctor))
        return false;
    // Read before the delete, while the cursor still stands on the appointment.
    const QString paciente = m_datos.AgendaConsultaCODIGO_PACIENTE->AsString();
    quitarDeCitadosHoy(paciente);
    {
        db::TransactionGuard transaccion(*m_datos.Database1);
        // Looked up again because the row may have gone since the first look-up; the copies are
        // removed in either case.
        if (buscar(fecha, hora, doctor))
            m_datos.AgendaConsulta->Delete();
        borrarCopias(fecha, hora, doctor, doctoresReplica);
        transaccion.commit();
    }
    return true;
}

Citas::Anulacion Citas::anularSiEs(const QDate& fecha, const QString& hora, const QString& doctor,
                                   const QString& pacienteVisto, const QStringList& doctoresReplica)
{
    // No row now means SinCita if the line showed a free hour too, and Borrada if it showed a
    // patient.
    if (!buscar(fecha, hora, doctor))
        return pacienteVisto.isEmpty() ? Anulacion::SinCita : Anulacion::Borrada;
    db::Table& agenda = *m_datos.AgendaConsulta;
    try {
        db::TransactionGuard transaccion(*m_datos.Database1);
        // Read again under the lock: another workstation may have deleted the appointment or
        // given its hour to another patient since the line was shown.
        agenda.Edit();
        // An hour shown as free that has since been given to a patient also ends here, as the
        // empty pacienteVisto differs from the stored one.
        if (m_datos.AgendaConsultaCODIGO_PACIENTE->AsString() != pacienteVisto) {
            agenda.Cancel();
            return Anulacion::Ocupada;
        }
        agenda.Delete();
        borrarCopias(fecha, hora, doctor, doctoresReplica);
        transaccion.commit();
    } catch (const db::EDBEngineError& error) {
        // The row can vanish between buscar and Edit; that engine error becomes Borrada, while
        // others are thrown on.
        cancelarEdicion();
        if (db::isRecordDeleted(error))
            return Anulacion::Borrada;
        throw;
    } catch (...) {
        cancelarEdicion();
        throw;
    }
    // Reached only after the commit, so the other endings leave the booked-today list untouched.
    quitarDeCitadosHoy(pacienteVisto);
    return Anulacion::Anulada;
}

QStringList doctoresConEspecialidad()
{
    QStringList nombres;
    // Cells "A", "B", "$", "C" give A and B; without a "$" the loop stops at the end of the list
    // or after twenty names.
    for (int i = 0; i < NombresDoctores.size() && i < 20; ++i) {
        if (NombresDoctores[i] == QLatin1String("$"))
            break;
        nombres << NombresDoctores[i];
    }
    return nombres;
}

QString normalizarHora(const QString& texto)
{
    const QString t = texto.trimmed();
    const qsizetype dosPuntos = t.indexOf(QLatin1Char(':'));
    // One or two characters before the colon and exactly two after it: ":30", "123:00" and "9:5"
    // are refused.
    if (dosPuntos < 1 || dosPuntos > 2 || t.size() - dosPuntos - 1 != 2)
        return {};
    QString horas = t.left(dosPuntos);
    const QString minutos = t.mid(dosPuntos + 1);
    // Only the hour's blanks are filled: "_9:30" becomes "09:30", while "9:3_" fails the digit
    // check below.
    horas.replace(QLatin1Char('_'), QLatin1Char('0'));
    for (const QString& parte : {horas, minutos}) {
        for (QChar c : parte) {
            // isDigit also accepts digits of other scripts; the upper bound leaves just 0 to 9.
            if (!c.isDigit() || c.unicode() > '9')
                return {};
        }
    }
    const int h = horas.toInt();
    const int m = minutos.toInt();
    if (h > 23 || m > 59)
        return {};
    // Pads both parts to two digits, so "7:05" is returned as "07:05" and matches the hour as text
    // in the key.
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

} // namespace velmora
