#include "billing/Cobro.h"

#include "billing/Caja.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

namespace velmora {

namespace {

// The record lock of one row, held until the object goes: after the transaction that wrote the
// row has ended, so no other workstation reads and rewrites the row in between.
class BloqueoFila
{
public:
    BloqueoFila(db::Database& base, const QString& tabla, qint64 fila)
        : m_base(base), m_nombre(base.lockName(tabla)), m_fila(fila)
    {
        if (!m_base.locker().tryLock(m_nombre, m_fila))
            throw db::EDBEngineError::recordLocked(tabla);
    }
    ~BloqueoFila()
    {
        try {
            m_base.locker().unlock(m_nombre, m_fila);
        } catch (...) {
            // A lost connection has dropped the lock with it.
        }
    }
    BloqueoFila(const BloqueoFila&) = delete;
    BloqueoFila& operator=(const BloqueoFila&) = delete;

private:
    db::Database& m_base;
    QString m_nombre;
    qint64 m_fila;
};

QString nombreReclamo(VentanaCobro ventana)
{
    return ventana == VentanaCobro::Agenda ? QStringLiteral("FinConsulta2") : QStringLiteral("FinConsulta");
}

// Puts a table's cursor back on stored data after a rolled-back change.
void releer(db::Table& tabla)
{
    try {
        if (tabla.State() != db::DataSetState::Browse)
            tabla.Cancel();
        tabla.First();
        tabla.Refresh();
    } catch (...) {
        // The error that ended the charge is the one to report.
    }
}

} // namespace

QString conceptoCaja(const QString& codigo, const QString& apellidos, const QString& nombre,
                     const QDate& fecha)
{
    const QString texto = QStringLiteral("Paciente : ") + codigo + QStringLiteral("  ") +
                          apellidos.trimmed() + QStringLiteral(", ") + nombre.trimmed() +
                          QStringLiteral(" (Consulta : ") + fecha.toString(QStringLiteral("dd/MM/yyyy")) +
                          QLatin1Char(')');
    return texto.left(100);
}

CobroConsulta::CobroConsulta(TDatos& datos, VentanaCobro ventana) : m_datos(datos), m_ventana(ventana) {}

QString CobroConsulta::doctorDelCobro(TDatos& datos, VentanaCobro ventana)
{
    if (ventana == VentanaCobro::Agenda)
        return datos.AgendaConsultaDOCTOR->AsString();
    if (datos.AuxAgendaDoctor->Active() && !datos.AuxAgendaDoctor->IsEmpty()) {
        const QString agenda = datos.AuxAgendaDoctorDOCTOR->AsString();
        if (!agenda.isEmpty())
            return agenda;
    }
    if (datos.Doctores->Active() && !datos.Doctores->IsEmpty())
        return datos.DoctoresDOCTOR->AsString();
    return UsuarioActual;
}

void CobroConsulta::situar(const QString& doctor)
{
    m_doctor = doctor;
    db::Table& lineas = *m_datos.CosteConsulta;
    if (!lineas.IndexName().isEmpty())
        lineas.setIndexName(QString());
    const QVariantList clave{doctor, m_datos.ConsultaCODIGO_PACIENTE->AsString(),
                             m_datos.ConsultaFECHA->AsDate()};
    lineas.SetRange(clave, clave);
    lineas.First();
}

void CobroConsulta::liberar()
{
    if (m_datos.CosteConsulta->Active())
        m_datos.CosteConsulta->CancelRange();
}

bool CobroConsulta::hayLineas() const
{
    return !m_datos.CosteConsulta->IsEmpty();
}

bool CobroConsulta::cobrada() const
{
    return hayLineas() && !m_datos.CosteConsultaNUMERO_FACTURA->IsNull();
}

std::optional<double> CobroConsulta::total() const
{
    db::Table& lineas = *m_datos.CosteConsulta;
    if (lineas.IsEmpty())
        return std::nullopt;
    // The lines of one charge are few: adding them through the cursor keeps the sum exactly what
    // the range shows, and the current line is found again afterwards.
    const db::Bookmark actual = lineas.GetBookmark();
    double suma = 0.0;
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        suma += m_datos.CosteConsultaPRECIO->AsFloat();
    lineas.GotoBookmark(actual);
    return suma;
}

QString CobroConsulta::textoTotal() const
{
    const std::optional<double> suma = total();
    if (!suma)
        return {};
    return db::formatFloat(
        activo(TresDecimales) ? QStringLiteral("###,###,##0.000") : QStringLiteral("###,###,##0.00"), *suma);
}

CobroConsulta::Alta CobroConsulta::comprobarAlta() const
{
    db::Table& companias = *m_datos.Companias;
    if (!companias.Active() || companias.IsEmpty())
        return Alta::SinCompanias;
    const QVariant compania = m_datos.CompaniasCOMPANIA->Value();
    if (m_datos.TarifasCompanias->Lookup(QStringLiteral("COMPANIA"), {compania}, QStringLiteral("COMPANIA"))
            .isNull())
        return Alta::SinTarifas;
    return Alta::Posible;
}

bool CobroConsulta::anadirLinea(int codigoPrueba)
{
    db::Table& tarifas = *m_datos.TarifasCompanias;
    if (!tarifas.IndexName().isEmpty())
        tarifas.setIndexName(QString());
    if (!tarifas.FindKey({m_datos.CompaniasCOMPANIA->Value(), codigoPrueba}))
        return false;
    db::Table& lineas = *m_datos.CosteConsulta;
    lineas.Append();
    try {
        m_datos.CosteConsultaDOCTOR->setAsString(m_doctor);
        m_datos.CosteConsultaCODIGO_PACIENTE->setAsString(m_datos.ConsultaCODIGO_PACIENTE->AsString());
        m_datos.CosteConsultaFECHA->setAsDate(m_datos.ConsultaFECHA->AsDate());
        m_datos.CosteConsultaCODIGO_PRUEBA->setValue(m_datos.TarifasCompaniasCODIGO_PRUEBA->Value());
        m_datos.CosteConsultaCOMPANIA->setValue(m_datos.CompaniasCOMPANIA->Value());
        m_datos.CosteConsultaPRECIO->setValue(m_datos.TarifasCompaniasPRECIO->Value());
        m_datos.CosteConsultaDESCRIPCION->setAsString(
            m_datos.TarifasCompaniasNOMBRE_PRUEBA->AsString().left(40));
        lineas.Post();
    } catch (...) {
        if (lineas.State() != db::DataSetState::Browse)
            lineas.Cancel();
        throw;
    }
    return true;
}

qint64 CobroConsulta::tomarNumeroFactura()
{
    // The counter is raised by one statement inside the charge's transaction, so the number is
    // given back when the charge fails. The row's record lock is held by the caller until the
    // transaction ends: another workstation's edit of the counter row waits for the outcome
    // instead of rewriting the row from a copy read before it.
    db::Table& contadores = *m_datos.Contadores;
    db::Database& base = contadores.database();
    const QString tabla = base.identifier(contadores.TableName());
    const QString campo = base.identifier(QStringLiteral("NUMERO_FACTURA"));
    const qint64 fila = contadores.currentRowId();
    base.execWrite(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE %3 = ?")
                       .arg(tabla, campo, QLatin1String(db::kRowIdColumn)),
                   {fila}, contadores.TableName())
        .finish();
    return base
        .scalar(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?")
                    .arg(tabla, campo, QLatin1String(db::kRowIdColumn)),
                {fila})
        .toLongLong();
}

void CobroConsulta::numerar(qint64 numero)
{
    db::Table& lineas = *m_datos.CosteConsulta;
    for (lineas.First(); !lineas.Eof(); lineas.Next()) {
        lineas.Edit();
        m_datos.CosteConsultaNUMERO_FACTURA->setAsInteger(numero);
        lineas.Post();
    }
}

void CobroConsulta::anotarEnCaja()
{
    const std::optional<double> suma = total();
    if (!suma)
        return;
    caja::Apunte apunte;
    apunte.fecha = QDate::currentDate();
    apunte.importe = *suma;
    apunte.tipo = caja::TipoApunte::Ingreso;
    apunte.concepto =
        conceptoCaja(m_datos.ConsultaCODIGO_PACIENTE->AsString(), m_datos.PacientesAPELLIDOS->AsString(),
                     m_datos.PacientesNOMBRE->AsString(), m_datos.ConsultaFECHA->AsDate());
    caja::anadirApunte(*m_datos.Cajas, apunte);
}

std::unique_ptr<report::RenderedDocument> CobroConsulta::cobrar(report::Report& recibo)
{
    if (cobrada())
        return recibo.render();

    db::Table& lineas = *m_datos.CosteConsulta;
    db::Table& contadores = *m_datos.Contadores;
    db::Table& cajas = *m_datos.Cajas;
    const QString reclamo = nombreReclamo(m_ventana);
    m_datos.AbrirTabla(&cajas, reclamo);
    const db::Bookmark actual = lineas.GetBookmark();
    std::unique_ptr<report::RenderedDocument> paginas;
    try {
        if (contadores.IsEmpty())
            throw db::EDatabaseError(QStringLiteral("Falta la fila de los contadores."),
                                     contadores.TableName());
        contadores.First();
        BloqueoFila bloqueo(contadores.database(), contadores.TableName(), contadores.currentRowId());
        db::TransactionGuard transaccion(lineas.database());
        numerar(tomarNumeroFactura());
        anotarEnCaja();
        lineas.GotoBookmark(actual);
        paginas = recibo.render();
        transaccion.commit();
    } catch (...) {
        releer(contadores);
        releer(cajas);
        releer(lineas);
        try {
            lineas.GotoBookmark(actual);
        } catch (...) {
        }
        m_datos.CerrarTabla(&cajas, reclamo);
        throw;
    }
    contadores.Refresh();
    m_datos.CerrarTabla(&cajas, reclamo);
    return paginas;
}

} // namespace velmora
