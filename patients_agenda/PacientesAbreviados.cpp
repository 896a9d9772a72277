/*
 * Stores a patient row at once under a number from the counter, then either deletes it again or
 * makes it the patient in hand. crear() has to succeed first, since it records the bookmark, the
 * number and the earlier patient that the other methods work from. Two flags keep the later calls
 * in step: without a created row nothing is deleted or handed over, and a repeated cancelar()
 * deletes nothing more.
 */
#include "patients_agenda/PacientesAbreviados.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

#include <QSqlQuery>

namespace velmora {

namespace {

constexpr int kLargoCodigoAutomatico = 5;

} // namespace

AltaAbreviada::AltaAbreviada(TDatos& datos) : m_datos(datos) {}

void AltaAbreviada::crear()
{
    db::Table& pacientes = *m_datos.Pacientes;
    m_pacienteAnterior = PacienteActual(m_datos);
    m_numero = tomarNumero(*m_datos.Contadores, QStringLiteral("CODIGO_PACIENTE"));
    m_codigo = numeroComoTexto(m_numero, kLargoCodigoAutomatico);
    pacientes.setIndexName(QString());
    pacientes.Last();
    // Raised before the row is begun so that it already holds during the first Post. After a
    // successful creation it stays at 1; in this class only cancelar() lowers it then.
    SinCopiaPaciente = 1;
    try {
        pacientes.Append();
        m_datos.PacientesCODIGO_PACIENTE->setAsString(m_codigo);
        m_datos.PacientesCOMPANIA->setValue(m_datos.ContadoresCOMPANIA_PREDETERMINADA->Value());
        pacientes.Post();
    } catch (...) {
        SinCopiaPaciente = 0;
        // A refused duplicate has already been dropped by the data module, while another failure
        // can leave the row pending; only that one needs the Cancel.
        if (pacientes.State() == db::DataSetState::Insert)
            ui::guard([&pacientes] { pacientes.Cancel(); });
        throw;
    }
    // Taken after the Post, when the row is stored, and followed by the flag, so a failed creation
    // leaves cancelar() no row to delete.
    m_fila = pacientes.GetBookmark();
    m_creado = true;
}

bool AltaAbreviada::codigoOcupado() const
{
    db::Database& base = *m_datos.Database1;
    const db::Field& codigo = *m_datos.PacientesCODIGO_PACIENTE;
    // The same comparison as the unique index of the code, so a blank code counts as one key.
    QVariantList valores;
    const QString valor = base.sortValue(codigo.DataType(), codigo.Value(), valores);
    // Added after sortValue has had the list, so that the row id is the last value, matching the ?
    // that closes the statement.
    valores << m_fila.rowId;
    QSqlQuery consulta = base.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3 AND %4 <> ?")
                                       .arg(base.identifier(QStringLiteral("Pacientes")),
                                            base.sortExpression(codigo.FieldName(), codigo.DataType()), valor,
                                            QLatin1String(db::kRowIdColumn)),
                                   valores, QStringLiteral("Pacientes"));
    const bool ocupado = consulta.next() && consulta.value(0).toLongLong() > 0;
    consulta.finish();
    return ocupado;
}

void AltaAbreviada::cancelar()
{
    db::Table& pacientes = *m_datos.Pacientes;
    if (editando(pacientes))
        pacientes.Cancel();
    if (m_creado && !m_cancelado) {
        // The new patient's own row, wherever the cursor was moved meanwhile.
        bool existe = true;
        try {
            pacientes.GotoBookmark(m_fila);
        } catch (const db::EDBEngineError& error) {
            // A row that somebody has already deleted counts as taken back. Any other error leaves
            // before m_cancelado is set, so the call can be repeated.
            if (!db::isRecordDeleted(error))
                throw;
            existe = false;
        }
        if (existe)
            pacientes.Delete();
        // Set before the number is returned: if that fails, a second call does not look for the
        // deleted row again.
        m_cancelado = true;

        devolverNumero(*m_datos.Contadores, QStringLiteral("CODIGO_PACIENTE"), m_numero);
    }
    m_cancelado = true;
    SinCopiaPaciente = 0;
    if (!m_pacienteAnterior.isEmpty())
        pacientes.Locate(QStringLiteral("CODIGO_PACIENTE"), {m_pacienteAnterior});
}

void AltaAbreviada::entregar()
{
    // Nothing created, or the creation given up: the patient in hand stays the one it was.
    if (!m_creado || m_cancelado)
        return;
    db::Table& pacientes = *m_datos.Pacientes;
    if (pacientes.currentRowId() != m_fila.rowId)
        pacientes.GotoBookmark(m_fila);
    // The code is read from the row, not from m_codigo, because it may have been changed since the
    // creation.
    ponerPacienteActual(m_datos, m_datos.PacientesCODIGO_PACIENTE->AsString());
}

} // namespace velmora
